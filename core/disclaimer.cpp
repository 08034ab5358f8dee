/*
 * Shows a frameless notice with one word-wrapped label, sized to hold its whole text, and unloads
 * it on a click on the label or the form. The constructor settles the size, Form_Load centres the
 * window, and Form_QueryUnload turns away a close that comes through the control menu.
 */
#include "core/disclaimer.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace kobrix;

namespace {
const char* const kDisclaimerText =
    "The program material contained herein is supplied without representation or warranty of any "
    "kind, and all implied warranties of merchantability or fitness for a particular purpose are "
    "hereby expressly disclaimed. Taskor-Vinde and the makers of this program therefore assume no "
    "responsibility and shall have no liability, consequential or otherwise, of any kind arising "
    "from the use of this program material or any part thereof.";
}

DISCLAIMER::DISCLAIMER() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("DISCLAIMER"));
    setWindowFlag(Qt::FramelessWindowHint, true);

    Label1 = new QLabel(QString::fromLatin1(kDisclaimerText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    QFont font = Label1->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    Label1->setFont(font);
    OnClick(Label1, [this] { Label1_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixelsX(360), TwipsToPixelsY(360), TwipsToPixelsX(360), TwipsToPixelsY(360));
    layout->addWidget(Label1);

    // 7200 twips wide; tall enough for the whole text in the font in use.
    SetSizeTwips(7200, 2880);
    // The height that the wrapped text and the margins take at the present width; the form is only
    // made taller here, never shorter.
    const int needed = layout->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void DISCLAIMER::Form_Load() { CentreOnScreen(); }

void DISCLAIMER::Form_Click() { Unload(); }

void DISCLAIMER::Label1_Click() { Unload(); }

// Any other UnloadMode leaves Cancel as it came in.
void DISCLAIMER::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    // The window system's close keys do not close the notice; a click does.
    if (UnloadMode == vbFormControlMenu)
        Cancel = 1;
}

void DISCLAIMER::paintEvent(QPaintEvent*)
{
    // Without a caption the window draws its own border.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    // A 2 pixel pen lies half on each side of its path, so the path runs 1 pixel inside the edge;
    // on the edge itself half the stroke would be cut off.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}
