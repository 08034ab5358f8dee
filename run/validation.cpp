/*
 * Judges new control and blank readings against those already held and stores them in the history
 * file and in memory. LoadHistory fills ValidationDB from the file; CheckControl and CheckBlank
 * pass the reading to Compare, which works out the statistics and flags outlying colours, and
 * AddReading stores what is accepted, file line first. One set of helpers serves both kinds
 * through History, a bundle of references. Sorted and arrival-order tables are kept side by side,
 * and the quartiles rely on the sorted one.
 */
#include "run/validation.h"

#include <algorithm>
#include <cmath>

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/seqfile.h"
#include "run/data_files.h"
#include "run/results_grid.h"

namespace kobrix {

const QString RefusedRowLabel = QStringLiteral("NS");

namespace {

using VDB = ValidationDatabase;

// Not owned and possibly null. Without a window, grid marks are dropped, notices go to a message
// box and the out-of-range question counts as cancelled.
ValidationWindow* g_window = nullptr;

// The fields of one history: controls or blanks.
struct History {
    // These references point into KOB1, so a copy of a History still changes the shared data, and
    // const on it does not protect that data.
    Integer& count;
    Integer& groupNo;
    // Each colour is sorted on its own, so one position here does not belong to one reading across
    // colours; in the arrival table it does, and group follows that order.
    VDB::Table& sorted;
    VDB::Table& arrival;
    VDB::PerReading<Integer>& group;
    VDB::PerColor<Double>& lower;
    VDB::PerColor<Double>& median;
    VDB::PerColor<Double>& upper;
    VDB::PerColor<Double>& iqr;
    VDB::PerColor<Double>& mean;
    VDB::PerColor<Double>& sd;
    VDB::PerColor<Double>& cv;
    Flag& fullTold;
    Integer kind;
    const char* noun;
    QString& file() const
    {
        return kind == ControlKind ? KOB1::CurMethod.FixControlFile : KOB1::CurMethod.FixBlankFile;
    }
};

// The initialisers are matched by position, and many neighbours have the same type: a swapped
// pair, such as median and upper quartile, would compile and quietly mix up the results. The order
// must follow the struct.
History Controls()
{
    VDB& d = KOB1::ValidationDB;
    return {d.NumControls, d.CtlGroupNo, d.CtlSorted, d.CtlHistory, d.CtlGroup, d.CtlLowerQuartile,
            d.CtlMedian, d.CtlUpperQuartile, d.CtlIQR, d.CtlMean, d.CtlSD, d.CtlCV,
            KOB1::CtlHistoryFullTold, ControlKind, "controls"};
}

History Blanks()
{
    VDB& d = KOB1::ValidationDB;
    return {d.NumBlanks, d.BlankGroupNo, d.BlankSorted, d.BlankHistory, d.BlankGroup, d.BlankLowerQuartile,
            d.BlankMedian, d.BlankUpperQuartile, d.BlankIQR, d.BlankMean, d.BlankSD, d.BlankCV,
            KOB1::BlankHistoryFullTold, BlankKind, "blanks"};
}

History Of(Integer kind) { return kind == ControlKind ? Controls() : Blanks(); }

// The number of readings the arrays can hold of a count.
int Held(int count) { return std::clamp(count, 0, MaxReadings); }

Single Reading(int colour) { return KOB1::Readings[size_t(colour)].toFloat(); }

void Mark(const std::vector<GridMark>& marks)
{
    if (g_window && !marks.empty())
        g_window->MarkGrid(marks);
}

void Tell(const QString& text)
{
    if (g_window)
        g_window->Tell(text);
    else
        Sys().MsgBox(text, vbOKOnly, QStringLiteral("KOBRIX"));
}

QString FullNotice(const History& h)
{
    return h.file() + QStringLiteral(" holds more than 50 ") + QString::fromLatin1(h.noun) +
           QStringLiteral("; the checks use the latest 50.");
}

// The median row of the grid: row 0, one cell per colour, one decimal.
void MarkMedians(const History& h)
{
    std::vector<GridMark> marks;
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        marks.push_back(GridMark::Label(0, Integer(c), FormatPattern(h.median[size_t(c)], QStringLiteral("0.0"))));
    Mark(marks);
}

// Takes its range from h.count, so the count must be set before the call. The exchange sort makes
// at most 1225 comparisons per colour for 50 readings.
void SortHistory(const History& h)
{
    const int n = Held(h.count);
    if (n <= 1)
        return;
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c) {
        auto& v = h.sorted[size_t(c)];
        for (int i = 1; i <= n - 1; ++i)
            for (int j = i + 1; j <= n; ++j)
                if (v[size_t(i)] > v[size_t(j)])
                    std::swap(v[size_t(i)], v[size_t(j)]);
    }
}

// Leaves IQR, mean, SD and CV as they are; StatisticsOf renews those at the next check.
void QuartilesOf(const History& h, int n)
{
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        Quartiles(Integer(c), h.kind, Integer(n), h.lower[size_t(c)], h.median[size_t(c)], h.upper[size_t(c)]);
}

// Quartiles, IQR, mean, SD and CV of every colour for the first n readings.
void StatisticsOf(const History& h, int n)
{
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c) {
        const size_t i = size_t(c);
        Quartiles(Integer(c), h.kind, Integer(n), h.lower[i], h.median[i], h.upper[i]);
        h.iqr[i] = h.upper[i] - h.lower[i];
        CVCheck(Integer(c), h.kind, Integer(n), h.mean[i], h.sd[i], h.cv[i]);
    }
}

