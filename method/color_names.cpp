/*
 * Matches an excitation wavelength to a nominal one and finds colours that share a name index.
 * Both functions read tables indexed from 1 and change nothing, so the caller applies the result.
 */
#include "method/color_names.h"

#include <algorithm>

#include "core/kob1.h"

namespace kobrix {

int ColorIndexForWavelength(Single exWl)
{
    // The negated test also turns away NaN, for which every comparison is false.
    if (!(exWl > 200))
        return -1;
    for (int k = 1; k <= NumNominalWl; ++k) {
        const Single nominal = Single(KOB1::ColorWl[size_t(k)]);
        if (nominal - NominalWlTolerance <= exWl && exWl <= nominal + NominalWlTolerance)
            return k - 1;
    }
    return -1;
}

std::vector<std::pair<int, int>> SameColorPairs(const ColorTable& table, int numColors)
{
    std::vector<std::pair<int, int>> pairs;
    const int m = std::min(numColors, MaxColors);
    for (int i = 1; i < m; ++i)
        for (int j = i + 1; j <= m; ++j)
            if (table.ColorIdx[size_t(i)] == table.ColorIdx[size_t(j)])
                pairs.emplace_back(i, j);
    return pairs;
}

}  // namespace kobrix
