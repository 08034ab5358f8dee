#pragma once
// The keyed-line readers on file 5: each reads the next line (or field) of the
// open file and takes the text after its first "=". Any error counts as the
// end of the file: file 5 is closed and every later read fails too.
#include <QString>
#include "core/seqfile.h"
#include "core/types.h"

namespace kobrix {

// File number 5: opened by a reader's caller, closed by the readers at its end.
SeqInput& File5();

// The next comma-delimited field as a 16-bit integer (halves to even).
bool ReadIntegerValue(Integer& value);
// The next comma-delimited field as a 32-bit float.
bool ReadSingleValue(Single& value);
// The whole next line's value text, or "&^EOF^&".
QString ReadStringValue();

extern const QString EofMark;  // "&^EOF^&"

// The text after the first "=" (the whole text when it holds none).
QString ValueText(const QString& keyedLine);

}  // namespace kobrix