// Appends the database line of Readings() to the history's file; a failure
// is told there and returns false. The comment goes as the box holds it: a
// box of blanks still ends the line with a TAB (the writer trims the text).
bool AppendLine(const History& h)
{
    const QString comment = g_window ? g_window->CommentText() : QString();
    return AppendDatabaseLine(h.kind == ControlKind ? HistoryKind::Control : HistoryKind::Blank,
                              KOB1::CurrentSample, comment);
}

// The reading joins the history in memory: at the end of the arrival order
// with the current group, or, with 50 held, in place of the oldest.
void StoreInMemory(const History& h)
{
    using namespace KOB1;
    const int held = Held(h.count);
    int n = held + 1;
    if (held >= MaxReadings) {
        if (!IsSet(h.fullTold)) {
            h.fullTold = True;
            Tell(FullNotice(h));
        }
        // Slots 2 to 50 move down to 1 to 49, in ascending order so that each is read before it is
        // overwritten. The sorted table cannot be shifted like this, as it does not show which
        // value was the oldest.
        for (int j = 1; j < MaxReadings; ++j) {
            h.group[size_t(j)] = h.group[size_t(j + 1)];
            for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
                h.arrival[size_t(c)][size_t(j)] = h.arrival[size_t(c)][size_t(j + 1)];
        }
        n = MaxReadings;
        // The sorted values are taken again from the arrival order below.
        for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
            for (int j = 1; j < MaxReadings; ++j)
                h.sorted[size_t(c)][size_t(j)] = h.arrival[size_t(c)][size_t(j)];
    } else {
        h.fullTold = False;
    }
    h.count = Integer(n);
    if (IsSet(BuildingDBs))
        h.groupNo = 1;
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        h.sorted[size_t(c)][size_t(n)] = h.arrival[size_t(c)][size_t(n)] = Reading(c);
    h.group[size_t(n)] = h.groupNo;
    SortHistory(h);
}

// A reading whose line could not be written is not kept in memory either:
// the history must stay what the file will give the next run.
bool AddReading(const History& h)
{
    if (!AppendLine(h))
        return false;
    StoreInMemory(h);
    // Only controls have a median row in the grid, so only their quartiles are renewed at once.
    if (h.kind == ControlKind) {
        QuartilesOf(h, Held(h.count));
        MarkMedians(h);
    }
    return true;
}

