// The results area without its widgets: the layouts of the grid and the
// plot, the grid's set-up and rows, the wavelength bands, "Auto &Height",
// the text panels and the busy pointer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/busy_pointer.h"
#include "core/kob1.h"
#include "fake_run_view.h"
#include "run/band_colors.h"
#include "run/panel_lines.h"
#include "run/results_grid.h"
#include "run/spectrum_plot.h"
#include "support/scripted_platform.h"

namespace kobrix::test {
namespace {

// Checks the results area by setting the shared KOB1 state by hand, calling a layout, grid, band,
// plot or panel function, and reading the outcome back from a plain object such as ResultsGrid,
// RecordingCanvas or PanelLines. Most functions take their input from KOB1 and not only from
// arguments, so a test has to set the method before it lays out or fills anything. That state is
// global, and the fixture resets it before and after a test to keep one test from feeding the
// next. PlotTest builds on the same reset and adds the band colours and a short scan range. Layout
// cases run from a table, while the other tests follow one object through several calls.
class ResultsAreaTest : public ::testing::Test {
  protected:
    void SetUp() override { KOB1::ResetState(); }
    void TearDown() override { KOB1::ResetState(); }
    ScriptedPlatform sys;
};

// ---- Layout ----------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    bool fixed;
    bool synch;
    Integer colours;
    bool gridShown;
    int gridTop;
    int gridHeight;
    Integer gridRows;  // 0: not set (GridRows stays)
    bool plotShown;
    int spectraHeight;
};

// Runs one method kind per table entry. The two flags decide which parts show and where, and the
// colour count decides the columns and whether one row is given up.
class LayoutTest : public ResultsAreaTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, GridAndPlotForTheMethodKind)
{
    const LayoutCase c = GetParam();
    MethodRecord& m = KOB1::CurMethod;
    m.Fixed = c.fixed ? True : False;
    m.Synch = c.synch ? True : False;
    m.NumColors = c.colours;
    // 99 is a row count that no case expects, so the hidden-grid branch can tell "left as it was"
    // from "written again".
    KOB1::GridRows = 99;
    const ResultsAreaLayout l = LayoutResultsArea(m);
    EXPECT_EQ(l.gridShown, c.gridShown);
    EXPECT_EQ(l.syncFrameShown, c.plotShown);
    ResultsGrid grid;
    ApplyGridLayout(grid, l);
    EXPECT_EQ(grid.Visible(), c.gridShown);
    if (c.gridShown) {
        EXPECT_EQ(l.grid.left, 120);
        EXPECT_EQ(l.grid.width, 9280);
        EXPECT_EQ(l.grid.top, c.gridTop);
        EXPECT_EQ(l.grid.height, c.gridHeight);
        EXPECT_EQ(KOB1::GridRows, c.gridRows);
        EXPECT_EQ(grid.Rows(), c.gridRows);
        // Column 0 holds the row labels, so 12 colours need 13 columns.
        EXPECT_EQ(grid.Cols(), c.colours + 1);
    } else {
        EXPECT_EQ(KOB1::GridRows, 99);
    }
    if (c.plotShown) {
        EXPECT_EQ(l.spectraTop, 195);
        EXPECT_EQ(l.spectraWidth, 8625);
        EXPECT_EQ(l.spectraHeight, c.spectraHeight);
        EXPECT_EQ(l.maxValLeft, 8600);
        // The lower label is not a constant distance below the plot: 195 + 4065 + 110 gives 4370
        // for the tall plot, but 195 + 2025 + 35 gives 2255 for the short one.
        EXPECT_EQ(l.minValTop, c.spectraHeight == 4065 ? 4370 : 2255);
    }
}

