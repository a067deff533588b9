// The language each of the host's two expression engines reads, as this
// host runs both with one engine, Duktape 2.7: ECMAScript 5.1 with a few
// additions of ES2015 and later.
//
// The JavaScript engine (in After Effects from CC 2019: ECMAScript 2018)
// has all that Duktape has:
//   - the ES5.1 language and built-ins;
//   - of ES2015 and later, the built-ins globalThis, Reflect, Proxy,
//     Symbol, ArrayBuffer, DataView and the typed arrays;
//     Object.assign, setPrototypeOf, is, getOwnPropertySymbols;
//     String.fromCodePoint; String.prototype.codePointAt, repeat,
//     startsWith, endsWith, includes; Math.cbrt, clz32, hypot, imul, log2,
//     log10, sign, trunc; Number.EPSILON, MAX_SAFE_INTEGER,
//     MIN_SAFE_INTEGER, isFinite, isInteger, isNaN, isSafeInteger,
//     parseFloat, parseInt; RegExp.prototype.flags; and the syntax
//     `a ** b`, computed and shorthand properties in object literals
//     ({[k]: v}, {a}), 0b and 0o literals, "\u{...}" escapes, and `const`,
//     read as `var` (no block scope);
//   - Duktape's own CBOR, Buffer, TextEncoder, TextDecoder,
//     performance.now(), and errors' stack, fileName and lineNumber.
// It does not read let, arrow functions, template strings, classes,
// default parameters, spread, destructuring, for-of, generators or async
// functions, and has no Map, Set, Promise, Array.from, Array.of,
// Array.prototype.find, findIndex, includes, fill, Object.entries, values,
// String.prototype.padStart, padEnd or String.raw. Every syntax error in
// it says which language it reads.
//
// The legacy engine (Legacy ExtendScript: ECMAScript 3) is the same engine
// with what ES3 lacks taken out of every environment's built-ins before an
// expression sees them: each name of kLegacyRemoved (language_level.cpp),
// the ES5 built-ins and all of the above but the syntax. A use fails as a
// missing name does ("identifier 'JSON' undefined", "undefined not
// callable (property 'map' of [object Array])"), and every error of an
// evaluation names the engine. Kept, as ES3 (Annex B) has them: escape,
// unescape, String.prototype.substr, Date.prototype.getYear, setYear and
// toGMTString. Kept, as a property of every function and error: functions'
// name and errors' stack, fileName and lineNumber.
// What it cannot tell apart, and so still reads: the syntax ES5 added
// (getters and setters in object literals, trailing commas in object
// literals, reserved words as property names such as o.class or {if: 1},
// "use strict" and its rules), the ES2015 syntax above, and where ES5
// changed what a remaining built-in does (Date.parse reading ISO dates,
// for one).
#pragma once

#include <span>
#include <string_view>

#include "headless_host/expressions/expression_language.h"

namespace knotwell::expressions {

struct LanguageLevel {
    // Ends every error of an evaluation: the engine that ran it.
    std::string_view signature;
    // Ends every syntax error: the language read.
    std::string_view syntax_note;
    // The built-ins taken out, as paths from the global object
    // ("JSON", "Array.prototype.map").
    std::span<const char* const> removed;
};

const LanguageLevel& LevelOf(ExpressionLanguage language);

}  // namespace knotwell::expressions
