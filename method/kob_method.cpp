// KOB: the method screen. Every keystroke in a method box is checked and
// stored into KOB1::CurMethod at once; options and check boxes store their
// value when clicked; the full checks and the save run in
// ValidateAndSaveMethod.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "core/autosampler_link.h"
#include "core/entry_boxes.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "method/colors.h"
#include "method/kob.h"
#include "method/method_checks.h"
#include "method/method_file.h"
#include "sampler/asdilutor.h"

using namespace kobrix;

namespace {

// The shared entry-box reports under this screen's names.
void (&ErrorBox)(const QString&) = EntryErrorBox;
void (&SelectText)(QLineEdit*) = SelectAllText;

// The value of a text as the voltage option reads it: 0 when it is empty or
// no number.
Single ValueOf(const QString& text)
{
    double v = 0;
    Single s = 0;
    if (ParseNumber(text, v) && ToSingle(v, s))
        return s;
    return 0;
}

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

// ============================================================ boxes

void KOB::nColors_Box_Change()
{
    using namespace KOB1;
    if (!IsNumberEntry(WholeBox(nColors_Box, CurMethod.NumColors, -1)))
        return;
    if (CurMethod.NumColors < 1 || CurMethod.NumColors > MaxColors) {
        ErrorBox(QStringLiteral("Number of colors must be between 1 and ") + PlainInt(MaxColors) +
                 QStringLiteral("."));
        CurMethod.NumColors = -1;
        SelectText(nColors_Box);
    } else {
        CurMethod.NumPures = CurMethod.NumColors;
    }
}

void KOB::ScnSpd_Box_Change()
{
    if (ScnSpd_Box->text().trimmed() == QLatin1String("-"))
        return;  // the start of a negative speed
    SingleBox(ScnSpd_Box, KOB1::CurMethod.ScanSpeed, 0, EntryRule().Beep());
}

void KOB::RdTime_Box_Change() { SingleBox(RdTime_Box, KOB1::CurMethod.ReadTime, 0); }
void KOB::RdTimePures_Box_Change() { SingleBox(RdTimePures_Box, KOB1::CurMethod.ReadTimePures, 0); }
void KOB::ExSlSync_Box_Change() { SingleBox(ExSlSync_Box, KOB1::CurMethod.SynchExSl, 0); }
void KOB::EmSlSync_Box_Change() { SingleBox(EmSlSync_Box, KOB1::CurMethod.SynchEmSl, 0); }
void KOB::ScanLL_Box_Change() { SingleBox(ScanLL_Box, KOB1::CurMethod.LowerLimit, -1, EntryRule().EmptyTold()); }
void KOB::ScanUL_Box_Change() { SingleBox(ScanUL_Box, KOB1::CurMethod.UpperLimit, -1); }
void KOB::ScanOff_Box_Change() { SingleBox(ScanOff_Box, KOB1::CurMethod.MonochromatorOffset, -1); }
void KOB::ScanDInt_Box_Change() { SingleBox(ScanDInt_Box, KOB1::CurMethod.ScanDataInterval, -1); }

void KOB::PMTVoltage_Change()
{
    using namespace KOB1;
    if (!IsNumberEntry(SingleBox(PMTVoltage, CurMethod.PMTVoltage, -1)))
        return;
    if (CurMethod.PMTVoltage < 0 || CurMethod.PMTVoltage > 900) {
        ErrorBox(QStringLiteral("PMT voltage must be between 0 and 900."));
        CurMethod.PMTVoltage = -1;
        SelectText(PMTVoltage);
    }
}

void KOB::AmtSolv_Box_Change()
{
    using namespace KOB1;
    const QString text = AmtSolv_Box->text();
    if (text.isEmpty())
        return;  // an emptied box keeps the amount
    SingleBox(AmtSolv_Box, CurMethod.AmtSolvent, -1);
}

void KOB::NumReps_Box_Change()
{
    WholeBox(NumReps_Box, KOB1::CurMethod.Repetitions, -1, EntryRule(kEntryPositiveInteger));
}

void KOB::swell_box_Change()
{
    WholeBox(swell_box, KOB1::CurMethod.StartSampleNumber, -1, EntryRule(kEntryPositiveInteger));
}

void KOB::Op_Box_Change() { KOB1::CurMethod.Operator = Op_Box->text(); }
void KOB::sampid_box_Change() { KOB1::CurMethod.StudyId = sampid_box->text(); }

// ============================================================ options

void KOB::ScanType_Click(int Index)
{
    using namespace KOB1;
    switch (Index) {
    case 1:
        CurMethod.Fixed = True;
        CurMethod.Synch = False;
        Synch_Box->hide();
        Colors_Button->show();
        break;
    case 2:
        CurMethod.Fixed = False;
        CurMethod.Synch = True;
        Synch_Box->show();
        Colors_Button->hide();
        break;
    case 3:
        CurMethod.Fixed = True;
        CurMethod.Synch = True;
        Synch_Box->show();
        Colors_Button->show();
        break;
    default:
        break;
    }
}

void KOB::Filter_grp_Click(int Index) { KOB1::CurMethod.FilterSetting = Integer(Index); }

void KOB::Voltage_grp_Click(int Index)
{
    using namespace KOB1;
    if (Index == 1) {
        CurMethod.PMTVoltage = -1;
        PMTVoltage->hide();
    } else if (Index == 2) {
        CurMethod.PMTVoltage = ValueOf(PMTVoltage->text());
        PMTVoltage->show();
    }
}

void KOB::Delivery_Click(int Index)
{
    KOB1::CurMethod.DeliveryMethod = Integer(Index);
    const bool autosampler = Index == 2;
    ASSetup->setVisible(autosampler);
    TGF_Label->setVisible(autosampler);
    TGFile->setVisible(autosampler);
}

void KOB::FileType_Click(int Index)
{
    using namespace KOB1;
    CurMethod.FileType = Integer(Index);
    LineEnd = QStringLiteral("\r");
    if (Index == 1)
        LineEnd = QStringLiteral("\r\n");
}

void KOB::Spillover_Box_Click() { KOB1::CurMethod.Spillover = Spillover_Box->isChecked() ? True : False; }

void KOB::UsePrn_Box_Click() { KOB1::CurMethod.PrintResults = CheckValue(UsePrn_Box); }

// ============================================================ buttons

void KOB::ASSetup_Click()
{
    using namespace KOB1;
    if (!IsSet(ASInitDone)) {
        KOB1::ConnectAutosampler();
        ASInitDone = True;
    }
    ASSetupOpened = True;
    if (!IsSet(ASSetupVisited) && FileMethod.DeliveryMethod == 1)
        SetAutosamplerDefaults();
    // Its "Done" brings the method screen back.
    Forms::Get<ASDILUTOR>().ShowModeless();
    Hide();
}

void KOB::Colors_Button_Click()
{
    KOB1::SizeColorsForm();
    ShowColorsModal();
}

void KOB::ShowColorsModal() { Forms::Get<COLORS>().ShowModal(); }

void KOB::Cancel_Click()
{
    ControlsVisible(false, true);
    MethodFile->setText(QStringLiteral("None open."));
    DataFile->setText(QStringLiteral("None open."));
    mnuNewItem[1]->setEnabled(true);
    mnuNewItem[2]->setEnabled(true);
    mnuDataItem->setEnabled(true);
    Watercell->setEnabled(true);
    Setup->setEnabled(true);
    Intensity->setEnabled(true);
    EnableMethodControls(True);
    TGFile->hide();
    TGF_Label->hide();
    ShowExistControl->setEnabled(false);
}

// ============================================================ procedures

void KOB::SetAutosamplerDefaults() { kobrix::SetAutosamplerDefaults(); }

void KOB::LoadDefaultMethod()
{
    if (kobrix::LoadDefaultMethod() == DefaultMethodSource::DefaultFile) {
        MethodFile->setText(KOB1::CurMethod.MethodFileName);  // the path just read
        ShowMethodValues();
        // A method is being edited: "&Edit Method File" on a file its reader
        // refuses half-way would leave the method part old, part new behind
        // the old screen, so the six items are locked as on the built-in road.
        SetMethodItemsEnabled(false);
        return;
    }
    sampid_box->clear();
    Op_Box->clear();
    AmtSolv_Box->clear();
    ControlsVisible(true, true);
    ShowMethodValues();
    MethodFile->setText(QStringLiteral("None open"));
    SetColorsTag(QStringLiteral("Not Set"));
    Colors_Button->setText(QStringLiteral("&Edit Colors"));
    Save->setText(QStringLiteral("&Save As"));
    SetMethodItemsEnabled(false);
    Synch_Box->hide();
}

void KOB::ShowMethodValues()
{
    using namespace KOB1;
    MethodRecord& m = CurMethod;
    // Every write runs its control's handler, also when the control already
    // shows the value (a method shown a second time), so the method ends
    // holding what the screen shows: NumPures follows the colour count, the
    // numbers their shown rounding, the flags the boxes.
    // 1-2: the scan type and the groups it shows.
    Synch_Box->hide();
    if (IsSet(m.Synch))
        Synch_Box->show();
    Colors_Button->show();
    if (IsSet(m.Fixed)) {
        ScanType->SelectAndClick(IsSet(m.Synch) ? 3 : 1);
    } else {
        ScanType->SelectAndClick(2);
        Colors_Button->hide();
    }
    // 3: the voltage; selecting "Selected" re-reads the box, so the method's
    // own voltage is taken first and written into the box afterwards.
    if (m.PMTVoltage == -1) {
        Voltage_grp->SelectAndClick(1);
        WriteText(PMTVoltage, QString());
    } else {
        const Single voltage = m.PMTVoltage;
        Voltage_grp->SelectAndClick(2);
        WriteText(PMTVoltage, PlainSingle(voltage));
    }
    // 4-6
    Filter_grp->SelectAndClick(m.FilterSetting);
    WriteText(nColors_Box, FormatPattern(m.NumColors, QStringLiteral("0")));
    WriteText(ScnSpd_Box, FormatPattern(m.ScanSpeed, QStringLiteral("0")));
    WriteText(RdTime_Box, FormatPattern(m.ReadTime, QStringLiteral("0.0")));
    WriteText(RdTimePures_Box, FormatPattern(m.ReadTimePures, QStringLiteral("0.0")));
    WriteChecked(Spillover_Box, IsSet(m.Spillover));
    // 7: the synchronous scan (the boxes keep their text otherwise).
    if (IsSet(m.Synch)) {
        const QString pattern = QStringLiteral("0.0");
        WriteText(ExSlSync_Box, FormatPattern(m.SynchExSl, pattern));
        WriteText(EmSlSync_Box, FormatPattern(m.SynchEmSl, pattern));
        WriteText(ScanLL_Box, FormatPattern(m.LowerLimit, pattern));
        WriteText(ScanUL_Box, FormatPattern(m.UpperLimit, pattern));
        WriteText(ScanOff_Box, FormatPattern(m.MonochromatorOffset, pattern));
        WriteText(ScanDInt_Box, FormatPattern(m.ScanDataInterval, pattern));
    }
    // 8-10. The delivery option's handler also shows or hides the
    // autosampler's button and plate-file captions for the method shown (the
    // "&Cancel" of an earlier method hid them).
    FileType->SelectAndClick(m.FileType);
    LineEnd = QStringLiteral("\r");
    if (m.FileType == 1)
        LineEnd = QStringLiteral("\r\n");
    Delivery->SelectAndClick(m.DeliveryMethod);
    WriteChecked(UsePrn_Box, IsSet(m.PrintResults));
    // 11-13
    if (m.AmtSolvent < 0)
        WriteText(AmtSolv_Box, QString());
    else
        WriteText(AmtSolv_Box, PlainSingle(m.AmtSolvent));
    WriteText(Op_Box, m.Operator);
    WriteText(swell_box, PlainInt(CurrentSample));
    WriteText(sampid_box, m.StudyId);
    if (m.Repetitions > 1) {
        QVOnly1->show();
        WriteText(NumReps_Box, PlainInt(m.Repetitions));
    }
    // 14
    ControlsVisible(true, true);
}

void KOB::EnableMethodControls(Integer Enabled)
{
    const bool on = Enabled != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{
             STFrame, Spillover_Box, Synch_Box, PMTFrame, EFFrame, Colors_Button, nColors_Box, ScnSpd_Box,
             RdTime_Box, RdTimePures_Box, OFFrame, UsePrn_Box, AmtSolv_Box, Op_Box, sampid_box, swell_box,
             PMTVoltage, ASSetup, DMFrame})
        w->setEnabled(on);
}

