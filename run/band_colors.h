#pragma once
// The 14 wavelength bands of the spectrum plot and their colours.
//
// A wavelength's band is 1 plus the number of band edges it reaches (equal
// to the edge or above it), the edges compared in single precision:
//   385 415 455 483 500.5 523 546 567 585 604 628 648 669 nm
// so 384.9 is band 1, 500.4 band 5, 500.5 band 6 and 669 band 14.
#include "core/records.h"
#include "core/types.h"

namespace KOB1 {

using kobrix::Integer;

// Fills entries 1 to 14 of BandColor() (once, at program start).
void InitBandColors();
// Sets one entry of BandColor(); an index outside 0..14 changes nothing.
void SetBandColor(Integer index, Integer r, Integer g, Integer b);

}  // namespace KOB1

namespace kobrix {

// The band (1..14) of a wavelength in nm.
Integer WavelengthToColorBand(Single nm);

// The colour of the band of a wavelength, from BandColor().
Colour BandColourAt(Single nm);

}  // namespace kobrix
