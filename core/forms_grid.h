#pragma once
// The forms layer's grid: the run window's results table, in the manner of
// the classic flex grid.
//
// CELLS
//   FlexGrid is a table of Rows() x Cols() cells, rows and columns counted
//   from 0. The first FixedRows() rows and FixedCols() columns are fixed:
//   grey, and they stay in view when the other rows and columns scroll. Every
//   cell holds a text and a background colour; the program reads and writes
//   them through these calls, which are also what tests read (no pixels):
//       TextMatrix(r, c), SetTextMatrix(r, c, text)
//       CellBackColorAt(r, c)   the colour the cell shows: its own, or the
//                               grid's BackColor / BackColorFixed
//   A cell outside the grid reads as "" and the grid's BackColor; writing one
//   does nothing. The analyst cannot edit the grid; it never takes the
//   keyboard focus.
//
// CURRENT CELL AND SELECTED BLOCK
//   SetRow(r), SetCol(c) choose the current cell (each also makes the block
//   that one cell); SetRowSel(r2), SetColSel(c2) stretch the block from the
//   current cell to (r2, c2), in either direction. Then
//       Text(), SetText(text)              the current cell's text
//       CellBackColor(), SetCellBackColor(colour)   its background
//   With SetFillStyle(FillRepeat) SetText and SetCellBackColor apply to every
//   cell of the block; FillSingle (the default) puts them back to the current
//   cell only. Colours are the program's 24-bit values (RGB(r, g, b)).
//
// ROWS, COLUMNS, SCROLLING
//   SetRows(n), SetCols(n)  grow or cut the grid; new cells are empty
//   AddItem(text, index)    inserts a row at index (-1: at the end); the text's
//                           TAB-separated parts fill its cells from column 0
//   TopRow(), SetTopRow(r)  the first non-fixed row in view (kept between
//                           FixedRows() and Rows() - 1); the rows between the
//                           fixed ones and it are scrolled out of view
//   LeftCol(), SetLeftCol(c)   the same for columns
//   The scroll bars and the mouse wheel move TopRow and LeftCol.
//
// WIDTHS, ALIGNMENT
//   ColWidth(c), SetColWidth(c, twips)   a column's width in twips
//   SetColAlignment(c, alignment)        the alignment of a column's texts
//                                        (Qt flags; the default is centred)
#include <QWidget>

#include "core/types.h"

class QScrollBar;
class QTableWidget;
class QTableWidgetItem;

namespace kobrix {

class FlexGrid : public QWidget {
    Q_OBJECT
  public:
    enum FillStyle { FillSingle = 0, FillRepeat = 1 };

    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    Colour CellBackColorAt(int row, int col) const;

    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetRow(int row);
    void SetCol(int col);
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    void SetRowSel(int row) { rowSel_ = row; }
    void SetColSel(int col) { colSel_ = col; }
    FillStyle Fill() const { return fill_; }
    void SetFillStyle(FillStyle style) { fill_ = style; }
    QString Text() const { return TextMatrix(row_, col_); }
    void SetText(const QString& text);
    Colour CellBackColor() const { return CellBackColorAt(row_, col_); }
    void SetCellBackColor(Colour colour);

    Colour BackColor() const { return back_; }
    void SetBackColor(Colour colour);
    Colour BackColorFixed() const { return backFixed_; }
    void SetBackColorFixed(Colour colour);

    void AddItem(const QString& text, int index = -1);

    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    void SetColAlignment(int col, Qt::Alignment alignment);

    // The table that shows the cells (for its look only: font, grid lines).
    QTableWidget* Table() const { return table_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Holds(int row, int col) const;
    bool IsFixed(int row, int col) const;
    QTableWidgetItem* Cell(int row, int col) const;
    void FillCells();
    void ShowCellColour(int row, int col) const;
    void ShowAllColours();
    void ShowScrolled();
    void UpdateScrollBars();
    // The block of the selection, or only the current cell with FillSingle.
    template <class F> void ForEachTarget(F f);

    QTableWidget* table_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int topRow_ = 1;
    int leftCol_ = 1;
    FillStyle fill_ = FillSingle;
    Colour back_;
    Colour backFixed_;
    QList<int> widthTwips_;
    QList<Qt::Alignment> alignment_;
    bool syncing_ = false;
};

}  // namespace kobrix
