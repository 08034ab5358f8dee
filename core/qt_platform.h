#pragma once
#include <memory>

#include "core/platform.h"

class QFileDialog;

namespace kobrix {

class PrintDocument;

// The platform of the running program: Qt message boxes, a non-native file
// dialog, the system clock and the default printer.
class QtPlatform : public Platform {
  public:
    QtPlatform();
    ~QtPlatform() override;
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    void Beep() override;
    void SetBusy(bool busy) override;
    void DoEvents() override;
    void PrintLine(const QString& line) override;
    void NewPage() override;
    void EndDoc() override;
    ClockStamp Now() override;
    int ScreenWidthTwips() override;
    int ScreenHeightTwips() override;
    [[noreturn]] void EndProgram() override;

    // The non-native dialog FileDialog shows for a request, before it runs.
    static void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

  private:
    // Starts the document at its first line; false when it could not start.
    bool StartDocument();
    std::unique_ptr<PrintDocument> document_;
    bool toldNoPrinter_ = false;
    bool busy_ = false;
};

}  // namespace kobrix
