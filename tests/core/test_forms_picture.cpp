// The picture box: user scales (values growing upwards included), points and
// lines read back by pixel, text printed line by line, what Cls clears with
// and without redraw memory, drawing that shows with no event loop running,
// and mouse positions in the scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "core/forms.h"
#include "core/forms_colour.h"
#include "core/forms_picture.h"

using namespace kobrix;

namespace {

// Checks compare these colours for exact equality, so a pixel blended at a smoothed edge counts as
// none of them.
constexpr Colour kWhite = RGB(255, 255, 255);
constexpr Colour kRed = RGB(255, 0, 0);
constexpr Colour kBlue = RGB(0, 0, 255);
constexpr Colour kBlack = RGB(0, 0, 0);

// FromQColor gives the form that RGB() gives, so a pixel can be compared directly with the
// constants above. Keep x and y inside the image, because QImage has no valid colour to return for
// a position outside it.
Colour At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// A 200 x 100 pixel box, not shown unless a test shows it.
std::unique_ptr<PictureBox> MakeBox()
{
    // Qt holds back the resize event of a widget that is not visible. Tests that draw into this
    // box unshown therefore need it to go by the widget's present size, not by an event it has
    // received.
    auto box = std::make_unique<PictureBox>();
    box->resize(200, 100);
    return box;
}

// QRect's bottom() and right() are the last row and column inside the area, hence <= in both
// loops. An area without height or width is never entered and gives false.
bool AnyPixelOf(const QImage& image, const QRect& area, Colour colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(image, x, y) == colour)
                return true;
    return false;
}

}  // namespace

struct ScaleCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Runs on a fresh 200 x 100 box before the conversion; an empty body leaves the box's starting
    // scale in place.
    std::function<void(PictureBox&)> set;
    double x, y;
    // May lie outside the box: the right and bottom edges of the scale map to (200, 100), one past
    // the last pixel.
    QPoint pixel;
};

class PictureScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PictureScaleTest, APositionMapsToThePixelThatHoldsIt)
{
    auto box = MakeBox();
    GetParam().set(*box);
    EXPECT_EQ(box->ToPixel(GetParam().x, GetParam().y), GetParam().pixel);
}

