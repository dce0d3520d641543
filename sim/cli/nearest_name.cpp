// Edit distance by the usual one-row dynamic programme.
#include "cli/nearest_name.h"

#include <ctype.h>

#include <algorithm>

namespace huxsim
{
size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for(size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for(size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0]          = i;
        for(size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            const bool   same  = tolower(a[i - 1]) == tolower(b[j - 1]);
            row[j]             = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal           = above;
        }
    }
    return row[b.size()];
}

std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string>& candidates)
{
    std::optional<std::string> best;
    size_t                     best_distance = std::min<size_t>(3, (word.size() + 1) / 2);
    for(const std::string& candidate : candidates)
    {
        const size_t distance = EditDistance(word, candidate);
        if(distance < best_distance)
        {
            best          = candidate;
            best_distance = distance;
        }
    }
    return best;
}
}  // namespace huxsim
