#pragma once
// The intensity check without its window: the settings the analyst types
// in, their entry rules, and the read: the instrument set-up sent only when
// a setting changed since the last read, then "$RD" until the echoed
// positions match, the value over 1000 shown as "0.000". INTENSE holds one
// IntensityCheck and hands it the box texts and clicks.
#include <array>

#include <QString>

#include "checks/check_session.h"
#include "core/types.h"

namespace kobrix {

// The window's variables with their values at load.
struct IntensitySettings {
    Integer ExWl = 350;  // nm; -1 when the box is empty
    Integer EmWl = 398;  // the box shows "397.5"
    Integer ExSl = 5;
    Integer EmSl = 5;
    Single RdTime = 1;       // s
    Single ScanSpeed = 480;  // nm/min
    Integer Filter = 2;      // Filter_grp index
    Integer Voltage = 820;   // V; -1 = the instrument's default
};

// The texts the boxes start with.
struct IntensityBoxTexts {
    const char* ExWl = "350";
    const char* EmWl = "397.5";
    const char* ExSl = "5";
    const char* EmSl = "5";
    const char* RdTime = "1";
    const char* ScanSpeed = "480";
    const char* PMTVoltage = "820";
};

// An option button of Filter_grp or Voltage_grp: its index and caption.
struct IntensityOption {
    Integer index;
    const char* caption;
};
constexpr std::array<IntensityOption, 7> kFilterOptions{{
    {1, "290 nm cutoff"},
    {2, "350 nm cutoff"},
    {3, "390 nm cutoff"},
    {4, "430 nm cutoff"},
    {5, "530 nm cutoff"},
    {7, "None"},
    {8, "1% transmittance attenuator"},
}};
constexpr Integer kDefaultFilter = 2;
constexpr Integer kVoltageDefault = 1;   // "Default": the instrument's own voltage
constexpr Integer kVoltageSelected = 2;  // "Selected": the text of PMTVoltage
constexpr std::array<IntensityOption, 2> kVoltageOptions{{
    {kVoltageDefault, "Default"},
    {kVoltageSelected, "Selected"},
}};

// A box text refused: the message of the OK box (exclamation, "KOBRIX
// ERROR"); the window then selects the box's text. Empty when taken.
struct EntryRefusal {
    QString message;
    bool Refused() const { return !message.isEmpty(); }
};

// Wavelength and slit boxes: a number is taken to the nearest whole number
// (halves to even), an empty text gives -1, anything else (a number beyond a
// 16-bit integer too) is refused with "Non-numeric entry.  Please try again."
// and the variable keeps its value.
EntryRefusal TakeWholeEntry(const QString& text, Integer& variable);
// Read time and scan speed: a number is taken as it is; anything else, the
// empty text included, is refused with "Answer must be numeric.  Please try
// again.".
EntryRefusal TakeNumberEntry(const QString& text, Single& variable);
// The PMT voltage text: a whole number (halves to even) or refused as a
// wavelength box is (the empty text too).
EntryRefusal TakeVoltageEntry(const QString& text, Integer& voltage);

class IntensityCheck {
  public:
    IntensitySettings settings;
    // Set by every entry and option handler; the next read sends the whole
    // set-up while it is set.
    bool changed = true;

    // The handlers of the window's controls. Each marks the settings changed.
    EntryRefusal ExWlChange(const QString& text) { return Whole(text, settings.ExWl); }
    EntryRefusal EmWlChange(const QString& text) { return Whole(text, settings.EmWl); }
    EntryRefusal ExSlChange(const QString& text) { return Whole(text, settings.ExSl); }
    EntryRefusal EmSlChange(const QString& text) { return Whole(text, settings.EmSl); }
    EntryRefusal RdTimeChange(const QString& text) { return Number(text, settings.RdTime); }
    EntryRefusal ScanSpeedChange(const QString& text) { return Number(text, settings.ScanSpeed); }
    void FilterClick(Integer index);
    // "Default" sets the voltage to -1; "Selected" takes the voltage text when
    // it is a whole number (the read takes it again in any case).
    void VoltageClick(Integer index, const QString& pmtText);
    void PMTVoltageChange() { changed = true; }

    enum class Outcome { Shown, Refused, Stopped };
    // "Read Sample": with "Selected" the voltage text is taken first (a text
    // that is no number is refused: Refused, nothing sent). Then the set-up
    // when the settings changed, and the reading. The panel ends with the
    // value in "0.000" (Shown); a read given up is told in a box, the panel
    // cleared (Stopped). The port is opened for the read and closed after it,
    // the busy pointer shown meanwhile.
    Outcome ReadSample(SerialControl& LS50, CheckPanels& panels, bool voltageSelected,
                       const QString& pmtText, EntryRefusal* refusal = nullptr);

  private:
    EntryRefusal Whole(const QString& text, Integer& variable);
    EntryRefusal Number(const QString& text, Single& variable);
    bool SetUp(SerialControl& LS50, CheckPanels& panels);
    Outcome Read(SerialControl& LS50, CheckPanels& panels);
};

}  // namespace kobrix