// Going from 12 to 13 colours costs one row at an unchanged height, 16 to 15 or 7 to 6. A method
// with neither flag is laid out like one with both, and only the pure scan hides the grid.
INSTANTIATE_TEST_SUITE_P(Kinds, LayoutTest,
                         ::testing::Values(LayoutCase{"Fixed12", true, false, 12, true, 135, 4635, 16, false, 0},
                                           LayoutCase{"Fixed13", true, false, 13, true, 135, 4635, 15, false, 0},
                                           LayoutCase{"Both12", true, true, 12, true, 2835, 2075, 7, true, 2025},
                                           LayoutCase{"Both13", true, true, 13, true, 2835, 2075, 6, true, 2025},
                                           LayoutCase{"Neither", false, false, 3, true, 2835, 2075, 7, true, 2025},
                                           LayoutCase{"ScanOnly", false, true, 3, false, 0, 0, 0, true, 4065}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsAreaTest, ColourColumnWidths)
{
    // The width is (9280 - 900) / colours - 10, held between 700 and 900. Ten colours give 838 -
    // 10 = 828, twelve give 688 and are raised to 700, and one gives 8370 and is cut to 900. Zero
    // colours must not reach the division.
    struct {
        int colours;
        int width;
    } const cases[] = {{1, 900}, {10, 828}, {12, 700}, {30, 700}, {0, 900}};
    for (const auto& c : cases)
        EXPECT_EQ(ColourColumnWidth(9280, c.colours), c.width) << c.colours << " colours";
}

TEST_F(ResultsAreaTest, SetupWritesTheLabelsTheWavelengthsAndTheMedians)
{
    MethodRecord& m = KOB1::CurMethod;
    m.NumColors = 3;
    // Colour tables count from 1, so entry 0 is filler. The values mix whole and half numbers to
    // show that a decimal is written only where there is one.
    m.Colors.ExWl = {0, 350, 480, 500.5f};
    m.Colors.EmWl = {0, 397.5f, 520, 600};
    // Four stored controls are enough for medians to be shown; the second half of the test repeats
    // the set-up with three.
    KOB1::ValidationDB.NumControls = 4;
    KOB1::ValidationDB.CtlMedian[1] = 12.34;
    KOB1::ValidationDB.CtlMedian[2] = 999;  // no median
    KOB1::ValidationDB.CtlMedian[3] = 0.05;
    ResultsGrid grid;
    grid.SetRows(16);
    SetupGrid(grid);
    EXPECT_TRUE(grid.Visible());
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.ColWidth(0), 900);
    EXPECT_EQ(grid.ColWidth(1), 900);  // 8380 / 3 - 10 = 2783, at most 900
    EXPECT_EQ(grid.Text(0, 0), QStringLiteral("Median"));
    EXPECT_EQ(grid.Text(1, 0), QStringLiteral("Sample"));
    EXPECT_EQ(grid.Text(0, 1), QStringLiteral("12.3"));
    EXPECT_EQ(grid.Text(0, 2), QString());
    // 0.05 in binary lies slightly above the true half, so it rounds up to 0.1. An exact half such
    // as 3.25 goes to the even digit instead.
    EXPECT_EQ(grid.Text(0, 3), QStringLiteral("0.1"));
    EXPECT_EQ(grid.Text(1, 1), QStringLiteral("350/397.5"));
    EXPECT_EQ(grid.Text(1, 3), QStringLiteral("500.5/600"));
    // The median cells are coloured by column, whether or not they hold a number: column 2 has no
    // median and still gets the colour.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(grid.BackColour(0, c), RGB(0, 255, 255));
    EXPECT_EQ(grid.BackColour(0, 0), NoCellColour);

    // With 3 stored controls the median row stays empty.
    KOB1::ValidationDB.NumControls = 3;
    // A second grid is used so that medians written by the first set-up cannot be taken for the
    // result of this one.
    ResultsGrid fresh;
    fresh.SetRows(16);
    SetupGrid(fresh);
    EXPECT_EQ(fresh.Text(0, 1), QString());
}

TEST_F(ResultsAreaTest, SetupWithoutColoursKeepsTheLabelColumn)
{
    // With no colours the column count must still be 1, or there would be no cell for the two row
    // labels.
    KOB1::CurMethod.NumColors = 0;
    ResultsGrid grid;
    grid.SetRows(7);
    SetupGrid(grid);
    EXPECT_EQ(grid.Cols(), 1);
    EXPECT_EQ(grid.Text(0, 0), QStringLiteral("Median"));
    EXPECT_EQ(grid.Text(1, 0), QStringLiteral("Sample"));
}

