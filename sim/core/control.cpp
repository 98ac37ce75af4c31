#include "core/control.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace sim {

namespace {

bool integerOf(const std::string& word, long lo, long hi, long& out)
{
    try {
        size_t used = 0;
        out = std::stol(word, &used, 0);
        return used == word.size() && out >= lo && out <= hi;
    } catch (const std::exception&) {
        return false;
    }
}

bool realOf(const std::string& word, double& out)
{
    try {
        size_t used = 0;
        out = std::stod(word, &used);
        return used == word.size();
    } catch (const std::exception&) {
        return false;
    }
}

// fault ADDR drop|corrupt|garbage P [FRAME], fault ADDR delay MS [FRAME], fault ADDR clear
ControlResult setFault(Module& m, const std::vector<std::string>& w)
{
    const char* usage = "error: usage: fault ADDR drop|corrupt|garbage|delay VALUE [FRAME] or fault ADDR clear";
    if (w.size() == 3 && w[2] == "clear") {
        static_cast<ReplyFaults&>(m.faults) = ReplyFaults{};
        m.faults.aimed.clear();
        return {"ok"};
    }
    if (w.size() != 4 && w.size() != 5)
        return {usage};
    // The line is checked whole before any fault changes, so a bad one leaves no entry behind.
    const std::string& kind = w[2];
    long ms = 0;
    double value = 0;
    if (kind == "delay") {
        if (!integerOf(w[3], 0, 60000, ms))
            return {"error: a delay is 0..60000 ms"};
    } else if (kind == "drop" || kind == "corrupt" || kind == "garbage") {
        if (!realOf(w[3], value) || !(value >= 0 && value <= 1))
            return {"error: a probability is 0..1"};
    } else {
        return {usage};
    }
    ReplyFaults* target = &m.faults;
    if (w.size() == 5) {
        if (!validAimedFrame(w[4]))
            return {"error: expected the start of a frame, e.g. #AA0"};
        auto it = std::find_if(m.faults.aimed.begin(), m.faults.aimed.end(),
                               [&](const AimedFault& a) { return a.only == w[4]; });
        if (it == m.faults.aimed.end()) {
            if (m.faults.aimed.size() >= kMaxAimedFaults)
                return {"error: too many aimed faults on this module"};
            AimedFault a;
            a.only = w[4];
            it = m.faults.aimed.insert(m.faults.aimed.end(), std::move(a));
        }
        target = &*it;
    }
    if (kind == "delay")
        target->extraDelayMs = static_cast<int>(ms);
    else
        *(kind == "drop" ? &target->dropProbability : kind == "corrupt" ? &target->corruptProbability
                                                                        : &target->garbageProbability) = value;
    return {"ok"};
}

}  // namespace

ControlResult applyControlLine(Bus& bus, const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    if (w.empty())
        return {"ok"};
    const std::string& verb = w[0];
    if (verb == "quit")
        return {"ok", true};
    static const std::vector<std::string> kVerbs{"temp", "hum", "unplug", "plug", "silence", "wake", "inputs", "outputs", "refuse", "fault", "swap"};
    if (std::find(kVerbs.begin(), kVerbs.end(), verb) == kVerbs.end())
        return {"error: unknown command " + verb};
    long address = 0;
    if (w.size() < 2 || !integerOf(w[1], 0, 255, address))
        return {"error: expected a module address 0..255 after " + verb};
    const auto a = static_cast<uint8_t>(address);
    if (!bus.module(a))
        return {"error: no module at address " + w[1]};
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
    if (w.size() < 4 || !integerOf(w[2], 0, 7, ch) || !integerOf(w[3], 0, 63, index))
        return {"error: usage: " + verb + " ADDR CH INDEX ..."};
    UnitRef ref{a, static_cast<int>(ch), static_cast<int>(index), false};
    if (verb == "temp" || verb == "hum") {
        double value = 0;
        if (w.size() != 5 || !realOf(w[4], value))
            return {"error: usage: " + verb + " ADDR CH INDEX VALUE"};
        const bool ok = verb == "temp" ? bus.setTemperature(ref, value) : bus.setHumidity(ref, value);
        return {ok ? "ok" : "error: no such unit"};
    }
    if (verb == "swap") {
        // Another sensor of the same family in its place: a new ROM ID, no number given yet.
        long long serial = -1;
        if (w.size() == 5) {
            try {
                size_t used = 0;
                serial = std::stoll(w[4], &used, 0);
                if (used != w[4].size())
                    serial = -1;
            } catch (const std::exception&) {
                serial = -1;
            }
        }
        if (serial < 0 || serial > 0xFFFFFFFFFFFFLL)
            return {"error: usage: swap ADDR CH INDEX SERIAL (a 48-bit serial number)"};
        Unit* u = bus.unit(ref);
        if (!u || u->kind != UnitKind::Sensor)
            return {"error: no such sensor"};
        u->id = makeRomId(u->id[0], static_cast<uint64_t>(serial));
        u->number = 0;
        u->pendingNumber.reset();
        return {"ok"};
    }
    if (verb == "unplug" || verb == "plug") {
        if (w.size() == 5 && w[4] == "io")
            ref.io = true;
        else if (w.size() != 4)
            return {"error: usage: " + verb + " ADDR CH INDEX [io]"};
        return {bus.setPresent(ref, verb == "plug") ? "ok" : "error: no such unit"};
    }
    return {"error: usage: " + verb + " ADDR CH INDEX [io]"};
}

}  // namespace sim
