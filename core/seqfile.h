#pragma once
// Sequential text input: whole lines and comma-delimited input fields.
// A line ends at CR LF, LF or a lone CR; no CR is ever left in a value.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kobrix {

// The lines of the whole file at `path` (ended by CR LF, LF or a lone CR);
// false with "path: error text" in `error` when it cannot be read. A folder,
// a FIFO or a device is never opened.
bool ReadTextLines(const QString& path, QStringList& lines, QString& error);

// The largest file the program reads as text (method, preferences and plate
// description files are a few kilobytes): anything larger is not one of them.
constexpr qint64 MaxTextFileBytes = 1024 * 1024;

// Reads a whole text file of at most MaxTextFileBytes. Folders, FIFOs,
// devices and sockets are refused without being opened. False with the
// reason in `error`: "it does not exist", "it is not a file", "it is larger
// than 1 MiB", or the system's text.
bool ReadSmallTextFile(const QString& path, QByteArray& bytes, QString& error);

// A text read from a file as a message box quotes it: at most 80 characters,
// a longer one cut there and ended with "…".
QString CutForBox(const QString& text);

class SeqInput {
  public:
    // Opens and reads the whole file (ReadSmallTextFile); false when it
    // cannot be read, with the reason in ErrorString().
    bool Open(const QString& path);
    QString ErrorString() const { return error_; }
    // Takes the text as the file's contents (for readers of in-memory text).
    void OpenText(const QByteArray& bytes);
    void Close();
    bool IsOpen() const { return open_; }
    // True when nothing is left to read (also when the file is not open).
    bool AtEnd() const { return !open_ || pos_ >= data_.size(); }

    // The rest of the current line; false past the end or when not open.
    bool LineInput(QString& line);

    // One comma-delimited field: leading blanks skipped, a quoted field taken
    // without its quotes (an unclosed quote ends at the line end), reading
    // stops at a comma or at the end of the line, and the next read goes on
    // after the comma. False past the end.
    bool InputField(QString& field);

  private:
    bool AtLineEnd(qsizetype p) const;
    void SkipLineEnd();
    QByteArray data_;
    qsizetype pos_ = 0;
    bool open_ = false;
    QString error_;
};

}  // namespace kobrix
