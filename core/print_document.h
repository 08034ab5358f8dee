#pragma once
// One printed document: text lines in a fixed-pitch font, one after another
// down the page, a new page whenever the next line would pass the page's
// foot. Columns laid out with blanks stay columns on paper.
#include <QString>
#include <memory>

#include <QFont>

class QPainter;
class QPrinter;

namespace kobrix {

class PrintDocument {
  public:
    // The document goes to `printer`, its output (a printer or a PDF file)
    // already chosen. Nothing is printed before Start().
    explicit PrintDocument(std::unique_ptr<QPrinter> printer);
    ~PrintDocument();  // ends the document when it is still open
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    // The fixed-pitch font of every document.
    static QFont DocumentFont();

    // Starts the document; false when the printer cannot be started.
    bool Start();
    bool IsActive() const;
    // One line; a line that would pass the page's foot starts a new page.
    void Line(const QString& text);
    // A new page, unless nothing has been printed on the current one.
    void NewPage();
    // Ends the document (the printer receives it, or the PDF is complete).
    void End();

  private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    int lineHeight_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int y_ = 0;  // top of the next line
    bool pageUsed_ = false;
};

}  // namespace kobrix
