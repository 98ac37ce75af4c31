// `rxqctl watch --address LIST|all [--channel N|all] [--period SECONDS] [--csv FILE] [--db FILE]
// [--mqtt HOST[:PORT] --bus NAME --topic PREFIX --mqtt-auth FILE --mqtt-tls CA --mqtt-cert FILE
// --mqtt-key FILE --discovery [PREFIX]]`: the long-lived watch.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ctl/bus_link.h"
#include "ctl/json_style.h"
#include "ctl/unit_output.h"
#include "ctl/watch_command.h"
#include "modules/format_text.h"
#include "readout/unit_readout.h"
#include "watch/mqtt_sink.h"

namespace rxq::ctl {

// One bad piece empties the whole list, so callers read an empty result as an error. For "01,1F"
// the pieces start at 0 and 3; the next start, 6, is past the size of 5 and ends the loop.
std::vector<int> parseAddressList(const std::string& text)
{
    std::vector<int> out;
    size_t start = 0;
    // With <= rather than <, the empty piece after a trailing comma is also given to
    // parseModuleAddress instead of being dropped.
    while (start <= text.size()) {
        // find returns npos at the last piece; min turns that into the end of the text.
        const size_t comma = std::min(text.find(',', start), text.size());
        const int a = parseModuleAddress(text.substr(start, comma - start));
        if (a < 0)
            return {};
        out.push_back(a);
        start = comma + 1;
    }
    return out;
}

// The whole text must be the number: for "5s" strtod stops at the s and the period is refused.
// isfinite is needed for "nan", for which both range comparisons are false.
std::string checkPeriod(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0.1 || v > 86400)
        return "expected seconds from 0.1 to 86400, not " + text;
    return {};
}

// The digit test runs before stoull, which would throw on letters and take "-1" as a huge number.
// Eight digits at most keeps the value far inside its range.
std::string checkQueue(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 8 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoull(text) < 1 || std::stoull(text) > kMaxQueue)
        return "expected a number of readings from 1 to " + std::to_string(kMaxQueue) + ", not " + text;
    return {};
}

