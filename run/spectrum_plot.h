#pragma once
// The spectrum plot of the run window without its widget: the points of the
// last synchronous scan, their wavelengths and band colours, the plot scale
// and "Auto &Height". The window's plot box implements PlotCanvas.
//
// Scan points: point k (1-based) of ScanY() stands at wavelength
// LowerLimit + (k - 1) * ScanDataInterval, computed from the whole step
// count (never by adding up the interval), for k = 1 to StoredScanPoints().
#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// The plot box as the plot routines draw into it. Coordinates are in the
// user scale last set: the left edge `left`, the top edge `top`, `width` to
// the right and `height` downward (negative: the values grow upward).
// Over the forms layer's PictureBox: SetScale is Scale(left, top, left +
// width, top + height); Clear is Cls with AutoRedraw on for the call (so the
// redraw memory is emptied too); SetRedrawMemory is SetAutoRedraw; DrawPoint
// is PSet(x, y, colour).
class PlotCanvas {
  public:
    virtual ~PlotCanvas() = default;
    virtual void SetScale(Single left, Single top, Single width, Single height) = 0;
    // Clears the plot (and its redraw memory).
    virtual void Clear() = 0;
    // Redraw memory on: what is drawn is kept and survives repaints; off:
    // drawn straight onto the screen (the live points of a scan).
    virtual void SetRedrawMemory(bool on) = 0;
    virtual void DrawPoint(Single x, Single y, Colour colour) = 0;
};

// Values per scan record: (UpperLimit - LowerLimit) / ScanDataInterval to
// the nearest whole number, halves to even; 0 for an empty range or an
// interval that is not positive; at most 32767.
Integer ScanPointCount(const MethodRecord& m);
// The points of a scan that ScanY() holds: ScanPointCount + 1 (both limits
// included; 0 for an empty scan), at most 1410.
int StoredScanPoints(const MethodRecord& m);
// Wavelength of the point with 0-based step k.
Single ScanWavelength(const MethodRecord& m, long k);

// The scan's plot frame: left LowerLimit - 10, width UpperLimit -
// LowerLimit + 20, values from 0 at the bottom to `top` at the top edge.
void SetScanScale(PlotCanvas& plot, const MethodRecord& m, Single top = 1000);

// SAMPLING.PlotSpectrum: clears the plot and draws points 1 to
// NumScanPoints (at most 1410) of ScanY() in their band colours.
void PlotSpectrum(PlotCanvas& plot);

// The top of "Auto &Height" for the stored points of the last scan: the
// integer part of max / 10, times 10, plus 10, the maximum starting from 0
// (95.2 gives 100; all negative gives 10).
Single AutoHeightTop();

// SAMPLING.AutoHeight_Click without its label: rescales the plot to
// 0..AutoHeightTop(), clears it and redraws the spectrum. Returns the top
// (YMax shows it in general form).
Single AutoHeight(PlotCanvas& plot);

}  // namespace kobrix
