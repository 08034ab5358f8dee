// The keyed-line readers on file 5 over any text: the first byte says which
// reader takes each value (two bits a value, Integer, Single or String),
// the rest is the file. Every read ends in a value or in the end of the
// file, so the file must be closed after more reads than it has bytes.
#include <cstdlib>

#include "core/keyed.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    const unsigned plan = data[0];
    SeqInput& f = File5();
    f.OpenText(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)));
    for (size_t i = 0; f.IsOpen(); ++i) {
        if (i > size + 1)
            std::abort();  // a read that takes nothing and does not end the file
        switch ((plan >> (2 * (i % 4))) & 3) {
        case 0: {
            Integer v = 0;
            ReadIntegerValue(v);
            break;
        }
        case 1: {
            Single v = 0;
            ReadSingleValue(v);
            break;
        }
        default:
            ReadStringValue();
            break;
        }
    }
    return 0;
}
