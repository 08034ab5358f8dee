#pragma once
// The settings boxes of the autosampler dialog and their entry rules, apart
// from the window: each box's text is tested on every change, the value is
// stored into its field of CurMethod.ASSettings at once, and a rejected value
// is reported ("KOBRIX ERROR", exclamation) and, for most boxes, corrected in
// the field and in the box.
//
// The rules reach the boxes through ASBoxes: the dialog implements it over
// its text boxes (a write from code runs the box's change handler, which
// calls ASBoxChanged, nested, when the text really changes); ASBoxModel is a
// stand-in without a window, used when no dialog is installed and by tests.
//
// A correction that another rule of the same box rejects would be corrected
// back and forth for ever (a back-flow volume bounded by an empty sample
// volume, a standard typed on the blank's tube when that tube is 1, ...).
// Each rule of each box therefore acts at most once per edit (the outermost
// change and every change nested in it); a rule met again within the same
// edit leaves the value as it stands and shows nothing. A correction whose
// text the box's own rule rewrote leaves the field as that nested run left
// it, so the field and the box agree at the end.
#include <map>
#include <vector>

#include <QString>

#include "core/types.h"

namespace kobrix {

enum class ASBox {
    SampleVolume,
    AirVolume,
    BackFlow,
    FlushTime,
    AirDryTime,
    FillSpeed,
    DispenseSpeed,
    FillSpeedFlush,
    DispenseSpeedFlush,
    StartingTube,
    EndingTube,
    StandardTube,
    BlankTube,
    StandardFreq,
    BlankFreq,
    THeight1,   // "Rinse"
    THeight2,   // "Standard"
    THeight3,   // "Samples"
    THeight9,   // "Sample Air Fill"
    THeight10,  // "Stand. Air Fill"
    SyringeVolume,  // the option group Syringe_volume_grp (marked by the settings check only)
};

// The probe-height index of a THeight box (1, 2, 3, 9, 10); 0 for the others.
int HeightIndexOf(ASBox box);
// The fifteen settings boxes and the five height boxes, in the order of the
// window's tables.
const std::vector<ASBox>& ASTextBoxes();

// What the rules and the settings check ask of the dialog's boxes.
class ASBoxes {
  public:
    virtual ~ASBoxes() = default;
    virtual QString Text(ASBox box) const = 0;
    // Writes the box's text; when it differs from the text shown, the box's
    // change rule runs (ASBoxChanged), nested, before this returns.
    virtual void SetText(ASBox box, const QString& text) = 0;
    // Selects the whole text (start 0, length of the text).
    virtual void SelectAll(ASBox box) = 0;
    // Marks a box for the settings check: its whole text selected and the
    // focus moved to it (where the window can take the focus).
    virtual void Mark(ASBox box) = 0;
    // Shows the dialog modeless.
    virtual void ShowDialog() = 0;
};

// The dialog installs its boxes while it is loaded (nullptr: none); returns
// the previous ones.
ASBoxes* SetASBoxes(ASBoxes* boxes);
ASBoxes* InstalledASBoxes();

// The entry rule of a box on its current text.
void ASBoxChanged(ASBox box, ASBoxes& boxes);

// The syringe option: SyringeVolume = index (5 or 10) and StepsPerUl for it;
// the step counts are not recomputed.
void ChooseSyringe(Integer index);
// Pump steps per ul of a syringe of `ml` ml: 3000 / ml / 1000 in double
// precision, stored as a Single (0.6 for 5 ml, 0.3 for 10 ml); 0 for a
// volume that is not positive.
Single StepsPerUlFor(Integer ml);

// Boxes without a window: texts kept here, a changed text runs its rule as
// the dialog's handlers do. Selections, marks and showings are recorded.
class ASBoxModel : public ASBoxes {
  public:
    QString Text(ASBox box) const override;
    void SetText(ASBox box, const QString& text) override;
    void SelectAll(ASBox box) override { selected.push_back(box); }
    void Mark(ASBox box) override { marked.push_back(box); }
    void ShowDialog() override { ++shown; }

    // Every box's text from its field, as the dialog shows the block (plain
    // whole numbers), without running any rule.
    void FillFromSettings();

    std::vector<ASBox> selected;
    std::vector<ASBox> marked;
    int shown = 0;

  private:
    std::map<ASBox, QString> texts_;
};

}  // namespace kobrix
