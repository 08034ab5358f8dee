#pragma once
// The serial line of the fuzz targets: the port control (core/serial_port.h)
// built over a byte buffer in place of a device, so that the links' own
// reading code runs on the input in one thread and always the same way.
//
// The input is what the device sends, in parts: a byte 0xFE ends a part,
// and two of them stand for one 0xFE that belongs to the reply. The first
// part has come when the reader starts; each command written to an open
// port and each wait for input brings the next one (a device answers what
// it is sent, and may send more later). Time-outs pass at once: FreshState
// sets the links' limits below zero, so a timed wait that finds too little
// times out (a wait that takes a negative limit as "none" ends as below).
// A wait once every part has come and been taken is a line that hung up:
// the port counts as lost and is closed, so a wait without a time-out ends
// too. On a closed port nothing comes and a wait returns at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>

namespace kobrix::fuzz {

// The parts the device on any open port sends from now on; what an earlier
// input left on the line is gone.
void FeedLine(const uint8_t* data, size_t size);

// The parts of an input as above (at least one, perhaps empty); the file
// targets that take several files use them too.
std::vector<QByteArray> SplitParts(const uint8_t* data, size_t size);

}  // namespace kobrix::fuzz