// Steps 2 to 4 of both checks. False when the reading was stored at once
// (fewer than 2 held; `stored` tells whether its line was written);
// otherwise the colours are flagged and `alarm` tells whether a colour of a
// control is beyond 4 SD and 5 % of the mean.
bool Compare(const History& h, bool& anyFlagged, bool& alarm, bool& stored)
{
    using namespace KOB1;
    VDB& d = ValidationDB;
    anyFlagged = false;
    alarm = false;
    stored = false;
    // With fewer than two readings there is no SD and the limits would shrink to the mean, so the
    // reading is accepted unchecked. The statistics are taken afterwards and include it if it was
    // stored.
    if (h.count < 2) {
        stored = AddReading(h);
        StatisticsOf(h, Held(h.count));
        return false;
    }
    // Taken before the new reading joins, so that an outlier cannot widen the limits it is judged
    // by.
    StatisticsOf(h, Held(h.count));
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c) {
        const size_t i = size_t(c);
        d.ColorOutOfLimits[i] = False;
        if (h.kind != ControlKind)
            d.FlagColor[i] = BlankCellColor;
        const Single r = Reading(c);
        const double mean = h.mean[i];
        // The first pass tests 3 SD, the second 4 SD, and a later hit replaces the colour. For a
        // control with mean 100 and SD 1, 103.5 gets LimitColor[1], 104.5 gets LimitColor[2], and
        // 106, also outside 95 to 105, gets LimitColor[3] and raises the alarm.
        for (int k = 1; k <= 2; ++k) {
            const double width = (k == 1 ? 3.0 : 4.0) * h.sd[i];
            const Single lowerLimit = Single(mean - width);
            const Single upperLimit = Single(mean + width);
            if (!(r < lowerLimit || r > upperLimit))
                continue;
            d.ColorOutOfLimits[i] = True;
            d.FlagColor[i] = LimitColor[size_t(k)];
            anyFlagged = true;
            // The 5 % condition keeps a history with a very small SD from raising the alarm over a
            // slight difference.
            if (k == 2 && h.kind == ControlKind && (double(r) > 1.05 * mean || double(r) < 0.95 * mean)) {
                alarm = true;
                d.FlagColor[i] = LimitColor[3];
            }
        }
    }
    return true;
}

}  // namespace

void ApplyGridMarks(ResultsGrid& grid, const std::vector<GridMark>& marks)
{
    for (const GridMark& m : marks) {
        if (m.Kind == GridMark::What::BackColor)
            grid.SetBackColour(m.Row, m.Column, m.BackColor);
        else
            grid.SetText(m.Row, m.Column, m.Text);
    }
}

ValidationWindow* SetValidationWindow(ValidationWindow* window)
{
    ValidationWindow* previous = g_window;
    g_window = window;
    return previous;
}

// The SD divides by n - 1: for 98, 100 and 102 the squares sum to 8, so the SD is 2 and the CV 2
// %. A single reading gives SD 0, and a mean of 0 leaves the CV at 0 instead of dividing by it.
void CVCheck(Integer colour, Integer kind, Integer n, Double& mean, Double& sd, Double& cv)
{
    mean = 0;
    sd = 0;
    cv = 0;
    const int count = Held(n);
    if (count < 1 || colour < 1 || colour > MaxColors)
        return;
    // The History is a temporary, but sorted is a reference into ValidationDB, so v stays valid
    // after it is gone.
    const auto& v = Of(kind).sorted[size_t(colour)];
    double sum = 0;
    for (int i = 1; i <= count; ++i)
        sum += double(v[size_t(i)]);
    mean = sum / count;
    if (count > 1) {
        double squares = 0;
        for (int i = 1; i <= count; ++i) {
            const double dev = double(v[size_t(i)]) - mean;
            squares += dev * dev;
        }
        sd = std::sqrt(std::max(0.0, squares / (count - 1)));
    }
    if (mean != 0)
        cv = sd / mean * 100;
}

