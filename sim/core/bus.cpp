/*
 * Plays the shared wire: hear() takes a complete frame, drops it if it overlapped the last reply,
 * lets each matching module answer, passes the answers through the faults and merges them into
 * one. It also records when that reply occupies the wire, which the next call's overlap test
 * needs, so frames should come in time order. The remaining methods look up modules and units and
 * change them for the control commands.
 */
#include "core/bus.h"

#include "core/endpoints.h"

#include <algorithm>

namespace sim {

namespace {
constexpr int64_t kCollisionToleranceMs = 2;
}  // namespace

// Called several times on one reply, so delays add up: a 3 ms reaction with 10 ms from the bus and
// 5 ms from the module gives 18 ms. A fault with probability 0 draws no random number, so
// switching one on shifts the later draws of the same seed.
bool Bus::applyFaults(const ReplyFaults& f, std::vector<uint8_t>& reply, int64_t& delay)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    delay += f.extraDelayMs;
    if (f.dropProbability > 0 && chance(rng_) < f.dropProbability)
        return false;
    if (f.garbageProbability > 0 && chance(rng_) < f.garbageProbability) {
        std::uniform_int_distribution<int> length(1, 24);
        std::uniform_int_distribution<int> byte(0, 255);
        reply.assign(static_cast<size_t>(length(rng_)), 0);
        for (uint8_t& b : reply)
            b = static_cast<uint8_t>(byte(rng_));
    }
    // Flips one bit of one byte, possibly in bytes just replaced by garbage; the empty check keeps
    // size() - 1 from wrapping around.
    if (f.corruptProbability > 0 && !reply.empty() && chance(rng_) < f.corruptProbability) {
        std::uniform_int_distribution<size_t> at(0, reply.size() - 1);
        std::uniform_int_distribution<int> bit(0, 7);
        reply[at(rng_)] ^= static_cast<uint8_t>(1u << bit(rng_));
    }
    return true;
}

std::optional<BusReply> Bus::hear(std::span<const uint8_t> frame, int baud, int64_t nowMs, const std::string& transport)
{
    if (log_.wanted())
        log_.add({nowMs, transport, "rx", baud, {frame.begin(), frame.end()}});
    const int64_t frameFromMs = nowMs - wireMs(baud, static_cast<int>(frame.size()));
    // Times are whole milliseconds rounded up: a frame that follows a reply at once may seem to
    // touch it; only a real overlap garbles.
    const int64_t overlapMs = std::min(nowMs, replyUntilMs_) - std::max(frameFromMs, replyFromMs_);
    // With a reply on the wire from 100 to 110, a frame from 109 to 118 overlaps by 1 ms and
    // passes; one starting at 105 overlaps by 5 and is lost. Without contact the result is zero or
    // negative. A lost frame returns before the modules, so it does not count in framesHeard.
    if (overlapMs > kCollisionToleranceMs) {
        if (log_.wanted())
            log_.add({nowMs, transport, "collision", baud, {frame.begin(), frame.end()}});
        return std::nullopt;
    }
    const int64_t busMs = nowMs - epochMs;
    // A frame under three bytes leaves this empty, which equals no module's address, so nobody
    // answers.
    const std::optional<uint8_t> to = frame.size() >= 3 ? parseHexPair(frame[1], frame[2]) : std::nullopt;
    std::optional<BusReply> out;
    for (Module& m : modules) {
        // Runs before the address test, so that time moves on for modules the frame is not meant
        // for as well.
        m.tick(busMs);
        if (m.address != to || m.baud != baud || m.silenced || busMs < m.silentUntilMs)
            continue;
        ++m.framesHeard;
        // The module's own limit, if not negative, wins over the bus's. With 5 the first five
        // frames are answered and the sixth is not; with 0 none is.
        const int silentAfter = m.faults.silentAfterFrames >= 0 ? m.faults.silentAfterFrames : faults.silentAfterFrames;
        if (silentAfter >= 0 && m.framesHeard > silentAfter)
            continue;
        // Aimed faults are matched against the address the frame was sent to, the one a
        // configuration frame moves the module from.
        const uint8_t heardAt = m.address;
        auto reply = answerFrame(m, frame, busMs);
        if (!reply)
            continue;
        int64_t delay = processingMs;
        bool kept = applyFaults(faults, *reply, delay) && applyFaults(m.faults, *reply, delay);
        for (const auto* list : {&faults.aimed, &m.faults.aimed})
            for (const AimedFault& a : *list)
                if (kept && a.matches(frame, heardAt))
                    kept = applyFaults(a, *reply, delay);
        if (!kept)
            continue;
        if (!out) {
            out = BusReply{std::move(*reply), delay};
            continue;
        }
        // Two drivers on the line at once: a dominant 0 wins bit by bit.
        out->delayMs = std::min(out->delayMs, delay);
        // The longer reply is kept in `out`, so the loop below stays within both and the longer
        // one's tail survives unchanged. Where they overlap, '5' (0x35) and '3' (0x33) give '1'
        // (0x31).
        if (reply->size() > out->bytes.size())
            std::swap(*reply, out->bytes);
        for (size_t i = 0; i < reply->size(); ++i)
            out->bytes[i] &= (*reply)[i];
    }
    if (out) {
        if (log_.wanted())
            log_.add({nowMs + out->delayMs, transport, "tx", baud, out->bytes});
        replyFromMs_ = nowMs + out->delayMs;
        replyUntilMs_ = replyFromMs_ + wireMs(baud, static_cast<int>(out->bytes.size()));
    }
    return out;
}

// Finds the first module at the address; with duplicates the later ones cannot be reached here,
// though hear() lets them all answer.
Module* Bus::module(uint8_t address)
{
    for (Module& m : modules)
        if (m.address == address)
            return &m;
    return nullptr;
}

// Points into the module's own list, so changes through it act on the live unit. An unknown
// module, a channel outside 0 to 7 or an index past the list gives null, which the setters report
// as false.
Unit* Bus::unit(const UnitRef& ref)
{
    Module* m = module(ref.address);
    if (!m || ref.channel < 0 || ref.channel > 7 || ref.index < 0)
        return nullptr;
    auto& list = ref.io ? m->channels[ref.channel].ioUnits : m->channels[ref.channel].units;
    return ref.index < static_cast<int>(list.size()) ? &list[ref.index] : nullptr;
}

bool Bus::setTemperature(const UnitRef& ref, double celsius)
{
    Unit* u = unit(ref);
    // Replaces the unit's value source, so whatever it followed before is gone until it is set
    // again.
    if (u)
        u->temperature = ValueSource::constant(celsius);
    return u != nullptr;
}

bool Bus::setHumidity(const UnitRef& ref, double percent)
{
    Unit* u = unit(ref);
    if (u)
        u->humidity = ValueSource::constant(percent);
    return u != nullptr;
}

bool Bus::setPresent(const UnitRef& ref, bool present)
{
    Unit* u = unit(ref);
    if (u)
        u->present = present;
    return u != nullptr;
}

bool Bus::setSilenced(uint8_t address, bool silenced)
{
    Module* m = module(address);
    if (m)
        m->silenced = silenced;
    return m != nullptr;
}

}  // namespace sim
