#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fake_serial_line.h"
#include "platform/scripted_far_end.h"

namespace platform {
namespace {

// The far end answers a write with ten digits and no delay of its own. The line takes the clock
// and the address of the far end, so both are declared, and thus built, before it.
struct Line {
    VirtualClock clock;
    ScriptedFarEnd farEnd{answerEvery(bytesOf("0123456789"), 0)};
    FakeSerialLine line{clock, &farEnd, false};
};

TEST(FakeSerialLine, FarEndHearsTheWriteAtWireTimeAndAnswersByteByByte)
{
    Line l;
    ASSERT_TRUE(l.line.configure(9600));
    l.clock.advance(100);
    const auto frame = bytesOf("$01M\r");
    EXPECT_EQ(l.line.write(frame.data(), 5), 5);
    EXPECT_EQ(l.clock.nowMs(), 100);  // a write takes no virtual time
    ASSERT_EQ(l.farEnd.heard().size(), 1u);
    // The arrival time is rounded up to a whole millisecond: 100 + 5.2 gives 106.
    EXPECT_EQ(l.farEnd.heard()[0].atMs, 106);  // 5 bytes at 9600: 5.2 ms
    EXPECT_EQ(l.farEnd.heard()[0].baud, 9600);

    // The answer leaves at 106; each byte takes 1.04 ms.
    const std::pair<int64_t, int> queuedAt[] = {{106, 0}, {107, 0}, {108, 1}, {110, 3}, {116, 9}, {117, 10}};
    // A byte counts once it has fully arrived. At 110 ms, 4 ms have passed, enough for three
    // bytes; at 117 ms all ten are in.
    for (auto [at, count] : queuedAt) {
        l.clock.advance(at - l.clock.nowMs());
        EXPECT_EQ(l.line.queuedInput(), count) << "at " << at;
    }
}

TEST(FakeSerialLine, ReadReturnsAtTheNthByteOrAfterItsTotalTimeout)
{
    struct Case {
        int n;
        int got;
        int64_t tookMs;
    };
    // The answer to a 5-byte write at 9600 starts arriving at 6 ms, one byte per 1.04 ms.
    const Case cases[] = {{4, 4, 11}, {10, 10, 17}, {13, 10, 49}, {1, 1, 8}};
    // Four bytes from 6 ms on are complete at 10.2, so the read returns at 11. Asking for 13 when
    // only ten come runs into the total timeout of 13 * 3 + 10 = 49 ms and returns the ten. A new
    // line is used per case so that the clock starts at 0.
    for (const Case& c : cases) {
        Line l;
        const auto frame = bytesOf("$01M\r");
        l.line.write(frame.data(), 5);
        uint8_t buffer[16] = {};
        EXPECT_EQ(l.line.read(buffer, c.n), c.got) << c.n;
        EXPECT_EQ(l.clock.nowMs(), c.tookMs) << c.n;
        EXPECT_EQ(buffer[0], '0');
    }
}

TEST(FakeSerialLine, SilentReadTakesThreeMsPerBytePlusTen)
{
    // With no far end nothing ever arrives, so the read waits out 13 * 3 + 10 = 49 ms and returns
    // 0, which means silence and not an error.
    Line l;
    l.line.setFarEnd(nullptr);
    uint8_t buffer[13];
    EXPECT_EQ(l.line.read(buffer, 13), 0);
    EXPECT_EQ(l.clock.nowMs(), 49);
}

TEST(FakeSerialLine, EchoArrivesFirstAndPurgeDropsOnlyWhatHasArrived)
{
    Line l;
    l.line.setEcho(true);
    const auto frame = bytesOf("ABC");
    l.line.write(frame.data(), 3);
    l.clock.advance(4);  // echo complete at 3.1 ms, answer starts at 4 ms
    EXPECT_EQ(l.line.queuedInput(), 3);
    // The purge empties what is queued now, which is the echo. The answer is still on the wire and
    // must come through whole.
    l.line.purge();
    EXPECT_EQ(l.line.queuedInput(), 0);
    uint8_t buffer[10] = {};
    EXPECT_EQ(l.line.read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, buffer + 10), "0123456789");
}

// What a caller looking once a millisecond would first see, reached in one step of the clock; an
// observed clock moves one millisecond, as every look did.
TEST(FakeSerialLine, AwaitInputLeapsToTheNextByteOrTheTimeout)
{
    Line l;
    ASSERT_TRUE(l.line.configure(9600));
    l.line.inject({10, bytesOf("ab")});  // arriving at 11.04 and 12.08 ms
    l.line.inject({11, bytesOf("c")});   // 12.04: between them
    EXPECT_EQ(l.line.awaitInput(0, 50'000), 1);
    EXPECT_EQ(l.clock.nowMs(), 12);
    EXPECT_EQ(l.line.awaitInput(0, 50'000), 3);  // the next is already there: one millisecond
    EXPECT_EQ(l.clock.nowMs(), 13);
    EXPECT_EQ(l.line.awaitInput(3, 5'500), 3);   // nothing more comes: the timeout, whole ms
    EXPECT_EQ(l.clock.nowMs(), 19);
    EXPECT_EQ(l.clock.slept(), 19);
    uint8_t got[3] = {};
    ASSERT_EQ(l.line.read(got, 3), 3);
    EXPECT_EQ(std::string(got, got + 3), "acb");  // merged in arrival order

    std::vector<int64_t> seen;
    l.clock.onAdvance([&](int64_t now) { seen.push_back(now); });
    l.line.inject({30, bytesOf("d")});
    EXPECT_EQ(l.line.awaitInput(0, 50'000), 0);
    EXPECT_EQ(seen, std::vector<int64_t>{20});
}

// Runs that overlap in time, however they were queued, arrive merged byte by byte in arrival order,
// the one queued first first where two arrive together; each is seen the millisecond it has arrived.
TEST(FakeSerialLine, OverlappingRunsArriveInArrivalOrder)
{
    struct Queued {
        int64_t atMs;  // when it is queued; what has arrived by then was read
        int64_t startMs;
        std::string bytes;
        int baud;
    };
    struct Case {
        const char* what;
        std::vector<Queued> runs;
    };
    const Case cases[] = {
        {"a short run inside a long one", {{0, 0, std::string(40, 'a'), 9600}, {5, 5, "XYZ", 9600}}},
        {"equal times: the first queued first", {{0, 0, "abcd", 9600}, {0, 0, "WXYZ", 9600}}},
        {"queued after, arriving before", {{0, 20, "late", 9600}, {0, 0, "early", 9600}}},
        {"rates differ", {{0, 0, "slowslow", 2400}, {0, 1, "fastfastfast", 38400}}},
        {"three, the first partly read",
         {{0, 0, "0123456789ABCDEF", 9600}, {6, 6, "xy", 19200}, {8, 8, "pq", 4800}, {8, 30, "z", 9600}}},
    };
    for (const Case& c : cases) {
        // Each byte's arrival as the line reckons it, ordered by arrival, then queue order.
        struct Byte {
            double atMs;
            size_t run;
            size_t i;
            char byte;
        };
        std::vector<Byte> expected;
        for (size_t r = 0; r < c.runs.size(); ++r)
            for (size_t i = 0; i < c.runs[r].bytes.size(); ++i)
                expected.push_back({static_cast<double>(c.runs[r].startMs) +
                                        wireTimeMs(c.runs[r].baud, 1) * static_cast<double>(i + 1),
                                    r, i, c.runs[r].bytes[i]});
        std::stable_sort(expected.begin(), expected.end(), [](const Byte& a, const Byte& b) { return a.atMs < b.atMs; });

        Line l;
        l.line.setFarEnd(nullptr);
        std::string got;
        std::vector<int64_t> seenAt;
        auto readUntil = [&](int64_t untilMs) {
            while (l.line.pendingBytes() > 0 && l.clock.nowMs() < untilMs) {
                const int queued = l.line.awaitInput(0, (untilMs - l.clock.nowMs()) * 1000);
                uint8_t buffer[64];
                const int n = l.line.read(buffer, std::min(queued, 64));
                got.append(buffer, buffer + n);
                seenAt.insert(seenAt.end(), static_cast<size_t>(n), l.clock.nowMs());
            }
        };
        for (const Queued& q : c.runs) {
            readUntil(q.atMs);
            ASSERT_TRUE(l.line.configure(q.baud));
            l.line.inject({q.startMs, std::vector<uint8_t>(q.bytes.begin(), q.bytes.end())});
        }
        readUntil(1000);
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(got[k], expected[k].byte) << c.what << ", byte " << k;
            EXPECT_EQ(seenAt[k], static_cast<int64_t>(std::ceil(expected[k].atMs))) << c.what << ", byte " << k;
        }

        // A read of k bytes with every run queued at the start returns the millisecond the k-th
        // has arrived, with the first k in arrival order.
        if (std::any_of(c.runs.begin(), c.runs.end(), [](const Queued& q) { return q.atMs != 0; }))
            continue;
        for (size_t k = 1; k <= expected.size(); ++k) {
            const auto arrivedMs = static_cast<int64_t>(std::ceil(expected[k - 1].atMs));
            if (arrivedMs > 3 * static_cast<int64_t>(k) + 10)
                continue;  // past the read's timeout
            Line fresh;
            fresh.line.setFarEnd(nullptr);
            for (const Queued& q : c.runs) {
                ASSERT_TRUE(fresh.line.configure(q.baud));
                fresh.line.inject({q.startMs, std::vector<uint8_t>(q.bytes.begin(), q.bytes.end())});
            }
            std::vector<uint8_t> buffer(k);
            ASSERT_EQ(fresh.line.read(buffer.data(), static_cast<int>(k)), static_cast<int>(k)) << c.what << ", " << k;
            EXPECT_EQ(fresh.clock.nowMs(), arrivedMs) << c.what << ", " << k << " bytes";
            for (size_t i = 0; i < k; ++i)
                EXPECT_EQ(static_cast<char>(buffer[i]), expected[i].byte) << c.what << ", " << k << " bytes";
        }
    }
}

// A reply read on step by step (until the line is quiet, or to the next byte of a kind): the fake
// line going through the caller's steps in one call ends where a caller waiting and reading by
// turns ends, with the same bytes at the same time.
TEST(FakeSerialLine, ReadingOnInOneCallEndsWhereStepByStepEnds)
{
    struct Run {
        int64_t startMs;
        int length;
        int baud;
    };
    struct Case {
        const char* what;
        int quietBaud;  // the quiet window's rate; 0: no quiet window
        int stopByte;   // the bytes of the runs count 0, 1, 2, ... on
        std::vector<Run> runs;
        int room;
        int64_t deadlineMs;
    };
    const Case cases[] = {
        {"to the end of the stream", 9600, -1, {{0, 300, 9600}}, 4200, 5000},
        {"fast: several bytes a millisecond", 38400, -1, {{0, 900, 38400}}, 4200, 5000},
        {"slow: a byte every four milliseconds", 2400, -1, {{0, 200, 2400}}, 4200, 5000},
        {"the deadline first", 2400, -1, {{0, 4000, 2400}}, 4200, 700},
        {"the room first", 38400, -1, {{0, 900, 38400}}, 100, 5000},
        {"a pause shorter than quiet", 9600, -1, {{0, 20, 9600}, {23, 20, 9600}}, 4200, 5000},
        {"a pause longer than quiet", 9600, -1, {{0, 20, 9600}, {30, 20, 9600}}, 4200, 5000},
        {"overlapping runs", 9600, -1, {{0, 100, 9600}, {10, 100, 19200}, {150, 5, 2400}}, 4200, 5000},
        {"to the stop byte, slow", 0, 13, {{0, 200, 2400}}, 4200, 5000},
        {"to the stop byte, fast", 0, 13, {{0, 200, 38400}}, 4200, 5000},
        {"to the stop byte, after a pause", 0, 23, {{0, 20, 9600}, {60, 20, 9600}}, 4200, 5000},
        {"no stop byte: to the deadline", 0, 250, {{0, 200, 2400}}, 4200, 300},
        {"no stop byte: to the room", 0, 250, {{0, 200, 38400}}, 50, 5000},
    };
    for (const Case& c : cases) {
        const int64_t quietUs = c.quietBaud ? static_cast<int64_t>((wireTimeMs(c.quietBaud, 2) + 1) * 1000) : 0;
        struct Outcome {
            std::string bytes;
            int64_t endMs = 0;
            int64_t lastReadUs = 0;
        };
        auto readOn = [&](bool inOneCall) {
            Line l;
            l.line.setFarEnd(nullptr);
            uint8_t x = 0;
            for (const Run& r : c.runs) {
                std::vector<uint8_t> bytes(static_cast<size_t>(r.length));
                for (uint8_t& b : bytes)
                    b = x++;
                EXPECT_TRUE(l.line.configure(r.baud));
                l.line.inject({r.startMs, bytes});
            }
            Outcome o;
            std::vector<uint8_t> buffer(static_cast<size_t>(c.room));
            int got = 0;
            int looked = 0;
            const int64_t deadlineUs = c.deadlineMs * 1000;
            for (;;) {
                SerialDevice& device = l.line;
                const SerialDevice::ReadingOn how{c.room - got, deadlineUs, quietUs, c.stopByte};
                got += inOneCall ? device.readOn(l.clock, buffer.data() + got, how, o.lastReadUs)
                                 : device.SerialDevice::readOn(l.clock, buffer.data() + got, how, o.lastReadUs);
                const int take = std::min(l.line.queuedInput(), c.room - got);
                if (take > 0) {
                    got += l.line.read(buffer.data() + got, take);
                    o.lastReadUs = l.clock.nowUs();
                }
                const int64_t now = l.clock.nowUs();
                const bool stop = std::find(buffer.begin() + looked, buffer.begin() + got, c.stopByte) !=
                                  buffer.begin() + got;
                looked = got;
                if (stop || got >= c.room || now >= deadlineUs || (quietUs > 0 && now - o.lastReadUs >= quietUs))
                    break;
            }
            o.bytes.assign(buffer.begin(), buffer.begin() + got);
            o.endMs = l.clock.nowMs();
            return o;
        };
        const Outcome byTurns = readOn(false);
        const Outcome inOneCall = readOn(true);
        EXPECT_EQ(inOneCall.bytes, byTurns.bytes) << c.what;
        EXPECT_EQ(inOneCall.endMs, byTurns.endMs) << c.what;
        EXPECT_EQ(inOneCall.lastReadUs, byTurns.lastReadUs) << c.what;
        EXPECT_GT(byTurns.bytes.size(), 0u) << c.what;
    }
}

TEST(FakeSerialLine, AcceptsOnlyTheBusRates)
{
    Line l;
    for (int baud : {2400, 4800, 9600, 19200, 38400})
        EXPECT_TRUE(l.line.configure(baud)) << baud;
    for (int baud : {0, 1200, 57600, 115200})
        EXPECT_FALSE(l.line.configure(baud)) << baud;
    // A refused rate leaves the last accepted one in force, here 38400 from the end of the first
    // loop.
    EXPECT_EQ(l.line.baud(), 38400);
}

TEST(FakeSerialPorts, OpenIsExclusiveUntilTheDeviceIsReleased)
{
    // The device handed out works on the line registered under the path, so RTS set through it is
    // visible on l.line. The port counts as open until that device is destroyed, which the inner
    // block brings about.
    Line l;
    FakeSerialPorts ports;
    ports.add("/dev/a", l.line);
    ports.deny("/dev/b", SerialOpenError::PermissionDenied, "/dev/b: permission denied");

    EXPECT_EQ(ports.open("/dev/none").error, SerialOpenError::NotFound);
    EXPECT_EQ(ports.open("/dev/b").error, SerialOpenError::PermissionDenied);
    {
        SerialOpenResult first = ports.open("/dev/a");
        ASSERT_TRUE(first.device);
        EXPECT_TRUE(ports.isOpen("/dev/a"));
        SerialOpenResult second = ports.open("/dev/a");
        EXPECT_FALSE(second.device);
        EXPECT_EQ(second.error, SerialOpenError::Busy);
        first.device->setRts(true);
        EXPECT_TRUE(l.line.rts());
    }
    EXPECT_FALSE(ports.isOpen("/dev/a"));
    EXPECT_TRUE(ports.open("/dev/a").device);
}

}  // namespace
}  // namespace platform
