// rxqctl watch against rxqsim and a real mosquitto: readings on a subscriber and in SQLite, the
// broker gone for a few passes without a reading lost, the status with its last will, and a
// broker that is not there at the start. Skipped when mosquitto is not installed.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>

#include "support/mqtt_broker.h"
#include "support/sqlite_query.h"
#include "watch_rig.h"

namespace rxq::watchtest {

using ::support::Broker;
using ::support::freeLoopbackPort;
using ::support::mosquittoProgram;
namespace {

const char* const kSubscriber = "/usr/bin/mosquitto_sub";

class WatchMqtt : public WatchRig {
protected:
    void SetUp() override
    {
        if (mosquittoProgram().empty() || !fs::exists(kSubscriber))
            GTEST_SKIP() << "mosquitto or mosquitto_sub is not installed (Debian: mosquitto, mosquitto-clients)";
        WatchRig::SetUp();
        // The broker drops root for its own user: its persistence (the subscriber's session over a
        // restart) needs a folder that user may write.
        if (!dir.empty())
            fs::permissions(dir, fs::perms::all);
    }

    // A subscriber with a session of its own, so what is published while it reconnects waits for it.
    std::unique_ptr<Child> subscribe(const Broker& broker)
    {
        return std::make_unique<Child>(std::vector<std::string>{kSubscriber, "-h", "127.0.0.1", "-p",
                                                                std::to_string(broker.port()), "-i", "rxq-test-sub",
                                                                "-c", "-q", "1", "-v", "-t", "rxq5300/#"});
    }
};

std::vector<std::string> query(const fs::path& file, const std::string& sql)
{
    return testsupport::queryRows(file, sql, " ");
}

size_t countOf(const fs::path& file, const std::string& sql)
{
    const auto rows = query(file, sql);
    return rows.empty() ? 0 : std::stoul(rows[0]);
}

// "topic time" of each reading the subscriber saw, first arrivals only (QoS 1 may repeat one).
std::vector<std::string> arrivals(const std::string& output)
{
    std::vector<std::string> out;
    for (const std::string& line : linesOf(output)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(0, space, "rxq5300/hall1/status") == 0)
            continue;
        const auto payload = nlohmann::json::parse(line.substr(space + 1));
        const std::string key = line.substr(0, space) + " " + payload["time"].get<std::string>();
        if (std::find(out.begin(), out.end(), key) == out.end())
            out.push_back(key);
    }
    return out;
}

// The status changes seen: a retained status the broker gives again on a resubscription is no change.
std::vector<std::string> statuses(const std::string& output)
{
    std::vector<std::string> out;
    for (const std::string& line : linesOf(output))
        if (line.rfind("rxq5300/hall1/status ", 0) == 0 && (out.empty() || out.back() != line.substr(21)))
            out.push_back(line.substr(21));
    return out;
}

TEST_F(WatchMqtt, TheBrokerGoneForAFewPassesLosesNothing)
{
    Broker broker(dir, freeLoopbackPort());
    ASSERT_TRUE(broker.start());
    auto sub = subscribe(broker);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path db = dir / "plant.db";
    const fs::path errors = dir / "stderr";
    // The prescribed waits keep the passes at the pace this test was timed for: with passes at wire
    // speed the watch flushes its outbox before the subscriber has reconnected to the new broker.
    auto watch = std::make_unique<Child>(ctl({"watch", "--prescribed-timing", "--address", "01,12", "--period", "0.5", "--db", db.string(),
                                              "--mqtt", broker.address(), "--bus", "hall1"}),
                                         errors);
    ASSERT_TRUE(sub->readUntil("rxq5300/hall1/status online", std::chrono::seconds(60)));
    auto readings = [&] { return countOf(db, "SELECT count(*) FROM readings"); };
    ASSERT_TRUE(waitFor([&] { return readings() >= 12; }, std::chrono::seconds(60)));

    broker.stop();
    const size_t whenGone = readings();
    ASSERT_TRUE(waitFor([&] { return readings() >= whenGone + 18; }, std::chrono::seconds(60)));
    EXPECT_GT(countOf(db, "SELECT count(*) FROM mqtt_outbox"), 0u) << "the readings wait in the database";
    ASSERT_TRUE(broker.start());
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("is back") != std::string::npos; }, std::chrono::seconds(60)));
    const size_t sent = readings();
    ASSERT_TRUE(waitFor([&] { return countOf(db, "SELECT count(*) FROM mqtt_outbox") == 0; }, std::chrono::seconds(60)));

    // Killed, the broker says it is offline for it.
    watch->signal(SIGKILL);
    watch->exitStatus(std::chrono::seconds(10));
    ASSERT_TRUE(sub->readUntil("rxq5300/hall1/status offline", std::chrono::seconds(60)));
    // Started again: online, and offline once it ends of itself.
    watch = std::make_unique<Child>(ctl({"watch", "--address", "01", "--count", "1", "--db", db.string(), "--mqtt",
                                         broker.address(), "--bus", "hall1"}));
    EXPECT_EQ(watch->exitStatus(std::chrono::seconds(60)), 0);
    sub->readUntil("\x01never", std::chrono::seconds(2));

    const auto rows = query(db, "SELECT 'rxq5300/' || bus || '/' || printf('%02X', address) || '/' || channel || '/' || "
                                "unit_id || ' ' || time FROM readings ORDER BY id LIMIT " + std::to_string(sent));
    auto seen = arrivals(sub->output());
    ASSERT_GE(seen.size(), rows.size()) << fileText(errors);
    seen.resize(rows.size());
    EXPECT_EQ(seen, rows) << "every reading of the passes without the broker arrived, in order";
    // The broker going down gives the watch's will to those still connected; then the watch's
    // reconnect, the kill's will, the second watch and its own clean end.
    EXPECT_EQ(statuses(sub->output()),
              (std::vector<std::string>{"online", "offline", "online", "offline", "online", "offline"}));
    EXPECT_EQ(occurrences(fileText(errors), "rxqctl: the broker " + broker.address() + " is gone"), 1u);
    EXPECT_EQ(occurrences(fileText(errors), "rxqctl: the broker " + broker.address() + " is back"), 1u);

    const std::string topic = "rxq5300/hall1/01/0/281101000001A5EB ";
    const auto lines = linesOf(sub->output());
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(topic, 0) == 0; });
    ASSERT_NE(line, lines.end());
    const auto first = nlohmann::json::parse(line->substr(topic.size()));
    EXPECT_EQ(first["address"], "01");
    EXPECT_EQ(first["channel"], 0);
    EXPECT_EQ(first["index"], 0);
    EXPECT_EQ(first["kind"], "28");
    EXPECT_EQ(first["temperature"], 21.5);
    EXPECT_EQ(first["failed"], false);
}

