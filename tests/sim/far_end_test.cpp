// The simulated bus behind the fake serial line, on the virtual clock.
#include <gtest/gtest.h>

#include "platform/fake_serial_line.h"
#include "support/sim_far_end.h"

namespace {

// Takes what has arrived so far without waiting, so the clock must be advanced first. A negative
// result from read becomes an empty string; the 64 bytes have to hold everything queued.
std::string readAll(platform::FakeSerialLine& line)
{
    std::vector<uint8_t> buffer(64);
    const int n = line.read(buffer.data(), line.queuedInput());
    return {buffer.begin(), buffer.begin() + std::max(n, 0)};
}

void write(platform::FakeSerialLine& line, std::string_view frame)
{
    line.write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()));
}

TEST(FarEnd, ReplyArrivesAtWireTime)
{
    platform::VirtualClock clock;
    auto bus = support::simulatedBus("single");
    platform::FakeSerialLine line(clock, &bus->farEnd, false);
    ASSERT_TRUE(line.configure(9600));
    write(line, "$01M\r");
    // Frame on the wire until 6 ms, 3 ms module and 1 ms converter: 11 reply bytes from 10 ms on.
    clock.advance(21);
    // At 9600 baud a byte of ten bits takes about 1.04 ms. Eleven bytes from 10 ms on end near
    // 21.5 ms, so the CR is still missing at 21 and there at 22.
    EXPECT_EQ(line.queuedInput(), 10);
    clock.advance(1);
    EXPECT_EQ(readAll(line), "!01RXQ5586\r");
    EXPECT_EQ(bus->bus().log().heardFrames(), std::vector<std::string>{"$01M\r"});
}

TEST(FarEnd, EchoingConverterAndBaudMismatch)
{
    // The echo comes from the converter, not from a module, so it returns at a wrong rate too
    // while the reply stays away.
    struct Case {
        const char* scenario;
        int baud;
        const char* expected;
    } cases[] = {
        {"single", 9600, "!01RXQ5586\r"},
        {"echo", 9600, "$01M\r!01RXQ5586\r"},
        {"single", 19200, ""},
        {"echo", 19200, "$01M\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + " " + std::to_string(c.baud));
        platform::VirtualClock clock;
        auto bus = support::simulatedBus(c.scenario);
        platform::FakeSerialLine line(clock, &bus->farEnd, false);
        ASSERT_TRUE(line.configure(c.baud));
        write(line, "$01M\r");
        clock.advance(100);
        EXPECT_EQ(readAll(line), c.expected);
    }
}

TEST(FarEnd, EchoProbeDoesNotSpoilTheNextFrame)
{
    platform::VirtualClock clock;
    auto bus = support::simulatedBus("echo");
    platform::FakeSerialLine line(clock, &bus->farEnd, false);
    // These bytes have no CR. If the bus kept them, the next frame would begin with ABC and the
    // module would not answer it.
    write(line, "ABC");
    clock.advance(50);
    EXPECT_EQ(readAll(line), "ABC");
    write(line, "$01F\r");
    clock.advance(100);
    EXPECT_EQ(readAll(line), "$01F\r!01V1.00\r");
}

}  // namespace