TEST_F(ResultsAreaTest, RowsFillThenGrowAndScroll)
{
    KOB1::CurMethod.Fixed = True;
    KOB1::CurMethod.NumColors = 2;
    ResultsGrid grid;
    ApplyGridLayout(grid, LayoutResultsArea(KOB1::CurMethod));
    ASSERT_EQ(KOB1::GridRows, 16);
    // GridRow is the last row in use, and AddSampleRow moves it on before writing. Rows 0 and 1
    // are headings, so starting at 1 puts sample 101 on row 2 and sample 114 on row 15.
    KOB1::GridRow = 1;
    for (Integer n = 101; n <= 114; ++n)  // rows 2 to 15
        AddSampleRow(grid, n);
    EXPECT_EQ(grid.Rows(), 16);
    EXPECT_EQ(grid.Text(2, 0), QStringLiteral("101"));
    EXPECT_EQ(grid.Text(15, 0), QStringLiteral("114"));
    EXPECT_EQ(grid.TopRow(), 2);
    // The reading goes to the current row, here 15, so a row has to be added before its values are
    // shown.
    ShowReadingInGrid(grid, 2, 3.25f);
    EXPECT_EQ(grid.Text(15, 2), QStringLiteral("3.2"));  // "0.0", halves to even

    AddSampleRow(grid, 115);  // after row 15: row 16 is inserted
    EXPECT_EQ(KOB1::GridRow, 16);
    EXPECT_EQ(grid.Rows(), 17);
    EXPECT_EQ(grid.Text(16, 0), QStringLiteral("115"));
    // The top row moves on by one with each row past the sixteenth, which keeps the newest one in
    // view: 16 - 3 is the same distance as 15 - 2 before.
    EXPECT_EQ(grid.TopRow(), 3);
    AddSampleRow(grid, 116);
    EXPECT_EQ(grid.Rows(), 18);
    EXPECT_EQ(grid.Text(17, 0), QStringLiteral("116"));
    EXPECT_EQ(grid.Text(16, 0), QStringLiteral("115"));
    EXPECT_EQ(grid.TopRow(), 4);
    EXPECT_GE(sys.doEvents, 16);  // the grid repaints after every row and value
}