Flag KOB::MethodHasChanged()
{
    using namespace KOB1;
    const MethodRecord& c = CurMethod;
    const MethodRecord& f = FileMethod;
    bool changed = false;
    auto differ = [&changed](bool d) {
        if (d)
            changed = true;
    };
    differ(Abs(c.NumColors) != Abs(f.NumColors));
    differ(Abs(c.Fixed) != Abs(f.Fixed));
    differ(Abs(c.Synch) != Abs(f.Synch));
    differ(Abs(c.Spillover) != Abs(f.Spillover));
    differ(c.ScanSpeed != f.ScanSpeed);
    differ(c.ReadTime != f.ReadTime);
    differ(c.ReadTimePures != f.ReadTimePures);
    differ(c.PMTVoltage != f.PMTVoltage);
    differ(c.FilterSetting != f.FilterSetting);
    // The colours of the method as it was opened (never beyond the table).
    const int colours = ColourCount(f);
    for (int i = 1; i <= colours; ++i) {
        differ(c.Colors.ExWl[i] != f.Colors.ExWl[i]);
        differ(c.Colors.EmWl[i] != f.Colors.EmWl[i]);
        differ(c.Colors.ExSl[i] != f.Colors.ExSl[i]);
        differ(c.Colors.EmSl[i] != f.Colors.EmSl[i]);
    }
    differ(c.SynchExSl != f.SynchExSl);
    differ(c.SynchEmSl != f.SynchEmSl);
    differ(c.LowerLimit != f.LowerLimit);
    differ(c.UpperLimit != f.UpperLimit);
    differ(c.MonochromatorOffset != f.MonochromatorOffset);
    differ(c.ScanDataInterval != f.ScanDataInterval);
    differ(c.DeliveryMethod != f.DeliveryMethod);
    differ(Abs(c.PrintResults) != Abs(f.PrintResults));
    differ(c.AmtSolvent != f.AmtSolvent);
    differ(c.Operator != f.Operator);
    differ(c.StudyId != f.StudyId);
    differ(c.Repetitions != f.Repetitions);
    MethodChanged = changed ? True : False;
    return MethodChanged;
}

