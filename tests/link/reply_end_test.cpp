#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/reply_end.h"

namespace rxq {
namespace {

struct EndCase {
    const char* what;
    std::string frame;
    int echoOffset;
    int expectedLength;  // as passed to the exchange
    std::string received;
    bool complete;
    ReplyLayout layout{};
};

// The span only views the string, which must outlive the call. Its explicit size keeps zero bytes,
// and the unsigned view makes a byte such as 0xFE compare as 254 rather than as a negative number.
std::span<const uint8_t> bytesOf(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Builds strings that may contain zero bytes, at which a plain literal converted to std::string
// would be cut. It also keeps a hex escape from swallowing the characters after it.
std::string raw(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

ReplyLayout counts(int length, bool rawCounts)
{
    ReplyLayout l;
    l.countsLength = length;
    l.countsRaw = rawCounts;
    return l;
}

ReplyLayout inputByte()
{
    ReplyLayout l;
    l.inputByte = true;
    return l;
}

const std::string kValue13 = raw({0x12, 0x0D, 0x0D, 0x7F});  // one value whose data holds two 0x0D
// A 6184 whose channel 7 holds 13 IO units: the count at character 20 is 0x0D, the CR at 21.
const std::string k6184Counts = "!33FF" + raw({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0D});
const ReplyLayout k6184 = counts(22, true);
// One sensor's ID and temperature, its ID holding 0x0D.
const std::string kSensorReading = "!32" + raw({0x28, 0x0D, 0x0D, 0x41, 0x02, 0x00, 0x00, 0x98, 0x01, 0x90});

const std::vector<EndCase>& endCases()
{
    static const std::vector<EndCase> cases = {
        // Text replies end at their CR after the echo.
        {"name", "$01M\r", 0, 12, "!01RXQ5586\r", true},
        {"name, short", "$01M\r", 0, 12, "!01RXQ55", false},
        {"name, echo only", "$01M\r", 5, 17, "$01M\r", false},
        {"name, echo and lead", "$01M\r", 5, 17, "$01M\r!01", false},
        {"name after the echo", "$01M\r", 5, 17, "$01M\r!01RXQ5586\r", true},
        {"work mode", "$01R\r", 0, 6, "!011\r", true},
        {"configuration, 12-byte echo", "%0102800680\r", 12, 18, "%0102800680\r!02\r", true},
        {"download with echo", std::string("/010") + raw({0x10, 0x15}) + "\r", 7, 12,
         std::string("/010") + raw({0x10, 0x15}) + "\r!01\r", true},
        {"reset confirmation", "&019\r", 0, 10, ">01\r", true},
        {"ITU output", "/0100105F\r", 0, 5, "!01\r", true},
        {"IO unit output", "@67000\r", 0, 6, "!67\r", true},
        {"text longer than expected, no CR yet", "$01F\r", 0, 12, "!01V2.10xxxxx", false},
        {"text longer than expected", "$01F\r", 0, 12, "!01V2.10xxxxxxxx\r", true},
        {"text refusal", "$01T\r", 0, 12, "?01\r", true},
        // A read with raw bytes ends at its length whatever its lead: a refusal in its place
        // keeps the prescribed wait, as a lead that is no reply lead does.
        {"binary read, refused", "#010\r", 0, 30, "?01\r", false},
        {"binary read, refused behind the echo", "&010\r", 5, 59, "&010\r?01\r", false},
        {"numbering, refused", "*010\r", 0, 9, "?01\r", false},
        {"IDs not led by >", "&362\r", 0, 14, "!362:" + raw({0x28, 0x0D, 0, 0, 0, 0, 0, 0x0D}), false},
        {"IDs not led by >, whole", "&362\r", 0, 14, "!362:" + raw({0x28, 0x0D, 0, 0, 0, 0, 0, 0x0D}) + "\r", true},
        {"values led by noise", "#011\r", 0, 10, raw({0xFF}) + "011:" + kValue13, false},
        {"values led by noise, whole", "#011\r", 0, 10, raw({0xFF}) + "011:" + kValue13 + "\r", true},
        // Binary replies end at their expected length; a 0x0D inside ends nothing.
        {"value with 0x0D, cut", "#011\r", 0, 10, ">011:" + kValue13.substr(0, 2), false},
        {"value with 0x0D, one short", "#011\r", 0, 10, ">011:" + kValue13, false},
        {"value with 0x0D", "#011\r", 0, 10, ">011:" + kValue13 + "\r", true},
        {"value with 0x0D and echo", "#011\r", 5, 15, "#011\r>011:" + kValue13 + "\r", true},
        {"value, echo, one short", "#011\r", 5, 15, "#011\r>011:" + kValue13, false},
        {"ID with 0x0D", "&012\r", 0, 14, ">012:" + raw({0x28, 0x0D, 0, 0, 0, 0, 0, 0x0D}), false},
        {"ID with 0x0D, whole", "&012\r", 0, 14, ">012:" + raw({0x28, 0x0D, 0, 0, 0, 0, 0, 0x0D}) + "\r", true},
        {"IO unit states", "~671\r", 0, 8, ">671:" + raw({0x0D, 0x01}), false},
        {"IO unit states, whole", "~671\r", 0, 8, ">671:" + raw({0x0D, 0x01}) + "\r", true},
        {"humidity text", "#562\r", 0, 19, ">562:045.0,050.5, ", false},
        {"humidity text, whole", "#562\r", 0, 19, ">562:045.0,050.5, \r", true},
        {"binary, overlong", "#011\r", 0, 10, ">011:" + kValue13 + "\rxx", true},
        // The numbering reply says its own length; its numbers may be 13.
        {"numbering, count 2", "*010\r", 0, 9, ">01" + raw({0, 2, 5, 0x0D}), false},
        {"numbering, count 2, whole", "*010\r", 0, 9, ">01" + raw({0, 2, 5, 0x0D}) + "\r", true},
        {"numbering, count 13 in the count byte", "*010\r", 0, 19, ">01" + raw({0, 0x0D, 1, 2}), false},
        {"numbering before its count byte, a short expected length", "*010\r", 0, 1, ">01" + raw({0}), false},
        // The IO byte of a 6183: the byte at character 3 may be 0x0D; five bytes or six.
        {"outputs byte 0x0D", std::string("/56") + raw({0x0D}) + "\r", 0, 6, "!56" + raw({0x0D}), false},
        {"outputs byte 0x0D, whole", std::string("/56") + raw({0x0D}) + "\r", 0, 6, "!56" + raw({0x0D}) + "\r",
         true},
        {"outputs byte, six-byte form, short", "/56\xFE\r", 0, 6, "!56\xFE" "0", false},
        {"outputs byte, six-byte form", "/56\xFE\r", 0, 6, "!56\xFE" "0\r", true},
        {"inputs byte", "#560\r", 0, 6, ">56" + raw({0xFE}) + "\r", true, inputByte()},
        {"inputs byte 0x0D", "#560\r", 0, 6, ">56" + raw({0x0D}) + "\r", true, inputByte()},
        {"inputs byte, six-byte form", "#560\r", 0, 6, ">56" + raw({0x0D}) + "0\r", true, inputByte()},
        {"inputs byte behind the echo", "#560\r", 5, 11, "#560\r>56" + raw({0x0D}) + "\r", true, inputByte()},
        // Channel 0 values of any other module: byte 4 is not examined, a 0x0D there ends nothing.
        {"channel 0 values, 0x0D at 4", "#010\r", 0, 10, ">010\r" + raw({1, 2, 3}), false},
        {"channel 0 values, 0x0D at 4, whole", "#010\r", 0, 10, ">010\r" + raw({1, 2, 3, 4}) + "\r", true},
        // The counts by the model's layout: raw counts end at their length, 13 among them or not.
        {"6184 counts, 0x0D at 20", "$336\r", 0, 25, k6184Counts, false, k6184},
        {"6184 counts, 0x0D at 20 and the CR", "$336\r", 0, 25, k6184Counts + "\r", true, k6184},
        {"5786 counts", "$456\r", 0, 25, "!4507" + raw({2, 0x0D, 1, 0x50, 0x2D, 85, 15, 1, 3, 1, 0, 0, 0, 1}) + "\r",
         false, counts(21, true)},
        {"5786 counts, whole", "$456\r", 0, 25, "!4507" + raw({2, 0x0D, 1, 0x50, 0x2D, 85, 15, 1, 3, 1, 0, 0, 0, 1, 1}) + "\r",
         true, counts(21, true)},
        {"hex-pair counts", "$016\r", 0, 25, "!01FF0300000000000000000000\r", true, counts(22, false)},
        {"6183 counts", "$566\r", 0, 25, "!56FEFF000000000000\r", true, counts(20, false)},
        {"hex-pair counts refused", "$016\r", 0, 25, "?01\r", true, counts(22, false)},
        {"counts of a model without a layout", "$016\r", 0, 25, "!01FF0300000000000000000000\r", false},
        // With the echo, r + 1 = 26 bytes stop one short of the counts' CR: the reply goes on.
        {"counts with echo, at the read's limit", "$676\r", 5, 25,
         "$676\r!67FF" + raw({0x0D, 2, 0, 0, 0, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0, 1}), false, k6184},
        {"counts with echo, whole", "$676\r", 5, 25,
         "$676\r!67FF" + raw({0x0D, 2, 0, 0, 0, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0, 1}) + "\r", true, k6184},
        // The terminal's one-sensor read: 14 bytes, whatever its ID holds.
        {"sensor reading, 0x0D in the ID", "$32*\r", 0, 40, kSensorReading, false},
        {"sensor reading, whole", "$32*\r", 0, 40, kSensorReading + "\r", true},
        {"a full receive buffer", "$01M\r", 0, 12, std::string(4200, 'x'), true},
        // Noise before a text lead is skipped: a stray CR there ends nothing.
        {"noise CR before the lead", "$01M\r", 0, 12, raw({0x00, 0x0D}) + "!01", false},
        {"noise, then the reply", "$01M\r", 0, 12, raw({0x00, 0x0D}) + "!01RXQ\r", true},
        {"noise only", "$01M\r", 0, 12, raw({0x00, 0x0D, 0xFF}), false},
        {"nothing", "$01M\r", 0, 12, "", false},
    };
    return cases;
}

TEST(ReplyEnd, TheTable)
{
    for (const EndCase& c : endCases())
        EXPECT_EQ(replyComplete(bytesOf(c.frame), c.echoOffset, c.expectedLength, bytesOf(c.received), c.layout),
                  c.complete)
            << c.what;
}

// The exchange looks for the end again only once replyEndNotBefore bytes are in: that bound must
// never lie past a prefix of the same bytes at which the end is found.
TEST(ReplyEnd, NotBeforeNeverPassesAnEnd)
{
    for (const EndCase& c : endCases()) {
        const auto all = bytesOf(c.received);
        const auto prefix = [&](size_t n) { return all.first(std::min(n, all.size())); };
        for (size_t n = 0; n <= all.size(); ++n) {
            if (replyEnd(bytesOf(c.frame), c.echoOffset, c.expectedLength, prefix(n), c.layout) != 0)
                continue;
            const size_t notBefore =
                replyEndNotBefore(bytesOf(c.frame), c.echoOffset, c.expectedLength, prefix(n), c.layout);
            EXPECT_GT(notBefore, n) << c.what << ", " << n << " bytes";
            for (size_t k = n; k < std::min(notBefore, all.size() + 1); ++k)
                EXPECT_EQ(replyEnd(bytesOf(c.frame), c.echoOffset, c.expectedLength, prefix(k), c.layout), 0u)
                    << c.what << ": " << n << " bytes say not before " << notBefore << ", the end is found at " << k;
        }
    }
}

// The exchange's scan as the bytes come, a few at a time: at every step the end replyEnd finds in
// all the bytes so far, and the same bound while there is none; with more bytes behind the reply
// too (an end once found stays).
TEST(ReplyEnd, TheScanAsBytesComeAgreesWithReplyEnd)
{
    for (const EndCase& c : endCases()) {
        const std::string stream = c.received + "\r!01x\r" + std::string(4200, '\r');
        const auto all = bytesOf(stream);
        for (size_t step : {1, 2, 3, 7, 4200}) {
            ReplyEndScan scan(bytesOf(c.frame), c.echoOffset, c.expectedLength, c.layout);
            for (size_t n = 0; n <= all.size(); n = std::min(n + step, all.size() + 1)) {
                const auto prefix = all.first(n);
                const size_t end = replyEnd(bytesOf(c.frame), c.echoOffset, c.expectedLength, prefix, c.layout);
                ASSERT_EQ(scan.at(prefix), end) << c.what << ", " << n << " bytes in steps of " << step;
                if (end == 0) {
                    ASSERT_EQ(scan.notBefore(),
                              replyEndNotBefore(bytesOf(c.frame), c.echoOffset, c.expectedLength, prefix, c.layout))
                        << c.what << ", " << n << " bytes";
                }
            }
        }
    }
}

// Where the form gives the reply's length, the bound is that length: a long binary reply is looked
// at once when it is all in, not at every byte on the way.
TEST(ReplyEnd, NotBeforeIsTheLengthTheFormGives)
{
    const struct {
        const char* what;
        std::string frame;
        int echoOffset;
        int expectedLength;
        std::string received;
        size_t notBefore;
        ReplyLayout layout{};
    } cases[] = {
        {"512 IDs", "&010\r", 0, 4102, ">", 4102},
        {"512 IDs behind the echo", "&010\r", 5, 4107, "&01", 4107},
        {"past a full buffer", "&010\r", 5, 4300, "&010\r>", 4200},
        {"values", "#011\r", 0, 10, ">011:", 10},
        {"numbering before its count", "*010\r", 0, 9, ">0", 5},
        {"numbering with its count", "*010\r", 0, 9, ">01" + raw({0, 3}), 9},
        {"numbering, 0x0D where its 0x00 goes: as expected", "*010\r", 0, 12, ">01" + raw({0x0D, 3}), 12},
        {"byte reply", "/56\xFE\r", 0, 6, "!5", 5},
        {"byte reply, six-byte form", "/56\xFE\r", 0, 6, "!56\xFE" "0", 6},
        {"raw counts", "$336\r", 0, 25, "!33", 22, counts(22, true)},
        {"counts without a layout", "$016\r", 0, 25, "!01FF03", 4200},
        {"sensor reading", "$32*\r", 0, 40, "!32", 14},
        {"text: the next byte may be its CR", "$01M\r", 0, 12, "!01RX", 6},
        {"text behind the echo: a lead and its CR", "$01M\r", 5, 17, "$0", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replyEndNotBefore(bytesOf(c.frame), c.echoOffset, c.expectedLength, bytesOf(c.received), c.layout),
                  c.notBefore)
            << c.what;
}

TEST(ReplyEnd, FormsFromTheFrame)
{
    const struct {
        std::string frame;
        ReplyForm form;
    } cases[] = {
        {"$01M\r", ReplyForm::Text},           {"$016\r", ReplyForm::Counts},     {"&010\r", ReplyForm::Data},
        {"&018\r", ReplyForm::Data},           {"&019\r", ReplyForm::Text},       {"#013\r", ReplyForm::Data},
        {"~671\r", ReplyForm::Data},           {"^671\r", ReplyForm::Data},       {"*010\r", ReplyForm::Numbering},
        {"/56\x0D\r", ReplyForm::ByteReply},   {"$32*\r", ReplyForm::SensorReading}, {"#010\r", ReplyForm::Data},  {"/010\x10\x11\r", ReplyForm::Text}, {"^890\x10\x11\r", ReplyForm::Text},
        {"/0100105F\r", ReplyForm::Text},      {"S01ABC\r", ReplyForm::Text},     {"", ReplyForm::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replyForm(bytesOf(c.frame)), c.form) << c.frame;
}

}  // namespace
}  // namespace rxq
