/*
 * Compares a module as read now with its entry on file and works out what a restore would change,
 * without sending anything. planRestore sorts the live sensors into number steps and kept units,
 * planLines turns that plan into text, and stepsNotHeld checks the same steps against a later
 * reading. Sensors are matched to the file by ID, but a step also records channel and place, and
 * the later check relies on both.
 */
#include "backup/restore_plan.h"

#include <algorithm>

#include "link/commands.h"

namespace rxq::backup {

namespace {

std::string numberText(const std::optional<int>& n) { return n ? std::to_string(*n) : "--"; }

std::string place(int channel, int index)
{
    return "channel " + std::to_string(channel) + " place " + std::to_string(index);
}

}  // namespace

bool RestorePlan::numbersChange() const
{
    return std::any_of(numbers.begin(), numbers.end(), [](const NumberStep& s) { return s.changes(); });
}

RestorePlan planRestore(const ModuleBackup& live, const ModuleBackup& file)
{
    RestorePlan plan;
    plan.address = live.address;
    plan.newAddress = file.address;
    plan.baud = live.baud;
    // A file without the module's rate leaves the rate as it is.
    plan.newBaud = file.baud != 0 ? file.baud : live.baud;
    plan.formatCode = live.formatCode;
    plan.newFormatCode = file.formatCode;
    // A different model or type code only adds a warning; the rest of the plan is still made.
    if (live.modelCode != file.modelCode)
        plan.warnings.push_back("the module is a " + std::to_string(live.modelCode) + ", the file has a " +
                                std::to_string(file.modelCode));
    if (live.typeCode != file.typeCode)
        plan.warnings.push_back("type code " + hexByteText(live.typeCode) + " stays (the file has " + hexByteText(file.typeCode) + ")");
    // The walk follows the live module, so a sensor that is only on file yields neither a step nor
    // a note.
    for (const ChannelBackup& c : live.channels)
        for (size_t i = 0; i < c.units.size(); ++i) {
            const UnitBackup& u = c.units[i];
            const int index = static_cast<int>(i);
            if (!u.romId()) {
                // crcOk is optional, and an unset one does not equal false: only a check known to
                // have failed is noted, and other units without a ROM ID are passed over silently.
                if (u.crcOk == false)
                    plan.kept.push_back({c.channel, index, u.id, u.number, "its ID fails its CRC: not restored"});
                continue;
            }
            const UnitBackup* known = file.sensor(u.id);
            if (!known) {
                plan.kept.push_back({c.channel, index, u.id, u.number, "not on file: keeps its number"});
                continue;
            }
            if (!known->number) {
                plan.kept.push_back({c.channel, index, u.id, u.number, "on file without a number: keeps its number"});
                continue;
            }
            // Tested last, so a sensor that is also missing on file is reported as that instead.
            if (!u.number) {
                plan.kept.push_back({c.channel, index, u.id, u.number, "the module keeps no numbers on this channel"});
                continue;
            }
            // Added even when nothing changes: now 5 and to 5 sends no line of its own to
            // planLines, but is counted there as already numbered, and stepsNotHeld still checks
            // it.
            plan.numbers.push_back({c.channel, index, u.id, u.number, *known->number});
        }
    return plan;
}

std::vector<std::string> planLines(const RestorePlan& p)
{
    std::vector<std::string> lines;
    lines.push_back("module " + hexByteText(p.address) + "H:");
    if (p.newAddress != p.address)
        lines.push_back("  address " + hexByteText(p.address) + "H -> " + hexByteText(p.newAddress) + "H");
    if (p.newBaud != p.baud)
        lines.push_back("  baud " + std::to_string(p.baud) + " -> " + std::to_string(p.newBaud));
    if (p.newFormatCode != p.formatCode)
        lines.push_back("  format code " + hexByteText(p.formatCode) + " -> " + hexByteText(p.newFormatCode));
    for (const NumberStep& s : p.numbers)
        if (s.changes())
            lines.push_back("  sensor " + idText(s.id) + " at " + place(s.channel, s.index) + ": number " +
                            numberText(s.now) + " -> " + std::to_string(s.to));
    const auto same = std::count_if(p.numbers.begin(), p.numbers.end(), [](const NumberStep& s) { return !s.changes(); });
    if (same > 0)
        lines.push_back("  " + std::to_string(same) + " sensor(s) already numbered as on file");
    for (const UnitNote& k : p.kept)
        lines.push_back("  sensor " + idText(k.id) + " at " + place(k.channel, k.index) + ", number " +
                        numberText(k.number) + ": " + k.why);
    for (const std::string& w : p.warnings)
        lines.push_back("  note: " + w);
    // changes() looks only at the configuration and the numbers, so this line can follow kept
    // sensors and warnings.
    if (!p.changes())
        lines.push_back("  nothing to change: the module is as on file");
    return lines;
}

std::vector<NumberStep> stepsNotHeld(const RestorePlan& plan, const ModuleBackup& readBack)
{
    std::vector<NumberStep> out;
    for (const NumberStep& s : plan.numbers) {
        const ChannelBackup* c = readBack.channel(s.channel);
        // The bound is tested before the place is indexed. A step for place 2 to number 7 is held
        // only if the same ID is still at place 2 with number 7; a sensor that moved in the list,
        // or has no number, counts as not held.
        const bool held = c && static_cast<size_t>(s.index) < c->units.size() &&
                          c->units[static_cast<size_t>(s.index)].id == s.id &&
                          c->units[static_cast<size_t>(s.index)].number == s.to;
        if (!held)
            out.push_back(s);
    }
    return out;
}

}  // namespace rxq::backup
