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

class SeqInput {
  public:
    // Opens and reads the whole file; false when it cannot be read.
    bool Open(const QString& path);
    // Takes the text as the file's contents (for readers of in-memory text).
    void OpenText(const QByteArray& bytes);
    void Close();
    bool IsOpen() const { return open_; }
    // True when nothing is left to read (also when the file is not open).
    bool AtEnd() const { return !open_ || pos_ >= data_.size(); }

    // The rest of the current line; false past the end or when not open.
    bool LineInput(QString& line);

    // One comma-delimited field: leading blanks skipped, a quoted field taken
    // without its quotes, reading stops at a comma or at the end of the line,
    // and the next read goes on after the comma. False past the end.
    bool InputField(QString& field);

  private:
    bool AtLineEnd(int p) const;
    void SkipLineEnd();
    QByteArray data_;
    int pos_ = 0;
    bool open_ = false;
};

}  // namespace kobrix
