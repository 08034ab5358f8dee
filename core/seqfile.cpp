#include "core/seqfile.h"

#include <QFile>
#include <QFileInfo>

namespace kobrix {

bool ReadTextLines(const QString& path, QStringList& lines, QString& error)
{
    const QFileInfo info(path);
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
    lines.clear();
    while (in.LineInput(line))
        lines << line;
    return true;
}

bool SeqInput::Open(const QString& path)
{
    Close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data_ = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        data_.clear();
        return false;
    }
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

bool SeqInput::AtLineEnd(int p) const { return data_[p] == '\r' || data_[p] == '\n'; }

void SeqInput::SkipLineEnd()
{
    if (pos_ >= data_.size())
        return;
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n')
        pos_ += 2;
    else
        ++pos_;
}

bool SeqInput::LineInput(QString& line)
{
    if (AtEnd())
        return false;
    const int start = pos_;
    while (pos_ < data_.size() && !AtLineEnd(pos_))
        ++pos_;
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
    if (pos_ < data_.size() && data_[pos_] == ',')
        ++pos_;
    else
        SkipLineEnd();
    field = QString::fromUtf8(text);
    return true;
}

}  // namespace kobrix
