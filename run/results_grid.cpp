/*
 * Keeps the results table as plain data, works out where table and plot go for a method, and fills
 * the table as readings arrive. Each setter that changes the model ends in Tell, so a listener
 * sees the finished state. LayoutResultsArea turns the method's kinds into sizes, and
 * ApplyGridLayout passes them to the grid and calls SetupGrid for the heads. During a run
 * AddSampleRow steps the shared KOB1::GridRow and ShowReadingInGrid writes into the row it names,
 * so a row has to be added before its readings.
 */
#include "run/results_grid.h"

#include <algorithm>
#include <limits>

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"

namespace kobrix {

namespace {
// Also the width a new column has until SetColWidth is called.
constexpr int kLabelWidth = 900;
constexpr int kMinColourWidth = 700;
constexpr int kMaxColourWidth = 900;
}  // namespace

// One width and one alignment match the single starting column. Both lists, and each row of
// cells_, must stay cols_ long, because the accessors check only against rows_ and cols_ before
// they index.
ResultsGrid::ResultsGrid() : widths_(1, kLabelWidth), align_(1, CellAlignment::Centre) {}

// Row and column are -1 for a change that is not about one cell. The listener runs inside the
// setter's call, and without one the model works unobserved.
void ResultsGrid::Tell(Change c, int row, int col)
{
    if (changed)
        changed(c, row, col);
}

// Rows that remain keep their text and colours; a resize does not clear them.
void ResultsGrid::SetRows(int rows)
{
    rows = std::max(rows, 0);
    cells_.resize(size_t(rows), std::vector<Cell>(size_t(cols_)));
    rows_ = rows;
    Tell(Change::Shape);
}

void ResultsGrid::SetCols(int cols)
{
    // Column 0 can never go, which InsertRow relies on when it writes the first cell.
    cols = std::clamp(cols, 1, MaxColors + 1);
    for (auto& row : cells_)
        row.resize(size_t(cols));
    widths_.resize(size_t(cols), kLabelWidth);
    align_.resize(size_t(cols), CellAlignment::Centre);
    cols_ = cols;
    Tell(Change::Shape);
}

int ResultsGrid::ColWidth(int col) const
{
    return col >= 0 && col < cols_ ? widths_[size_t(col)] : 0;
}

void ResultsGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= cols_)
        return;
    widths_[size_t(col)] = std::max(twips, 0);
    Tell(Change::Shape);
}

CellAlignment ResultsGrid::ColAlignment(int col) const
{
    return col >= 0 && col < cols_ ? align_[size_t(col)] : CellAlignment::Centre;
}

void ResultsGrid::SetColAlignment(int col, CellAlignment a)
{
    if (col < 0 || col >= cols_)
        return;
    align_[size_t(col)] = a;
    Tell(Change::Shape);
}

QString ResultsGrid::Text(int row, int col) const
{
    return Inside(row, col) ? cells_[size_t(row)][size_t(col)].text : QString();
}

void ResultsGrid::SetText(int row, int col, const QString& text)
{
    if (!Inside(row, col))
        return;
    cells_[size_t(row)][size_t(col)].text = text;
    Tell(Change::Cell, row, col);
}

Colour ResultsGrid::BackColour(int row, int col) const
{
    return Inside(row, col) ? cells_[size_t(row)][size_t(col)].back : NoCellColour;
}

void ResultsGrid::SetBackColour(int row, int col, Colour colour)
{
    if (!Inside(row, col))
        return;
    cells_[size_t(row)][size_t(col)].back = colour;
    Tell(Change::Cell, row, col);
}

// Each cell inside the grid sends its own Cell change, so a block of 2 by 3 tells the listener six
// times; parts outside the grid are skipped.
void ResultsGrid::SetBlockBackColour(int row1, int col1, int row2, int col2, Colour colour)
{
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
            SetBackColour(r, c, colour);
}

void ResultsGrid::InsertRow(int position, const QString& firstCell)
{
    position = std::clamp(position, 0, rows_);
    std::vector<Cell> row(static_cast<size_t>(cols_));
    // Filled before the row goes in, so the listener gets one Shape change and no Cell change.
    row[0].text = firstCell;
    cells_.insert(cells_.begin() + position, std::move(row));
    ++rows_;
    Tell(Change::Shape);
}

void ResultsGrid::SetTopRow(int row)
{
    // With 16 rows the range is 2 to 15. The inner max keeps the upper bound from falling below
    // the lower one in a grid of two rows or fewer, where std::clamp would be undefined.
    topRow_ = std::clamp(row, int(FixedRows), std::max(int(FixedRows), rows_ - 1));
    Tell(Change::TopRow);
}

void ResultsGrid::SetVisible(bool visible)
{
    visible_ = visible;
    Tell(Change::Visible);
}

// ---- Layout -------------------------------------------------------------------

RunMethodKind KindOfMethod(const MethodRecord& m)
{
    const bool fixed = IsSet(m.Fixed);
    const bool synch = IsSet(m.Synch);
    if (fixed && !synch)
        return RunMethodKind::FixedOnly;
    if (synch && !fixed)
        return RunMethodKind::SynchOnly;
    return RunMethodKind::Both;
}

