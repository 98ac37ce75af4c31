/*
 * Turns a Reading into a line of the CSV log, or into the topic and JSON payload for the broker.
 * The CSV carries local time with its offset and leaves missing values empty; the payload carries
 * UTC and writes them as null. Both put "no answer" for a failed reading without a text. Nothing
 * is kept between calls.
 */
#include "watch/reading.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

#include "link/commands.h"
#include "watch/json_text.h"

namespace rxq::watch {
namespace {

// Four decimals, so 21.5 becomes "21.5000"; a missing value becomes an empty field, distinct from
// a measured 0.
std::string csvNumber(const std::optional<double>& v)
{
    if (!v)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *v);
    return text;
}

std::string csvNumber(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

// Both branches name the json type because the conditional operator needs a common one.
template <class T>
nlohmann::json orNull(const std::optional<T>& v)
{
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

std::string millis(int64_t epochMs)
{
    char text[8];
    // The remainder is brought into 0 to 999, so the text is always a dot and three digits and
    // fits the buffer.
    std::snprintf(text, sizeof text, ".%03d", static_cast<int>(((epochMs % 1000) + 1000) % 1000));
    return text;
}

}  // namespace

std::string csvQuoted(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string isoUtcTime(int64_t epochMs)
{
    // The division drops the milliseconds; millis() puts them back after the formatted date.
    const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    return date + millis(epochMs) + "Z";
}

std::string isoLocalTime(int64_t epochMs)
{
    const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    std::strftime(zone, sizeof zone, "%z", &local);  // +hhmm
    char text[64];
    // strftime writes the offset without a colon. From "+0100", %.3s takes "+01" and zone + 3
    // starts at "00", giving "+01:00".
    std::snprintf(text, sizeof text, "%s%s%.3s:%.2s", date, millis(epochMs).c_str(), zone, zone + 3);
    return text;
}

std::string csvHeader()
{
    // csvRow writes its fields in this order, so a column added here needs its place in both of
    // its branches.
    return "time,address,channel,index,id,kind,text,temperature,humidity,volts,milliamps,inputs,outputs,failed,raw,pass,"
           "complete\n";
}

std::string csvRow(const Reading& r)
{
    const std::string where = isoLocalTime(r.timeMs) + "," + hexByteText(r.address) + "," + std::to_string(r.channel) +
                              "," + std::to_string(r.index) + "," + r.unitId + ",";
    // The last four columns, shared by failed and good rows.
    const std::string status = std::string(r.failed ? "1," : "0,") + r.raw + "," + std::to_string(r.pass) + "," +
                               (r.complete ? "1" : "0") + "\n";
    // A failed reading has no values; its text says why.
    const std::string kind = noAnswer(r) ? std::string() : hexByteText(r.kind);
    const std::string text = r.failed && r.text.empty() ? std::string("no answer") : r.text;
    // Seven commas stand between the text and the failed flag, which makes the six value columns
    // empty and keeps the row as long as a good one.
    if (r.failed)
        return where + kind + "," + csvQuoted(text) + ",,,,,," + "," + status;
    return where + kind + "," + csvQuoted(text) + "," + csvNumber(r.temperature) + "," + csvNumber(r.humidity) + "," +
           csvNumber(r.volts) + "," + csvNumber(r.milliamps) + "," + csvNumber(r.inputs) + "," + csvNumber(r.outputs) +
           "," + status;
}

std::string readingTopic(const std::string& prefix, const Reading& r)
{
    const std::string index = std::to_string(r.index);
    // With index 3, a shared ID ends the topic as ID_3, an unshared one as ID, and a unit without
    // an ID as 3. The shared flag has no effect without an ID, as the index already tells the
    // units apart.
    const bool placed = !r.unitId.empty() && r.sharedId;  // another unit lists the same ID
    return joinedText({prefix, "/", r.bus, "/", hexByteText(r.address), "/", std::to_string(r.channel), "/",
                       r.unitId.empty() ? index : r.unitId, placed ? "_" : "", placed ? index : ""});
}

// The members depend on the outcome: a failed reading has "reason" and no kind or values, a good
// one has no "reason" but every value member, null where nothing was measured. "raw" is left out
// when empty.
std::string readingPayload(const Reading& r)
{
    // Written for every reading a broker takes: put together from its members' texts.
    std::vector<std::pair<std::string_view, std::string>> texts = {{"time", jsonStringText(isoUtcTime(r.timeMs))},
                                                                   {"address", jsonStringText(hexByteText(r.address))},
                                                                   {"channel", jsonText(r.channel)},
                                                                   {"index", jsonText(r.index)},
                                                                   {"id", r.unitId.empty() ? "null" : jsonStringText(r.unitId)},
                                                                   {"failed", jsonText(r.failed)},
                                                                   {"pass", jsonText(r.pass)},
                                                                   {"complete", jsonText(r.complete)}};
    if (!r.raw.empty())
        texts.emplace_back("raw", jsonStringText(r.raw));
    if (r.failed)
        texts.emplace_back("reason", jsonStringText(r.text.empty() ? std::string_view("no answer") : std::string_view(r.text)));
    if (!r.failed) {
        texts.emplace_back("kind", jsonStringText(hexByteText(r.kind)));
        texts.emplace_back("text", jsonStringText(r.text));
        texts.emplace_back("temperature", jsonText(orNull(r.temperature)));
        texts.emplace_back("humidity", jsonText(orNull(r.humidity)));
        texts.emplace_back("volts", jsonText(orNull(r.volts)));
        texts.emplace_back("milliamps", jsonText(orNull(r.milliamps)));
        texts.emplace_back("inputs", jsonText(orNull(r.inputs)));
        texts.emplace_back("outputs", jsonText(orNull(r.outputs)));
    }
    return jsonObject(JsonMembers(texts.begin(), texts.end()));  // never throws on a stray byte
}

}  // namespace rxq::watch
