/*
 * Turns each request for a person's answer, each print call and the program's end into a test
 * failure, while harmless calls go on to the optional base platform. The failures are non-fatal,
 * so each box or dialog still returns a reply and the test runs on. The base is not owned and must
 * outlive this object.
 */
#include "support/strict_platform.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/scripted_platform.h"

namespace kobrix::test {

int StrictPlatform::MsgBox(const QString& text, int style, const QString& title)
{
    ADD_FAILURE() << "a message box without a scripted platform: title=\"" << title.toStdString()
                  << "\" text=\"" << text.toStdString() << "\"";
    // The same fallback reply as ScriptedPlatform gives, so the program takes the same path after
    // either failure.
    return UnansweredReply(style);
}

QString StrictPlatform::InputBox(const QString& prompt, const QString& title, const QString&)
{
    ADD_FAILURE() << "an input box without a scripted platform: title=\"" << title.toStdString()
                  << "\" prompt=\"" << prompt.toStdString() << "\"";
    return QString();
}

QString StrictPlatform::FileDialog(const FileDialogRequest& request)
{
    ADD_FAILURE() << "a file dialog without a scripted platform: action=" << request.Action << " initdir=\""
                  << request.InitDir.toStdString() << "\"";
    return QString();
}

void StrictPlatform::Beep()
{
    if (base_)
        base_->Beep();
}

void StrictPlatform::SetBusy(bool busy)
{
    if (base_)
        base_->SetBusy(busy);
}

void StrictPlatform::DoEvents()
{
    // With a base, its DoEvents alone runs; Qt is called directly only without one, and then only
    // if an application object exists.
    if (base_)
        base_->DoEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void StrictPlatform::PrintLine(const QString& line)
{
    ADD_FAILURE() << "a printed line without a scripted platform: \"" << line.toStdString() << "\"";
}

void StrictPlatform::NewPage() { ADD_FAILURE() << "a new printed page without a scripted platform"; }

void StrictPlatform::EndDoc() { ADD_FAILURE() << "a printed document ended without a scripted platform"; }

ClockStamp StrictPlatform::Now()
{
    return base_ ? base_->Now() : SystemClock();
}

// Without a base, 15 twips to the pixel make 1024 pixels 15360 twips.
int StrictPlatform::ScreenWidthTwips() { return base_ ? base_->ScreenWidthTwips() : 1024 * 15; }
int StrictPlatform::ScreenHeightTwips() { return base_ ? base_->ScreenHeightTwips() : 768 * 15; }

void StrictPlatform::EndProgram()
{
    ADD_FAILURE() << "the program ended without a scripted platform";
    // Adding a failure returns normally, so the throw is what keeps the [[noreturn]] promise.
    throw ProgramEnded{};
}

}  // namespace kobrix::test
