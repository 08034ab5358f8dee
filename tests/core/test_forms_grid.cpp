// The grid: cells read through the model (text and colour), the current cell
// and the selected block with the two fill styles, rows inserted and scrolled
// with the fixed rows staying in view, widths in twips, and no editing.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/forms.h"
#include "core/forms_grid.h"

using namespace kobrix;

namespace {

constexpr Colour kWhite = RGB(255, 255, 255);
constexpr Colour kCyan = RGB(0, 255, 255);
constexpr Colour kYellow = RGB(255, 255, 0);
constexpr Colour kGreen = RGB(0, 255, 0);

// A results grid as the run window sets one up: two fixed rows (medians and
// wavelength pairs), one fixed column (row labels), three colours.
std::unique_ptr<FlexGrid> ResultsGrid(int rows = 16)
{
    auto grid = std::make_unique<FlexGrid>();
    grid->SetRows(rows);
    grid->SetCols(4);
    grid->SetFixedRows(2);
    grid->SetFixedCols(1);
    return grid;
}

}  // namespace

TEST(FlexGridTest, CellsHoldTextAndColourAndTheFixedOnesAreGrey)
{
    auto grid = ResultsGrid();
    EXPECT_EQ(grid->Rows(), 16);
    EXPECT_EQ(grid->Cols(), 4);
    grid->SetTextMatrix(0, 0, QStringLiteral("Median"));
    grid->SetTextMatrix(1, 2, QStringLiteral("350/397.5"));
    grid->SetTextMatrix(2, 3, QStringLiteral("12.5"));
    EXPECT_EQ(grid->TextMatrix(0, 0), QStringLiteral("Median"));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("350/397.5"));
    EXPECT_EQ(grid->TextMatrix(2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(grid->TextMatrix(3, 3), QString());
    EXPECT_EQ(grid->Table()->item(2, 3)->text(), QStringLiteral("12.5"));

    EXPECT_EQ(grid->CellBackColorAt(0, 2), grid->BackColorFixed());
    EXPECT_EQ(grid->CellBackColorAt(5, 0), grid->BackColorFixed());
    EXPECT_EQ(grid->CellBackColorAt(5, 2), kWhite);
    EXPECT_NE(grid->BackColorFixed(), kWhite);

    // Outside the grid: nothing to read, and writing changes nothing.
    grid->SetTextMatrix(16, 0, QStringLiteral("x"));
    grid->SetTextMatrix(-1, 0, QStringLiteral("x"));
    EXPECT_EQ(grid->TextMatrix(16, 0), QString());
    EXPECT_EQ(grid->TextMatrix(0, 4), QString());
    EXPECT_EQ(grid->CellBackColorAt(99, 99), kWhite);
    EXPECT_EQ(grid->Rows(), 16);
}

TEST(FlexGridTest, TheCurrentCellOrTheWholeBlockTakesTextAndColourByFillStyle)
{
    auto grid = ResultsGrid();
    // A single cell: the median cells one by one.
    for (int c = 1; c <= 3; ++c) {
        grid->SetRow(0);
        grid->SetCol(c);
        grid->SetCellBackColor(kCyan);
    }
    grid->SetRow(4);
    grid->SetCol(2);
    grid->SetText(QStringLiteral("7.0"));
    grid->SetCellBackColor(kGreen);
    EXPECT_EQ(grid->Text(), QStringLiteral("7.0"));
    EXPECT_EQ(grid->CellBackColor(), kGreen);

    // A block, selected from its far corner back: only with FillRepeat does
    // it all take the colour.
    grid->SetRow(5);
    grid->SetCol(3);
    grid->SetRowSel(5);
    grid->SetColSel(1);
    grid->SetCellBackColor(kYellow);
    EXPECT_EQ(grid->CellBackColorAt(5, 3), kYellow);
    EXPECT_EQ(grid->CellBackColorAt(5, 1), kWhite);
    grid->SetFillStyle(FlexGrid::FillRepeat);
    grid->SetCellBackColor(kYellow);
    grid->SetText(QStringLiteral("-"));
    grid->SetFillStyle(FlexGrid::FillSingle);
    grid->SetRow(5);
    grid->SetCol(0);
    grid->SetText(QStringLiteral("NS"));

    struct Want {
        int row, col;
        const char* text;
        Colour colour;
    };
    const Want cells[] = {
        {0, 1, "", kCyan}, {0, 3, "", kCyan},     {4, 2, "7.0", kGreen},  {4, 1, "", kWhite},
        {5, 0, "NS", grid->BackColorFixed()},     {5, 1, "-", kYellow},   {5, 2, "-", kYellow},
        {5, 3, "-", kYellow},                     {6, 2, "", kWhite},
    };
    for (const Want& w : cells) {
        EXPECT_EQ(grid->TextMatrix(w.row, w.col), QString::fromLatin1(w.text)) << w.row << "," << w.col;
        EXPECT_EQ(grid->CellBackColorAt(w.row, w.col), w.colour) << w.row << "," << w.col;
    }
    // What the cell shows is the colour the model gives.
    EXPECT_EQ(grid->Table()->item(5, 2)->background().color(), QColor(255, 255, 0));
}

TEST(FlexGridTest, AnInsertedRowShiftsTheRestAndTopRowScrollsBelowTheFixedRows)
{
    auto grid = ResultsGrid(16);
    for (int r = 2; r < 16; ++r)
        grid->SetTextMatrix(r, 0, QString::number(r - 1));
    EXPECT_EQ(grid->TopRow(), 2);

    // The reading after row 15: a new row 16 whose first cell is its number,
    // then one row further down.
    grid->AddItem(QStringLiteral("15\t1.0\t2.0"), 16);
    grid->SetTopRow(grid->TopRow() + 1);
    EXPECT_EQ(grid->Rows(), 17);
    EXPECT_EQ(grid->TextMatrix(16, 0), QStringLiteral("15"));
    EXPECT_EQ(grid->TextMatrix(16, 2), QStringLiteral("2.0"));
    EXPECT_EQ(grid->TextMatrix(16, 3), QString());
    EXPECT_EQ(grid->TopRow(), 3);
    EXPECT_FALSE(grid->Table()->isRowHidden(0));
    EXPECT_FALSE(grid->Table()->isRowHidden(1));
    EXPECT_TRUE(grid->Table()->isRowHidden(2));
    EXPECT_FALSE(grid->Table()->isRowHidden(3));

    // Inserted in the middle, the rows below move down with their cells.
    grid->SetRow(8);
    grid->SetCol(1);
    grid->SetCellBackColor(kYellow);
    grid->AddItem(QStringLiteral("new"), 4);
    EXPECT_EQ(grid->TextMatrix(4, 0), QStringLiteral("new"));
    EXPECT_EQ(grid->TextMatrix(5, 0), QStringLiteral("3"));
    EXPECT_EQ(grid->CellBackColorAt(9, 1), kYellow);
    EXPECT_EQ(grid->CellBackColorAt(8, 1), kWhite);
    grid->AddItem(QStringLiteral("last"));
    EXPECT_EQ(grid->TextMatrix(grid->Rows() - 1, 0), QStringLiteral("last"));

    // TopRow stays between the fixed rows and the last row.
    grid->SetTopRow(0);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->SetTopRow(1000);
    EXPECT_EQ(grid->TopRow(), grid->Rows() - 1);
}

TEST(FlexGridTest, ColumnWidthsAreInTwipsAndColumnsScrollBesideTheFixedOne)
{
    auto grid = ResultsGrid();
    grid->SetCols(31);
    grid->SetColWidth(0, 900);
    for (int c = 1; c <= 30; ++c)
        grid->SetColWidth(c, 700);
    EXPECT_EQ(grid->ColWidth(0), 900);
    EXPECT_EQ(grid->ColWidth(30), 700);
    EXPECT_EQ(grid->Table()->columnWidth(0), TwipsToPixelsX(900));
    EXPECT_EQ(grid->Table()->columnWidth(5), TwipsToPixelsX(700));
    EXPECT_EQ(grid->ColWidth(31), 0);

    grid->SetLeftCol(4);
    EXPECT_FALSE(grid->Table()->isColumnHidden(0));
    EXPECT_TRUE(grid->Table()->isColumnHidden(3));
    EXPECT_FALSE(grid->Table()->isColumnHidden(4));
    EXPECT_EQ(grid->ColWidth(3), 700);
}

TEST(FlexGridTest, TheScrollBarMovesTopRowAndTheAnalystCannotEditACell)
{
    auto grid = ResultsGrid(40);
    grid->resize(300, 150);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : grid->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && b->parent() == grid.get())
            bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 2);
    EXPECT_LT(bar->maximum(), 39);  // the last rows fill the view at the end
    bar->setValue(10);
    EXPECT_EQ(grid->TopRow(), 10);
    grid->SetTopRow(12);
    EXPECT_EQ(bar->value(), 12);

    grid->SetTextMatrix(12, 1, QStringLiteral("5.0"));
    QTableWidget* table = grid->Table();
    EXPECT_FALSE(table->item(12, 1)->flags() & Qt::ItemIsEditable);
    const QRect cell = table->visualItemRect(table->item(12, 1));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClicks(table->viewport(), QStringLiteral("99"));
    EXPECT_EQ(grid->TextMatrix(12, 1), QStringLiteral("5.0"));
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
}
