/*
 * Holds the two LanguageLevel values that LevelOf chooses between. The legacy level ends every
 * error with its engine's name and lists the built-in paths that an evaluation's environment
 * loses. The JavaScript level takes nothing away and only adds a note to syntax errors, telling
 * which ECMAScript the engine reads.
 */
#include "headless_host/expressions/language_level.h"

namespace knotwell::expressions {

namespace {

// Every global and property of Duktape 2.7's built-ins that ECMAScript 3
// does not have.
constexpr const char* kLegacyRemoved[] = {
    // ES5
    "JSON",
    "Object.getPrototypeOf",
    "Object.getOwnPropertyDescriptor",
    "Object.getOwnPropertyNames",
    "Object.create",
    "Object.defineProperty",
    "Object.defineProperties",
    "Object.seal",
    "Object.freeze",
    "Object.preventExtensions",
    "Object.isSealed",
    "Object.isFrozen",
    "Object.isExtensible",
    "Object.keys",
    "Function.prototype.bind",
    "Array.isArray",
    "Array.prototype.indexOf",
    "Array.prototype.lastIndexOf",
    "Array.prototype.every",
    "Array.prototype.some",
    "Array.prototype.forEach",
    "Array.prototype.map",
    "Array.prototype.filter",
    "Array.prototype.reduce",
    "Array.prototype.reduceRight",
    "String.prototype.trim",
    "Date.now",
    "Date.prototype.toISOString",
    "Date.prototype.toJSON",
    // ES2015 and later
    "globalThis",
    "Reflect",
    "Proxy",
    "Symbol",
    "ArrayBuffer",
    "DataView",
    "Int8Array",
    "Uint8Array",
    "Uint8ClampedArray",
    "Int16Array",
    "Uint16Array",
    "Int32Array",
    "Uint32Array",
    "Float32Array",
    "Float64Array",
    "Object.assign",
    "Object.setPrototypeOf",
    "Object.is",
    "Object.getOwnPropertySymbols",
    "Object.prototype.__proto__",
    "Object.prototype.__defineGetter__",
    "Object.prototype.__defineSetter__",
    "Object.prototype.__lookupGetter__",
    "Object.prototype.__lookupSetter__",
    "String.fromCodePoint",
    "String.prototype.codePointAt",
    "String.prototype.repeat",
    "String.prototype.startsWith",
    "String.prototype.endsWith",
    "String.prototype.includes",
    "Math.cbrt",
    "Math.clz32",
    "Math.hypot",
    "Math.imul",
    "Math.log2",
    "Math.log10",
    "Math.sign",
    "Math.trunc",
    "Number.EPSILON",
    "Number.MAX_SAFE_INTEGER",
    "Number.MIN_SAFE_INTEGER",
    "Number.isFinite",
    "Number.isInteger",
    "Number.isNaN",
    "Number.isSafeInteger",
    "Number.parseFloat",
    "Number.parseInt",
    "RegExp.prototype.flags",
    // Duktape's own
    "CBOR",
    "Buffer",
    "TextEncoder",
    "TextDecoder",
    "performance",
};

// Every error of a legacy evaluation ends with this signature. Because the signature already names
// the language, a syntax error needs no second note.
constexpr LanguageLevel kLegacy{
    ", in the legacy ExtendScript engine (ECMAScript 3)",
    "",  // the signature names the language
    kLegacyRemoved,
};

// There is no signature, so errors stay as the engine words them. The note starts with "; " so
// that it follows the syntax error's own message. The removed span is empty, so every built-in
// Duktape has stays reachable.
constexpr LanguageLevel kJavaScript{
    "",
    "; this host's JavaScript engine reads ECMAScript 5.1 with Duktape's few ES2015 additions, not the "
    "ECMAScript 2018 of After Effects' JavaScript engine: no let, arrow functions, template strings, classes, "
    "default parameters, spread or destructuring (const is read as var)",
    {},
};

}  // namespace

// Any value other than kLegacy gives kJavaScript, the same choice ExpressionLanguageName makes.
// Both levels are namespace-scope constants, so the reference stays valid for the whole program.
const LanguageLevel& LevelOf(ExpressionLanguage language) {
    return language == ExpressionLanguage::kLegacy ? kLegacy : kJavaScript;
}

}  // namespace knotwell::expressions
