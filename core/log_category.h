#pragma once
// The program's own messages on standard error: problems that no window can
// tell (the log cannot be written, the printer cannot be started). They go
// through Qt's logging under the category "kobrix":
//     qCWarning(lcKobrix).noquote() << "the log" << path << "cannot be written";
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKobrix)