// Expects the readings in ascending order, as SortHistory leaves them. An odd count takes one
// value per result, an even count the average of two: 5 readings use positions 2, 3 and 4 (1.5 and
// 4.5 round to the even number), 4 readings average positions 1 and 2, 2 and 3, 3 and 4.
void Quartiles(Integer colour, Integer kind, Integer n, Double& lower, Double& median, Double& upper)
{
    std::array<Single, MaxReadings + 1> x{};
    const int count = (colour >= 1 && colour <= MaxColors) ? Held(n) : 0;
    for (int i = 1; i <= count; ++i)
        x[size_t(i)] = Of(kind).sorted[size_t(colour)][size_t(i)];
    // Positions are at most 3(n+1)/4 rounded, so within 0..50 for n <= 50.
    auto at = [&x](double position) { return double(x[size_t(RoundHalfEven(position))]); };
    const double m = count;
    if (count % 2 == 1) {
        lower = at((m + 1) / 4);
        median = at((m + 1) / 2);
        upper = at(3 * (m + 1) / 4);
    } else {
        lower = (at(m / 4) + at(m / 4 + 1)) / 2;
        median = (at(m / 2) + at(m / 2 + 1)) / 2;
        upper = (at(3 * m / 4) + at(3 * m / 4 + 1)) / 2;
    }
}

void FlagOutOfLimitColors(Integer showDialog)
{
    using namespace KOB1;
    VDB& d = ValidationDB;
    std::vector<GridMark> marks;
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        if (IsSet(d.ColorOutOfLimits[size_t(c)]))
            marks.push_back(GridMark::Back(GridRow, Integer(c), d.FlagColor[size_t(c)]));
    Mark(marks);
    Sys().DoEvents();
    // Returning here leaves ErrFormAnswer untouched, which is why CheckControl sets it to vbYes
    // first.
    if (marks.empty() || !IsSet(showDialog))
        return;
    const Integer answer = g_window ? g_window->AskOutOfRange() : Integer(vbCancel);
    Sys().DoEvents();
    d.ErrFormAnswer = answer;
    if (answer != vbYes)
        Mark({GridMark::Label(GridRow, 0, RefusedRowLabel)});
}

// Returns false only when the line could not be written. A refusal returns true and is recognised
// by ErrFormAnswer not being vbYes.
bool CheckControl()
{
    using namespace KOB1;
    VDB& d = ValidationDB;
    d.ControlAlarm = False;
    d.ErrFormAnswer = vbYes;
    const History h = Controls();
    bool flagged = false;
    bool alarm = false;
    bool stored = false;
    if (Compare(h, flagged, alarm, stored)) {
        if (alarm) {
            d.ControlAlarm = True;
            FlagOutOfLimitColors(True);
            if (d.ErrFormAnswer != vbYes) {
                // The whole row is painted, not just the flagged colours, and returning here skips
                // AddReading, so a refused control enters neither the file nor memory.
                std::vector<GridMark> marks;
                for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
                    marks.push_back(GridMark::Back(GridRow, Integer(c), RefusedCellColor));
                Mark(marks);
                return true;  // refused, not failed
            }
            d.ControlAlarm = False;
        } else if (flagged) {
            FlagOutOfLimitColors(False);
        }
        stored = AddReading(h);
    }
    // A control whose line was not written is not stored: no Yes is left.
    if (!stored)
        d.ErrFormAnswer = vbCancel;
    return stored;
}

// Blanks never raise the alarm in Compare, so nothing is asked: flagged colours are marked and the
// reading is stored all the same.
bool CheckBlank()
{
    const History h = Blanks();
    bool flagged = false;
    bool alarm = false;
    bool stored = false;
    if (!Compare(h, flagged, alarm, stored))
        return stored;
    if (flagged)
        FlagOutOfLimitColors(False);
    return AddReading(h);
}

bool AddControlReading() { return AddReading(Controls()); }

bool AddBlankReading() { return AddReading(Blanks()); }

void ShowLoadedMedians()
{
    using namespace KOB1;
    // Medians that LoadHistory marks with no window set are lost; the pending flag lets them be
    // drawn once, when a window exists.
    if (!IsSet(LoadedMediansPending) || !g_window)
        return;
    LoadedMediansPending = False;
    if (ValidationDB.NumControls >= 3)
        MarkMedians(Controls());
}

// An empty history keeps its earlier statistics. The group numbers restart at 0, so a load that
// follows numbers its groups from 1.
void ComputeAppendStatistics()
{
    VDB& d = KOB1::ValidationDB;
    for (const History& h : {Controls(), Blanks()})
        if (h.count > 0)
            StatisticsOf(h, Held(h.count));
    d.CtlGroupNo = 0;
    d.BlankGroupNo = 0;
}

}  // namespace kobrix

