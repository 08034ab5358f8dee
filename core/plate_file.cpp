/*
 * Loads a tray geometry file in one all-or-nothing step. ChooseAndReadTrayGeometryFile gets a path
 * from the dialog and passes it to ReadTrayGeometryFile, which has ReadPlateDescription fill the
 * shared KOB1 data and shows its error text if that fails. ReadPlateDescription splits the bytes
 * into lines and the lines into fields, collecting the values in a local copy that replaces the
 * caller's table only after the last check.
 */
#include "core/plate_file.h"

#include <QFileInfo>

#include "core/filesel.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/seqfile.h"

namespace kobrix {

namespace {

const QString ErrorTitle = QStringLiteral("KOBRIX ERROR");

QString Subject(const QString& path) { return QStringLiteral("The plate description file ") + path; }

// The file's bytes; false with the reason in `error`.
bool ReadFileBytes(const QString& path, QByteArray& bytes, QString& error)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        error = Subject(path) + QStringLiteral(" does not exist.");
        return false;
    }
    // `why` is placed in the middle of the sentence, so it is expected without a full stop.
    QString why;
    if (!ReadSmallTextFile(path, bytes, why)) {  // a folder, FIFO or device is never opened
        error = Subject(path) + QStringLiteral(" cannot be read: ") + why + QStringLiteral(".");
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))  // a byte-order mark some editors write
        bytes.remove(0, 3);
    return true;
}

}  // namespace

bool ReadPlateDescription(const QString& path, TrayTable& table, Integer& maxTube, QString& error)
{
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;

    // Starting from the caller's table, not an empty one, lets positions after the last record
    // keep their values.
    TrayTable read = table;
    int records = 0;   // records begun
    // Counts across line ends, so a record may be spread over lines: "10,20" followed by "1" is
    // one record.
    int valueNo = 0;   // values read so far
    Integer maximum = 0;
    SeqInput file;
    file.OpenText(bytes);
    QString line;
    for (int lineNo = 1; file.LineInput(line); ++lineNo) {
        // The line's input fields. Trailing blanks go first, so that a comma
        // at the end of a line only separates it from the next value and a
        // blank line gives no field at all.
        int end = line.size();
        while (end > 0 && (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\t')))
            --end;
        SeqInput fields;
        fields.OpenText(line.left(end).toUtf8());
        QString field;
        while (fields.InputField(field)) {
            const int which = valueNo % 3;  // 0 X, 1 Y, 2 tube number
            if (which == 0) {
                // Tested before the record is counted, so the index below stays inside the array.
                // The first value of a record too many already ends the read.
                if (records == MaxPlateRecords) {
                    error = Subject(path) + QStringLiteral(" cannot be used: it holds more than ") +
                            QString::number(MaxPlateRecords) + QStringLiteral(" records.");
                    return false;
                }
                ++records;
            }
            TrayPosition& pos = read[records - 1];
            double number = 0;
            // An empty field between two commas fails here too, because ParseNumber refuses empty
            // text.
            bool ok = ParseNumber(field, number);
            if (!ok) {
                error = Subject(path) + QStringLiteral(" cannot be used: line ") + QString::number(lineNo) +
                        QStringLiteral(" holds \"") + CutForBox(field.trimmed()) +
                        QStringLiteral("\", which is not a number.");
                return false;
            }
            // X and Y are narrowed to Single, and the tube number is rounded to a whole number:
            // "2.5" is stored as 2.
            if (which == 0)
                ok = ToSingle(number, pos.X);
            else if (which == 1)
                ok = ToSingle(number, pos.Y);
            else
                ok = ToInteger(number, pos.TubeNumber);
            if (!ok) {
                error = Subject(path) + QStringLiteral(" cannot be used: line ") + QString::number(lineNo) +
                        QStringLiteral(" holds \"") + CutForBox(field.trimmed()) +
                        QStringLiteral("\", which is out of range.");
                return false;
            }
            // `maximum` starts at 0, so negative tube numbers never lower it.
            if (which == 2 && pos.TubeNumber > maximum)
                maximum = pos.TubeNumber;
            ++valueNo;
        }
    }
    // Input without any values passes this test; the table then stays as it was and `maxTube`
    // becomes 0.
    if (valueNo % 3 != 0) {
        error = Subject(path) + QStringLiteral(" cannot be used: its last record is incomplete.");
        return false;
    }
    table = read;
    // Only the reported maximum is limited. A tube number of 600 stays 600 in the table while
    // `maxTube` becomes 500.
    maxTube = maximum > MaxTrayPos ? Integer(MaxTrayPos) : maximum;
    return true;
}

bool ReadTrayGeometryFile(const QString& path)
{
    QString error;
    // Both globals are passed by reference and are written only on success, so the tray in use
    // survives a bad file.
    if (ReadPlateDescription(path, KOB1::TrayGeometry, KOB1::CurMethod.ASSettings.TrayMaxPos, error))
        return true;
    Sys().MsgBox(error, vbOKOnly | vbExclamation, ErrorTitle);
    return false;
}

QString ChooseAndReadTrayGeometryFile(const QString& initialFolder)
{
    const QString chosen =
        FILESEL::SelectFile(initialFolder, QStringLiteral("TGF"), 1, cdlOFNFileMustExist);
    if (chosen.isEmpty())
        return {};
    // Stored before the file is checked, so it changes even when the choice is then rejected.
    KOB1::ChosenTrayFile = chosen.toLower();
    // Tested ahead of the reader, whose own message for a missing file would include the path.
    if (!IsSet(FILESEL::FileExists(chosen))) {
        Sys().MsgBox(QStringLiteral("File does not exist"), vbOKOnly | vbExclamation, ErrorTitle);
        return {};
    }
    // The user has already seen the reason in a box, so the empty result needs no further message.
    // Callers cannot tell it from a cancelled dialog.
    if (!ReadTrayGeometryFile(chosen))
        return {};
    return chosen;
}

}  // namespace kobrix
