#pragma once
// The colour names of the colour table and the two rules that use them
// without a window: the name chosen from an excitation wavelength, and the
// pairs of colours that carry the same name.
#include <utility>
#include <vector>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// Number of colour names in KOB1::ColorName (entries 0..13) and of nominal
// wavelengths in KOB1::ColorWl searched by the name choice (entries 1..15;
// entry 15 is 0 and never matches).
constexpr int NumColorNames = 14;
constexpr int NumNominalWl = 15;

// Half width (nm, bounds included) of the band around a nominal wavelength.
constexpr Single NominalWlTolerance = 3;

// Whether `idx` names an entry of the colour lists (0..13).
inline bool IsColorNameIndex(int idx) { return idx >= 0 && idx < NumColorNames; }

// The colour-name index that an excitation wavelength selects: for k = 1 to
// 15 in ascending order, the first KOB1::ColorWl(k) with
// ColorWl(k) - 3 <= exWl <= ColorWl(k) + 3 gives k - 1. A wavelength of 200 nm
// or less, or one near no nominal wavelength, gives -1 (the choice stays).
int ColorIndexForWavelength(Single exWl);

// The pairs i < j of colours 1..numColors (never beyond 30) whose ColorIdx
// are equal, in the order i = 1..m-1, j = i+1..m; two colours without a
// choice count as equal.
std::vector<std::pair<int, int>> SameColorPairs(const ColorTable& table, int numColors);

}  // namespace kobrix
