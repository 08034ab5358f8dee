// The out-of-range dialog ERRFORM and the trend display TREND, through the
// real windows with the scripted platform.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "core/forms.h"
#include "core/forms_picture.h"
#include "run/errform.h"
#include "run/trend.h"
#include "validation_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The run window's side of a check: ERRFORM answers the alarm.
class DialogRunWindow : public RecordingRunWindow {
  public:
    // Replaces the base class's queue of canned answers: the real ERRFORM opens, so the answer
    // comes from whatever the test's ERRFORM handler clicks. The count in asked is still kept.
    Integer AskOutOfRange() override
    {
        ++asked;
        return ShowOutOfRangeDialog();
    }
};

// Drives the real windows without a user. A test stores a handler in onModal under a form's class
// name; when that form is run modally, the guard calls the handler, which inspects the form and
// clicks its way out.
class ValidationWindowTest : public ValidationTest {
  protected:
    void SetUp() override
    {
        // The base set-up must run first: it resets the program state and sets two colours, which
        // would undo the six-colour method built below.
        ValidationTest::SetUp();
        // The name is recorded before the lookup, so even an unexpected window appears in shown. A
        // failed ASSERT_NE leaves only this callback, not the test, which goes on with the failure
        // noted.
        guard_ = std::make_unique<Forms::ModalRunnerGuard>([this](Form& w) {
            const QString name = QString::fromLatin1(w.metaObject()->className());
            shown << name;
            auto it = onModal.find(name);
            ASSERT_NE(it, onModal.end()) << "unexpected window " << name.toStdString();
            it->second(w);
        });
        // A method of six colours; wavelengths 300 + 10 c over 400 + 10 c,
        // colour 2 at 350/397.5.
        KOB1::CurMethod.NumColors = 6;
        // Colours count from 1, as everywhere in the program's tables. Colour 5, for example, gets
        // 350/450 with slits 5 and 2.5.
        for (int c = 1; c <= 6; ++c) {
            KOB1::CurMethod.Colors.ExWl[size_t(c)] = Single(300 + 10 * c);
            KOB1::CurMethod.Colors.EmWl[size_t(c)] = Single(400 + 10 * c);
            KOB1::CurMethod.Colors.ExSl[size_t(c)] = 5;
            KOB1::CurMethod.Colors.EmSl[size_t(c)] = 2.5f;
        }
        // Colours 2 and 5 now share the excitation 350, so only the emission tells their captions
        // apart. The fraction in 397.5 checks that captions keep a decimal where there is one and
        // show none for 450.
        KOB1::CurMethod.Colors.ExWl[2] = 350;
        KOB1::CurMethod.Colors.EmWl[2] = 397.5f;
    }
    void TearDown() override
    {
        // Taken down in reverse order: first the callback, which holds this fixture's address,
        // then forms still loaded, and last the program state the forms read.
        guard_.reset();
        Forms::DestroyAll();
        ValidationTest::TearDown();
    }

    // Colour c of the control under check: its statistics and reading.
    static void SetColour(int c, double lower, double median, double upper, double cv, float reading)
    {
        // The statistics are stored as given and need not agree with any history. The flag is only
        // ever set here, so calls for different colours add up within a test: flagging 2 and then
        // 5 leaves both out of range.
        ValidationDatabase& d = KOB1::ValidationDB;
        d.ColorOutOfLimits[size_t(c)] = True;
        d.CtlLowerQuartile[size_t(c)] = lower;
        d.CtlMedian[size_t(c)] = median;
        d.CtlUpperQuartile[size_t(c)] = upper;
        d.CtlCV[size_t(c)] = cv;
        KOB1::Readings[size_t(c)] = reading;
    }

