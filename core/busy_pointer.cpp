/*
 * Counts the living guards, so that only the outermost one switches the pointer on and off.
 */
#include "core/busy_pointer.h"

#include "core/platform.h"

namespace kobrix {

namespace {
int depth = 0;
}

BusyPointer::BusyPointer()
{
    if (depth++ == 0)
        Sys().SetBusy(true);
}

BusyPointer::~BusyPointer()
{
    if (--depth == 0)
        Sys().SetBusy(false);
}

int BusyPointer::Depth() { return depth; }

}  // namespace kobrix
