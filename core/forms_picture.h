#pragma once
// The forms layer's picture box: status panels, plots and pictures used as
// buttons.
//
// WHAT IS SHOWN AND WHAT IS KEPT
//   A PictureBox shows an image of its own (what is drawn stays when the box
//   is covered, moved or repainted) and keeps a second one, its redraw memory.
//   With AutoRedraw on (the default) every drawing goes into both, so it is
//   kept; with AutoRedraw off it goes onto the shown image only, and the next
//   Cls takes it away again. Image() is the redraw memory, ShownImage() what
//   the box shows.
//
// DRAWING SHOWS AT ONCE
//   Every drawing call repaints the area it changed before it returns
//   (QWidget::repaint, never only update()), so a plot or a panel drawn while
//   the program waits on an instrument, with no window events running, is on
//   the screen straight away. A hidden box draws into its images only.
//
// SCALE
//   Positions are in the box's scale. The default is twips with (0, 0) at the
//   top left. Scale(x1, y1, x2, y2) makes (x1, y1) the top left corner and
//   (x2, y2) the bottom right one; SetScaleLeft/Top/Width/Height change one
//   figure. A negative height makes values grow upwards:
//       plot.Scale(L - 10, 1000, U + 10, 0);    // 0 at the bottom, 1000 at the top
//       plot.SetScaleTop(top); plot.SetScaleHeight(-top);
//   ScaleTwips() goes back to twips (the scale then follows the box's size;
//   a user scale keeps its figures when the box is resized). ScaleWidth() and
//   ScaleHeight() are the size of the inner area in the scale. A position maps
//   to the pixel that holds it; the right and bottom edges lie just outside.
//
// CLEAR, TEXT, POINTS AND LINES
//   Cls()                      clears to BackColor (with AutoRedraw off: back
//                              to the redraw memory); CurrentX/CurrentY go
//                              back to the top left corner
//   Print(text)                prints at CurrentX/CurrentY (the text's top
//                              left corner) in ForeColor and the box's font,
//                              with a transparent background; each CR (or CR
//                              LF, or LF) starts a new line at the left edge,
//                              and afterwards the position is at the left edge
//                              of the next line
//   Print(text, false)         the same, but the position stays after the text
//   PrintAt(x, y, text)        CurrentX = x, CurrentY = y, then Print(text)
//   PSet(x, y[, colour])       a point DrawWidth pixels across (round when
//                              wider than 1); the position moves there
//   Line(x1, y1, x2, y2[, colour])   a line DrawWidth wide, both ends drawn;
//                              the position moves to (x2, y2)
//   LineTo(x, y[, colour])     a line from the current position
//   Box(x1, y1, x2, y2, colour, filled)   a rectangle (outline or filled)
//   TextWidth(text), TextHeight(text)     the size of a text in the scale (the
//                              height of "Sample" is the panels' line height);
//                              negative along an axis whose figure is
//   Point(x, y)                the colour shown there, or -1 outside the box
//   Refresh()                  repaints the whole box at once
//   Without a colour argument the drawing uses ForeColor. Colours are the
//   program's 24-bit values (RGB(r, g, b), core/types.h).
//
// MOUSE
//   MouseDown(Button, Shift, X, Y) and MouseUp(...) report a press and a
//   release with X and Y in the scale, Button 1 left, 2 right, 4 middle and
//   Shift as the key handlers' bits. Click() follows a left press and release
//   on the box (the arrow buttons drawn in a picture box).
#include <QImage>
#include <QWidget>
#include <functional>

#include "core/types.h"

class QPainter;

namespace kobrix {

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    Colour BackColor() const { return back_; }
    void SetBackColor(Colour c);
    Colour ForeColor() const { return fore_; }
    void SetForeColor(Colour c) { fore_ = c; }
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on) { autoRedraw_ = on; }

    void Scale(double x1, double y1, double x2, double y2);
    void ScaleTwips();
    bool IsTwipsScale() const { return twips_; }
    double ScaleLeft() const { return left_; }
    double ScaleTop() const { return top_; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    void SetScaleLeft(double v);
    void SetScaleTop(double v);
    void SetScaleWidth(double v);
    void SetScaleHeight(double v);

    double CurrentX() const { return curX_; }
    double CurrentY() const { return curY_; }
    void SetCurrentX(double x) { curX_ = x; }
    void SetCurrentY(double y) { curY_ = y; }

    void Cls();
    void Print(const QString& text, bool endLine = true);
    void PrintAt(double x, double y, const QString& text);
    void PSet(double x, double y);
    void PSet(double x, double y, Colour colour);
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, Colour colour);
    void LineTo(double x, double y);
    void LineTo(double x, double y, Colour colour);
    void Box(double x1, double y1, double x2, double y2, Colour colour, bool filled = false);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    Long Point(double x, double y) const;
    void Refresh();

    const QImage& Image() const
    {
        FitImages();
        return memory_;
    }
    const QImage& ShownImage() const
    {
        FitImages();
        return shown_;
    }

    // The pixel that holds a position of the scale (may lie outside the box).
    QPoint ToPixel(double x, double y) const;

  signals:
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Runs `draw` on the shown image (and the redraw memory with AutoRedraw
    // on); it returns the pixel area it changed, which is then repainted.
    void Draw(const std::function<QRect(QPainter&)>& draw);
    void ShowNow(const QRect& area);
    // Brings both images to the box's size, keeping what they hold: a box
    // sized while hidden gets its resize event only when it is shown.
    void FitImages() const;
    double PixelsPerUnitX() const;
    double PixelsPerUnitY() const;
    double FromPixelX(double px) const;
    double FromPixelY(double py) const;
    void FixUserScale();

    mutable QImage memory_;
    mutable QImage shown_;
    Colour back_;
    Colour fore_ = 0;
    int drawWidth_ = 1;
    bool autoRedraw_ = true;
    bool twips_ = true;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;   // user scale only
    double height_ = 0;  // user scale only
    double curX_ = 0;
    double curY_ = 0;
    bool pressed_ = false;
};

}  // namespace kobrix