    // Controls in arrival order with their groups; mean and SD of colour 1.
    static void SetTrendHistory(Integer kind, std::vector<std::pair<float, Integer>> points, double mean, double sd)
    {
        // Fills only the arrival order, the groups and the statistics of colour 1; unlike
        // SetHistory it leaves the sorted lists alone. The CV follows from the other two: mean 10
        // and SD 1.5 give 15 percent, while a mean of 0 gives 0 instead of a division by zero.
        ValidationDatabase& d = KOB1::ValidationDB;
        auto& arrival = kind == ControlKind ? d.CtlHistory : d.BlankHistory;
        auto& groups = kind == ControlKind ? d.CtlGroup : d.BlankGroup;
        // A shorter history leaves the old entries behind it in place; the count stored after the
        // loop is what ends the list. An empty list therefore just sets the count to 0.
        for (size_t j = 0; j < points.size(); ++j) {
            arrival[1][j + 1] = points[j].first;
            groups[j + 1] = points[j].second;
        }
        (kind == ControlKind ? d.NumControls : d.NumBlanks) = Integer(points.size());
        (kind == ControlKind ? d.CtlMean : d.BlankMean)[1] = mean;
        (kind == ControlKind ? d.CtlSD : d.BlankSD)[1] = sd;
        (kind == ControlKind ? d.CtlCV : d.BlankCV)[1] = mean != 0 ? sd / mean * 100 : 0;
    }

    // sendEvent delivers the event before it returns, so the form's close handling is over by then
    // and the event can live on the stack.
    static void CloseByBox(Form& w)
    {
        QCloseEvent e;
        QCoreApplication::sendEvent(&w, &e);
    }

    // Assigning to the same name replaces the handler, which is how the table tests change it per
    // row. A handler may capture locals by reference as long as they outlive the showing of the
    // window.
    std::map<QString, std::function<void(Form&)>> onModal;
    // Grows with each modal window in the order of opening and is not cleared between two windows
    // of one test.
    QStringList shown;

  private:
    std::unique_ptr<Forms::ModalRunnerGuard> guard_;
};

// Keeps the order of YLabel; the expected lists below run from the lowest value of the axis to the
// highest.
QStringList Labels(const TREND& t)
{
    QStringList out;
    for (QLabel* l : t.YLabel)
        out << l->text();
    return out;
}

// ============================================================ ERRFORM

TEST_F(ValidationWindowTest, ErrformListsTheOutOfRangeColoursAndShowsTheChosenOne)
{
    // Two flagged colours with a gap between them: option 1 must stand for colour 2 and option 2
    // for colour 5, so a mix-up of option and colour number shows.
    SetColour(2, 9, 10, 11, 4.5, 18.5f);
    SetColour(5, 90, 100, 110, 2.25, 80);
    // Guards against a dialog that never opens: the expectations inside the handler would then be
    // skipped without a failure.
    bool checked = false;
    onModal[QStringLiteral("ERRFORM")] = [&](Form& w) {
        auto& e = static_cast<ERRFORM&>(w);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Validation Sample(s) Out of Range"));
        EXPECT_EQ(e.Label1->text(), QStringLiteral("One or more validation values were outside the current limits "
                                                   "for that color.  Is this a valid control sample?"));
        EXPECT_EQ(e.FilledOptions, 2);
        EXPECT_EQ(e.ColorOutOfRange->Button(1)->text(), QStringLiteral("350/397.5"));
        EXPECT_EQ(e.ColorOutOfRange->Button(2)->text(), QStringLiteral("350/450"));
        // The option buttons exist whatever the number of colours; those past the two filled ones
        // must be hidden.
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(Visible(e.ColorOutOfRange->Button(i)), i <= 2) << i;
        EXPECT_EQ(KOB1::ErrColorMap[1], 2);
        EXPECT_EQ(KOB1::ErrColorMap[2], 5);
        EXPECT_EQ(e.ColorOutOfRange->Selected(), 1);
        EXPECT_FALSE(Visible(e.ColorInfo));
        for (QWidget* b : {static_cast<QWidget*>(e.Yes), static_cast<QWidget*>(e.No),
                           static_cast<QWidget*>(e.Cancel), static_cast<QWidget*>(e.MoreInfo),
                           static_cast<QWidget*>(e.TrendCheck), static_cast<QWidget*>(e.Label10)})
            EXPECT_TRUE(Visible(b));

        // Reads the boxes anew at each call, so the same helper serves before and after the change
        // of colour.
        const auto values = [&e] {
            return QStringList{e.ValueBox->text(), e.MinBox->text(), e.MeanBox->text(), e.MaxBox->text(),
                               e.CVLabel->text()};
        };
        e.MoreInfo->click();
        EXPECT_TRUE(Visible(e.ColorInfo));
        EXPECT_EQ(values(), (QStringList{"18.500", "11.000", "10.000", "9.000", "4.500"}));
        // The option is changed while the details are open, so the boxes must follow at once to
        // colour 5, without another click on MoreInfo.
        e.ColorOutOfRange->Button(2)->click();
        EXPECT_EQ(e.ChosenOption, 2);
        EXPECT_EQ(values(), (QStringList{"80.000", "110.000", "100.000", "90.000", "2.250"}));
        e.LessInfo->click();
        EXPECT_FALSE(Visible(e.ColorInfo));
        checked = true;
        e.Yes->click();
    };
    EXPECT_EQ(ShowOutOfRangeDialog(), vbYes);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Forms::IsLoaded<ERRFORM>());
}

