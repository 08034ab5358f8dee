// Printed results on paper: a run header and result lines printed to a PDF
// through the printer and read back in their columns, and the page turned at
// its foot.
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <memory>

#include "core/kob1.h"
#include "core/print_document.h"
#include "run/printout.h"
#include "run_methods.h"
#include "support/qstring_print.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The text of a PDF as pdftotext lays it out, in columns `charWidth`
// points wide when given; fails the test when the tool (Debian's
// poppler-utils, installed by dev.sh) is missing.
QStringList PdfText(const QString& pdf, double charWidth = 0)
{
    QStringList args;
    if (charWidth > 0)
        args << QStringLiteral("-fixed") << QString::number(charWidth, 'f', 3);
    else
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "pdftotext is missing (poppler-utils)";
        return {};
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

QString RightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

TEST_F(RunFilesTest, AHeaderAndResultLinesPrintedToAPdfReadBackInTheirColumns)
{
    MethodRecord m = CuvetteMethod();
    m.DataBaseName = QStringLiteral("run7");
    Use(m);
    QStringList lines = RunHeaderLines(m, true, TestClock());
    SetReadings({12.3456f, 0.5f, 1234.5f});
    lines << ResultLine(QStringLiteral("Sample"), 1, false) << ResultLine(QStringLiteral("Control"), 1, true);

    const QString pdf = folder.File(QStringLiteral("run.pdf"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // The width of one character on paper, in points.
    const double charWidth = QFontMetricsF(PrintDocument::DocumentFont(), printer.get()).horizontalAdvance(QLatin1Char('0')) *
                             72.0 / printer->resolution();
    PrintDocument doc(std::move(printer));
    ASSERT_TRUE(doc.Start());
    doc.NewPage();  // nothing on the page yet: no empty first page
    for (const QString& line : lines)
        doc.Line(line);
    doc.End();

    // Every line comes back with its columns, moved right as a whole by the
    // page's margin; the empty lines too.
    QStringList back = PdfText(pdf, charWidth);
    ASSERT_GE(back.size(), lines.size());
    ASSERT_FALSE(back.first().contains(QLatin1Char('\f'))) << "an empty first page";
    const int margin = int(back.first().size() - back.first().trimmed().size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(RightTrimmed(back[i]), lines[i].isEmpty() ? QString() : QString(margin, QLatin1Char(' ')) + lines[i]);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("1234.5 ***")));
}

TEST_F(RunFilesTest, ADocumentTurnsThePageAtItsFoot)
{
    const QString pdf = folder.File(QStringLiteral("long.pdf"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    PrintDocument doc(std::move(printer));
    ASSERT_TRUE(doc.Start());
    for (int i = 1; i <= 150; ++i)
        doc.Line(QStringLiteral("line %1").arg(i));
    doc.NewPage();
    doc.Line(QStringLiteral("after the new page"));
    doc.End();
    const QStringList text = PdfText(pdf);
    const QString all = text.join(QLatin1Char('\n'));
    const QStringList pages = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << "150 lines fill more than one page";
    EXPECT_TRUE(pages.last().contains(QStringLiteral("after the new page")));
    EXPECT_FALSE(pages.last().contains(QStringLiteral("line 150")));
    // Every line printed once, in order.
    int next = 1;
    for (const QString& line : text) {
        const QString t = line.trimmed().remove(QLatin1Char('\f'));
        if (t.startsWith(QStringLiteral("line "))) {
            EXPECT_EQ(t, QStringLiteral("line %1").arg(next));
            ++next;
        }
    }
    EXPECT_EQ(next, 151);
}

}  // namespace
