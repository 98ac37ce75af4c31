/*
 * Compares two bus backups, one from a file and one read live, and renders the result as text or
 * JSON. diffBackups first pairs modules by address, then searches for the unpaired ones at
 * addresses the file does not know, and reports what is left as missing, silent or added.
 * diffModule compares one pair: plain fields, then sensors by ID, then other units by place. The
 * pairing works on pointers into the two inputs, which must stay unchanged during the call.
 * diffLines and diffJson only read the finished result and share its status and change words.
 */
#include "backup/backup_diff.h"

#include <algorithm>
#include <set>

#include "link/commands.h"

namespace rxq::backup {

namespace {

std::string numberText(const std::optional<int>& n) { return n ? std::to_string(*n) : "--"; }

// The set drops order and place, so two modules compare equal here even when their sensors sit on
// different channels.
std::set<UnitId> sensorIds(const ModuleBackup& m)
{
    std::set<UnitId> ids;
    for (const ChannelBackup& c : m.channels)
        for (const UnitBackup& u : c.units)
            if (u.romId())
                ids.insert(u.id);
    return ids;
}

std::string unitText(const UnitBackup& u)
{
    return idText(u.id) + " kind " + hexByteText(u.kind) + " number " + numberText(u.number);
}

// Values arrive already as text, so a change is stored just as it will be printed; equal values
// leave no entry.
void compareField(std::vector<FieldChange>& out, const char* field, const std::string& was, const std::string& now)
{
    if (was != now)
        out.push_back({field, was, now});
}

// The same module, judged by what stays with it when it moves: its name and its sensors.
bool sameModule(const ModuleBackup& a, const ModuleBackup& b)
{
    // Two modules without sensors have equal empty sets, so for them name and model code alone
    // decide.
    if (a.name != b.name || a.modelCode != b.modelCode)
        return false;
    return sensorIds(a) == sensorIds(b);
}

}  // namespace

std::string placeText(const std::pair<int, int>& place)
{
    return "channel " + std::to_string(place.first) + " place " + std::to_string(place.second);
}

// Sets the status to Same or Changed only; for a module found at a new address, diffBackups
// overwrites it with Moved. The name kept for the heading is the live one, so a renamed module is
// listed under its new name.
ModuleDiff diffModule(const ModuleBackup& file, const ModuleBackup& live)
{
    ModuleDiff d;
    d.fileAddress = file.address;
    d.liveAddress = live.address;
    d.name = live.name;
    compareField(d.fields, "name", file.name, live.name);
    compareField(d.fields, "modelCode", std::to_string(file.modelCode), std::to_string(live.modelCode));
    compareField(d.fields, "typeCode", hexByteText(file.typeCode), hexByteText(live.typeCode));
    compareField(d.fields, "formatCode", hexByteText(file.formatCode), hexByteText(live.formatCode));
    compareField(d.fields, "baud", std::to_string(file.baud), std::to_string(live.baud));
    compareField(d.fields, "firmware", file.firmware, live.firmware);
    compareField(d.fields, "workMode", file.workMode, live.workMode);
    compareField(d.fields, "channelMask", hexByteText(file.channelMask), hexByteText(live.channelMask));
    compareField(d.fields, "sensorChannelMask", hexByteText(file.sensorChannelMask), hexByteText(live.sensorChannelMask));
    compareField(d.fields, "ituChannelMask", hexByteText(file.ituChannelMask), hexByteText(live.ituChannelMask));

    // Sensors by their ID, wherever they sit on the module.
    for (const ChannelBackup& c : file.channels)
        for (size_t i = 0; i < c.units.size(); ++i) {
            const UnitBackup& u = c.units[i];
            if (!u.romId())
                continue;
            // A place is the channel and the zero-based position in its list. If the first of two
            // sensors is removed, the second shifts from place 1 to place 0 and is reported as
            // moved.
            const std::pair<int, int> was{c.channel, static_cast<int>(i)};
            const auto now = live.placeOf(u.id);
            if (!now) {
                d.sensors.push_back({SensorChangeKind::Gone, u.id, was, std::nullopt, u.number, std::nullopt});
                continue;
            }
            // placeOf has just found this ID on the live module, which is why the result is
            // dereferenced unchecked.
            const UnitBackup& l = *live.sensor(u.id);
            if (*now != was)
                d.sensors.push_back({SensorChangeKind::Moved, u.id, was, now, u.number, l.number});
            // Not an else: a sensor that changed both place and number gets two entries, one Moved
            // and one Renumbered.
            if (u.number != l.number)
                d.sensors.push_back({SensorChangeKind::Renumbered, u.id, was, now, u.number, l.number});
        }
    // The second pass runs the other way and takes only IDs the file lacks; sensors on both sides
    // were handled above.
    for (const ChannelBackup& c : live.channels)
        for (size_t i = 0; i < c.units.size(); ++i) {
            const UnitBackup& u = c.units[i];
            if (u.romId() && !file.placeOf(u.id))
                d.sensors.push_back({SensorChangeKind::Added, u.id, std::nullopt,
                                     std::pair{c.channel, static_cast<int>(i)}, std::nullopt, u.number});
        }
    // Units without an ID of their own, and records whose CRC fails, place by place.
    for (int ch = 0; ch < kChannels; ++ch) {
        const ChannelBackup* f = file.channel(ch);
        const ChannelBackup* l = live.channel(ch);
        // A channel absent on one side counts as empty, so the units of the other side are still
        // walked to the end.
        const size_t n = std::max(f ? f->units.size() : 0, l ? l->units.size() : 0);
        for (size_t i = 0; i < n; ++i) {
            const UnitBackup* fu = f && i < f->units.size() ? &f->units[i] : nullptr;
            const UnitBackup* lu = l && i < l->units.size() ? &l->units[i] : nullptr;
            if ((fu && fu->romId()) || (lu && lu->romId()))
                continue;
            // Empty text means no unit at this place; unitText itself never returns an empty
            // string, so a unit and a gap can't compare equal.
            const std::string was = fu ? unitText(*fu) : "";
            const std::string now = lu ? unitText(*lu) : "";
            if (was != now)
                d.units.push_back({ch, static_cast<int>(i), was, now});
        }
        std::vector<UnitId> fio = f ? f->ioUnits : std::vector<UnitId>{};
        std::vector<UnitId> lio = l ? l->ioUnits : std::vector<UnitId>{};
        // IO units are compared by position. If the file has A, B and the bus only B, there are
        // two entries: A became B at place 0, and B became nothing at place 1.
        for (size_t i = 0; i < std::max(fio.size(), lio.size()); ++i) {
            const std::string was = i < fio.size() ? "IO unit " + idText(fio[i]) : "";
            const std::string now = i < lio.size() ? "IO unit " + idText(lio[i]) : "";
            if (was != now)
                d.units.push_back({ch, static_cast<int>(i), was, now});
        }
    }
    d.status = d.fields.empty() && d.sensors.empty() && d.units.empty() ? ModuleStatus::Same : ModuleStatus::Changed;
    return d;
}

BackupDiff diffBackups(const BusBackup& file, const BusBackup& live)
{
    BackupDiff out;
    // Live addresses already accounted for. A module entered here can't be taken as the new home
    // of another and is not reported as added at the end.
    std::set<int> pairedLive;
    std::vector<const ModuleBackup*> unpairedFile;
    for (const ModuleBackup& f : file.modules) {
        const ModuleBackup* l = live.module(f.address);
        if (!f.answered) {
            // Nothing is known of it: only a module answering there now is news.
            if (l && l->answered) {
                // Without this mark the closing loop would report the same module as added a
                // second time.
                pairedLive.insert(l->address);
                ModuleDiff d;
                d.status = ModuleStatus::Added;
                d.liveAddress = l->address;
                d.name = l->name;
                out.modules.push_back(d);
            } else if (l) {
                pairedLive.insert(l->address);
            }
            continue;
        }
        if (l && !l->answered) {
            // Silent where it was: perhaps moved, else it is said not to answer.
            pairedLive.insert(l->address);
            unpairedFile.push_back(&f);
            continue;
        }
        // The module at the same address, unless another one sits there now.
        if (l && (l->name == f.name || (!sensorIds(*l).empty() && sensorIds(*l) == sensorIds(f)))) {
            pairedLive.insert(l->address);
            ModuleDiff d = diffModule(f, *l);
            if (!d.same())
                out.modules.push_back(std::move(d));
            continue;
        }
        // Nothing at this address, or a different module. The live one is not marked, so the
        // closing loop can report it as added.
        unpairedFile.push_back(&f);
    }
    for (const ModuleBackup* f : unpairedFile) {
        const ModuleBackup* moved = nullptr;
        // The search waits until the first loop has paired all it can by address. A candidate must
        // answer, be unclaimed and sit at an address the file does not list; the first match in
        // live order wins.
        for (const ModuleBackup& l : live.modules)
            if (l.answered && !pairedLive.count(l.address) && !file.module(l.address) && sameModule(*f, l)) {
                moved = &l;
                break;
            }
        if (!moved) {
            ModuleDiff d;
            d.status = ModuleStatus::Missing;
            d.fileAddress = f->address;
            d.name = f->name;
            // No new home was found. A live record that did not answer at the old address makes
            // this Silent, with its problem text; otherwise the module stays Missing.
            if (const ModuleBackup* silent = live.module(f->address); silent && !silent->answered) {
                d.status = ModuleStatus::Silent;
                d.liveAddress = f->address;
                d.problem = silent->problem;
            }
            out.modules.push_back(d);
            continue;
        }
        // Claimed, so that a second file module with the same name and sensors can't pair with it
        // too.
        pairedLive.insert(moved->address);
        ModuleDiff d = diffModule(*f, *moved);
        // Set even when nothing else differs, since the new address is itself the change.
        d.status = ModuleStatus::Moved;
        out.modules.push_back(std::move(d));
    }
    for (const ModuleBackup& l : live.modules) {
        if (pairedLive.count(l.address) || !l.answered)
            continue;
        ModuleDiff d;
        d.status = ModuleStatus::Added;
        d.liveAddress = l.address;
        d.name = l.name;
        out.modules.push_back(d);
    }
    // Sorted by the address on file, or the live one if there is none, so a module moved from 3 to
    // 9 is listed under 3. The sort is stable: where a missing and an added module share an
    // address, the missing one stays first, as it was appended earlier.
    std::stable_sort(out.modules.begin(), out.modules.end(), [](const ModuleDiff& a, const ModuleDiff& b) {
        return a.fileAddress.value_or(a.liveAddress.value_or(0)) < b.fileAddress.value_or(b.liveAddress.value_or(0));
    });
    return out;
}

namespace {

const char* statusText(ModuleStatus s)
{
    switch (s) {
    case ModuleStatus::Same: return "same";
    case ModuleStatus::Changed: return "changed";
    case ModuleStatus::Moved: return "moved";
    case ModuleStatus::Missing: return "missing";
    case ModuleStatus::Added: return "added";
    case ModuleStatus::Silent: return "not answering";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "";
}

const char* changeText(SensorChangeKind k)
{
    switch (k) {
    case SensorChangeKind::Added: return "added";
    case SensorChangeKind::Gone: return "gone";
    case SensorChangeKind::Moved: return "moved";
    case SensorChangeKind::Renumbered: return "renumbered";
    }
    return "";
}

std::string heading(const ModuleDiff& d)
{
    std::string where;
    // Two different addresses are shown as old -> new. Otherwise one is enough, taken from
    // whichever side has it.
    if (d.fileAddress && d.liveAddress && *d.fileAddress != *d.liveAddress)
        where = hexByteText(*d.fileAddress) + "H -> " + hexByteText(*d.liveAddress) + "H";
    else
        where = hexByteText(d.fileAddress.value_or(d.liveAddress.value_or(0))) + "H";
    return "module " + where + (d.name.empty() ? "" : " " + d.name) + ": " + statusText(d.status);
}

std::string sensorLine(const SensorChange& s)
{
    std::string line = "  sensor " + idText(s.id) + " " + changeText(s.kind);
    // The kind tells which optionals may be dereferenced: diffModule leaves "was" empty for Added
    // and "now" empty for Gone, and fills both for the other two. A Moved line omits the numbers,
    // because a changed number has its own Renumbered entry.
    switch (s.kind) {
    case SensorChangeKind::Added:
        line += " at " + placeText(*s.now) + ", number " + numberText(s.numberNow);
        break;
    case SensorChangeKind::Gone:
        line += " from " + placeText(*s.was) + ", number " + numberText(s.numberWas);
        break;
    case SensorChangeKind::Moved:
        line += ": " + placeText(*s.was) + " -> " + placeText(*s.now);
        break;
    case SensorChangeKind::Renumbered:
        line += ": number " + numberText(s.numberWas) + " -> " + numberText(s.numberNow);
        break;
    }
    return line;
}

nlohmann::json placeJson(const std::optional<std::pair<int, int>>& p)
{
    // An absent place becomes null, so the key is still there for a reader of the JSON. Both
    // branches must have the json type, hence the explicit null.
    return p ? nlohmann::json{{"channel", p->first}, {"index", p->second}} : nlohmann::json(nullptr);
}

nlohmann::json optionalJson(const std::optional<int>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
// Addresses are written as hexadecimal text, unlike the unit numbers, which stay JSON numbers.
nlohmann::json addressJson(const std::optional<int>& v) { return v ? nlohmann::json(hexByteText(*v)) : nlohmann::json(nullptr); }

}  // namespace

std::vector<std::string> diffLines(const BackupDiff& diff)
{
    // Equal backups still give one line, so the caller's list is not left blank.
    if (diff.equal())
        return {"the bus is as on file"};
    std::vector<std::string> lines;
    for (const ModuleDiff& d : diff.modules) {
        lines.push_back(heading(d));
        if (!d.problem.empty())
            lines.push_back("  " + d.problem);
        for (const FieldChange& f : d.fields)
            lines.push_back("  " + f.field + ": " + f.was + " -> " + f.now);
        for (const SensorChange& s : d.sensors)
            lines.push_back(sensorLine(s));
        // An empty side is printed as "(none)" here, while diffJson passes the empty string on as
        // it is.
        for (const UnitChange& u : d.units)
            lines.push_back("  " + placeText({u.channel, u.index}) + ": " + (u.was.empty() ? "(none)" : u.was) + " -> " +
                            (u.now.empty() ? "(none)" : u.now));
    }
    return lines;
}

nlohmann::json diffJson(const BackupDiff& diff)
{
    nlohmann::json modules = nlohmann::json::array();
    for (const ModuleDiff& d : diff.modules) {
        // Created as an array explicitly: a default json value is null, and a module without
        // changed fields would show null instead of [].
        nlohmann::json fields = nlohmann::json::array();
        for (const FieldChange& f : d.fields)
            fields.push_back({{"field", f.field}, {"was", f.was}, {"now", f.now}});
        nlohmann::json sensors = nlohmann::json::array();
        for (const SensorChange& s : d.sensors)
            sensors.push_back({{"change", changeText(s.kind)},
                               {"id", idText(s.id)},
                               {"was", placeJson(s.was)},
                               {"now", placeJson(s.now)},
                               {"numberWas", optionalJson(s.numberWas)},
                               {"numberNow", optionalJson(s.numberNow)}});
        nlohmann::json units = nlohmann::json::array();
        for (const UnitChange& u : d.units)
            units.push_back({{"channel", u.channel}, {"index", u.index}, {"was", u.was}, {"now", u.now}});
        modules.push_back({{"status", statusText(d.status)},
                           {"fileAddress", addressJson(d.fileAddress)},
                           {"liveAddress", addressJson(d.liveAddress)},
                           {"name", d.name},
                           {"problem", d.problem},
                           {"fields", fields},
                           {"sensors", sensors},
                           {"units", units}});
    }
    // The library turns a braced list of pairs that each begin with a string into an object, here
    // with two keys.
    return {{"equal", diff.equal()}, {"modules", modules}};
}

}  // namespace rxq::backup
