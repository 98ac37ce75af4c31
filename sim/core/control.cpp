/*
 * Turns one line of text into a change to, or a question about, a module on the bus, and answers
 * in text. applyControlLine cuts the line into Words, settles blank lines and quit itself, then
 * checks the verb, the address and that the module exists, in that order. Only then does it call
 * moduleLine, which therefore uses bus.module(a) without a null check and hands fault lines on to
 * setFault. Arguments are checked before anything changes, so a line answered with a usage error
 * leaves the module as it was.
 */
#include "core/control.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace sim {

namespace {

// The C library's conversions, whole word or nothing; out of range is no number. No exceptions:
// a bad number in a control line is common and cheap.
template <typename T, typename Convert>
bool wholeNumber(std::string_view word, Convert convert, T& out)
{
    const std::string text(word);  // the conversions want the end of the word marked
    const char* begin = text.c_str();
    char* end = nullptr;
    // The conversions report overflow through errno and do not clear it on success, so it is
    // zeroed first and the caller's value is put back afterwards.
    const int saved = errno;
    errno = 0;
    out = convert(begin, &end);
    // Refuses a word without digits, a number out of range and a word with a tail: "12x" stops at
    // the x, so end - begin is 2 while the size is 3.
    const bool ok = end != begin && errno != ERANGE && static_cast<size_t>(end - begin) == text.size();
    errno = saved;
    return ok;
}

// Base 0 lets the prefix choose the base, so 0x1F is 31 and 010 is 8. Both bounds are inclusive,
// and `out` is written even when the result is false.
bool integerOf(std::string_view word, long lo, long hi, long& out)
{
    return wholeNumber(word, [](const char* b, char** e) { return std::strtol(b, e, 0); }, out) && out >= lo &&
           out <= hi;
}

bool realOf(std::string_view word, double& out)
{
    return wholeNumber(word, [](const char* b, char** e) { return std::strtod(b, e); }, out);
}

bool longIntegerOf(std::string_view word, long long& out)
{
    return wholeNumber(word, [](const char* b, char** e) { return std::strtoll(b, e, 0); }, out);
}

// The words of a line, split at blanks as a stream would split them. No line takes more than five
// words, so only the first six are kept: a sixth says "too many" as well as any more would.
class Words {
public:
    // The words are views into `line`, which must outlive this object.
    explicit Words(const std::string& line)
    {
        static constexpr const char* kBlanks = " \t\n\v\f\r";
        const char* at = line.c_str();
        const char* const end = at + line.size();
        while (count_ < words_.size()) {
            at += std::strspn(at, kBlanks);
            if (at == end)
                break;
            const char* const from = at;
            for (;;) {
                at += std::strcspn(at, kBlanks);
                if (at == end || *at != '\0')
                    break;
                ++at;  // a NUL inside the line is part of a word
            }
            words_[count_++] = std::string_view(from, static_cast<size_t>(at - from));
        }
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // No bounds check: callers look at size() first. From size() up to index 5 the view is empty.
    std::string_view operator[](size_t i) const { return words_[i]; }

private:
    std::array<std::string_view, 6> words_;
    size_t count_ = 0;
};

std::string joined(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// fault ADDR drop|corrupt|garbage P [FRAME], fault ADDR delay MS [FRAME], fault ADDR clear
ControlResult setFault(Module& m, const Words& w)
{
    const char* usage = "error: usage: fault ADDR drop|corrupt|garbage|delay VALUE [FRAME] or fault ADDR clear";
    if (w.size() == 3 && w[2] == "clear") {
        // Assigns the ReplyFaults part alone, so silentAfterFrames and refuseNumberEntries keep
        // their values through a clear.
        static_cast<ReplyFaults&>(m.faults) = ReplyFaults{};
        m.faults.aimed.clear();
        return {"ok"};
    }
    if (w.size() != 4 && w.size() != 5)
        return {usage};
    // The line is checked whole before any fault changes, so a bad one leaves no entry behind.
    const std::string_view kind = w[2];
    long ms = 0;
    double value = 0;
    if (kind == "delay") {
        if (!integerOf(w[3], 0, 60000, ms))
            return {"error: a delay is 0..60000 ms"};
    } else if (kind == "drop" || kind == "corrupt" || kind == "garbage") {
        // The range is tested as a negated whole because strtod accepts "nan", which fails both
        // comparisons and so is refused here.
        if (!realOf(w[3], value) || !(value >= 0 && value <= 1))
            return {"error: a probability is 0..1"};
    } else {
        return {usage};
    }
    ReplyFaults* target = &m.faults;
    if (w.size() == 5) {
        if (!validAimedFrame(std::string(w[4])))
            return {"error: expected the start of a frame, e.g. #AA0"};
        // There is one entry for each frame start: a second line for the same FRAME changes the
        // entry found and keeps its other values.
        auto it = std::find_if(m.faults.aimed.begin(), m.faults.aimed.end(),
                               [&](const AimedFault& a) { return a.only == w[4]; });
        if (it == m.faults.aimed.end()) {
            // The limit holds back new entries only; one that exists can still be changed when the
            // list is full.
            if (m.faults.aimed.size() >= kMaxAimedFaults)
                return {"error: too many aimed faults on this module"};
            AimedFault a;
            a.only = w[4];
            it = m.faults.aimed.insert(m.faults.aimed.end(), std::move(a));
        }
        // Taken after the insert, which may move the vector's elements.
        target = &*it;
    }
    if (kind == "delay")
        target->extraDelayMs = static_cast<int>(ms);
    else
        *(kind == "drop" ? &target->dropProbability : kind == "corrupt" ? &target->corruptProbability
                                                                        : &target->garbageProbability) = value;
    return {"ok"};
}

// A line whose module `a` is on the bus.
ControlResult moduleLine(Bus& bus, uint8_t a, const Words& w)
{
    const std::string_view verb = w[0];
    if (verb == "silence" || verb == "wake") {
        bus.setSilenced(a, verb == "silence");
        return {"ok"};
    }
    if (verb == "inputs") {
        long value = 0;
        if (w.size() != 3 || !integerOf(w[2], 0, 255, value))
            return {"error: usage: inputs ADDR BYTE"};
        bus.module(a)->dioInputs = static_cast<uint8_t>(value);
        return {"ok"};
    }
    if (verb == "outputs") {
        if (w.size() != 2)
            return {"error: usage: outputs ADDR"};
        char text[16];
        std::snprintf(text, sizeof text, "ok 0x%02X", static_cast<unsigned>(bus.module(a)->dioOutputs));
        return {text};
    }
    if (verb == "fault")
        return setFault(*bus.module(a), w);
    if (verb == "refuse") {
        long count = 0;
        if (w.size() != 3 || !integerOf(w[2], 0, 1000000, count))
            return {"error: usage: refuse ADDR COUNT"};
        bus.module(a)->faults.refuseNumberEntries = static_cast<int>(count);
        return {"ok"};
    }
    long ch = 0;
    long index = 0;
    // The check shared by the verbs that name a unit. The size is tested first, so that w[2] and
    // w[3] are real words. Whether a unit exists at that index is found out later, from the bus.
    if (w.size() < 4 || !integerOf(w[2], 0, 7, ch) || !integerOf(w[3], 0, 63, index))
        return {joined("error: usage: ", verb, " ADDR CH INDEX ...")};
    UnitRef ref{a, static_cast<int>(ch), static_cast<int>(index), false};
    if (verb == "temp" || verb == "hum") {
        double value = 0;
        if (w.size() != 5 || !realOf(w[4], value))
            return {joined("error: usage: ", verb, " ADDR CH INDEX VALUE")};
        const bool ok = verb == "temp" ? bus.setTemperature(ref, value) : bus.setHumidity(ref, value);
        return {ok ? "ok" : "error: no such unit"};
    }
    if (verb == "swap") {
        // Another sensor of the same family in its place: a new ROM ID, no number given yet.
        long long serial = -1;
        // A failed conversion can leave a number behind ("12x" leaves 12), so the serial goes back
        // to -1 and the range test below catches both kinds of mistake.
        if (w.size() != 5 || !longIntegerOf(w[4], serial))
            serial = -1;
        if (serial < 0 || serial > 0xFFFFFFFFFFFFLL)
            return {"error: usage: swap ADDR CH INDEX SERIAL (a 48-bit serial number)"};
        Unit* u = bus.unit(ref);
        if (!u || u->kind != UnitKind::Sensor)
            return {"error: no such sensor"};
        u->id = makeRomId(u->id[0], static_cast<uint64_t>(serial));
        u->number = 0;
        // A number still waiting from the old sensor would otherwise be given to the new one by
        // Module::restart.
        u->pendingNumber.reset();
        return {"ok"};
    }
    if (verb == "unplug" || verb == "plug") {
        // Five words must end in "io" and otherwise there must be exactly four, so "plug 1 0 2 x"
        // gets the usage answer.
        if (w.size() == 5 && w[4] == "io")
            ref.io = true;
        else if (w.size() != 4)
            return {joined("error: usage: ", verb, " ADDR CH INDEX [io]")};
        return {bus.setPresent(ref, verb == "plug") ? "ok" : "error: no such unit"};
    }
    return {joined("error: usage: ", verb, " ADDR CH INDEX [io]")};
}

}  // namespace

ControlResult applyControlLine(Bus& bus, const std::string& line)
{
    const Words w(line);
    if (w.empty())
        return {"ok"};
    const std::string_view verb = w[0];
    if (verb == "quit")
        return {"ok", true};
    // A verb handled in moduleLine must be listed here too, or it is answered as unknown. The test
    // comes before the address, so a misspelt verb is reported as such whatever follows it.
    static constexpr std::string_view kVerbs[]{"temp", "hum", "unplug", "plug", "silence", "wake", "inputs", "outputs", "refuse", "fault", "swap"};
    if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs))
        return {joined("error: unknown command ", verb)};
    long address = 0;
    if (w.size() < 2 || !integerOf(w[1], 0, 255, address))
        return {joined("error: expected a module address 0..255 after ", verb)};
    const auto a = static_cast<uint8_t>(address);
    if (!bus.module(a))
        return {joined("error: no module at address ", w[1])};
    ControlResult result = moduleLine(bus, a, w);
    // Set even when moduleLine answered with an error; the earlier returns leave it empty.
    result.address = a;
    return result;
}

}  // namespace sim