TEST_F(ValidationWindowTest, ErrformAnswersAndAnyOtherWayOutIsCancel)
{
    SetColour(1, 9, 10, 11, 4, 18);
    // Each act must end the dialog by itself. The row with More and Less Info shows that opening
    // and closing the details leaves no answer behind.
    const struct {
        const char* name;
        std::function<void(ERRFORM&)> act;
        Integer answer;
    } rows[] = {
        {"Yes", [](ERRFORM& e) { e.Yes->click(); }, vbYes},
        {"No", [](ERRFORM& e) { e.No->click(); }, vbNo},
        {"Cancel", [](ERRFORM& e) { e.Cancel->click(); }, vbCancel},
        {"No after More and Less Info", [](ERRFORM& e) { e.MoreInfo->click(); e.LessInfo->click(); e.No->click(); },
         vbNo},
        {"the close box", [](ERRFORM& e) { CloseByBox(e); }, vbCancel},
        {"Escape", [](ERRFORM& e) { QTest::keyClick(&e, Qt::Key_Escape); }, vbCancel},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from Yes makes the Cancel rows meaningful: a dialog that closed without storing
        // a result would leave this value and fail.
        KOB1::ErrFormResult = vbYes;  // the previous dialog's answer
        onModal[QStringLiteral("ERRFORM")] = [&r](Form& w) { r.act(static_cast<ERRFORM&>(w)); };
        EXPECT_EQ(ShowOutOfRangeDialog(), r.answer);
        EXPECT_EQ(KOB1::ErrFormResult, r.answer);
        EXPECT_FALSE(Forms::IsLoaded<ERRFORM>());
    }
}

