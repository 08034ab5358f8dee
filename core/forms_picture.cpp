// The picture box of the forms layer (see forms_picture.h).
#include "core/forms_picture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QtMath>
#include <cmath>

#include "core/forms.h"
#include "core/forms_colour.h"

namespace kobrix {

namespace {

// Positions far outside the box stay far outside without overflowing an int.
constexpr double kFarOut = 1.0e6;

// Rounds down rather than towards zero: -0.3 becomes -1, outside the box, where a plain cast would
// put it in pixel 0. NaN is caught first because it has no valid int value.
int ToPixelIndex(double v)
{
    if (std::isnan(v))
        return int(-kFarOut);
    return int(std::floor(qBound(-kFarOut, v, kFarOut)));
}

// The lines of a printed text: CR LF, CR and LF each end one.
QStringList TextLines(const QString& text)
{
    // CR LF must be replaced first, or each pair would count as two line ends. Even an empty text
    // gives one empty line, so the list is never empty, and Print can take its last entry.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QPen PenOf(Colour colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Twips per pixel at the screen's logical DPI, unrounded.
double PixelsPerTwipX() { return TwipsToPixelsX(144000) / 144000.0; }
// The result is pixels per twip. Converting a large length keeps any rounding small: 9600 pixels
// for 144000 twips gives 1/15, or 15 twips to the pixel.
double PixelsPerTwipY() { return TwipsToPixelsY(144000) / 144000.0; }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), back_(RGB(255, 255, 255))
{
    // The box paints every pixel itself from its image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    memory_ = QImage(size(), QImage::Format_RGB32);
    memory_.fill(ToQColor(back_));
    shown_ = memory_;
}

void PictureBox::SetBackColor(Colour c)
{
    // As with the classic control, a new background clears the box.
    back_ = c;
    // Clears the redraw memory even with AutoRedraw off, whereas Cls leaves it alone in that case.
    memory_.fill(ToQColor(back_));
    shown_ = memory_;
    curX_ = left_;
    curY_ = top_;
    ShowNow(rect());
}

// ------------------------------------------------------------------ scale

void PictureBox::Scale(double x1, double y1, double x2, double y2)
{
    // For Scale(390, 1000, 710, 0) the width is 320 and the height -1000; the sign is kept and
    // turns the axis round.
    twips_ = false;
    left_ = x1;
    top_ = y1;
    width_ = x2 - x1;
    height_ = y2 - y1;
}

void PictureBox::ScaleTwips()
{
    twips_ = true;
    left_ = 0;
    top_ = 0;
}

// In twips the size is worked out from the widget on each call, so it follows a resize: 200 pixels
// at 15 twips each give 3000.
double PictureBox::ScaleWidth() const { return twips_ ? width() / PixelsPerTwipX() : width_; }
double PictureBox::ScaleHeight() const { return twips_ ? height() / PixelsPerTwipY() : height_; }

void PictureBox::FixUserScale()
{
    if (!twips_)
        return;
    // Freezes the present twips size as a user scale, so that a setter changes one figure and
    // keeps the other three. Both sizes must be read before twips_ is cleared, because ScaleWidth
    // and ScaleHeight would then return the old fields.
    width_ = ScaleWidth();
    height_ = ScaleHeight();
    twips_ = false;
}

void PictureBox::SetScaleLeft(double v)
{
    FixUserScale();
    left_ = v;
}

void PictureBox::SetScaleTop(double v)
{
    FixUserScale();
    top_ = v;
}

void PictureBox::SetScaleWidth(double v)
{
    FixUserScale();
    width_ = v;
}

void PictureBox::SetScaleHeight(double v)
{
    FixUserScale();
    height_ = v;
}

// Negative when the axis is reversed, and 0 when the scale or the box has no width; callers test
// for 0 before dividing.
double PictureBox::PixelsPerUnitX() const
{
    const double w = ScaleWidth();
    return w == 0 ? 0 : width() / w;
}

double PictureBox::PixelsPerUnitY() const
{
    const double h = ScaleHeight();
    return h == 0 ? 0 : height() / h;
}

QPoint PictureBox::ToPixel(double x, double y) const
{
    // A scale without width or height has no place for anything.
    const double kx = PixelsPerUnitX();
    const double ky = PixelsPerUnitY();
    // In a box 200 pixels high with top 1000 and height -1000, ky is -0.2, so y = 250 lands at
    // (250 - 1000) * -0.2 = pixel 150.
    const double px = kx == 0 ? -kFarOut : (x - left_) * kx;
    const double py = ky == 0 ? -kFarOut : (y - top_) * ky;
    return QPoint(ToPixelIndex(px), ToPixelIndex(py));
}

// The reverse of ToPixel without the rounding; a scale without width gives its left edge.
double PictureBox::FromPixelX(double px) const
{
    const double kx = PixelsPerUnitX();
    return kx == 0 ? left_ : left_ + px / kx;
}

double PictureBox::FromPixelY(double py) const
{
    const double ky = PixelsPerUnitY();
    return ky == 0 ? top_ : top_ + py / ky;
}

// ---------------------------------------------------------------- drawing

void PictureBox::Draw(const std::function<QRect(QPainter&)>& draw)
{
    // Must come before the painters are opened, since it may replace the images they paint on.
    FitImages();
    QRect changed;
    {
        // The inner block ends this painter before ShowNow makes paintEvent read the image.
        QPainter p(&shown_);
        changed = draw(p);
    }
    if (autoRedraw_) {
        QPainter p(&memory_);
        // With AutoRedraw on, the callback runs a second time, so it must draw the same thing each
        // time and leave the object's state alone. The callers therefore work out positions and
        // move the current point outside it.
        draw(p);
    }
    ShowNow(changed);
}

void PictureBox::ShowNow(const QRect& area)
{
    // The program may be inside an instrument wait with no event loop
    // running: paint now rather than schedule a paint.
    const QRect r = area.intersected(rect());
    // Nothing is lost for a hidden box: the drawing is already in the images, and paintEvent
    // copies it once the box is shown.
    if (r.isEmpty() || !isVisible())
        return;
    repaint(r);
}

void PictureBox::Cls()
{
    FitImages();
    if (autoRedraw_)
        memory_.fill(ToQColor(back_));
    // With AutoRedraw on, this copies the background just filled in; with it off, it brings back
    // the kept drawing.
    shown_ = memory_;
    curX_ = left_;
    curY_ = top_;
    ShowNow(rect());
}

void PictureBox::Print(const QString& text, bool endLine)
{
    const QStringList lines = TextLines(text);
    const QFont f = font();
    const QFontMetrics fm(f);
    const Colour colour = fore_;
    // Where each line goes: the first at the current position, the others
    // at the left edge, one line height below each other.
    QList<QRect> places;
    // The places are fixed in pixels before drawing so that both passes of Draw agree. With a line
    // height of 16, a text starting at pixel (40, 10) has its second line at y = 26, at the left
    // edge.
    QPoint pos = ToPixel(curX_, curY_);
    const int leftPx = ToPixel(left_, curY_).x();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            pos = QPoint(leftPx, pos.y() + fm.height());
        places << QRect(pos, QSize(fm.horizontalAdvance(lines[i]), fm.height()));
    }
    Draw([&](QPainter& p) {
        QRect changed;
        p.setFont(f);
        p.setPen(ToQColor(colour));
        for (int i = 0; i < lines.size(); ++i) {
            p.drawText(places[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
            changed |= places[i];
        }
        return changed.adjusted(-1, -1, 1, 1);
    });
    const double ky = PixelsPerUnitY();
    const double kx = PixelsPerUnitX();
    const double lineUnits = ky == 0 ? 0 : fm.height() / ky;
    // Moves the position down the screen even on a reversed axis: a height of 16 pixels at ky =
    // -0.2 is -80 units, so a single line printed at 1000 leaves curY_ at 920.
    curY_ += (lines.size() - 1) * lineUnits;
    if (lines.size() > 1)
        curX_ = left_;
    if (endLine) {
        curX_ = left_;
        curY_ += lineUnits;
    } else {
        // Only the last line's width counts; for several lines curX_ was already set to the left
        // edge above.
        curX_ += kx == 0 ? 0 : places.last().width() / kx;
    }
}

void PictureBox::PrintAt(double x, double y, const QString& text)
{
    curX_ = x;
    curY_ = y;
    Print(text);
}

void PictureBox::PSet(double x, double y) { PSet(x, y, fore_); }

void PictureBox::PSet(double x, double y, Colour colour)
{
    const QPoint at = ToPixel(x, y);
    const int w = drawWidth_;
    curX_ = x;
    curY_ = y;
    Draw([&](QPainter& p) {
        if (w == 1) {
            p.setPen(ToQColor(colour));
            p.drawPoint(at);
            return QRect(at, QSize(1, 1));
        }
        // A round dot w pixels across around the point's pixel: the pixels
        // whose centres lie within w/2 of the dot's centre.
        const QRect r(at.x() - (w - 1) / 2, at.y() - (w - 1) / 2, w, w);
        const double cx = r.left() + w / 2.0;
        const double cy = r.top() + w / 2.0;
        const double reach = (w / 2.0) * (w / 2.0);
        const QColor c = ToQColor(colour);
        // Inside these loops x and y are pixels and hide the scale positions of the same names.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                // For a width of 4 the corner centres lie 1.5 off both ways, and 4.5 exceeds the
                // reach of 4, so the corners stay empty. For a width of 3 they give 2 against
                // 2.25, and the whole square is filled.
                if (dx * dx + dy * dy <= reach)
                    p.fillRect(x, y, 1, 1, c);
            }
        return r;
    });
}

void PictureBox::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, fore_); }

