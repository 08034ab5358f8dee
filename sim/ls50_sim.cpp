/*
 * Answers fluorimeter commands as a simulated instrument that keeps its settings between them.
 * Command picks the faults that apply to the line, lets Execute check it and change state_, and
 * gets back a status plus chunks of bytes with a pause before each. The record builders read
 * state_ for those chunks, so Execute updates readings and positions before it calls them. Command
 * then applies the faults that work on bytes and timing and hands the result to Transmit. The
 * public setters and Snapshot hold mu_ while they touch what this path uses.
 */
#include "sim/ls50_sim.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

namespace kobrix::sim {

namespace {

// Accepts "820", "-1" and "2.5" but refuses "05", "5." and "5.0": no leading zero, and a fraction
// must end in a nonzero digit. "$" in the pattern would also match before a final newline, but
// Execute has refused control characters by then.
const QRegularExpression& PlainPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    return re;
}

// Exactly one digit after the point: "5.0" matches, "5" and "5.00" do not. Leading zeros pass
// here, unlike in the plain form.
const QRegularExpression& OneDecimalPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+\\.[0-9]$"));
    return re;
}

bool Matches(const QRegularExpression& re, const QByteArray& text, double& value)
{
    if (!re.match(QString::fromLatin1(text)).hasMatch())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

bool Plain(const QByteArray& text, double& value) { return Matches(PlainPattern(), text, value); }
bool OneDecimal(const QByteArray& text, double& value)
{
    return Matches(OneDecimalPattern(), text, value);
}
bool PlainInteger(const QByteArray& text, double& value)
{
    return Plain(text, value) && !text.contains('.');
}
bool Numeric(const QByteArray& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && !text.isEmpty() && !text.contains(' ');
}

// Both limits are inclusive; the small margin keeps a value on a limit from failing through binary
// rounding.
bool Within(double v, double low, double high) { return v >= low - 1e-9 && v <= high + 1e-9; }

// A monochromator position as the instrument echoes it: one decimal, two
// when the position has them.
QByteArray PositionText(double nm)
{
    QByteArray t = QByteArray::number(nm, 'f', 2);
    // At most one zero goes, so a decimal always remains: 350.00 becomes "350.0", 350.50 becomes
    // "350.5" and 350.25 stays.
    if (t.endsWith('0'))
        t.chop(1);
    return t;
}

QByteArray OneDecimalText(double v) { return QByteArray::number(v, 'f', 1); }

}  // namespace

LS50Fault LS50Fault::WithStatus(const QByteArray& code)
{
    LS50Fault f = Of(Status);
    f.status = code;
    return f;
}
LS50Fault LS50Fault::InterimFor(double seconds)
{
    LS50Fault f = Of(Interim);
    f.seconds = seconds;
    return f;
}
LS50Fault LS50Fault::SplitAt(int at, double seconds)
{
    // Command splits only inside a chunk; a position at a chunk's first byte or past the end of
    // the answer changes nothing.
    LS50Fault f = Of(Split);
    f.at = at;
    f.seconds = seconds;
    return f;
}
LS50Fault LS50Fault::Garbled(int at, char byte)
{
    LS50Fault f = Of(Garble);
    f.at = at;
    f.byte = byte;
    return f;
}
LS50Fault LS50Fault::Truncated(int at)
{
    // What follows the status, such as a data record, is still sent whole.
    LS50Fault f = Of(Truncate);
    f.at = at;
    return f;
}
LS50Fault LS50Fault::Delayed(double seconds)
{
    LS50Fault f = Of(Delay);
    f.seconds = seconds;
    return f;
}
LS50Fault LS50Fault::LateLineFeed(double seconds)
{
    // Only "$RD" looks at this delay.
    LS50Fault f = Of(LateLF);
    f.seconds = seconds;
    return f;
}
LS50Fault LS50Fault::RecordWithStatus(const QByteArray& code)
{
    LS50Fault f = Of(RecordStatus);
    f.status = code;
    return f;
}
LS50Fault LS50Fault::WrongEchoBy(double dEx, double dEm)
{
    // Only the echoed text shifts; the value is still read at the true positions.
    LS50Fault f = Of(WrongEcho);
    f.dEx = dEx;
    f.dEm = dEm;
    return f;
}
LS50Fault LS50Fault::StreamCutAfter(int values)
{
    // The header still announces the full number of points. With 0 the header goes out alone.
    LS50Fault f = Of(CutStream);
    f.at = values;
    return f;
}
// Works on a copy, as Times does, so the calls can be chained: Silent().For("$RD").Times(2). The
// mnemonic includes the "$", because Command compares it with the first three characters of the
// line.
LS50Fault LS50Fault::For(const QByteArray& mnemonic) const
{
    LS50Fault f = *this;
    f.command = mnemonic;
    return f;
}
LS50Fault LS50Fault::Times(int n) const
{
    LS50Fault f = *this;
    f.times = n;
    return f;
}

