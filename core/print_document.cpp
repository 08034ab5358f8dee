/*
 * Prints text lines through a QPainter opened on a printer the document owns. Start measures the
 * font, Line moves y_ down by the line height and turns the page when needed, and End closes the
 * painter. The painter also marks the document as open: without it Line, NewPage and End do
 * nothing.
 */
#include "core/print_document.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace kobrix {

PrintDocument::PrintDocument(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

// The painter has to end before its printer is destroyed.
PrintDocument::~PrintDocument() { End(); }

QFont PrintDocument::DocumentFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

bool PrintDocument::Start()
{
    if (painter_)
        return true;
    auto painter = std::make_unique<QPainter>();
    if (!printer_ || !painter->begin(printer_.get()))
        return false;
    painter->setFont(DocumentFont());
    // Taken from the painter after setFont, so the sizes are in the printer's units, not the
    // screen's.
    const QFontMetrics metrics = painter->fontMetrics();
    lineHeight_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    y_ = 0;
    pageUsed_ = false;
    painter_ = std::move(painter);
    return true;
}

bool PrintDocument::IsActive() const { return painter_ != nullptr; }

void PrintDocument::Line(const QString& text)
{
    if (!painter_)
        return;
    const int foot = painter_->viewport().height();
    // With ascent 80, descent 20 and a foot of 1000, a line at 900 still fits and one at 901 does
    // not. pageUsed_ lets a line taller than the page print anyway.
    if (pageUsed_ && y_ + ascent_ + descent_ > foot)
        NewPage();
    painter_->drawText(0, y_ + ascent_, text);
    y_ += lineHeight_;
    pageUsed_ = true;
}

void PrintDocument::NewPage()
{
    if (!painter_ || !pageUsed_)
        return;
    printer_->newPage();
    y_ = 0;
    pageUsed_ = false;
}

void PrintDocument::End()
{
    if (!painter_)
        return;
    painter_->end();
    painter_.reset();
}

}  // namespace kobrix