TEST_F(WatchMqtt, ABrokerMissingAtTheStartIsWaitedFor)
{
    Broker broker(dir, freeLoopbackPort());
    const fs::path csv = dir / "watch.csv";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "12", "--period", "0.3", "--csv", csv.string(), "--mqtt", broker.address(),
                     "--bus", "hall1", "--queue", "1000"}),
                errors);
    ASSERT_TRUE(waitFor([&] { return linesOf(fileText(csv)).size() > 6; }, std::chrono::seconds(60))) << fileText(errors);
    EXPECT_EQ(occurrences(fileText(errors), "rxqctl: the broker " + broker.address() +
                                                " cannot be reached; the readings wait for it"),
              1u);
    ASSERT_TRUE(broker.start());
    auto sub = subscribe(broker);
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("is back") != std::string::npos; }, std::chrono::seconds(60)));
    ASSERT_TRUE(sub->readUntil("rxq5300/hall1/12/0/281102000012A51C", std::chrono::seconds(30)));
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 0);
    sub->readUntil("\x01never", std::chrono::seconds(1));
    // The subscriber came after the broker; what the watch queued before is there all the same.
    const auto seen = arrivals(sub->output());
    ASSERT_FALSE(seen.empty());
    const std::string firstRowTime = linesOf(fileText(csv))[1].substr(11, 12);  // hh:mm:ss.mmm
    EXPECT_EQ(seen[0].substr(seen[0].find('T') + 1, 12), firstRowTime);
}

}  // namespace
}  // namespace rxq::watchtest