TEST_F(ValidationWindowTest, ErrformBoxPlotPutsTheReadingNearTheEdgeOnItsSide)
{
    const Colour black = RGB(0, 0, 0);
    const struct {
        const char* name;
        float reading;
        bool nearTop;
    } rows[] = {
        {"above the median", 18, true},
        {"below the median", 2, false},
        {"on the median", 10, false},  // a range of its own: drawn in the middle
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The quartiles lie at unequal distances from the median, 1 below and 1.5 above, so
        // swapped or mirrored lines would miss the points probed below.
        SetColour(1, 9, 10, 11.5, 4, r.reading);
        onModal[QStringLiteral("ERRFORM")] = [&](Form& w) {
            auto& e = static_cast<ERRFORM&>(w);
            e.MoreInfo->click();
            PictureBox& plot = *e.BoxPlot;
            const int height = plot.height();
            // Pixel rows count downwards, so a high reading has a small y: 18 must land in the top
            // tenth of the picture and 2 in the bottom tenth.
            const int y = plot.ToPixel(5, r.reading).y();
            EXPECT_EQ(plot.Point(5, r.reading), Long(kRed));
            // The exact comparison of floats holds because 10 is stored without rounding.
            if (r.reading == 10) {
                EXPECT_NEAR(y, height / 2, 2);
            } else if (r.nearTop) {
                EXPECT_LT(y, height / 10);
            } else {
                EXPECT_GT(y, height - height / 10);
            }
            // Probed at x 3, away from the reading's mark at x 5. With a reading of 10 both lie at
            // the same height, and the black line could not be told from the red mark at one x.
            EXPECT_EQ(plot.Point(3, 10), Long(black));  // the median
            if (r.reading != 10) {
                EXPECT_EQ(plot.Point(3, 11.5), Long(kBlue));  // the upper quartile
                EXPECT_EQ(plot.Point(3, 9), Long(kBlue));     // the lower quartile
            }
            e.Cancel->click();
        };
        ShowOutOfRangeDialog();
    }
}

TEST_F(ValidationWindowTest, CheckTrendShowsTheTrendOverTheDialogWhichStaysWithoutAnAnswer)
{
    SetHistory(ControlKind, {8, 10, 12});
    // SetHistory fills colours 1 and 2 only, so the six colours of the set-up are cut back to
    // those with a history.
    KOB1::CurMethod.NumColors = 2;
    // The figures that belong to 8, 10 and 12: mean 30 / 3 = 10, SD the root of (4 + 0 + 4) / 2 =
    // 2. They are set by hand for the trend.
    KOB1::ValidationDB.CtlMean[1] = 10;
    KOB1::ValidationDB.CtlSD[1] = 2;
    DialogRunWindow dialogWindow;
    SetValidationWindow(&dialogWindow);
    // Colour 2 takes the default reading 2, inside its history of 1, 2, 3, so only colour 1 raises
    // the alarm.
    SetReading(18.5f);
    QString current;
    onModal[QStringLiteral("ERRFORM")] = [&](Form& w) {
        auto& e = static_cast<ERRFORM&>(w);
        // The TREND handler runs within this click. The checks after it therefore see the dialog
        // with the trend already closed, and No is still needed to end it.
        e.TrendCheck->click();
        EXPECT_TRUE(e.IsShown());
        EXPECT_TRUE(Forms::IsLoaded<ERRFORM>());
        e.No->click();
    };
    onModal[QStringLiteral("TREND")] = [&](Form& w) {
        auto& t = static_cast<TREND&>(w);
        EXPECT_FALSE(IsSet(KOB1::TrendFromMain));
        EXPECT_TRUE(IsSet(KOB1::TrendShowCurrent));
        // A hidden label gives an empty text, so the comparison after the check fails even if the
        // label holds the right words.
        current = Visible(t.CurValue) ? t.CurValue->text() : QString();
        t.OK->click();
    };
    CheckControl();
    EXPECT_EQ(shown, (QStringList{"ERRFORM", "TREND"}));
    EXPECT_EQ(current, QStringLiteral("Current Value: 18.500"));
    EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, vbNo);
    // The answer No keeps the refused reading out of the history, which stays at three controls.
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
    // The alarm first marks the one bad colour red. The refusal then labels the row and turns both
    // colours yellow, the good one included, because the whole sample is refused.
    const std::vector<GridMark> expected = {GridMark::Back(kRow, 1, kRed), GridMark::Label(kRow, 0, RefusedRowLabel),
                                            GridMark::Back(kRow, 1, kYellow), GridMark::Back(kRow, 2, kYellow)};
    EXPECT_EQ(dialogWindow.marks, expected);
}

// ============================================================ TREND