void PictureBox::Line(double x1, double y1, double x2, double y2, Colour colour)
{
    const QPoint a = ToPixel(x1, y1);
    const QPoint b = ToPixel(x2, y2);
    const int w = drawWidth_;
    curX_ = x2;
    curY_ = y2;
    Draw([&](QPainter& p) {
        p.setPen(PenOf(colour, w));
        p.drawLine(a, b);
        // The area must cover the pen's thickness and caps, or parts of the line would not be
        // repainted: a width of 5 adds 4 pixels on each side.
        const int m = w / 2 + 2;
        return QRect(a, b).normalized().adjusted(-m, -m, m, m);
    });
}

// Line stores its end point as the current position, so repeated calls draw a connected curve.
void PictureBox::LineTo(double x, double y) { Line(curX_, curY_, x, y, fore_); }
void PictureBox::LineTo(double x, double y, Colour colour) { Line(curX_, curY_, x, y, colour); }

void PictureBox::Box(double x1, double y1, double x2, double y2, Colour colour, bool filled)
{
    const QRect r = QRect(ToPixel(x1, y1), ToPixel(x2, y2)).normalized();
    const int w = drawWidth_;
    curX_ = x2;
    curY_ = y2;
    Draw([&](QPainter& p) {
        if (filled) {
            // DrawWidth plays no part in a filled box; it only sets the thickness of an outline.
            p.fillRect(r, ToQColor(colour));
        } else {
            QPen pen = PenOf(colour, w);
            // Replaces the round joins from PenOf so that a thick outline keeps sharp corners.
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        const int m = w / 2 + 2;
        return r.adjusted(-m, -m, m, m);
    });
}

double PictureBox::TextWidth(const QString& text) const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& line : TextLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Takes the widest line: 50 pixels at 0.5 pixels per unit give 100.
    const double kx = PixelsPerUnitX();
    return kx == 0 ? 0 : widest / kx;
}

