// What the host does to an expression's text when the user renames an
// effect: it "attempts to update" the expressions that name it. It finds
// the name where it stands as effect("Old"), a string literal in double
// quotes, whatever JavaScript escapes it is written with and with
// whitespace around it inside the parentheses, and writes the new name
// there. A name in single quotes, in a template string, in a comment or
// inside another string, or a method called effect (thisLayer.effect(...),
// another layer's), is left as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace knotwell::host {

// `source` with each effect("old_name") in double quotes naming
// `new_name`; none when it names `old_name` nowhere so.
std::optional<std::string> RenameEffectInExpression(std::string_view source, std::string_view old_name,
                                                    std::string_view new_name);

// `text` (UTF-8) as a string literal in double quotes that both engines
// read: `"`, `\` and control characters escaped, and the two Unicode line
// separators, which ECMAScript before 2019 takes as line ends; every other
// character as it is.
std::string DoubleQuotedLiteral(std::string_view text);

}  // namespace knotwell::host