LS50Simulator::LS50Simulator(Model model, const SimOptions& options)
    : TextCommandDevice(options), model_(model)
{
}

void LS50Simulator::SetIntensity(double ex, double em, double value)
{
    std::lock_guard<std::mutex> lock(mu_);
    // Keys are whole tenths of a nanometre, so that lookups don't depend on exact floating-point
    // equality: 350.04 and 350.0 share the key 3500.
    intensity_[{std::lround(ex * 10), std::lround(em * 10)}] = value;
}

void LS50Simulator::SetDefaultIntensity(double value)
{
    std::lock_guard<std::mutex> lock(mu_);
    defaultIntensity_ = value;
}

void LS50Simulator::SetReadingValues(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(mu_);
    readingValues_ = values;
    // Remembers how many readings were done, so that DataRecord can count its index from here.
    readingValuesFrom_ = state_.readings;
}

void LS50Simulator::SetScanInterval(double nm)
{
    std::lock_guard<std::mutex> lock(mu_);
    // The scan divides by the interval, so zero or less is ignored and the old one stays.
    if (nm > 0)
        scanInterval_ = nm;
}

void LS50Simulator::SetScanValues(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(mu_);
    scanValues_ = values;
}

void LS50Simulator::SetTimeDriveValues(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(mu_);
    driveValues_ = values;
}

void LS50Simulator::SetTimeDriveStream(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(mu_);
    driveStream_ = values;
    // The flag makes an empty list meaningful: a header with no values after it. Once set, the
    // stream takes precedence over driveValues_.
    driveStreamSet_ = true;
}

void LS50Simulator::SetTimeDrivePace(double seconds)
{
    std::lock_guard<std::mutex> lock(mu_);
    // Zero sends the values without pauses; a negative pace goes back to the time interval.
    drivePace_ = seconds;
}

void LS50Simulator::SetHeaderField(int n, const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mu_);
    // HeaderRecord uses n - 1 as an index into nine fields, so other numbers must not get into the
    // map.
    if (n >= 1 && n <= 9)
        headerFields_[n] = text;
}

void LS50Simulator::SetBusyTime(const QByteArray& mnemonic, double seconds)
{
    std::lock_guard<std::mutex> lock(mu_);
    // The key includes the "$", as in "$RE". A time of 0 gives a plain answer again.
    busyTime_[mnemonic] = seconds;
}

void LS50Simulator::Inject(const LS50Fault& fault)
{
    std::lock_guard<std::mutex> lock(mu_);
    faults_.push_back(fault);
}

void LS50Simulator::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mu_);
    faults_.clear();
}

LS50Simulator::State LS50Simulator::Snapshot() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return state_;
}

QByteArray LS50Simulator::ValueText(double value)
{
    // Three fixed decimals guarantee a point, so the loop can't eat the zeros of a whole number:
    // 1000 goes "1000.000", "1000.", "1000". A tiny negative such as -0.0004 ends as "-0" and is
    // turned into "0".
    QByteArray t = QByteArray::number(value, 'f', 3);
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.'))
        t.chop(1);
    if (t == "-0")
        t = "0";
    return t;
}

double LS50Simulator::IntensityAt(double ex, double em) const
{
    const auto it = intensity_.find({std::lround(ex * 10), std::lround(em * 10)});
    return it == intensity_.end() ? defaultIntensity_ : it->second;
}