TEST_F(ValidationWindowTest, TrendOfOneControlSpansOnePercentAndListsTheColours)
{
    // More colours than the set-up's six, so the loop writes all twelve anew, each with the same
    // wavelengths and slits.
    KOB1::CurMethod.NumColors = 12;
    for (int c = 1; c <= 12; ++c) {
        KOB1::CurMethod.Colors.ExWl[size_t(c)] = 350;
        KOB1::CurMethod.Colors.EmWl[size_t(c)] = 397.5f;
        KOB1::CurMethod.Colors.ExSl[size_t(c)] = 5;
        KOB1::CurMethod.Colors.EmSl[size_t(c)] = 5;
    }
    // A single control has no spread, so the SD cannot give the axis a height.
    SetTrendHistory(ControlKind, {{10, 1}}, 10, 0);
    KOB1::TrendFromMain = False;
    KOB1::TrendShowCurrent = False;
    onModal[QStringLiteral("TREND")] = [](Form& w) {
        auto& t = static_cast<TREND&>(w);
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Controls Screen"));
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(Visible(t.ColorOutOfRange->Button(i)), i <= 12) << i;
        // The captions here carry the slits after the wavelengths, unlike those of ERRFORM.
        EXPECT_EQ(t.ColorOutOfRange->Button(12)->text(), QStringLiteral("350/397.5/5/5"));
        EXPECT_EQ(t.ColorOutOfRange->Selected(), 1);
        EXPECT_EQ(t.CtlOrBlank->Selected(), 0);
        // One percent of the mean on either side gives 9.90 to 10.10 in steps of 0.04: 9.90, 9.94,
        // 9.98, 10.02, 10.06, 10.10. Rounded to one decimal, neighbours come out alike.
        EXPECT_EQ(Labels(t), (QStringList{"9.9", "9.9", "10.0", "10.0", "10.1", "10.1"}));
        EXPECT_EQ(t.MeanLabel->text(), QStringLiteral("10.000"));
        EXPECT_EQ(t.SDLabel->text(), QStringLiteral("0.000"));
        EXPECT_EQ(t.CVLabel->text(), QStringLiteral("0.000%"));
        EXPECT_FALSE(Visible(t.CurValue));
        EXPECT_EQ(t.Spectra->Point(1, 10), Long(kYellow));
        t.OK->click();
    };
    ShowTrend();
    EXPECT_EQ(shown, QStringList{"TREND"});
    EXPECT_FALSE(Forms::IsLoaded<TREND>());
}