double PictureBox::TextHeight(const QString& text) const
{
    const QFontMetrics fm(font());
    const double ky = PixelsPerUnitY();
    // A line break at the end counts as one more line, and an empty text as one line.
    return ky == 0 ? 0 : TextLines(text).size() * fm.height() / ky;
}

Long PictureBox::Point(double x, double y) const
{
    // The image must have the box's size before its rectangle can serve as the test for outside.
    // Colours are never negative, so -1 cannot be mistaken for one.
    FitImages();
    const QPoint at = ToPixel(x, y);
    if (!shown_.rect().contains(at))
        return -1;
    return Long(FromQColor(shown_.pixelColor(at)));
}

void PictureBox::Refresh() { ShowNow(rect()); }

// ------------------------------------------------------------------ events

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Only copies pixels from the shown image, so covering or exposing the box never runs the
    // drawing code again.
    p.drawImage(event->rect(), shown_, event->rect());
}

void PictureBox::FitImages() const
{
    // Both images keep what they hold; new area is background.
    auto grow = [this](QImage& image) {
        // Returning at once when the size matches makes it cheap to call before each use. A
        // smaller box cuts off what lies outside, and growing again does not bring it back.
        if (image.size() == size())
            return;
        QImage bigger(size(), QImage::Format_RGB32);
        bigger.fill(ToQColor(back_));
        QPainter p(&bigger);
        p.drawImage(0, 0, image);
        // The painter must release the new image before it is assigned.
        p.end();
        image = bigger;
    };
    grow(memory_);
    grow(shown_);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    FitImages();
    QWidget::resizeEvent(event);
}

namespace {
int VbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // Other buttons, such as the side ones, are reported as 0.
    default: return 0;
    }
}
}  // namespace

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Remembered so that a left release counts as a click only after a left press on this box.
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    emit MouseDown(VbButton(event->button()), VbShift(event->modifiers()), FromPixelX(at.x()), FromPixelY(at.y()));
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit MouseUp(VbButton(event->button()), VbShift(event->modifiers()), FromPixelX(at.x()), FromPixelY(at.y()));
    if (event->button() == Qt::LeftButton && pressed_) {
        // Reset even if the release falls outside the box, and before Click is emitted, so a
        // handler finds the press already finished. MouseUp has gone out by then.
        pressed_ = false;
        if (rect().contains(at.toPoint()))
            emit Click();
    }
    event->accept();
}

}  // namespace kobrix
