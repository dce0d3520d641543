// The nearest of a set of names to a misspelt one, for "did you mean ...?" hints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace huxsim
{
// Edits (insertions, deletions, substitutions; letters compared without case) that
// turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word`, if it is near enough to be what was meant: two
// edits at most, and fewer than half the word's letters.
std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string>& candidates);
}  // namespace huxsim
