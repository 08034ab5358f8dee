#pragma once
// What the fluorimeter sequences of a run show and ask of the run window
// SAMPLING. The window implements it over its controls; RunScreen below
// already keeps the status panel, the time panel and the results grid as
// models, so that the window only binds them to its widgets.
#include <QString>

#include "core/types.h"
#include "run/panel_lines.h"
#include "run/results_grid.h"
#include "run/spectrum_plot.h"

namespace kobrix {

class RunView {
  public:
    virtual ~RunView() = default;

    // Status panel Status (SAMPLING.ShowStatus, SAMPLING.ClearStatus).
    virtual void ShowStatus(bool clear, Integer line, const QString& text) = 0;
    virtual void ClearStatus() = 0;
    // Comment_Box with Comment_Label (SAMPLING.ShowCommentBox).
    virtual void ShowCommentBox(bool visible) = 0;

    // Results grid GrdData: SAMPLING.AddSampleRow, SAMPLING.ShowReadingInGrid,
    // and the first cell of the current row (GridRow) written with a label.
    virtual void AddSampleRow(Integer sample) = 0;
    virtual void ShowReadingInGrid(Integer column, Single value) = 0;
    virtual void LabelCurrentRow(const QString& text) = 0;

    // Plot box Spectra and its labels MinVal_Label, MaxVal_Label and YMax.
    virtual PlotCanvas& Spectra() = 0;
    virtual void SetScanLabels(const QString& minVal, const QString& maxVal, const QString& yMax) = 0;

    // Progress bar Perc_Panel (value 0..100).
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgress(Single percent) = 0;

    // Answer frame AR_Frame: its Tag ("Fixed" / "Synch"), its visibility;
    // SAMPLING.SetAcceptButtons (frame, Accept, Reject, Control, Blank);
    // the answer buttons AcceptReject(1..4).
    virtual void SetAnswerTag(const QString& tag) = 0;
    virtual void SetAnswerFrameVisible(bool visible) = 0;
    virtual void SetAcceptButtons(bool frame, bool accept, bool reject, bool control, bool blank) = 0;
    virtual bool AnswerButtonVisible(int index) = 0;
    virtual void FocusAnswerButton(int index) = 0;

    // The run's data files: none may stay open when the instrument is set
    // up; SAMPLING.StoreFixedRecord (type, code, answer; the caller sets the
    // answer to 6 beforehand), false when the record could not be written
    // (the writer has told why).
    virtual void CloseRunDataFiles() = 0;
    virtual bool StoreFixedRecord(const QString& type, const QString& code, Integer& answer) = 0;
};

// The part of a RunView that needs no widget: the two text panels and the
// results grid as models, with the grid routines of the results area. The
// window (or a test) adds the rest; its widgets follow the models through
// their `changed` hooks.
class RunScreen : public RunView {
  public:
    PanelLines status;
    PanelLines timeInfo;
    ResultsGrid grid;

    void ShowStatus(bool clear, Integer line, const QString& text) override
    {
        status.Print(clear, line, text);
    }
    void ClearStatus() override { status.Clear(); }
    void ShowTimeInfo(bool clear, Integer line, const QString& text) { timeInfo.Print(clear, line, text); }
    void ClearTimeInfo() { timeInfo.Clear(); }

    void AddSampleRow(Integer sample) override { kobrix::AddSampleRow(grid, sample); }
    void ShowReadingInGrid(Integer column, Single value) override
    {
        kobrix::ShowReadingInGrid(grid, column, value);
    }
    void LabelCurrentRow(const QString& text) override;
};

}  // namespace kobrix
