/*
 * Chooses the port holder the links use: the installed one, else a static built on first use.
 */
#include "core/link_ports.h"

namespace kobrix {

namespace {
ASDilutorPorts& Own()
{
    static ASDilutorPorts ports;
    return ports;
}
ASDilutorPorts* installed = nullptr;
}  // namespace

ASDilutorPorts& ASPorts() { return installed ? *installed : Own(); }

ASDilutorPorts* SetASPorts(ASDilutorPorts* ports)
{
    ASDilutorPorts* previous = installed;
    installed = ports;
    // Lets a caller reinstall it later.
    return previous;
}

}  // namespace kobrix
