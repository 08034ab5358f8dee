/*
 * Reads text files into memory and splits them into lines or comma-delimited fields. A file is
 * read completely before any parsing, so read errors surface at opening and the parser only moves
 * one position through a byte array. Line and field reads share that position and may be mixed: a
 * line read after a field returns what is left of that line.
 */
#include "core/seqfile.h"

#include <QFile>
#include <QFileInfo>

namespace kobrix {

bool ReadTextLines(const QString& path, QStringList& lines, QString& error)
{
    const QFileInfo info(path);
    // A missing path passes this test on purpose, so that the open below supplies the system's own
    // error text.
    if (info.exists() && !info.isFile()) {
        error = path + QStringLiteral(": not a file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    SeqInput in;
    in.OpenText(bytes);
    QString line;
    // Cleared only after the whole file was read, so on failure the caller's list keeps its old
    // contents.
    lines.clear();
    while (in.LineInput(line))
        lines << line;
    return true;
}

bool ReadSmallTextFile(const QString& path, QByteArray& bytes, QString& error)
{
    bytes.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        error = QStringLiteral("it does not exist");
        return false;
    }
    // Opening a FIFO waits for a writer and a device may never end: only a
    // plain file (or a link to one) is opened at all.
    if (!info.isFile()) {
        error = QStringLiteral("it is not a file");
        return false;
    }
    const QString tooLarge = QStringLiteral("it is larger than 1 MiB");
    if (info.size() > MaxTextFileBytes) {
        error = tooLarge;
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    if (f.isSequential()) {  // replaced by something else since it was looked at
        error = QStringLiteral("it is not a file");
        return false;
    }
    // The one extra byte shows growth without reading on endlessly: 1048576 bytes are accepted,
    // 1048577 are refused below.
    bytes = f.read(MaxTextFileBytes + 1);  // a file that grew is refused too
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
        bytes.clear();
        return false;
    }
    if (bytes.size() > MaxTextFileBytes) {
        error = tooLarge;
        bytes.clear();
        return false;
    }
    return true;
}

QString CutForBox(const QString& text)
{
    constexpr int kMax = 80;
    if (text.size() <= kMax)
        return text;
    int cut = kMax;
    // Sizes count UTF-16 units. If unit 80 is the first half of a surrogate pair, the cut moves
    // back to 79 and the pair is left out whole.
    if (text.at(cut - 1).isHighSurrogate())  // never half a character
        --cut;
    return text.left(cut) + QChar(0x2026);
}

bool SeqInput::Open(const QString& path)
{
    Close();
    // Close keeps the error text, so it is cleared here lest an old reason outlive a successful
    // open.
    error_.clear();
    if (!ReadSmallTextFile(path, data_, error_))
        return false;
    open_ = true;
    return true;
}

void SeqInput::OpenText(const QByteArray& bytes)
{
    Close();
    data_ = bytes;
    open_ = true;
}

void SeqInput::Close()
{
    data_.clear();
    pos_ = 0;
    open_ = false;
}

// The caller must have checked that p lies inside the data.
bool SeqInput::AtLineEnd(qsizetype p) const { return data_[p] == '\r' || data_[p] == '\n'; }

void SeqInput::SkipLineEnd()
{
    if (pos_ >= data_.size())
        return;
    // CR LF counts as one line end, while CR CR counts as two and yields an empty line between
    // them.
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n')
        pos_ += 2;
    else
        ++pos_;
}

bool SeqInput::LineInput(QString& line)
{
    // A line end closing the file adds no empty last line: "a" CR LF gives "a" and then false.
    if (AtEnd())
        return false;
    const qsizetype start = pos_;
    while (pos_ < data_.size() && !AtLineEnd(pos_))
        ++pos_;
    // Decoding after the split is sound because no byte of a multi-byte UTF-8 character equals CR,
    // LF or a comma.
    line = QString::fromUtf8(data_.constData() + start, pos_ - start);
    SkipLineEnd();
    return true;
}

bool SeqInput::InputField(QString& field)
{
    if (AtEnd())
        return false;
    while (pos_ < data_.size() && (data_[pos_] == ' ' || data_[pos_] == '\t'))
        ++pos_;
    QByteArray text;
    // Quotes protect commas: "a,b" x,5 gives a,b and then 5, the x being dropped. A doubled quote
    // is not an escape; the second one already belongs to the dropped part.
    if (pos_ < data_.size() && data_[pos_] == '"') {
        ++pos_;
        while (pos_ < data_.size() && data_[pos_] != '"' && !AtLineEnd(pos_))
            text += data_[pos_++];
        if (pos_ < data_.size() && data_[pos_] == '"')
            ++pos_;
        // anything between the closing quote and the delimiter is dropped
        while (pos_ < data_.size() && data_[pos_] != ',' && !AtLineEnd(pos_))
            ++pos_;
    } else {
        while (pos_ < data_.size() && data_[pos_] != ',' && !AtLineEnd(pos_))
            text += data_[pos_++];
    }
    // Just one delimiter is consumed, so a comma right before a line end leaves an empty field for
    // the next read. A comma that ends the file does not, as AtEnd is then true.
    if (pos_ < data_.size() && data_[pos_] == ',')
        ++pos_;
    else
        SkipLineEnd();
    field = QString::fromUtf8(text);
    return true;
}

}  // namespace kobrix