void LS50Simulator::Command(const QByteArray& line)
{
    const QByteArray mnemonic = line.left(3);
    const std::vector<LS50Fault> faults = TakeFaults(faults_, [&](const LS50Fault& f) {
        return f.command.isEmpty() || f.command == mnemonic;
    });
    auto has = [&](LS50Fault::Kind kind) -> const LS50Fault* {
        for (const LS50Fault& f : faults)
            if (f.kind == kind)
                return &f;
        return nullptr;
    };
    // Returns before Execute, so a silenced "$RD" neither counts as a reading nor uses up a
    // reading value.
    if (has(LS50Fault::Silence))
        return;

    Reply reply;
    // Execute is skipped here too: even an injected "0000" changes no state and brings no record.
    if (const LS50Fault* f = has(LS50Fault::Status))
        reply.status = f->status;
    else
        reply = Execute(line, faults);

    QByteArray status = reply.status + "\r\n";
    if (const LS50Fault* f = has(LS50Fault::Truncate))
        status = status.left(f->at);

    double pause = 0;
    for (const LS50Fault& f : faults)
        if (f.kind == LS50Fault::Delay)
            pause += f.seconds;
    double interim = 0;
    // An injected interim comes before the busy time and also applies to a refused command; the
    // busy time needs status "0000".
    if (const LS50Fault* f = has(LS50Fault::Interim))
        interim = f->seconds;
    else if (reply.status == "0000") {
        const auto it = busyTime_.find(line.left(3));
        if (it != busyTime_.end())
            interim = it->second;
    }
    // The delay moves to the interim reply. With a delay of 2 s and an interim of 5 s, "0110" goes
    // out after 2 s and the real status 5 s later.
    if (interim > 0) {
        Transmit(QByteArrayLiteral("0110\r\n"), pause);
        pause = interim;
    }
    // The answer as it goes out: the status reply, then what follows it.
    // Byte positions of a garble or a split count across the whole answer.
    std::vector<std::pair<QByteArray, double>> answer{{status, pause}};
    answer.insert(answer.end(), reply.follow.begin(), reply.follow.end());
    // Turns a position in the whole answer into a chunk and an offset. After the 6 bytes of
    // "0000\r\n", position 8 is offset 2 of the next chunk. A negative position or one past the
    // end gives false. An interim reply has already gone out and is not counted.
    auto locate = [&](int at, size_t& chunk, int& offset) {
        for (chunk = 0; chunk < answer.size(); ++chunk) {
            if (at < answer[chunk].first.size()) {
                offset = at;
                return at >= 0;
            }
            at -= int(answer[chunk].first.size());
        }
        return false;
    };
    size_t chunk = 0;
    int offset = 0;
    if (const LS50Fault* f = has(LS50Fault::Garble))
        if (locate(f->at, chunk, offset))
            answer[chunk].first[offset] = f->byte;
    if (const LS50Fault* f = has(LS50Fault::Split))
        if (locate(f->at, chunk, offset) && offset > 0) {
            // The tail must be copied before the chunk is cut. It becomes a chunk of its own, with
            // the fault's pause in front.
            QByteArray rest = answer[chunk].first.mid(offset);
            answer[chunk].first.truncate(offset);
            answer.insert(answer.begin() + long(chunk) + 1, {rest, f->seconds});
        }
    for (const auto& [bytes, wait] : answer)
        Transmit(bytes, wait);
}

QByteArray LS50Simulator::DataRecord(const std::vector<LS50Fault>& faults, double* lateLF) const
{
    double ex = state_.ex;
    double em = state_.em;
    Model model = model_;
    QByteArray status = "0000";
    *lateLF = -1;
    // Faults of one kind accumulate here: echo shifts add up and two model swaps cancel out, while
    // the last status or line feed delay wins.
    for (const LS50Fault& f : faults) {
        if (f.kind == LS50Fault::WrongEcho) {
            ex += f.dEx;
            em += f.dEm;
        } else if (f.kind == LS50Fault::OtherModel) {
            model = model == LS50 ? LS50B : LS50;
        } else if (f.kind == LS50Fault::RecordStatus) {
            status = f.status;
        } else if (f.kind == LS50Fault::LateLF) {
            *lateLF = f.seconds;
        }
    }
    QByteArray record;
    record += char(127);
    record += PositionText(ex) + ',' + PositionText(em) + ',';
    if (model == LS50B)
        record += "1,";
    // The reading under way is already counted.
    const size_t next = size_t(state_.readings - readingValuesFrom_ - 1);
    // With 3 readings done when the values were set, the next "$RD" makes it 4 and 4 - 3 - 1 picks
    // value 0. Past the end, the intensity at the real positions is used, not the shifted echo.
    const double value = next < readingValues_.size() ? readingValues_[next] : IntensityAt(state_.ex, state_.em);
    record += ValueText(value) + "\r\n";
    record += status + "\r\n";
    return record;
}