namespace {

// The watch's bus as rxqctl opens it, and a pass on standard output in rxqctl's forms.
class CtlWatchLink final : public watch::WatchLink {
public:
    // Options and gateway are kept as references, not copies, so both must outlive the link.
    // runWatch meets this by building the link from its own parameters.
    CtlWatchLink(const CtlOptions& options, const std::string& gateway, bool json)
        : options_(options), gateway_(gateway), json_(json)
    {
    }
    bool open(std::string& error) override { return openCtlBus(options_, gateway_, bus_, error); }
    ReadoutBus& bus() override { return bus_; }
    void close() override { closeCtlBus(bus_); }
    // The reasons in unconfirmed are passed on as doubts, so they replace the implausibleValue
    // test and appear in the same places: after the line, or under "implausible" in the JSON.
    void print(const UnitReadout& r, const ValueListing& values, const std::vector<std::string>& unconfirmed,
               int64_t pass, int64_t timeMs) override
    {
        if (json_) {
            // Each module's readings of a pass, with its pass and time as the sinks store them.
            nlohmann::json doc = valuesJson(r, values, &unconfirmed);
            doc["pass"] = pass;
            doc["time"] = timeJson(timeMs);
            printJson(doc);
        } else {
            printValues(r, values, false, &unconfirmed);
        }
    }

private:
    const CtlOptions& options_;
    const std::string& gateway_;
    bool json_;
    CtlBus bus_;
};

// Addresses are compared after parsing, so "1F,0x1F" is refused as a repeat although the words
// differ. Each address is held against those before it, and the first repeat found is named in the
// message.
std::string checkAddresses(const std::string& value)
{
    if (value == "all" || value == "ALL")
        return {};
    const std::vector<int> addresses = parseAddressList(value);
    if (addresses.empty())
        return "expected all or hex addresses separated by commas, such as 01,1F";
    for (size_t i = 0; i < addresses.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (addresses[i] == addresses[j])
                return formatText("the address %02X is given twice", addresses[i]);
    return {};
}

// Only the verdict counts here; the parsed host and port are dropped and args keeps the text as
// typed.
std::string checkBroker(const std::string& value)
{
    std::string host;
    int port = 0;
    return watch::parseBrokerAddress(value, host, port) ? std::string()
                                                         : std::string("expected ") + watch::kBrokerAddressForm;
}

// A topic level of our own: no separators or wildcards in it.
std::string checkTopicLevel(const std::string& value)
{
    if (value.empty() || value.find_first_of("/+#") != std::string::npos)
        return "expected a name without /, + or #";
    return {};
}

// Unlike a single level, a prefix may hold "/" inside it. At either end it would add an empty
// topic level, so it is refused there. The empty test comes first because front and back need at
// least one character.
std::string checkTopicPrefix(const std::string& value)
{
    if (value.empty() || value.find_first_of("+#") != std::string::npos || value.front() == '/' || value.back() == '/')
        return "expected a topic such as rxq5300 or plant/rxq5300, without + or #";
    return {};
}

}  // namespace

// Completes the settings from the words as typed and hands them to the watch with a link that
// lives until the watch returns. The values command calls this too, so the texts in args must have
// passed the same kinds of check in either command.
int runWatch(const CtlOptions& options, const WatchArgs& args)
{
    // A copy, so the fields filled in below leave the caller's args as they were.
    watch::WatchSettings settings = args;
    settings.searchAll = args.addresses == "all" || args.addresses == "ALL";
    // The list is parsed just for named addresses; "all" sets searchAll instead and is no hex
    // list.
    if (!settings.searchAll)
        settings.modules = parseAddressList(args.addresses);
    // Dereferenced without a test: the channel check in either command has refused text that gives
    // no value.
    settings.readChannel = *parseChannel(args.channel);
    CtlWatchLink link(options, args.gateway, args.json);
    return watch::runWatch(settings, link);
}

// Registers the options and the rules between them, so a combination such as --topic without
// --mqtt is refused while parsing, before a bus is opened.
void addWatchCommand(CLI::App& app, CtlOptions& options)
{
    // Shared with the callbacks below, because CLI11 fills the fields and runs the callbacks after
    // this function has returned.
    auto args = std::make_shared<WatchArgs>();
    // This local does not hide the namespace watch: a name before :: is looked up among namespaces
    // and types only, so watch::parseStepBounds below still resolves.
    CLI::App* watch = app.add_subcommand("watch", "read modules at a period into a CSV log, SQLite and an MQTT broker");
    watch->add_option("--address", args->addresses, "hex addresses separated by commas, or all (every module a search finds)")
        ->required()
        ->check(checkAddresses);
    watch->add_option("--channel", args->channel, "channel 0..7 or all (default 0)")->check([](const std::string& value) {
        return parseChannel(value) ? std::string() : std::string("expected a channel 0..7 or all");
    });
    addBusOptions(*watch, options, args->gateway);
    watch->add_option("--period", args->periodSeconds, "seconds from the start of one pass to the next (default 5)")
        ->check(checkPeriod);
    watch->add_option("--count", args->count, "number of passes (default: until SIGINT or SIGTERM)")->check(CLI::PositiveNumber);
    watch->add_flag("--json", args->json, "without a sink: each pass on standard output as JSON");
    watch->add_option("--csv", args->csv, "append one CSV row per reading to FILE (- for standard output)");
    watch->add_option("--db", args->db, "write one row per reading to the SQLite database FILE (created when missing)");
    auto* mqtt = watch->add_option("--mqtt", args->mqtt,
                                   "publish each reading to the MQTT broker at HOST[:PORT] (port 1883 by default; an "
                                   "IPv6 address in brackets, [::1]:1883)")
                     ->check(checkBroker);
    watch->add_option("--bus", args->busName, "the bus's name in the database and the topics (default bus)")
        ->check(checkTopicLevel);
    watch->add_option("--topic", args->topic, "the topics' prefix (default rxq5300)")->check(checkTopicPrefix)->needs(mqtt);
    watch->add_option("--mqtt-auth", args->mqttAuth, "a file of two lines, the broker's user name and password")
        ->needs(mqtt);
    // Kept in a variable because the certificate and the key need it; through it they need --mqtt
    // as well.
    auto* tls = watch->add_option("--mqtt-tls", args->mqttTls,
                                  "TLS to the broker, its certificate checked against the CA file or folder CA "
                                  "(system: the system's CAs) and its host name; port 8883 by default")
                    ->needs(mqtt);
    auto* cert = watch->add_option("--mqtt-cert", args->mqttCert, "the client certificate for a broker that asks for one")
                     ->needs(tls);
    watch->add_option("--mqtt-key", args->mqttKey, "the client certificate's key (mode 0600)")->needs(tls)->needs(cert);
    // Certificate and key are useful only as a pair, so each needs the other. This half is given
    // by name after --mqtt-key is registered, since that option did not exist when cert was made.
    cert->needs("--mqtt-key");
    // expected(0, 1) lets the option stand without a prefix; the callback below then fills in the
    // default.
    auto* discovery = watch->add_option("--discovery", args->discovery,
                                        "retained discovery configs for automation hubs under PREFIX "
                                        "(default homeassistant), and each module's availability")
                          ->expected(0, 1)
                          ->check(checkTopicPrefix)
                          ->needs(mqtt);
    // Counted in passes, so the time before a config is removed grows with --period: 3 passes of 5
    // seconds are about 15 seconds.
    watch->add_option("--discovery-expire", args->discoveryExpire,
                      "passes without a unit's value (its module answering) before its config is removed (default 3)")
        ->check(CLI::Range(1, 1000000))
        ->needs(discovery);
    watch->add_option("--queue", args->queueLimit,
                      "readings kept in memory while the broker (without --db) or the database takes none "
                      "(default 10000); the oldest go past it")
        ->check(checkQueue);
    // Parsed straight into args->steps while CLI11 reads the words. A failure is thrown as a
    // validation error, so it is reported like that of any other option and the watch does not
    // start.
    watch->add_option_function<std::string>(
              "--max-step",
              [args](const std::string& text) {
                  std::string error;
                  if (!watch::parseStepBounds(text, args->steps, error))
                      throw CLI::ValidationError("--max-step", error);
              },
              "steps between passes past which a value is read again to confirm it, e.g. temperature=1,humidity=3,"
              "volts=0.1,milliamps=0.5 (the defaults)");
    watch->callback([&options, args, discovery] {
        // An empty prefix alone could also mean that the option was not given, so the count is
        // tested too. Without --discovery the prefix stays as it was.
        if (discovery->count() > 0 && args->discovery.empty())
            args->discovery = "homeassistant";
        // The watch runs inside the parse, and its exit code leaves by this exception once it
        // ends. options is captured by reference and must still exist then.
        throw CLI::RuntimeError(runWatch(options, *args));
    });
}

}  // namespace rxq::ctl
