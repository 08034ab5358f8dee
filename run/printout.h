#pragma once
// The printed results of a run: the run header and one result line per
// stored fixed-wavelength reading. Lines are laid out here in columns
// (Tab(n) puts the next character at column n, every character counting
// one column) and go to the default printer through the platform seam,
// which prints them in a fixed-pitch font. A scan is never printed.
//
// The print job is never opened explicitly: the first printed line starts
// it. It ends with Sys().EndDoc() when a cuvette run is quit and when the
// program ends with printing on.
#include <QString>
#include <QStringList>

#include "core/platform.h"
#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// The lines of the run header for `method` (CurMethod.DataBaseName and the
// method's settings), dated `when`; `newRun` false adds "  Appending Data"
// to the first line. Texts are put on one line each (a CR, LF or TAB inside
// them prints as one blank).
QStringList RunHeaderLines(const MethodRecord& method, bool newRun, const ClockStamp& when);

// KOB.PrintRunHeader: a new page (the header never shares a page with an
// earlier run's lines), then the header of CurMethod dated now.
void PrintRunHeader(Flag newRun);

// The result line of the readings in Readings(): the label ("Sample" prints
// the sample number, any other label itself) right-aligned in 8 columns,
// then from column 10 each colour's reading with one decimal right-aligned
// in 7 columns (a wider reading keeps one blank before it), then " ***" when
// `hasComment`.
QString ResultLine(const QString& label, Integer sample, bool hasComment);

// SAMPLING.PrintResultLine: prints that line; a comment that is not empty
// marks it.
void PrintResultLine(const QString& label, Integer sample, const QString& comment);

}  // namespace kobrix
