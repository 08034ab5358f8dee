#pragma once
// The program's 24-bit colours (red + green*256 + blue*65536) as Qt colours
// and back, for the controls of the forms layer.
#include <QColor>

#include "core/types.h"

namespace kobrix {

inline QColor ToQColor(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

inline Colour FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace kobrix
