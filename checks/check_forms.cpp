/*
 * Sends a picture box its own current size as a resize event, before any show.
 */
#include "checks/check_forms.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include "core/forms.h"
#include "core/forms_picture.h"

namespace kobrix {

void SizeNow(PictureBox* box)
{
    QResizeEvent e(box->size(), QSize());
    QCoreApplication::sendEvent(box, &e);
}

}  // namespace kobrix