ResultsAreaLayout LayoutResultsArea(const MethodRecord& m)
{
    ResultsAreaLayout l;
    l.kind = KindOfMethod(m);
    const bool many = m.NumColors > 12;
    // The plot of `height` twips with its value label and limit labels below.
    auto plot = [&l](int height, int yMinTop, int limitsTop) {
        l.syncFrameShown = true;
        l.spectraTop = 195;
        l.spectraWidth = 8625;
        l.spectraHeight = height;
        l.yMinTop = yMinTop;
        l.yMinLeft = 210;
        l.minValTop = l.maxValTop = limitsTop;
        l.minValLeft = 525;
        l.maxValLeft = 8600;
    };
    switch (l.kind) {
    case RunMethodKind::FixedOnly:
        l.gridShown = true;
        l.grid = {120, 135, 9280, 4635};
        l.gridRows = many ? 15 : 16;
        break;
    case RunMethodKind::SynchOnly:
        plot(4065, 4035, 4370);
        break;
    case RunMethodKind::Both:
        l.gridShown = true;
        l.grid = {120, 2835, 9280, 2075};
        l.gridRows = many ? 6 : 7;
        plot(2025, 2010, 2255);
        break;
    }
    return l;
}

void ApplyGridLayout(ResultsGrid& grid, const ResultsAreaLayout& layout)
{
    if (!layout.gridShown) {
        grid.SetVisible(false);
        return;
    }
    KOB1::GridRows = layout.gridRows;
    // The rows must exist before anything is written, since SetText ignores a cell outside the
    // grid.
    grid.SetRows(layout.gridRows);
    SetupGrid(grid, layout.grid.width);
    grid.SetVisible(true);
}

int ColourColumnWidth(int gridWidth, int colours)
{
    if (colours <= 0)
        return kMaxColourWidth;
    // At 9280 twips, 10 colours give 8380 / 10 - 10 = 828. With 9 the result is 921 and is held at
    // 900; with 13 it is 635 and is raised to 700, so the columns then take 10000 twips, more than
    // the grid's width.
    const double w = RoundHalfEven(double(gridWidth - kLabelWidth) / colours - 10);
    return int(std::clamp(w, double(kMinColourWidth), double(kMaxColourWidth)));
}

void SetupGrid(ResultsGrid& grid, int gridWidth)
{
    using namespace KOB1;
    grid.SetVisible(true);
    // A method without colours (scan only) keeps the label column alone.
    const int colours = ColourCount(CurMethod);
    grid.SetCols(colours + 1);
    // The heads go into rows 0 and 1, and writes to them would be dropped in a shorter grid.
    if (grid.Rows() < ResultsGrid::FixedRows)
        grid.SetRows(ResultsGrid::FixedRows);
    grid.SetColWidth(0, kLabelWidth);
    const int width = ColourColumnWidth(gridWidth, colours);
    for (int c = 0; c <= colours; ++c) {
        grid.SetColAlignment(c, CellAlignment::Centre);
        if (c > 0)
            grid.SetColWidth(c, width);
    }
    const ColorTable& t = CurMethod.Colors;
    for (int i = 1; i <= colours; ++i) {
        grid.SetBackColour(0, i, MedianCellColour);
        if (ValidationDB.NumControls > 3 && ValidationDB.CtlMedian[size_t(i)] != 999)
            grid.SetText(0, i, FormatPattern(ValidationDB.CtlMedian[size_t(i)], QStringLiteral("0.0")));
        grid.SetText(1, i, PlainSingle(t.ExWl[size_t(i)]) + QLatin1Char('/') + PlainSingle(t.EmWl[size_t(i)]));
    }
    grid.SetText(0, 0, QStringLiteral("Median"));
    grid.SetText(1, 0, QStringLiteral("Sample"));
}

void AddSampleRow(ResultsGrid& grid, Integer sample)
{
    using namespace KOB1;
    // Rows are never reused; the count stops at the largest row number.
    if (GridRow < std::numeric_limits<Integer>::max())
        ++GridRow;
    const QString label = PlainInt(sample);
    // With GridRows 16, rows up to 15 are filled in place. The next sample makes GridRow 16, so a
    // row is inserted there and the top row moves from 2 to 3. Inserting comes first because
    // SetTopRow limits itself to the present row count.
    if (GridRow <= GridRows - 1 && GridRow < grid.Rows()) {
        grid.SetText(GridRow, 0, label);
    } else {
        grid.InsertRow(GridRow, label);
        grid.SetTopRow(grid.TopRow() + 1);
    }
    Sys().DoEvents();
}

void ShowReadingInGrid(ResultsGrid& grid, Integer column, Single value)
{
    // Column 1 is the first colour; column 0 would overwrite the row's label.
    grid.SetText(KOB1::GridRow, column, FormatPattern(double(value), QStringLiteral("0.0")));
    Sys().DoEvents();
}

}  // namespace kobrix