QByteArray LS50Simulator::HeaderRecord(int points, double interval,
                                       const std::vector<LS50Fault>& faults) const
{
    QByteArray status = "0000";
    for (const LS50Fault& f : faults)
        if (f.kind == LS50Fault::RecordStatus)
            status = f.status;
    // The fifth field joins two settings with a point: speed 240 and response time 2 give
    // "240.20", the response being written in tenths.
    QByteArray fields[9] = {
        "2.10",
        "0",
        PositionText(state_.ex),
        PositionText(state_.em),
        ValueText(state_.scanSpeed) + '.' + ValueText(state_.responseTime * 10),
        OneDecimalText(state_.exSlit),
        OneDecimalText(state_.emSlit),
        QByteArray::number(points),
        ValueText(interval),
    };
    // Replacements go in last and as they are, so they can contradict the state.
    for (const auto& [n, text] : headerFields_)
        fields[n - 1] = text;
    QByteArray h;
    h += char(127);
    for (int i = 0; i < 8; ++i)
        h += fields[i] + ',';
    h += fields[8] + "\r\n";
    h += status + "\r\n";
    return h;
}

// Checks characters, then the command's shape, then the argument's form and range. State changes
// only after all checks of a command have passed, so a refused one leaves the settings and
// counters as they were.
LS50Simulator::Reply LS50Simulator::Execute(const QByteArray& line,
                                            const std::vector<LS50Fault>& faults)
{
    Reply r;
    auto fail = [&](const char* code) {
        r.status = code;
        return r;
    };
    for (char c : line)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            return fail("0006");
    // The length test must come first, as it guards the indexing. Lower-case letters fail here
    // with "0006"; an unknown pair of capitals gets "0002" at the end.
    if (line.size() < 3 || line[0] != '$' || line[1] < 'A' || line[1] > 'Z' || line[2] < 'A' ||
        line[2] > 'Z')
        return fail("0006");
    const QByteArray code = line.mid(1, 2);
    QByteArray arg;
    if (line.size() > 3) {
        // "$RE0" is refused here, while "$RE " passes with an empty argument and fails later as an
        // invalid parameter.
        if (line[3] != ' ')
            return fail("0006");
        arg = line.mid(4);
    }
    double v = 0;
    // Values of a scan or time drive that are sent (-1: all of them).
    int streamValues = -1;
    for (const LS50Fault& f : faults)
        if (f.kind == LS50Fault::CutStream)
            streamValues = std::max(f.at, 0);
    // Counts down to 0 and then drops the rest: with a cut after 2, the third value is not sent.
    // -1 is never counted down.
    auto stream = [&](const QByteArray& text, double pause) {
        if (streamValues == 0)
            return;
        if (streamValues > 0)
            --streamValues;
        r.follow.push_back({text, pause});
    };

    if (code == "RE") {
        if (arg != "0" && arg != "1")
            return fail("0003");
        // The sense is inverted: "0" turns free run on. "$ES" treats the lamp the same way.
        state_.freeRun = arg == "0";
    } else if (code == "PH") {
        if (!PlainInteger(arg, v))
            return fail("0003");
        if (!Within(v, 0, 3))
            return fail("0009");
        state_.photometricMode = int(v);
    } else if (code == "ES") {
        if (arg != "0" && arg != "1")
            return fail("0003");
        state_.lampOn = arg == "0";
    } else if (code == "FW") {
        if (!PlainInteger(arg, v))
            return fail("0003");
        if (!Within(v, 1, 8))
            return fail("0009");
        state_.filter = int(v);
    } else if (code == "PV") {
        if (!Plain(arg, v))
            return fail("0003");
        // -1 lies outside the range but is let through as the request for the default voltage.
        if (v != -1 && !Within(v, 0, 1000))
            return fail("0009");
        state_.pmtVoltage = v;
    } else if (code == "SS") {
        if (!Plain(arg, v))
            return fail("0003");
        if (!Within(v, 10, 1500))
            return fail("0009");
        state_.scanSpeed = v;
    } else if (code == "SX" || code == "SM") {
        if (!OneDecimal(arg, v))
            return fail("0003");
        if (!Within(v, 2.5, code == "SX" ? 15 : 20))
            return fail("0009");
        (code == "SX" ? state_.exSlit : state_.emSlit) = v;
    } else if (code == "GM") {
        const QList<QByteArray> parts = arg.split(',');
        double ex = 0, em = 0;
        // A blank after the comma fails the one-decimal form, so "350.0, 450.0" is refused.
        if (parts.size() != 2 || !OneDecimal(parts[0], ex) || !OneDecimal(parts[1], em))
            return fail("0003");
        if (!Within(ex, 200, 800) || !Within(em, 200, 900))
            return fail("0009");
        state_.ex = ex;
        state_.em = em;
    } else if (code == "RD") {
        if (!OneDecimal(arg, v))
            return fail("0003");
        if (!Within(v, 0.1, 100))
            return fail("0009");
        ++state_.readings;
        double late = -1;
        const QByteArray record = DataRecord(faults, &late);
        if (late >= 0) {
            // The second chunk starts with the LF and carries the status line too, so both come
            // late.
            const int cut = record.indexOf('\n');  // the LF of the value line
            r.follow.push_back({record.left(cut), v});
            r.follow.push_back({record.mid(cut), late});
        } else {
            r.follow.push_back({record, v});
        }
    } else if (code == "MX") {
        if (arg != "0" && arg != "1" && arg != "2")
            return fail("0003");
        state_.monochromator = arg.toInt();
    } else if (code == "AL" || code == "AH") {
        if (!Plain(arg, v) && !OneDecimal(arg, v))
            return fail("0003");
        // The limit arrays hold excitation and emission only; index 2 would run past them.
        if (state_.monochromator == 2)
            return fail("0003");
        const int m = state_.monochromator;
        if (!Within(v, 200, m == 0 ? 800 : 900))
            return fail("0009");
        (code == "AL" ? state_.lower : state_.upper)[m] = v;
    } else if (code == "MQ") {
        if (arg != "0")
            return fail("0003");
        state_.qualifier = true;
    } else if (code == "SC") {
        if (arg != "1")
            return fail("0003");
        ++state_.scans;
        const double low = state_.lower[0];
        const double high = state_.upper[0];
        // The emission monochromator keeps this distance throughout. Limits 300 to 400 with a
        // lower emission limit of 320 give an offset of 20 and, at 0.5 nm, 200 steps or 201
        // points. The upper emission limit plays no part.
        const double offset = state_.lower[1] - state_.lower[0];
        const int steps = int(std::lround((high - low) / scanInterval_));
        // Speed is in nm per minute: 0.5 nm at 240 takes 0.125 s. With no speed set, the values
        // follow without pauses.
        const double perPoint =
            state_.scanSpeed > 0 ? scanInterval_ / state_.scanSpeed * 60.0 : 0.0;
        // The header echoes the positions, so they must stand at the start of the scan before it
        // is built.
        state_.ex = low;
        state_.em = low + offset;
        r.follow.push_back({HeaderRecord(steps + 1, scanInterval_, faults), 0.1});
        if (!scanValues_.empty()) {
            for (double value : scanValues_)
                stream(ValueText(value) + "\r\n", perPoint);
        } else {
            for (int k = 0; k <= steps; ++k) {
                // Computed from k instead of by repeated adding, so rounding errors don't build
                // up.
                const double wl = low + k * scanInterval_;
                stream(ValueText(IntensityAt(wl, wl + offset)) + "\r\n", perPoint);
            }
        }
        // A later "$RD" reads at the end of the scan, even when the stream was cut.
        state_.ex = high;
        state_.em = high + offset;
    } else if (code == "TI") {
        if (!Numeric(arg, v) || v <= 0)
            return fail("0003");
        state_.timeInterval = v;
    } else if (code == "RT") {
        if (!Numeric(arg, v) || v < 0)
            return fail("0003");
        state_.responseTime = v;
    } else if (code == "TD") {
        if (!PlainInteger(arg, v) || v < 1)
            return fail("0003");
        ++state_.timeDrives;
        const int points = int(v);
        const double every = state_.timeInterval > 0 ? state_.timeInterval : 0.5;
        // A set pace changes only the pauses; the header still reports the interval.
        const double pace = drivePace_ >= 0 ? drivePace_ : every;
        r.follow.push_back({HeaderRecord(points, every, faults), 0.1});
        if (driveStreamSet_) {
            for (double value : driveStream_)
                stream(ValueText(value) + "\r\n", pace);
        } else {
            for (int k = 0; k < points; ++k) {
                // The list repeats: two values and three points give first, second, first. The
                // test for empty also keeps the modulo from dividing by zero.
                const double value = driveValues_.empty()
                                         ? IntensityAt(state_.ex, state_.em)
                                         : driveValues_[size_t(k) % driveValues_.size()];
                stream(ValueText(value) + "\r\n", pace);
            }
        }
    } else {
        return fail("0002");
    }
    return r;
}

}  // namespace kobrix::sim