namespace KOB1 {

namespace {

struct LoadedLine {
    std::array<Single, MaxColors + 1> values{};
    Integer group = 0;
};

// Parses the whole file before changing the history: on a read error or a value out of range it
// returns false with the message in error, and the readings held before remain.
bool LoadHistory(const kobrix::History& h, QString& error)
{
    const QString& path = h.file();
    QStringList fileLines;
    if (!ReadTextLines(path, fileLines, error))
        return false;
    const int colours = kobrix::ColourCount(KOB1::CurMethod);
    std::vector<LoadedLine> lines;
    int groupNo = h.groupNo;
    QString previousDate;
    for (int i = std::max<int>(ValidationDB.DbHeaderLines, 0); i < fileLines.size(); ++i) {
        const QString& line = fileLines[i];
        const int lineNo = i + 1;
        if (line.trimmed().isEmpty())
            continue;
        // The writer ends every reading with a TAB (the date follows): a
        // line with fewer was cut off while it was being written, and a
        // reading cut short must not enter the checks.
        if (line.count(QLatin1Char('\t')) < colours + 1)
            continue;
        LoadedLine read;
        QString rest = line;
        const int tab = rest.indexOf(QLatin1Char('\t'));
        rest.remove(0, tab + 1);
        for (int c = 1; c <= colours; ++c) {
            QString field = NextTabField(rest);
            const QString text = TrimText(field);
            if (!ToSingle(LeadingNumber(text), read.values[size_t(c)])) {
                error = path + QStringLiteral(": line ") + QString::number(lineNo) + QStringLiteral(" holds \"") +
                        text + QStringLiteral("\", which is out of range.");
                return false;
            }
        }
        const QString date = NextTabField(rest);
        // A change of date opens a new group: starting from 0, dates A, A, B give 1, 1, 2. Lines
        // without a date each get a group of their own.
        if (previousDate.isEmpty() || date != previousDate) {
            ++groupNo;
            previousDate = date;
        }
        read.group = Integer(groupNo);
        lines.push_back(read);
    }

    // The latest 50 readings are kept.
    const size_t first = lines.size() > size_t(MaxReadings) ? lines.size() - MaxReadings : 0;
    // Of 53 lines the first 3 are passed over: lines[3] goes to slot 1 and lines[52] to slot 50.
    const int n = int(lines.size() - first);
    for (int j = 1; j <= n; ++j) {
        const LoadedLine& l = lines[first + size_t(j - 1)];
        h.group[size_t(j)] = l.group;
        for (int c = 1; c <= colours; ++c)
            h.sorted[size_t(c)][size_t(j)] = h.arrival[size_t(c)][size_t(j)] = l.values[size_t(c)];
    }
    h.count = Integer(n);
    h.groupNo = Integer(groupNo);
    h.fullTold = False;
    if (first > 0) {
        h.fullTold = True;
        kobrix::Tell(kobrix::FullNotice(h));
    }
    SortHistory(h);
    if (h.kind == kobrix::ControlKind)
        LoadedMediansPending = False;
    if (n >= 3) {
        kobrix::QuartilesOf(h, n);
        if (h.kind == kobrix::ControlKind) {
            kobrix::MarkMedians(h);
            LoadedMediansPending = kobrix::g_window ? False : True;
        }
    }
    // Moves on to a fresh number, so that readings added next are not counted into the last loaded
    // group, even with the same date.
    h.groupNo = Integer(h.groupNo + 1);
    return true;
}

}  // namespace

bool LoadControlDatabase(QString& error) { return LoadHistory(kobrix::Controls(), error); }

bool LoadBlankDatabase(QString& error) { return LoadHistory(kobrix::Blanks(), error); }

void SortControlDatabase() { kobrix::SortHistory(kobrix::Controls()); }

void SortBlankDatabase() { kobrix::SortHistory(kobrix::Blanks()); }

}  // namespace KOB1