// A pixel is (value - start) / span * pixels. With Scale(-10, 1000, 190, 0) the spans are 200 and
// -1000, so x 90 gives 100 / 200 * 200 = 100 and y 250 gives -750 / -1000 * 100 = 75. The negative
// span is what makes values grow upwards.
INSTANTIATE_TEST_SUITE_P(
    Scales, PictureScaleTest,
    ::testing::Values(
        ScaleCase{"TwipsFromTheTopLeft", [](PictureBox&) {}, 0, 0, {0, 0}},
        ScaleCase{"UserScaleTopLeftCorner", [](PictureBox& b) { b.Scale(-10, 1000, 190, 0); }, -10, 1000, {0, 0}},
        ScaleCase{"ValuesGrowUpwards", [](PictureBox& b) { b.Scale(-10, 1000, 190, 0); }, 90, 250, {100, 75}},
        ScaleCase{"BottomRightEdgeLiesJustOutside", [](PictureBox& b) { b.Scale(0, 10, 10, 0); }, 10, 0, {200, 100}},
        ScaleCase{"TopAndNegativeHeightSetOneByOne",
                  [](PictureBox& b) {
                      // Setting the four figures singly must give the same mapping as one Scale
                      // call: y 65 is (65 - 130) / -130 = half of the height, pixel row 50.
                      b.SetScaleLeft(0);
                      b.SetScaleWidth(20);
                      b.SetScaleTop(130);
                      b.SetScaleHeight(-130);
                  },
                  10, 65, {100, 50}},
        ScaleCase{"BoxPlotAroundTheMedian",
                  [](PictureBox& b) {
                      // The scale runs from 55 at the top down to 45, so the value 50 falls on the
                      // middle row.
                      b.SetScaleLeft(0);
                      b.SetScaleWidth(10);
                      b.SetScaleTop(55);
                      b.SetScaleHeight(-10);
                  },
                  5, 50, {100, 50}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(PictureBoxTest, TheTwipsScaleFollowsTheBoxsSizeAndAUserScaleKeepsItsFigures)
{
    auto box = MakeBox();
    EXPECT_TRUE(box->IsTwipsScale());
    EXPECT_NEAR(box->ScaleWidth(), PixelsToTwipsX(200), 1.0);
    EXPECT_EQ(box->ToPixel(PixelsToTwipsX(50), PixelsToTwipsY(20)), QPoint(50, 20));
    // The arguments are left, top, right and bottom. Width and height are differences, 10 - 0 and
    // 0 - 100, which is why ScaleHeight is -100 below.
    box->Scale(0, 100, 10, 0);
    // The figures stay and the pixels change: x 5 of 10 is now half of 400, and y 50 is half of 50
    // rows.
    box->resize(400, 50);
    EXPECT_EQ(box->ScaleWidth(), 10);
    EXPECT_EQ(box->ScaleHeight(), -100);
    EXPECT_EQ(box->ToPixel(5, 50), QPoint(200, 25));
    // Leaving the user scale must pick up the size the box has now, 400 pixels, not the 200 it had
    // when the twips scale was last in use.
    box->ScaleTwips();
    EXPECT_EQ(box->ToPixel(0, 0), QPoint(0, 0));
    EXPECT_NEAR(box->ScaleWidth(), PixelsToTwipsX(400), 1.0);
}

TEST(PictureBoxTest, AScaledLineAndPointsAreDrawnWhereTheScaleSays)
{
    auto box = MakeBox();
    box->Scale(0, 100, 200, 0);  // y grows upwards: y 50 is pixel row 50, y 80 row 20
    box->SetForeColor(kRed);
    box->Line(10, 50, 190, 50);
    // The colour given here holds for this point alone. The next PSet names none and is checked to
    // be in the fore colour, red.
    box->PSet(20, 80, kBlue);
    box->SetDrawWidth(3);
    box->PSet(150, 10);  // a dot three pixels across around pixel (150, 90)

    const QImage kept = box->Image();
    // Both end pixels belong to the line, so its two ends are read as well as its middle.
    for (int x : {10, 100, 190})
        EXPECT_EQ(At(kept, x, 50), kRed) << x;
    // One pixel past each end and one row to each side must stay white: a line of width 1 has no
    // longer caps and no soft edges.
    for (QPoint p : {QPoint(9, 50), QPoint(191, 50), QPoint(100, 49), QPoint(100, 51)})
        EXPECT_EQ(At(kept, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
    EXPECT_EQ(At(kept, 20, 20), kBlue);
    // Row 80 is where the blue point would be if y were not turned over; y 80 belongs on row 20.
    EXPECT_EQ(At(kept, 20, 80), kWhite);
    for (QPoint p : {QPoint(150, 90), QPoint(149, 90), QPoint(151, 90), QPoint(150, 89), QPoint(150, 91)})
        EXPECT_EQ(At(kept, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    EXPECT_EQ(At(kept, 153, 90), kWhite);
    // Drawing moves the current position to the last point, told in scale units: y is 10, not
    // pixel row 90.
    EXPECT_EQ(box->CurrentX(), 150);
    EXPECT_EQ(box->CurrentY(), 10);

    // The box shows what it keeps.
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(At(shown, 100, 50), kRed);
    EXPECT_EQ(At(shown, 20, 20), kBlue);
    // Point takes scale units as PSet does, so y 80 reads row 20. It returns a Long so that -1 can
    // stand for a position outside the box, such as x 250 here.
    EXPECT_EQ(box->Point(20, 80), Long(kBlue));
    EXPECT_EQ(box->Point(250, 50), -1);
}

TEST(PictureBoxTest, ThickLinesBoxesAndDrawingOutsideTheScale)
{
    auto box = MakeBox();
    box->Scale(0, 0, 200, 100);
    box->SetDrawWidth(2);
    box->Line(20, 30, 80, 30, kBlue);
    EXPECT_EQ(At(box->Image(), 50, 30), kBlue);
    // An even width has no middle row. The second row may lie on either side of row 30, and both
    // are accepted.
    EXPECT_TRUE(At(box->Image(), 50, 29) == kBlue || At(box->Image(), 50, 31) == kBlue);
    // The last argument fills the box. The call further down leaves it out and draws just the
    // outline, so (140, 70) on its left edge is black and (150, 70) inside stays white.
    box->Box(100, 60, 120, 80, kRed, true);
    EXPECT_EQ(At(box->Image(), 110, 70), kRed);
    box->SetDrawWidth(1);
    box->Box(140, 60, 160, 80, kBlack);
    EXPECT_EQ(At(box->Image(), 140, 70), kBlack);
    EXPECT_EQ(At(box->Image(), 150, 70), kWhite);
    // Marks beyond the scale are not seen, and a scale without height draws
    // nothing at all.
    const QImage before = box->Image();
    box->PSet(500, -300, kRed);
    box->Line(-50, -50, -10, -10, kRed);
    // With the top at 7 and no height, a mark at y 7 would work out as 0 / 0, so the zero height
    // has to be caught before any pixel is computed.
    box->SetScaleTop(7);
    box->SetScaleHeight(0);
    box->PSet(100, 7, kRed);
    box->Print(QStringLiteral("x"));
    // Comparing whole images finds a stray mark anywhere, which reading single pixels would miss.
    EXPECT_EQ(box->Image(), before);
}

TEST(PictureBoxTest, PrintWritesLineByLineAndACrStartsANewLineAtTheLeftEdge)
{
    auto box = MakeBox();
    box->SetForeColor(kBlack);
    // The box still has its twips scale, so h is in twips while hPx below is the same line height
    // in pixels. Positions use h and pixel areas use hPx.
    const double h = box->TextHeight(QStringLiteral("Sample"));
    // Stops the test here because the later positions are multiples of h and would prove nothing
    // with 0.
    ASSERT_GT(h, 0);
    const int hPx = QFontMetrics(box->font()).height();

    // Starts at 1 so that the 0 checked after printing shows a return to the scale's left edge,
    // not to where the text began.
    box->SetCurrentX(1);
    box->SetCurrentY(0);
    // The "\r" ends the first line and Print adds a line end after the second, so the position
    // moves down twice, to 2 * h.
    box->Print(QStringLiteral("Maximum Synch Value: 1.000\rSecond"));
    EXPECT_EQ(box->CurrentX(), 0);
    EXPECT_DOUBLE_EQ(box->CurrentY(), 2 * h);
    const QImage kept = box->Image();
    EXPECT_TRUE(AnyPixelOf(kept, QRect(0, 0, 200, hPx), kBlack));
    EXPECT_TRUE(AnyPixelOf(kept, QRect(0, hPx, 200, hPx), kBlack));
    EXPECT_FALSE(AnyPixelOf(kept, QRect(0, 2 * hPx, 200, 100 - 2 * hPx), kBlack));

    // Printed at line 4 over what is there; the lines above stay.
    box->PrintAt(1, 3 * h, QStringLiteral("Fourth"));
    EXPECT_TRUE(AnyPixelOf(box->Image(), QRect(0, 3 * hPx, 200, hPx), kBlack));
    EXPECT_TRUE(AnyPixelOf(box->Image(), QRect(0, 0, 200, hPx), kBlack));

    // Without the line end the position stays after the text.
    box->Cls();
    box->Print(QStringLiteral("ab"), false);
    EXPECT_DOUBLE_EQ(box->CurrentX(), box->TextWidth(QStringLiteral("ab")));
    EXPECT_EQ(box->CurrentY(), 0);
    EXPECT_GT(box->TextWidth(QStringLiteral("abcd")), box->TextWidth(QStringLiteral("ab")));
}

TEST(PictureBoxTest, TextMeasuresAndLinesFollowTheScaleAndItsDirection)
{
    auto box = MakeBox();
    box->Scale(0, 100, 200, 0);  // one unit a pixel, values growing upwards
    const int hPx = QFontMetrics(box->font()).height();
    // One unit is one pixel but the scale's height is negative, so a text height is negative too.
    // Adding it to CurrentY moves down the box in either direction of scale.
    EXPECT_DOUBLE_EQ(box->TextHeight(QStringLiteral("Sample")), -hPx);
    // The carriage return makes two lines, so the measure doubles.
    EXPECT_DOUBLE_EQ(box->TextHeight(QStringLiteral("a\rb")), -2 * hPx);
    box->SetForeColor(kBlack);
    // y 100 is the top edge here. After one line the position is 100 + (-hPx).
    box->PrintAt(0, 100, QStringLiteral("top"));
    EXPECT_DOUBLE_EQ(box->CurrentY(), 100 - hPx);
    EXPECT_TRUE(AnyPixelOf(box->Image(), QRect(0, 0, 200, hPx), kBlack));
}

TEST(PictureBoxTest, ClsClearsToTheBackColourAndDrawingWithoutMemoryGoesWithIt)
{
    auto box = MakeBox();
    box->Scale(0, 0, 200, 100);
    // A new back colour reaches the kept picture at once, without a Cls.
    box->SetBackColor(RGB(0, 0, 128));
    EXPECT_EQ(At(box->Image(), 5, 5), RGB(0, 0, 128));

    box->PSet(10, 10, kRed);  // kept
    // From here marks go to the shown picture alone. Image() is the kept picture and ShownImage()
    // is that picture with the passing marks on it.
    box->SetAutoRedraw(false);
    box->PSet(30, 30, kBlue);  // shown only
    EXPECT_EQ(At(box->ShownImage(), 30, 30), kBlue);
    EXPECT_EQ(At(box->Image(), 30, 30), RGB(0, 0, 128));
    // A value other than 0, so that the zero checked below must come from Cls. CurrentY is already
    // 30 from the last PSet.
    box->SetCurrentX(77);
    // Without redraw memory Cls drops the passing marks and uncovers the kept picture: blue at
    // (30, 30) goes, red at (10, 10) stays.
    box->Cls();
    EXPECT_EQ(At(box->ShownImage(), 30, 30), RGB(0, 0, 128));
    EXPECT_EQ(At(box->ShownImage(), 10, 10), kRed);
    EXPECT_EQ(box->CurrentX(), 0);
    EXPECT_EQ(box->CurrentY(), 0);

    box->SetAutoRedraw(true);
    // With redraw memory on, the same call clears the kept picture too, and the red point is gone
    // from both images.
    box->Cls();
    EXPECT_EQ(At(box->ShownImage(), 10, 10), RGB(0, 0, 128));
    EXPECT_EQ(At(box->Image(), 10, 10), RGB(0, 0, 128));
}

TEST(PictureBoxTest, WhatIsDrawnSurvivesAResize)
{
    auto box = MakeBox();
    box->Scale(0, 0, 200, 100);
    box->PSet(10, 10, kRed);
    // The kept picture grows without being stretched: the point stays at pixel (10, 10), though x
    // 10 on the scale now maps to 10 / 200 * 300 = 15. The added area is in the back colour.
    box->resize(300, 150);
    EXPECT_EQ(At(box->Image(), 10, 10), kRed);
    EXPECT_EQ(At(box->Image(), 250, 120), kWhite);
}

// A window holding the box, shown and exposed before the test draws.
class ShownPictureTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the box as its parent and deletes it; the member is a plain pointer to
        // it.
        box = new PictureBox(window.get());
        box->setFixedSize(200, 100);
        layout->addWidget(box);
        window->show();
        // Painting reaches the screen only in an exposed window, so a test may not draw before
        // this. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box->installEventFilter(&paints);
    }

    // What the window system shows of the box, read without running events.
    QImage OnScreen() const
    {
        QScreen* screen = window->windowHandle()->screen();
        const QPoint at = box->mapTo(window.get(), QPoint(0, 0));
        // On a scaled display the grab holds device pixels, more than the box's own size. The
        // scaling below brings it back so that tests can use widget coordinates.
        QImage image = screen->grabWindow(window->winId(), at.x(), at.y(), box->width(), box->height()).toImage();
        return image.scaled(box->size());
    }

    // Declared before the window, and so destroyed after it: the filter outlives the box it is
    // installed on.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++count;
            // False passes the event on; true would swallow the paint and leave the box undrawn.
            return false;
        }
    } paints;

    std::unique_ptr<QWidget> window;
    PictureBox* box = nullptr;
};

TEST_F(ShownPictureTest, APointDrawnInABlockingLoopIsOnTheScreenRightAfterTheDraw)
{
    box->Scale(0, 1000, 200, 0);
    box->SetDrawWidth(3);
    // Like the live scan plot: points drawn one by one while the program
    // waits on the instrument and runs no window events.
    for (int i = 1; i <= 5; ++i) {
        // Nothing here runs the event loop, so the count can rise only if PSet itself makes the
        // box paint. An update left in the queue would not be counted.
        const int before = paints.count;
        box->PSet(i * 30, 500, kRed);
        EXPECT_GT(paints.count, before) << "point " << i << " was not painted at once";
        EXPECT_EQ(At(OnScreen(), i * 30, 50), kRed) << "point " << i;
    }
    box->Cls();
    // Pixel (60, 50) held the second point, so white shows that Cls also reaches the screen
    // without events.
    EXPECT_EQ(At(OnScreen(), 60, 50), kWhite);
    box->PrintAt(0, 1000, QStringLiteral("Reading..."));
    EXPECT_TRUE(AnyPixelOf(OnScreen(), QRect(0, 0, 200, QFontMetrics(box->font()).height()), kBlack));
}

TEST_F(ShownPictureTest, MousePressAndReleaseAreReportedInTheScaleAndMakeAClick)
{
    // 20 by 10 units on 200 x 100 pixels make 10 pixels a unit, so the press at pixel (50, 30) is
    // reported as 5.0 and 3.0.
    box->Scale(0, 0, 20, 10);
    QSignalSpy down(box, &PictureBox::MouseDown);
    QSignalSpy up(box, &PictureBox::MouseUp);
    QSignalSpy clicks(box, &PictureBox::Click);
    QTest::mousePress(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 30));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 30));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 1);
    EXPECT_EQ(down[0][1].toInt(), vbShiftMask);
    EXPECT_DOUBLE_EQ(down[0][2].toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(down[0][3].toDouble(), 3.0);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(clicks.count(), 1);

    QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(down.last()[0].toInt(), 2);
    // The right button reports its press as 2 but makes no Click, so the count is still the one
    // from the left button.
    EXPECT_EQ(clicks.count(), 1);
}

TEST(HiddenPicture, DrawingIntoABoxSizedWhileHiddenIsKeptWhenItIsShown)
{
    // A plot in a window not shown yet, as a dialog draws it while loading.
    QWidget window;
    auto* box = new PictureBox(&window);
    box->setFixedSize(200, 100);
    box->Scale(0, 10, 20, 0);
    box->PSet(15, 5, kRed);
    // The box has had no resize event yet, so the kept picture must have taken its size from the
    // widget when it was drawn on.
    EXPECT_EQ(box->Image().size(), QSize(200, 100));
    EXPECT_EQ(At(box->Image(), 150, 50), kRed);
    // Showing delivers the resize event that was held back, and handling it must not wipe the
    // point already drawn at (150, 50).
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(At(box->ShownImage(), 150, 50), kRed);
}
