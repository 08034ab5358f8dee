#pragma once
// The text of a line-addressed panel: the run window's status panel and its
// time panel. Texts are printed at a line (1 = top); each CR in a text goes
// on at the left edge of the next line; printing without clearing leaves the
// other lines as they are. The window draws the lines one under the other,
// each line the height of the text "Sample" in its font, from one twip off
// the left edge, and repaints when `changed` runs.
#include <functional>

#include <QString>
#include <QStringList>

namespace kobrix {

class PanelLines {
  public:
    // At most this many lines are kept; a text printed further down is cut.
    static constexpr int MaxLines = 60;

    // SAMPLING.ShowStatus / ShowTimeInfo: clears first when `clear` is set,
    // then prints `text` from `line` (below 1 counts as 1). A line printed
    // again holds the newer text; an empty part (two CRs in a row) leaves
    // its line as it was.
    void Print(bool clear, int line, const QString& text);
    // SAMPLING.ClearStatus / ClearTimeInfo.
    void Clear();

    // Line n (1-based); "" for a line that holds nothing.
    QString Line(int n) const;
    // Every line down to the last that holds text (index 0 = line 1).
    const QStringList& Lines() const { return lines_; }
    // The lines joined by "\n".
    QString Text() const { return lines_.join(QLatin1Char('\n')); }

    // Runs after every change (the window repaints the panel).
    std::function<void()> changed;

  private:
    void Trim();
    QStringList lines_;
};

}  // namespace kobrix
