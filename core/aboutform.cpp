/*
 * Builds a dialog of a picture, ten text labels, a version line and two rules, and unloads it on a
 * click. The constructor creates the widgets, wires the clicks and lays everything out in a
 * two-column grid; the version label stays blank until Form_Load fills it from the KOB1 version
 * numbers and centres the box. Each wired click goes through a lambda to the handler of its own
 * widget, and the handlers all end in Unload. The widgets are children of the form, which deletes
 * them with itself, so the public pointers are not owners.
 */
#include "core/aboutform.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/kob1.h"
#include "core/main_form.h"

using namespace kobrix;

namespace {

// The contact details of the installation (Label1 to Label10); the last one
// is the address for problem reports.
const char* const kContactText[10] = {
    "KOBRIX",
    "Multicolour fluorescence analysis",
    "for the LS-50 and LS-50B spectrofluorimeters",
    "with autosampler and dilutor station.",
    "Laboratory Instrument Software",
    "Questions on methods and runs:",
    "your laboratory's instrument support.",
    "Please include the file KOBRIX.LOG",
    "when reporting a problem to:",
    "kobrix-support@localhost",
};

// The parent owns the returned frame, so the caller keeps the pointer without deleting it.
QFrame* DecorativeLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A line is drawing, not a control: a click on it is a click on the box.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

}  // namespace

// The numbers are written without padding: 2, 1 and 0 give "Version 2.1.0", and 2, 10 and 3 give
// "Version 2.10.3".
QString ABOUTFORM::VersionText(int major, int minor, int revision)
{
    return QStringLiteral("Version ") + QString::number(major) + QLatin1Char('.') + QString::number(minor) +
           QLatin1Char('.') + QString::number(revision);
}

ABOUTFORM::ABOUTFORM() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("ABOUTFORM"));
    setWindowTitle(QStringLiteral("About KOBRIX"));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(MAIN::ProgramPicture(TwipsToPixelsX(1080)));
    Picture1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Version_Label = new QLabel(this);
    Version_Label->setObjectName(QStringLiteral("Version_Label"));

    // Holds the addresses of the members, so that the loop sets Label1 to Label10 themselves. The
    // order must match kContactText: i = 0 puts "KOBRIX" in Label1, i = 9 the address in Label10.
    QLabel** labels[10] = {&Label1, &Label2, &Label3, &Label4, &Label5,
                           &Label6, &Label7, &Label8, &Label9, &Label10};
    for (int i = 0; i < 10; ++i) {
        *labels[i] = new QLabel(QString::fromLatin1(kContactText[i]), this);
        (*labels[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }
    // The font is copied, changed and set back, since font() gives a read-only reference. This has
    // to come after the loop, as Label1 is null before it. The scaling counts on a font sized in
    // points: pointSizeF() is -1 for one sized in pixels.
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    Label1->setFont(title);
    QFont strong = Version_Label->font();
    strong.setBold(true);
    Version_Label->setFont(strong);

    Line1 = DecorativeLine(this, "Line1");
    Line2 = DecorativeLine(this, "Line2");

    OnClick(Picture1, [this] { Picture1_Click(); });
    OnClick(Version_Label, [this] { Version_Label_Click(); });
    OnClick(Label1, [this] { Label1_Click(); });
    OnClick(Label2, [this] { Label2_Click(); });
    OnClick(Label3, [this] { Label3_Click(); });
    OnClick(Label4, [this] { Label4_Click(); });
    OnClick(Label5, [this] { Label5_Click(); });
    OnClick(Label6, [this] { Label6_Click(); });
    OnClick(Label7, [this] { Label7_Click(); });
    OnClick(Label8, [this] { Label8_Click(); });
    OnClick(Label9, [this] { Label9_Click(); });
    // Label10 has no click handler: a click on it does nothing.

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(TwipsToPixelsX(240), TwipsToPixelsY(240), TwipsToPixelsX(360), TwipsToPixelsY(240));
    grid->setHorizontalSpacing(TwipsToPixelsX(300));
    grid->setVerticalSpacing(TwipsToPixelsY(45));
    // The picture spans rows 0 to 3, beside the name, the version and the next two labels.
    grid->addWidget(Picture1, 0, 0, 4, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Version_Label, 1, 1);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(Label3, 3, 1);
    grid->addWidget(Label4, 4, 1);
    // Row 5 holds only this gap; the grid owns the item and deletes it.
    grid->addItem(new QSpacerItem(0, TwipsToPixelsY(90)), 5, 1);
    grid->addWidget(Line1, 6, 0, 1, 2);
    grid->addWidget(Label5, 7, 1);
    grid->addWidget(Label6, 8, 1);
    grid->addWidget(Label7, 9, 1);
    grid->addWidget(Line2, 10, 0, 1, 2);
    grid->addWidget(Label8, 11, 1);
    grid->addWidget(Label9, 12, 1);
    grid->addWidget(Label10, 13, 1);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(TwipsToPixelsX(5400));
}

void ABOUTFORM::Form_Load()
{
    Version_Label->setText(VersionText(KOB1::AppMajor, KOB1::AppMinor, KOB1::AppRevision));
    CentreOnScreen();
}

void ABOUTFORM::Form_Click() { Unload(); }
void ABOUTFORM::Picture1_Click() { Unload(); }
void ABOUTFORM::Version_Label_Click() { Unload(); }
void ABOUTFORM::Label1_Click() { Unload(); }
void ABOUTFORM::Label2_Click() { Unload(); }
void ABOUTFORM::Label3_Click() { Unload(); }
void ABOUTFORM::Label4_Click() { Unload(); }
void ABOUTFORM::Label5_Click() { Unload(); }
void ABOUTFORM::Label6_Click() { Unload(); }
void ABOUTFORM::Label7_Click() { Unload(); }
void ABOUTFORM::Label8_Click() { Unload(); }
void ABOUTFORM::Label9_Click() { Unload(); }
