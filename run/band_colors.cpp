/*
 * Turns a wavelength into a plot colour in two steps: counting the band edges it reaches gives an
 * index, and the index picks an entry of the shared table BandColor. InitBandColors has to run
 * before BandColourAt can return these colours.
 */
#include "run/band_colors.h"

#include "core/kob1.h"

using namespace kobrix;

namespace KOB1 {

void SetBandColor(Integer index, Integer r, Integer g, Integer b)
{
    if (index < 0 || index >= Integer(BandColor.size()))
        return;
    BandColor[size_t(index)] = ColorRGB{r, g, b};
}

void InitBandColors()
{
    SetBandColor(1, 0, 0, 255);
    SetBandColor(2, 17, 212, 247);
    SetBandColor(3, 17, 247, 223);
    SetBandColor(4, 51, 140, 34);
    SetBandColor(5, 181, 249, 26);
    SetBandColor(6, 255, 217, 17);
    SetBandColor(7, 255, 115, 0);
    SetBandColor(8, 249, 96, 26);
    SetBandColor(9, 255, 0, 0);
    SetBandColor(10, 232, 13, 13);
    SetBandColor(11, 221, 26, 26);
    SetBandColor(12, 204, 39, 39);
    SetBandColor(13, 186, 52, 52);
    SetBandColor(14, 173, 147, 223);
}

}  // namespace KOB1

namespace kobrix {

Integer WavelengthToColorBand(Single nm)
{
    static const Single edges[] = {385.0f, 415.0f, 455.0f, 483.0f, 500.5f, 523.0f, 546.0f,
                                   567.0f, 585.0f, 604.0f, 628.0f, 648.0f, 669.0f};
    Integer band = 1;
    // 500.5 passes the first five edges and ends at band 6. A NaN passes none and stays at 1,
    // inside the table.
    for (Single edge : edges)
        if (nm >= edge)
            ++band;
    return band;
}

Colour BandColourAt(Single nm)
{
    const ColorRGB& c = KOB1::BandColor[size_t(WavelengthToColorBand(nm))];
    return RGB(c.R, c.G, c.B);
}

}  // namespace kobrix
