// The replies of the IO exchanges as the command list allows them, under the prescribed waits and
// under the end rule alike: the 6183's byte replies in five bytes or six (one more character
// before the CR), the byte at 3, CR last; the "!" confirmations whole where the read holds them.
// Noise, another address and a cut reply stay no reply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/io_exchanges.h"
#include "link/exchange.h"
#include "link/link_fixture.h"

namespace rxq {
namespace {

using platform::bytesOf;

struct ByteCase {
    const char* what;
    std::string reply;  // as the module sends it
    bool inForm;
    uint8_t byte;
};

ByteReply exchangeWith(const std::string& reply, bool endRule, bool outputs, bool echo)
{
    testing::FakeLink f;
    f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t>, int, int64_t now) {
        return std::vector<platform::Emission>{{now, bytesOf(reply)}};
    });
    f.line.setEcho(echo);
    EXPECT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.state.echoPresent = echo;
    f.state.replyOffset = echo ? 5 : 0;
    f.state.replyEndRule = endRule;
    return outputs ? writeDioOutputs(f.link, 0x56, 0x0D) : readDioInputs(f.link, 0x56);
}

TEST(ByteReplies, BothLengthsAndNothingElse)
{
    const ByteCase inputs[] = {
        {"five bytes", ">56\xFE\r", true, 0xFE},
        {"six bytes", ">56\xFE:\r", true, 0xFE},
        {"five bytes, the byte 0x0D", ">56\r\r", true, 0x0D},
        {"six bytes, the byte 0x0D", ">56\r:\r", true, 0x0D},
        {"led by !", "!56\x3C\r", true, 0x3C},
        {"cut", ">56\xFE", false, 0},
        {"six bytes cut", ">56\xFE:", false, 0},
        {"noise lead", "=56\xFE\r", false, 0},
        {"another address", ">57\xFE\r", false, 0},
        {"seven bytes", ">56\xFE::\r", false, 0},
    };
    const ByteCase outputs[] = {
        {"five bytes", "!56\r\r", true, 0x0D},
        {"six bytes", "!56\r:\r", true, 0x0D},
        {"led by >", ">56\r\r", false, 0},
        {"another address", "!65\r\r", false, 0},
        {"cut", "!56\r", false, 0},
    };
    for (const bool echo : {false, true})
        for (const bool endRule : {false, true})
            for (const bool writing : {false, true})
                for (const ByteCase& c : writing ? std::span<const ByteCase>(outputs) : std::span<const ByteCase>(inputs)) {
                    const ByteReply got = exchangeWith(c.reply, endRule, writing, echo);
                    const std::string where = std::string(writing ? "outputs, " : "inputs, ") + c.what +
                                              (endRule ? ", end rule" : "") + (echo ? ", echo" : "");
                    EXPECT_EQ(got.result >= 0, c.inForm) << where;
                    if (c.inForm)
                        EXPECT_EQ(got.byte, c.byte) << where;
                    else
                        EXPECT_EQ(got.result, kReplyOutOfForm) << where;
                }
}

struct ConfirmCase {
    const char* what;
    std::string reply;
    bool confirms;
};

// The frames that a "!" confirms, on module 67. Behind an echo the ITU address step keeps one byte
// past its ten-byte echo: only the lead can be asked for there.
TEST(Confirmations, WholeWhereTheReadHoldsThemTheLeadBehindTheEcho)
{
    const ConfirmCase cases[] = {
        {"whole", "!67\r", true},
        {"another address", "!68\r", false},
        {"cut", "!67", false},
        {"no CR", "!67x", false},
        {"refused", "?67\r", false},
    };
    using Send = std::function<int(LinkContext&)>;
    const struct {
        const char* what;
        Send send;
    } frames[] = {
        {"IO unit output", [](LinkContext& l) { return setIoUnitOutput(l, 0x67, 1, 0, true); }},
        {"ITU output", [](LinkContext& l) { return sendItuOutputFrame(l, 0x67, 1, 2, 0x5F); }},
        {"ITU address", [](LinkContext& l) { return changeItuAddress(l, 0x67, 1, 2, 3); }},
        {"ITU offset", [](LinkContext& l) {
             l.state.replyOffset = l.state.echoPresent ? 10 : 0;  // as after the address step
             return changeItuOffset(l, 0x67, 1, 3, 0xF1);
         }},
    };
    for (const bool echo : {false, true})
        for (const bool endRule : {false, true})
            for (const auto& frame : frames)
                for (const ConfirmCase& c : cases) {
                    testing::FakeLink f;
                    f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t>, int, int64_t now) {
                        return std::vector<platform::Emission>{{now, bytesOf(c.reply)}};
                    });
                    f.line.setEcho(echo);
                    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
                    f.state.echoPresent = echo;
                    f.state.replyOffset = echo ? 5 : 0;
                    f.state.replyEndRule = endRule;
                    const bool leadOnly = echo && std::string(frame.what) == "ITU address";
                    const bool confirms = leadOnly ? c.reply[0] == '!' : c.confirms;
                    EXPECT_EQ(frame.send(f.link), confirms ? 0 : kAnsweredOtherwise)
                        << frame.what << ", " << c.what << (echo ? ", echo" : "") << (endRule ? ", end rule" : "");
                }
}

}  // namespace
}  // namespace rxq
