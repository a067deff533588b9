// The name a user most likely meant when one is mistyped: `lst` for `list`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace knotwell::cli {

// The candidate nearest to `word` by edit distance (insertions, deletions,
// substitutions), when it is at most 2 edits away; the first of equals.
std::optional<std::string> Nearest(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace knotwell::cli
