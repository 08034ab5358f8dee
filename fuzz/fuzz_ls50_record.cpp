// The fluorimeter's data records over any bytes. The first byte picks the
// model (bit 0: LS-50 or LS-50B) and the reader (bit 1): the link's record
// reader four times in a row, or the run's reading of two colours, which
// sends each read again until a record with the right echo comes. The rest
// is what the instrument sends (fed_line.h).
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"
#include "run/run_sequences.h"
#include "tests/run/fake_run_view.h"

using namespace kobrix;

namespace {

void SetColour(int i, Single ex, Single em, Single slit)
{
    ColorTable& t = KOB1::CurMethod.Colors;
    t.ExWl[size_t(i)] = ex;
    t.EmWl[size_t(i)] = em;
    t.ExSl[size_t(i)] = slit;
    t.EmSl[size_t(i)] = slit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    KOB1::Prefs.Fluorimeter = (data[0] & 1) ? 2 : 1;
    const bool runReading = data[0] & 2;
    KOB1::Prefs.FlComPort = 1;
    MethodRecord& m = KOB1::CurMethod;
    m.DeliveryMethod = 1;
    m.Fixed = True;
    m.NumColors = 2;
    m.ReadTime = 1;
    SetColour(1, 350, 397.5f, 5);
    SetColour(2, 490, 520, 10);
    KOB1::CurExWl = KOB1::CurEmWl = KOB1::CurExSl = KOB1::CurEmSl = -1;
    KOB1::GridRow = 1;
    KOB1::CurrentSample = 1;

    SerialControl port;
    KOB1::OpenLS50Port(port);
    test::FakeRunView view;
    ApplyGridLayout(view.grid, LayoutResultsArea(m));
    fuzz::FeedLine(data + 1, size - 1);
    fuzz::Guarded([&] {
        if (runReading) {
            RunSequences(port, view).ReadFixedWavelengths(QStringLiteral("Sample"), true);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            QString ex, em, value;
            Flag bad = False;
            KOB1::ReadLS50Record(port, ex, em, value, bad);
        }
    });
    return 0;
}
