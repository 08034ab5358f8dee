#pragma once
// The built-in autosampler settings of a new method on a 96-tube tray
// (10 ml syringe, samples 5 to 96, standard 1, blank 2), boxes without a
// window showing them, and the scripted platform.
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "method/method_file.h"
#include "sampler/as_settings.h"
#include "support/scripted_platform.h"

namespace kobrix::test {

class ASSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
        SetAutosamplerDefaults();
        KOB1::StepsPerUl = 0.3f;
        KOB1::ASSetupOpened = True;
    }
    void TearDown() override { KOB1::ResetState(); }

    // Shows the block in the boxes as it stands now (no rule runs).
    void Show() { boxes.FillFromSettings(); }

    // A box message of the entry rules, or one of the settings check.
    void ExpectRuleBox(const QString& text)
    {
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), text, vbOKOnly + vbExclamation, vbOK);
    }
    void ExpectCheckBox(const QString& text) { sys.ExpectMsgBox(QStringLiteral("KOBRIX"), text, vbOKOnly, vbOK); }

    AutosamplerSettings& S() { return KOB1::CurMethod.ASSettings; }

    ScriptedPlatform sys;
    ASBoxModel boxes;
};

}  // namespace kobrix::test