TEST_F(ResultsAreaTest, BlockColourAndCellsOutsideTheGrid)
{
    ResultsGrid grid;
    grid.SetRows(4);
    grid.SetCols(3);
    // The bounds are given backwards, rows 3 to 2 and columns 2 to 1, and must still cover the
    // same block as in rising order.
    grid.SetBlockBackColour(3, 2, 2, 1, RGB(255, 0, 0));
    EXPECT_EQ(grid.BackColour(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(grid.BackColour(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(grid.BackColour(1, 1), NoCellColour);
    grid.SetText(9, 9, QStringLiteral("x"));  // ignored
    EXPECT_EQ(grid.Text(9, 9), QString());
    // Inserting at row 1 pushes that row and those below it down by one, and their colours have to
    // travel with the text.
    grid.InsertRow(1, QStringLiteral("NS"));
    EXPECT_EQ(grid.Text(1, 0), QStringLiteral("NS"));
    EXPECT_EQ(grid.BackColour(3, 1), RGB(255, 0, 0));  // moved down with its row
}

// ---- Bands -------------------------------------------------------------------------

TEST_F(ResultsAreaTest, WavelengthBands)
{
    // A band starts at its lower edge: 384.9 is still band 1 and 385 is band 2. The outer bands
    // are open, so 200 falls into the first and 900 into the last.
    struct {
        Single nm;
        Integer band;
    } const cases[] = {{200, 1},     {384.9f, 1}, {385, 2},  {414.9f, 2}, {483, 5},
                       {500.4f, 5},  {500.5f, 6}, {522.9f, 6}, {648, 13}, {668.9f, 13},
                       {669, 14},    {900, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(WavelengthToColorBand(c.nm), c.band) << c.nm;
}

TEST_F(ResultsAreaTest, BandColoursFilledAtStart)
{
    KOB1::InitBandColors();
    EXPECT_EQ(BandColourAt(384.9f), RGB(0, 0, 255));
    EXPECT_EQ(BandColourAt(500.4f), RGB(181, 249, 26));
    EXPECT_EQ(BandColourAt(500.5f), RGB(255, 217, 17));
    EXPECT_EQ(BandColourAt(669), RGB(173, 147, 223));
    EXPECT_EQ(KOB1::BandColor[0].R, 0);  // entry 0 is not used
    EXPECT_EQ(KOB1::BandColor[10].R, 232);
    // The bands occupy entries 1 to 14, which makes 15 the first index past them.
    KOB1::SetBandColor(15, 1, 2, 3);  // outside the table: nothing
}

// ---- Plot --------------------------------------------------------------------------

class PlotTest : public ResultsAreaTest {
  protected:
    void SetUp() override
    {
        ResultsAreaTest::SetUp();
        KOB1::InitBandColors();
        MethodRecord& m = KOB1::CurMethod;
        m.LowerLimit = 360;
        m.UpperLimit = 370;
        m.ScanDataInterval = 0.5f;
        // (370 - 360) / 0.5 gives 20, the number of steps. The scan has one point more, because
        // both limits are measured.
        KOB1::NumScanPoints = ScanPointCount(m);
    }
    void Fill(std::initializer_list<Single> values)
    {
        // Scan points are stored from index 1. Entries after the given values keep their old
        // content, so ScanY is cleared between cases.
        int k = 1;
        for (Single v : values)
            KOB1::ScanY[size_t(k++)] = v;
    }
    RecordingCanvas canvas;
};

TEST_F(PlotTest, AutoHeightRoundsTheMaximumUp)
{
    // The top is the next multiple of ten strictly above the maximum: 95.2 gives 100, but exactly
    // 100 gives 110. The search starts from zero, so a scan with only negative values still gets a
    // top of 10.
    struct {
        std::initializer_list<Single> values;
        Single top;
    } const cases[] = {{{1.5f, 95.2f, 40}, 100}, {{-3, -0.5f, -7}, 10}, {{123.4f}, 130}, {{100}, 110}, {{0}, 10}};
    for (const auto& c : cases) {
        KOB1::ScanY = {};
        Fill(c.values);
        EXPECT_EQ(AutoHeightTop(), c.top);
    }
    KOB1::ScanY = {};
    KOB1::ScanY[21] = 95.2f;  // the point at the upper limit, 370 nm
    EXPECT_EQ(AutoHeightTop(), 100.0f);
}

TEST_F(PlotTest, AutoHeightRescalesAndRedraws)
{
    ASSERT_EQ(KOB1::NumScanPoints, 20);
    Fill({10, 20, 95.2f});
    KOB1::ScanY[22] = 5000;  // beyond the scan: not looked at, not drawn
    EXPECT_EQ(AutoHeight(canvas), 100.0f);
    // The plot leaves 10 nm free on both sides of the scan: it starts at 360 - 10 and is 10 + 20
    // wide, ending at 380.
    EXPECT_EQ(canvas.left, 350.0f);
    EXPECT_EQ(canvas.width, 30.0f);
    EXPECT_EQ(canvas.top, 100.0f);
    // The height is negative because the scale runs downwards from 100 at the top edge to 0 at the
    // bottom.
    EXPECT_EQ(canvas.height, -100.0f);
    ASSERT_EQ(canvas.points.size(), 21u);  // 360 to 370 nm, both included
    // The canvas list counts from 0 and the store from 1, so this is ScanY[3], at 360 + 2 * 0.5
    // nm.
    EXPECT_EQ(canvas.points[2].x, 361.0f);
    EXPECT_EQ(canvas.points[2].y, 95.2f);
    EXPECT_EQ(canvas.points[20].x, 370.0f);
    EXPECT_EQ(canvas.clears, 1);
}

TEST_F(PlotTest, PointCountFromWholeSteps)
{
    MethodRecord& m = KOB1::CurMethod;
    // The quotient is rounded, not cut, with halves going to the even number: 2.5 steps give 2 and
    // 7.5 give 8. Rounding also keeps 600 / 0.1 at 6000 although 0.1 is not exact in a Single. A
    // reversed range or a zero interval gives no points.
    struct {
        Single low, high, interval;
        Integer points;
    } const cases[] = {{360, 700, 0.5f, 680}, {200, 800, 0.1f, 6000}, {300, 301, 0.4f, 2},
                       {300, 303, 0.4f, 8}, {400, 300, 0.5f, 0}, {300, 400, 0, 0}};
    for (const auto& c : cases) {
        m.LowerLimit = c.low;
        m.UpperLimit = c.high;
        m.ScanDataInterval = c.interval;
        EXPECT_EQ(ScanPointCount(m), c.points) << c.low << "-" << c.high << " by " << c.interval;
    }
    m.LowerLimit = 200;
    m.UpperLimit = 800;
    m.ScanDataInterval = 0.1f;
    // The range would need 6001 points; the store takes 1410, so the stored count is the smaller
    // of the two.
    EXPECT_EQ(StoredScanPoints(m), 1410);
    EXPECT_FLOAT_EQ(ScanWavelength(m, 1409), 340.9f);  // from the step count, not a running sum
}

// ---- Panels ------------------------------------------------------------------------

TEST_F(ResultsAreaTest, PanelLines)
{
    PanelLines p;
    int changes = 0;
    p.changed = [&] { ++changes; };
    // The first argument empties the panel before printing. A carriage return in the text moves on
    // to the next line, counted from the line number passed in.
    p.Print(true, 1, QStringLiteral("Waiting For New Cuvette.\r[R]ead Sample or [Q]uit."));
    EXPECT_EQ(p.Lines(), (QStringList{"Waiting For New Cuvette.", "[R]ead Sample or [Q]uit."}));
    p.Print(false, 3, QStringLiteral("third"));
    p.Print(false, 1, QStringLiteral("first"));
    EXPECT_EQ(p.Lines(), (QStringList{"first", "[R]ead Sample or [Q]uit.", "third"}));
    p.Print(false, 2, QStringLiteral("\rline three"));  // an empty part leaves line 2
    EXPECT_EQ(p.Line(2), QStringLiteral("[R]ead Sample or [Q]uit."));
    EXPECT_EQ(p.Line(3), QStringLiteral("line three"));
    p.Print(true, 2, QStringLiteral("only"));
    EXPECT_EQ(p.Lines(), (QStringList{"", "only"}));
    p.Print(false, 1000, QStringLiteral("far below"));  // cut, never grown without end
    EXPECT_LE(p.Lines().size(), PanelLines::MaxLines);
    p.Clear();
    EXPECT_TRUE(p.Lines().isEmpty());
    // Six prints and one clear make seven notices, one for each call and not one for each line
    // written.
    EXPECT_EQ(changes, 7);
}

// ---- Busy pointer ------------------------------------------------------------------

TEST_F(ResultsAreaTest, BusyPointerIsOneLevelDeep)
{
    {
        BusyPointer outer;
        EXPECT_TRUE(sys.busy);
        {
            BusyPointer inner;
        }
        EXPECT_TRUE(sys.busy);  // the inner end does not restore it under the outer
        // The exception leaves the block through the destructor, so the depth falls back from 2 to
        // 1 without any explicit call.
        try {
            BusyPointer thrown;
            throw std::runtime_error("out");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(sys.busy);
        EXPECT_EQ(BusyPointer::Depth(), 1);
    }
    EXPECT_FALSE(sys.busy);
    EXPECT_EQ(BusyPointer::Depth(), 0);
}

}  // namespace
}  // namespace kobrix::test
