#pragma once
// The results area of the run window without its widgets: the layout of the
// grid and the plot for the method's reading kinds, and the results grid as
// a model of text and background colour per cell, which the window's grid
// widget shows.
//
// Grid: column 0 holds the row labels, columns 1..NumColors one colour each.
// Rows 0 and 1 and column 0 are fixed. Row 0 "Median": the medians of the
// stored controls; row 1 "Sample": each colour's excitation/emission pair;
// from row 2 one row per reading (sample number or a label, then a value
// per colour). Sizes and positions are in twips.
#include <functional>
#include <vector>

#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// A cell without a colour of its own (the grid's normal background).
constexpr Colour NoCellColour = 0xFFFFFFFFu;
// The background of the median cells.
constexpr Colour MedianCellColour = RGB(0, 255, 255);

enum class CellAlignment { Left, Centre, Right };

class ResultsGrid {
  public:
    // What changed, for the widget that shows the model.
    enum class Change { Shape, Cell, TopRow, Visible };

    ResultsGrid();

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // Rows beyond the present ones start empty; fewer rows drop the last.
    void SetRows(int rows);
    // At least 1 column (the label column) and at most 1 + 30.
    void SetCols(int cols);
    static constexpr int FixedRows = 2;
    static constexpr int FixedCols = 1;

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    CellAlignment ColAlignment(int col) const;
    void SetColAlignment(int col, CellAlignment a);

    // Cells outside the grid read as empty and are not written.
    QString Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    Colour BackColour(int row, int col) const;
    void SetBackColour(int row, int col, Colour colour);
    // The block from (row1, col1) to (row2, col2), corners in any order.
    void SetBlockBackColour(int row1, int col1, int row2, int col2, Colour colour);

    // Inserts an empty row at `position` (0..Rows(); Rows() appends) whose
    // first cell holds `firstCell`.
    void InsertRow(int position, const QString& firstCell);

    // The first row shown under the fixed rows.
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Runs after each change; `row` and `col` name the cell of a Cell change.
    std::function<void(Change, int row, int col)> changed;

  private:
    struct Cell {
        QString text;
        Colour back = NoCellColour;
    };
    bool Inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    void Tell(Change c, int row = -1, int col = -1);

    int rows_ = 0;
    int cols_ = 1;
    int topRow_ = FixedRows;
    bool visible_ = false;
    std::vector<int> widths_;
    std::vector<CellAlignment> align_;
    std::vector<std::vector<Cell>> cells_;  // [row][col]
};

// ---- Layout of the results area ------------------------------------------

enum class RunMethodKind {
    FixedOnly,  // fixed readings, no synchronous scan
    SynchOnly,  // a synchronous scan, no fixed readings
    Both,       // both kinds, and also a method with neither
};
RunMethodKind KindOfMethod(const MethodRecord& m);

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ResultsAreaLayout {
    RunMethodKind kind = RunMethodKind::FixedOnly;
    bool gridShown = false;
    TwipsRect grid;          // relative to the window
    Integer gridRows = 0;    // the grid's rows, when it is shown
    bool syncFrameShown = false;
    // Relative to SyncFrame; Spectra keeps its left.
    int spectraTop = 0, spectraWidth = 0, spectraHeight = 0;
    int yMinTop = 0, yMinLeft = 0;
    int minValTop = 0, minValLeft = 0;
    int maxValTop = 0, maxValLeft = 0;
};

// The layout for the method: fixed only 16 grid rows (15 above 12 colours),
// both kinds 7 (6 above 12 colours); a scan only hides the grid.
ResultsAreaLayout LayoutResultsArea(const MethodRecord& m);

// Lays the grid out as the run window's loading does: where the layout shows
// it, GridRows = layout.gridRows, the grid gets that many rows, is set up
// (SetupGrid) and made visible; a scan-only layout leaves it hidden and
// GridRows as it was.
void ApplyGridLayout(ResultsGrid& grid, const ResultsAreaLayout& layout);

// The width of each colour column for a grid `gridWidth` twips wide:
// (gridWidth - 900) / colours - 10 to the nearest whole number, kept within
// 700..900. No colours: 900.
int ColourColumnWidth(int gridWidth, int colours);

// SAMPLING.SetupGrid on CurMethod and ValidationDB: NumColors + 1 columns
// (column 0 alone when the method has no colours), widths, alignment, the
// median row (cyan; the median "0.0" once more than 3 controls are stored,
// unless it is exactly 999) and the wavelength row ("350/397.5"); labels
// "Median" and "Sample". The grid is made visible.
void SetupGrid(ResultsGrid& grid, int gridWidth = 9280);

// SAMPLING.AddSampleRow: the next row (GridRow + 1) gets the sample number
// in its first cell; beyond GridRows - 1 a row is inserted there and the
// grid scrolls down one row. Pending window events run.
void AddSampleRow(ResultsGrid& grid, Integer sample);

// SAMPLING.ShowReadingInGrid: the value, "0.0", into column `column` of the
// current row (GridRow); pending window events run.
void ShowReadingInGrid(ResultsGrid& grid, Integer column, Single value);

}  // namespace kobrix
