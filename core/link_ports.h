#pragma once
// The serial controls of the autosampler dialog: Comm1 (the autosampler) and
// cavrocom (the dilutor station). The dialog owns one holder and installs it
// when it loads; until then the links use a holder of their own.
#include "core/serial_port.h"

namespace kobrix {

struct ASDilutorPorts {
    SerialControl Comm1;
    SerialControl cavrocom;
};

// The holder in use.
ASDilutorPorts& ASPorts();
// Installs a holder (nullptr goes back to the links' own); returns the
// previous one. The caller keeps ownership.
ASDilutorPorts* SetASPorts(ASDilutorPorts* ports);

}  // namespace kobrix
