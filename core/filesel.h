#pragma once
// FILESEL: the log, the file-existence test and the common file dialog.
#include <QString>
#include "core/types.h"

namespace FILESEL {

// Appends "message TAB mm-dd-yyyy TAB hh:mm:ss CR LF" to the log at
// KOB1::LogPath. A log that cannot be written never stops the program: the
// failure is told on standard error.
void AppendLogLine(const QString& message);

// Appends one line of text and CR LF to the log as it stands (the title line,
// the water-cell lines); false when the log could not be written.
bool AppendLogText(const QString& text);

// True when the file can be opened for reading. "" and missing files or
// folders are false; any other failure is shown (title "KOBRIX", exclamation
// icon, the path, ": " and the error text) and counts as existing. Never
// blocks on a FIFO or a device.
kobrix::Flag FileExists(const QString& path);

// Shows the common file dialog (action 1 Open, 2 Save As) and returns the
// chosen path, or "" when cancelled.
QString SelectFile(const QString& initialFolder, const QString& extension, kobrix::Integer action,
                   kobrix::Long flags);

}  // namespace FILESEL
