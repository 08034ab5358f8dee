/*
 * Takes the calls a run makes on its window and keeps their arguments in public fields, which a
 * test reads afterwards. Plotting goes through Spectra() to the canvas held by the view, so the
 * points outlive the drawing code. Two calls also answer the run: the visibility of a button comes
 * from the last set of buttons, and the answer to a stored record from a field the test can set
 * beforehand.
 */
#pragma once
// A run window without widgets for the tests of the run's sequences: the
// panels and the grid are the real models (RunScreen); the plot, the
// progress bar, the answer frame and the record store are recorded.
#include <vector>

#include <QString>
#include <QStringList>

#include "run/run_view.h"

namespace kobrix::test {

struct PlotPoint {
    Single x = 0;
    Single y = 0;
    Colour colour = 0;
};

class RecordingCanvas : public PlotCanvas {
  public:
    void SetScale(Single l, Single t, Single w, Single h) override
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }
    void Clear() override
    {
        // Leaves `livePoints` alone: two points drawn without redraw memory, a clear and one more
        // give 1 point but 3 live ones.
        points.clear();
        ++clears;
    }
    void SetRedrawMemory(bool on) override { redrawMemory = on; }
    void DrawPoint(Single x, Single y, Colour c) override
    {
        points.push_back({x, y, c});
        if (!redrawMemory)
            ++livePoints;
    }

    Single left = 0, top = 0, width = 0, height = 0;
    bool redrawMemory = true;
    std::vector<PlotPoint> points;  // since the last clear
    int livePoints = 0;             // drawn without redraw memory, ever
    int clears = 0;
};

class FakeRunView : public RunScreen {
  public:
    struct Stored {
        QString type;
        QString code;
        bool operator==(const Stored& o) const { return type == o.type && code == o.code; }
    };

    // Five slots let the buttons be indexed 1 to 4 directly; slot 0 is a filler.
    FakeRunView() { buttons.assign(5, true); }

    void ShowCommentBox(bool visible) override { commentBox = visible; }
    PlotCanvas& Spectra() override { return canvas; }
    void SetScanLabels(const QString& minVal, const QString& maxVal, const QString& yMax) override
    {
        labels = QStringList{minVal, maxVal, yMax};
    }
    void SetProgressVisible(bool visible) override { progressVisible = visible; }
    void SetProgress(Single percent) override { progress = percent; }
    void SetAnswerTag(const QString& t) override { tag = t; }
    void SetAnswerFrameVisible(bool visible) override { frame = visible; }
    void SetAcceptButtons(bool f, bool a, bool r, bool c, bool b) override
    {
        frame = f;
        buttons = {false, a, r, c, b};
        focus = 0;
        // Focus goes to the first visible button: with only R and B shown it is 2, and with the
        // frame hidden or no button it stays 0.
        if (f)
            for (int i = 1; i <= 4 && !focus; ++i)
                if (buttons[size_t(i)])
                    focus = i;
    }
    bool AnswerButtonVisible(int index) override
    {
        // The range is tested before the vector is indexed. A hidden frame does not count here,
        // unlike in ButtonsShown().
        return index >= 1 && index <= 4 && buttons[size_t(index)];
    }
    void FocusAnswerButton(int index) override { focus = index; }
    void CloseRunDataFiles() override { ++filesClosed; }
    bool StoreFixedRecord(const QString& type, const QString& code, Integer& answer) override
    {
        // Kept in call order, so a test can compare the whole sequence; storing always succeeds.
        stored.push_back({type, code});
        answer = storeAnswer;
        return true;
    }

    // The answer buttons shown, as "ARCB" letters ("" when the frame is hidden).
    QString ButtonsShown() const
    {
        if (!frame)
            return QString();
        QString s;
        // The leading blank lines the letters up with indexes 1 to 4.
        const char letters[] = " ARCB";
        for (int i = 1; i <= 4; ++i)
            if (buttons[size_t(i)])
                s += QLatin1Char(letters[i]);
        return s;
    }

    RecordingCanvas canvas;
    QStringList labels;
    bool progressVisible = false;
    Single progress = -1;
    QString tag;
    bool frame = false;
    std::vector<bool> buttons;  // 1..4
    int focus = 0;
    bool commentBox = false;
    int filesClosed = 0;
    std::vector<Stored> stored;
    Integer storeAnswer = 6;
};

}  // namespace kobrix::test
