#pragma once
// Whole-document files are written to a new file that is renamed over the
// old one, so a failure while writing never leaves half a file behind.
#include <QByteArray>
#include <QString>

namespace kobrix {

// Writes `bytes` as the whole file at `path`; on failure returns false and
// puts the platform's error text into `error`.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString& error);

// The same; a failure is shown in an OK box (title "KOBRIX", exclamation
// icon, the path, ": " and the error text).
bool WriteWholeFileOrReport(const QString& path, const QByteArray& bytes);

// True when the file at `path` is not empty and its last byte is neither CR
// nor LF: its last line was cut off while it was being written (the program
// or the computer stopped). A line appended to it then starts with a line
// end of its own, so that it never joins those remains. False also when the
// file cannot be read (the append that follows tells that).
bool EndsInsideALine(const QString& path);

// Appends the whole CR LF lines `lines` to the file at `path` (made when it
// is missing), after a CR LF of their own when the file ends inside a line;
// a failure is shown as WriteWholeFileOrReport shows it and false returned.
bool AppendToFileOrReport(const QString& path, const QByteArray& lines);

}  // namespace kobrix
