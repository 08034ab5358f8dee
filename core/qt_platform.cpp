/*
 * Serves the program's boxes, file dialog, printing and busy pointer with Qt widgets. Printing
 * starts on demand: the first PrintLine creates document_, later lines and page breaks go to it,
 * and EndDoc discards it so that the next line begins another. busy_ is shared by SetBusy, MsgBox
 * and FileDialog; the two dialogs lift the wait pointer while the user answers and put it back
 * afterwards. The printing code reports its own troubles through MsgBox.
 */
#include "core/qt_platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>

#include "core/log_category.h"
#include <cstdio>
#include <cstdlib>

#include "core/print_document.h"

namespace kobrix {

namespace {

// A message box that, like the forms runtime's, cannot be dismissed with
// Escape or the close box unless it has a Cancel button.
class ModalMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    // MsgBox clears this for Yes/No boxes, where no button stands for "dismissed".
    bool escapeAllowed = true;

  protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Left to QMessageBox, Escape would count as a click on No, the one button with the "no"
        // role, and the program would take it for an answer.
        if (e->key() == Qt::Key_Escape && !escapeAllowed) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!escapeAllowed) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

}  // namespace

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

int QtPlatform::MsgBox(const QString& text, int style, const QString& title)
{
    ModalMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // A CR alone, as the program's texts use it, is a line break too.
    QString shown = text;
    // CR LF is replaced first. The other way round, one CR LF would become two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    // The style is a sum that the two masks take apart: 49 is vbExclamation (48) plus vbOKCancel
    // (1).
    switch (IconOf(style)) {
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct B {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<B> buttons;
    switch (ButtonsOf(style)) {
    case vbOKCancel:
        buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNoCancel:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        box.escapeAllowed = false;
        break;
    case vbRetryCancel:
        buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        break;
    // Covers vbOKOnly and every button set not listed above.
    default:
        buttons = {{QMessageBox::Ok, vbOK}};
        break;
    }
    // The set carries no order, and QMessageBox places the buttons by the platform's habits. The
    // order of the list counts only for the default button, which is the first: OK, Yes or Retry.
    QMessageBox::StandardButtons set;
    for (const B& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.first().button);
    // Kept in a local so that the restore here and the set after exec depend on the same value and
    // stay paired.
    const bool busy = busy_;
    if (busy)
        QApplication::restoreOverrideCursor();
    box.exec();
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B& b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Closed without a button (Escape on a box with Cancel or OK only)
    return ButtonsOf(style) == vbOKOnly ? vbOK : vbCancel;
}

QString QtPlatform::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // A cancelled box and an empty text confirmed with OK both come back as an empty string, so
    // callers cannot tell them apart.
    return ok ? text : QString();
}

void QtPlatform::SetUpFileDialog(QFileDialog& dlg, const FileDialogRequest& r)
{
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The patterns still filter, but the list shows the label alone: "Selected Files (*.MTH)"
    // appears as "Selected Files".
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!r.DialogTitle.isEmpty())
        dlg.setWindowTitle(r.DialogTitle);
    if (r.Action == 2) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Inverted, because Qt asks before overwriting by default: a missing flag is what turns
        // the question off.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.Flags & cdlOFNOverwritePrompt));
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // Without the flag the user may open a name that does not exist, so the caller has to
        // expect a missing file.
        dlg.setFileMode((r.Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    }
    if (!r.InitDir.isEmpty() && QDir(r.InitDir).exists())
        dlg.setDirectory(r.InitDir);
    // Only letters and digits make a default suffix: "MTH" is used, while "*" or "M?H" is ignored.
    bool plainExt = !r.DefaultExt.isEmpty();
    for (QChar c : r.DefaultExt)
        if (!c.isLetterOrNumber())
            plainExt = false;
    if (plainExt)
        dlg.setDefaultSuffix(r.DefaultExt);
    const QStringList filters = FilterToNameFilters(r.Filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    // A name with "*" in it is a pattern rather than a file, so it is not preselected.
    if (!r.Filename.isEmpty() && !r.Filename.contains(QLatin1Char('*')))
        dlg.selectFile(r.Filename);
}

QString QtPlatform::FileDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(QApplication::activeWindow());
    SetUpFileDialog(dlg, r);
    const bool busy = busy_;
    if (busy)
        QApplication::restoreOverrideCursor();
    const int result = dlg.exec();
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (result != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void QtPlatform::Beep() { QApplication::beep(); }

void QtPlatform::SetBusy(bool busy)
{
    // Qt keeps override pointers on a stack: two sets in a row would need two restores. Passing on
    // real changes only keeps at most one entry there from this class.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtPlatform::DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtPlatform::StartDocument()
{
    // A document that failed to start stays in document_ and is not active, so the rest of its
    // lines are dropped without a new message for each. EndDoc clears it, and the next line tries
    // the printer again.
    if (document_)
        return document_->IsActive();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer configured: the document is kept as a PDF in the
        // working folder, a new file for each document.
        const QString stem = QStringLiteral("KOBRIX-PRINT-%1")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        QString path = QDir::current().filePath(stem + QStringLiteral(".pdf"));
        // The time in the name is exact only to the second. A second document within it gets "-2",
        // the next "-3", instead of overwriting the first.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = QDir::current().filePath(stem + QStringLiteral("-%1.pdf").arg(n));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        qCWarning(lcKobrix).noquote() << "no default printer; document written to" << path;
        // The box appears once for each platform object; later documents leave only the log line.
        if (!toldNoPrinter_) {
            toldNoPrinter_ = true;
            MsgBox(QStringLiteral("No printer is set up.  The printed results are kept as PDF files in ") +
                       QDir::currentPath() + QStringLiteral("."),
                   vbOKOnly, QStringLiteral("KOBRIX"));
        }
    }
    document_ = std::make_unique<PrintDocument>(std::move(printer));
    if (document_->Start())
        return true;
    MsgBox(QStringLiteral("The printer could not be started.  The printed results of this document are lost."),
           vbOKOnly | vbExclamation, QStringLiteral("KOBRIX"));
    return false;
}

void QtPlatform::PrintLine(const QString& line)
{
    if (StartDocument())
        document_->Line(line);
}

void QtPlatform::NewPage()
{
    // A document not yet started begins on a page of its own anyway.
    if (document_)
        document_->NewPage();
}

void QtPlatform::EndDoc()
{
    if (!document_)
        return;
    document_->End();
    document_.reset();
}

ClockStamp QtPlatform::Now() { return SystemClock(); }

int QtPlatform::ScreenWidthTwips()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 1024 by 768 pixels at 15 twips each are assumed, which corresponds to 96
    // dots per inch.
    if (!screen)
        return 1024 * 15;
    // An inch has 1440 twips: 1920 pixels at 96 dots per inch give 28800.
    return int(screen->geometry().width() * 1440.0 / screen->logicalDotsPerInchX());
}

int QtPlatform::ScreenHeightTwips()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 768 * 15;
    // Uses the vertical density, which may differ from the horizontal one.
    return int(screen->geometry().height() * 1440.0 / screen->logicalDotsPerInchY());
}

void QtPlatform::EndProgram()
{
    // _Exit runs no destructors or exit handlers and need not write out buffered output, so the C
    // streams are flushed first. Work done by destructors, such as ending an open print document,
    // does not take place on this way out.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace kobrix
