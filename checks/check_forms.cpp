#include "checks/check_forms.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include "core/forms.h"
#include "core/forms_picture.h"

namespace kobrix {

void PlaceTwips(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                         TwipsToPixelsY(height));
}

void SizeNow(PictureBox* box)
{
    QResizeEvent e(box->size(), QSize());
    QCoreApplication::sendEvent(box, &e);
}

}  // namespace kobrix