TEST_F(ValidationWindowTest, TrendColoursTheGroupsInTurn)
{
    const Colour black = RGB(0, 0, 0);
    const Colour cyan = RGB(0, 255, 255);
    // The colour changes with each change of group and does not depend on the group's number: 4
    // after a leading 0 is yellow, 5 after it cyan. Black belongs to a 0 at the very start; a 0
    // after other groups just takes its turn.
    const struct {
        const char* name;
        std::vector<std::pair<float, Integer>> points;
        std::vector<Colour> colours;
    } rows[] = {
        {"three groups from 1", {{9, 1}, {10, 1}, {11, 2}, {10, 2}, {9.5f, 3}},
         {kYellow, kYellow, cyan, cyan, kYellow}},
        {"a first group 0", {{9, 0}, {10, 0}, {11, 4}, {10, 5}}, {black, black, kYellow, cyan}},
        {"the appended run's group 0 after loaded ones", {{9, 1}, {10, 2}, {11, 0}}, {kYellow, cyan, kYellow}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetTrendHistory(ControlKind, r.points, 10, 1);
        onModal[QStringLiteral("TREND")] = [&r](Form& w) {
            auto& t = static_cast<TREND&>(w);
            // The axis spans four SDs on either side of the mean: 10 - 4 to 10 + 4 in five steps
            // of 1.6.
            EXPECT_EQ(Labels(t), (QStringList{"6.0", "7.6", "9.2", "10.8", "12.4", "14.0"}));
            // The x of a point is its place in arrival order, counted from 1, hence j + 1.
            for (size_t j = 0; j < r.points.size(); ++j)
                EXPECT_EQ(t.Spectra->Point(double(j + 1), r.points[j].first), Long(r.colours[j])) << j + 1;
            t.OK->click();
        };
        ShowTrend();
    }
}

TEST_F(ValidationWindowTest, TrendOfBlanksOrNoneAndTheCurrentValue)
{
    SetTrendHistory(ControlKind, {{9, 1}, {11, 1}}, 10, 1.5);
    KOB1::Readings[1] = 12.25f;
    KOB1::TrendFromMain = False;
    // Set once for both windows of this test; the second also expects the current value when it
    // returns to the controls.
    KOB1::TrendShowCurrent = True;

    // No blanks: the message, then the controls again.
    onModal[QStringLiteral("TREND")] = [this](Form& w) {
        auto& t = static_cast<TREND&>(w);
        EXPECT_EQ(t.CurValue->text(), QStringLiteral("Current Value: 12.250"));
        EXPECT_TRUE(Visible(t.CurValue));
        // Queued before the click because the message box is answered while the click is being
        // handled. VerifyDone then proves that it did appear.
        sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QStringLiteral("There are no blanks available for this dataset."),
                         vbOKOnly, vbOK);
        t.CtlOrBlank->Button(1)->click();
        sys.VerifyDone();
        EXPECT_EQ(t.CtlOrBlank->Selected(), 0);
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Controls Screen"));
        // Back on the controls' axis: 10 - 4 x 1.5 = 4.0.
        EXPECT_EQ(Labels(t)[0], QStringLiteral("4.0"));
        t.OK->click();
    };
    ShowTrend();

    // Blanks: two decimals, no current value.
    SetTrendHistory(BlankKind, {{0.5f, 1}, {0.25f, 2}}, 0.4, 0.125);
    onModal[QStringLiteral("TREND")] = [](Form& w) {
        auto& t = static_cast<TREND&>(w);
        t.CtlOrBlank->Button(1)->click();
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Blanks Screen"));
        // Again four SDs each way: 0.4 - 0.5 = -0.10 up to 0.90 in steps of 0.2. The axis may go
        // below zero.
        EXPECT_EQ(Labels(t), (QStringList{"-0.10", "0.10", "0.30", "0.50", "0.70", "0.90"}));
        EXPECT_FALSE(Visible(t.CurValue));
        EXPECT_EQ(t.Spectra->Point(2, 0.25), Long(RGB(0, 255, 255)));
        // The controls set at the start are untouched by the blanks' history, so switching back
        // brings the current value out again.
        t.CtlOrBlank->Button(0)->click();
        EXPECT_TRUE(Visible(t.CurValue));
        t.OK->click();
    };
    ShowTrend();
}

TEST_F(ValidationWindowTest, TrendOfAMethodWithoutFixedReadingsDrawsNothing)
{
    KOB1::CurMethod.Fixed = False;
    KOB1::CurMethod.Synch = True;
    SetTrendHistory(ControlKind, {{9, 1}, {11, 1}}, 10, 1);  // what another file left
    // The current value is asked for on purpose: it must stay hidden all the same for this method.
    KOB1::TrendShowCurrent = True;
    onModal[QStringLiteral("TREND")] = [](Form& w) {
        auto& t = static_cast<TREND&>(w);
        EXPECT_EQ(Labels(t), (QStringList{"", "", "", "", "", ""}));
        EXPECT_TRUE(t.MeanLabel->text().isEmpty());
        EXPECT_FALSE(Visible(t.CurValue));
        // The leftover controls are in group 1 and would be drawn yellow, so searching for that
        // colour is enough. The mask drops the alpha byte, leaving red, green and blue in Qt's
        // order. ASSERT_NE stops at the first hit instead of reporting every pixel.
        const QImage image = t.Spectra->Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0xFFFF00u) << x << "," << y;  // no yellow point
        t.OK->click();
    };
    ShowTrend();
}

}  // namespace
