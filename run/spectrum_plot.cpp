/*
 * Turns the last scan's values into coloured dots on a canvas. Point counts and wavelengths come
 * from a method record, while drawing and auto height read the shared KOB1 state, so CurMethod
 * must still describe the scan in ScanY. The scale has to be set before the points are drawn, as
 * AutoHeight does.
 */
#include "run/spectrum_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/kob1.h"
#include "core/numtext.h"
#include "run/band_colors.h"

namespace kobrix {

Integer ScanPointCount(const MethodRecord& m)
{
    const Single range = m.UpperLimit - m.LowerLimit;
    // Negated comparisons also turn away a NaN interval or range.
    if (!(m.ScanDataInterval > 0) || !(range > 0))
        return 0;
    const double n = RoundHalfEven(double(Single(range / m.ScanDataInterval)));
    if (!(n < std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return Integer(n);
}

int StoredScanPoints(const MethodRecord& m)
{
    // The scan runs from the lower to the upper limit, both included.
    const Integer n = ScanPointCount(m);
    // Limits 200 and 400 at an interval of 0.5 give 400 steps, hence 401 points.
    return n > 0 ? std::min<int>(n + 1, MaxScanPoints) : 0;
}

Single ScanWavelength(const MethodRecord& m, long k)
{
    return m.LowerLimit + Single(k) * m.ScanDataInterval;
}

void SetScanScale(PlotCanvas& plot, const MethodRecord& m, Single top)
{
    plot.SetScale(m.LowerLimit - 10, top, m.UpperLimit - m.LowerLimit + 20, -top);
}

namespace {
// The points of ScanY() that the last scan filled: both limits included.
int PointsOfLastScan()
{
    return KOB1::NumScanPoints > 0 ? std::min<int>(KOB1::NumScanPoints + 1, MaxScanPoints) : 0;
}
}  // namespace

void PlotSpectrum(PlotCanvas& plot)
{
    using namespace KOB1;
    plot.Clear();
    const int points = PointsOfLastScan();
    for (int k = 0; k < points; ++k) {
        const Single x = ScanWavelength(CurMethod, k);
        plot.DrawPoint(x, ScanY[size_t(k + 1)], BandColourAt(x));
    }
}

Single AutoHeightTop()
{
    Single m = 0;
    const int points = PointsOfLastScan();
    for (int k = 1; k <= points; ++k)
        m = std::max(m, KOB1::ScanY[size_t(k)]);
    // A maximum already on a multiple of 10 still gains a step, 100 giving 110, so the highest
    // point stays below the top edge.
    return Single(std::floor(double(m) / 10) * 10 + 10);
}

Single AutoHeight(PlotCanvas& plot)
{
    const Single top = AutoHeightTop();
    SetScanScale(plot, KOB1::CurMethod, top);
    PlotSpectrum(plot);
    return top;
}

}  // namespace kobrix