QWidget* KOB::ControlOf(MethodField field) const
{
    switch (field) {
    case MethodField::None: return nullptr;
    case MethodField::Colors_Button: return Colors_Button;
    case MethodField::nColors_Box: return nColors_Box;
    case MethodField::ScnSpd_Box: return ScnSpd_Box;
    case MethodField::RdTime_Box: return RdTime_Box;
    case MethodField::RdTimePures_Box: return RdTimePures_Box;
    case MethodField::ExSlSync_Box: return ExSlSync_Box;
    case MethodField::EmSlSync_Box: return EmSlSync_Box;
    case MethodField::ScanLL_Box: return ScanLL_Box;
    case MethodField::ScanUL_Box: return ScanUL_Box;
    case MethodField::ScanOff_Box: return ScanOff_Box;
    case MethodField::ScanDInt_Box: return ScanDInt_Box;
    case MethodField::Op_Box: return Op_Box;
    case MethodField::AmtSolv_Box: return AmtSolv_Box;
    case MethodField::sampid_box: return sampid_box;
    case MethodField::NumReps_Box: return NumReps_Box;
    case MethodField::swell_box: return swell_box;
    }
    return nullptr;
}

Flag KOB::ValidateAndSaveMethod()
{
    using namespace KOB1;
    const MethodCheckFailure f = FirstFailingMethodCheck(ColorsTag());
    if (f.check != 0) {
        if (!f.colorEntry.ok)
            KOB1::ShowColorTableFailure(f.colorEntry);
        ErrorBox(f.message);
        // The focus selects a box's text; a box that has it already is
        // selected here. A hidden or disabled control keeps the focus away.
        if (QWidget* target = ControlOf(f.focus)) {
            if (MoveFocus(target))
                if (auto* box = qobject_cast<QLineEdit*>(target))
                    box->selectAll();
        }
        switch (f.then) {
        case MethodCheckThen::OpenColors:
            Colors_Button_Click();
            break;
        case MethodCheckThen::OpenColorsAsIs:
            ShowColorsModal();
            break;
        case MethodCheckThen::Nothing:
            break;
        }
        return False;
    }
    const Flag saved = SaveCheckedMethod();
    if (IsSet(saved))
        MethodFile->setText(CurMethod.MethodFileName.toUpper());
    return saved;
}
