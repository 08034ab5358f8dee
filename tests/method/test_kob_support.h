#pragma once
// Shared set-up of the main-window tests: a fresh program state, a fresh
// temporary start-up folder made the current folder (and put back after),
// the scripted platform with a fixed clock, and a modal runner that records
// every modal window and closes the ones a test does not handle itself.
#include <functional>
#include <map>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/aboutform.h"
#include "core/disclaimer.h"
#include "core/forms.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/main_form.h"
#include "method/colors.h"
#include "method/kob.h"
#include "support/files.h"
#include "support/scripted_platform.h"
#include "support/startup.h"

namespace kobrix::test {

inline void Settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class KobTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        ASSERT_TRUE(QDir::setCurrent(folder.Path()));
        sys.SetClock(2, 3, 2004, 5, 6, 7);
        runner_ = std::make_unique<Forms::ModalRunnerGuard>([this](Form& w) { RunModal(w); });
    }

    void TearDown() override
    {
        ASPorts().Comm1.SetPortOpen(false);
        ASPorts().cavrocom.SetPortOpen(false);
        runner_.reset();
        Forms::DestroyAll();
        KOB1::ResetState();
    }

    // Back to the state before the program started, in the same folder:
    // every window gone, the runner in place again, the folder emptied.
    void Restart()
    {
        ASPorts().Comm1.SetPortOpen(false);
        ASPorts().cavrocom.SetPortOpen(false);
        runner_.reset();
        Forms::DestroyAll();
        runner_ = std::make_unique<Forms::ModalRunnerGuard>([this](Form& w) { RunModal(w); });
        KOB1::ResetState();
        QDir dir(folder.Path());
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFileInfo info(dir.filePath(name));
            if (info.isDir() && !info.isSymLink())
                QDir(info.filePath()).removeRecursively();
            else
                dir.remove(name);
        }
        modals.clear();
        onModal.clear();
    }

    // ---- the start-up folder
    QString Path(const QString& name) const { return folder.File(name); }
    bool IsFolder(const QString& name) const { return QFileInfo(Path(name)).isDir(); }
    void MakeFolder(const QString& name) { ASSERT_TRUE(QDir(folder.Path()).mkdir(name)); }
    void MakeDataFolders()
    {
        MakeFolder(QStringLiteral("DATA"));
        MakeFolder(QStringLiteral("METHODS"));
    }
    // KOBRIX.PRF naming the start-up folder as the base folder.
    void WritePrefs(int printer, int autosampler, const QString& plateFile = QString())
    {
        QByteArray text = "Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\n";
        text += "Printer?=" + QByteArray::number(printer) + "\r\n";
        text += "AutoSampler?=" + QByteArray::number(autosampler) + "\r\n";
        text += "BaseDirectoryPath?=" + folder.Path().toUtf8() + "\r\n";
        if (autosampler != 0)
            text += "TrayGeometryFile?=" + plateFile.toUtf8() + "\r\n";
        WriteBytes(Path(QStringLiteral("KOBRIX.PRF")), text);
    }
    QByteArray Log() const { return ReadBytes(Path(QStringLiteral("KOBRIX.LOG"))); }
    QStringList Entries() const
    {
        return QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // ---- the main window
    // Loads KOB (its start-up sequence) without showing it.
    KOB& Load() { return Forms::Get<KOB>(); }
    // Loads and shows KOB the way the program starts it: the first
    // activation shows the disclaimer, which the runner closes.
    KOB& Start()
    {
        KOB& kob = Forms::Get<KOB>();
        kob.ShowModeless();
        QApplication::setActiveWindow(&MAIN::Instance());
        Settle();
        return kob;
    }
    // Folders and preferences in place, KOB shown on its idle screen.
    KOB& StartReady(int printer = 1, int autosampler = 0)
    {
        MakeDataFolders();
        WritePrefs(printer, autosampler);
        KOB& kob = Start();
        modals.clear();
        return kob;
    }

    // ---- modal windows
    // A handler for the modal window of that class name; without one the
    // runner closes the window as its analyst would leave it unchanged.
    std::map<QString, std::function<void(Form&)>> onModal;
    QStringList modals;  // class names, in the order shown

    void RunModal(Form& w)
    {
        const QString name = QString::fromLatin1(w.metaObject()->className());
        modals << name;
        auto it = onModal.find(name);
        if (it != onModal.end()) {
            it->second(w);
            return;
        }
        if (auto* d = qobject_cast<DISCLAIMER*>(&w)) {
            d->Label1_Click();
        } else if (auto* a = qobject_cast<ABOUTFORM*>(&w)) {
            a->Label1_Click();
        } else if (auto* c = qobject_cast<COLORS*>(&w)) {
            c->Cancel_Click();
        } else {
            w.Hide();
        }
    }

    TempFolder folder;
    ScriptedPlatform sys;

  private:
    CurrentFolderKeeper keeper_;  // before the folder goes
    std::unique_ptr<Forms::ModalRunnerGuard> runner_;
};

// The log line the program appends at the test clock.
inline QByteArray LogLine(const char* message) { return QByteArray(message) + "\t02-03-2004\t05:06:07\r\n"; }

// Types text into a box as the analyst does, one keystroke after another.
inline void Type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
        return;
    }
    QTest::keyClicks(box, text);
}

}  // namespace kobrix::test
