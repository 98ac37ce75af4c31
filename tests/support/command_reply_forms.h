#pragma once
// One reply of each command's form, written from the command list and the reply layouts: the
// frame, the reply offset and length the exchange is given, what the end rule may know of the
// module, and the positions of raw bytes, where any byte may stand. Shared by the end rule's
// differential test and its fuzz target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/link_state.h"

namespace rxq::testing {

struct CommandReply {
    std::string what;
    std::vector<uint8_t> frame;
    int offset = 0;  // replyOffset during the exchange
    int r = 0;       // the reply length passed to the exchange
    ReplyLayout layout{};
    std::vector<uint8_t> reply;  // the reply itself, after any echo
    std::vector<size_t> rawPositions;
};

inline std::vector<uint8_t> bytesFrom(const std::string& s) { return {s.begin(), s.end()}; }

inline std::vector<size_t> positionsBetween(size_t first, size_t last)
{
    std::vector<size_t> out;
    for (size_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Every command of the command list (several layouts where the model decides), and the terminal's
// one-sensor read, at module address 33 hex; `echo`: the converter echoes every frame.
inline std::vector<CommandReply> commandReplies(bool echo)
{
    const int shortOffset = echo ? kShortFrameLength : 0;
    std::vector<CommandReply> out;
    auto add = [&](const std::string& what, const std::string& frame, int r, const std::string& reply,
                   std::vector<size_t> raw = {}, ReplyLayout layout = {}, int offset = -1) {
        CommandReply c;
        c.what = what;
        c.frame = bytesFrom(frame);
        c.offset = offset < 0 ? (echo ? static_cast<int>(frame.size()) : 0) : offset;
        c.r = r;
        c.layout = layout;
        c.reply = bytesFrom(reply);
        c.rawPositions = std::move(raw);
        for (size_t p : c.rawPositions)
            if (p + 1 >= c.reply.size())
                std::abort();  // a layout written wrong here
        out.push_back(std::move(c));
    };
    auto counts = [](int length, bool raw) {
        ReplyLayout l;
        l.countsLength = length;
        l.countsRaw = raw;
        return l;
    };
    ReplyLayout inputs;
    inputs.inputByte = true;
    const std::string bin2 = std::string("\x28\x01\x02\x03\x04\x05\x06\x07", 8);
    const std::string ids = ">331:" + bin2 + std::string("\x10\x11\x12\x13\x14\x15\x16\x17", 8) + "\r";
    const std::string values = ">331:" + std::string("\x12\x34\x56\x78\x01\x02\x03\x04", 8) + "\r";
    for (const CommandInfo& info : commandList()) {
        const int r = info.reply.of(shortOffset);
        switch (info.command) {
        case Command::Probe: add("probe", "$33M\r", info.reply.of(0), "!33RXQ5586\r"); break;
        case Command::TypeCodes: add("type codes", "$332\r", r, "!33800600\r"); break;
        case Command::Name: add("name", "$33M\r", r, "!33RXQ6184\r"); break;
        case Command::Firmware: add("firmware", "$33F\r", r, "!33V1.00\r"); break;
        case Command::Faults: add("faults", "$33E\r", r, "!33800000\r"); break;
        case Command::Counts:
            add("6184 counts", "$336\r", r, "!33FF" + std::string(16, '\x02') + "\r", positionsBetween(5, 20),
                counts(22, true));
            add("5786 counts", "$336\r", r, "!3307" + std::string(15, '\x03') + "\r", positionsBetween(5, 19),
                counts(21, true));
            add("6183 counts", "$336\r", r, "!33FEFF000000000000\r", {}, counts(20, false));
            add("hex-pair counts", "$336\r", r, "!33FF0102030405060708\r", {}, counts(22, false));
            add("counts of an unknown layout", "$336\r", r, "!33FF" + std::string(16, '\x02') + "\r",
                positionsBetween(5, 20));
            break;
        case Command::ChannelMasks: add("channel masks", "$33T\r", r, "!33FF00\r"); break;
        case Command::WorkMode: add("work mode", "$33R\r", r, "!331\r"); break;
        case Command::Numbering:
            add("numbering", "*330\r", info.reply.of(shortOffset, 3), ">33" + std::string("\x00\x03\x01\x02\x03", 5) + "\r",
                {1, 2, 3, 5, 6, 7});
            break;
        case Command::Configure: {
            const int offset = echo ? 12 : 0;
            add("configuration", "%3305860600\r", info.reply.of(offset), "!05\r", {}, {}, offset);
            break;
        }
        case Command::StorageMode: add("storage mode", "$33W\r", r, "!33\r"); break;
        case Command::SearchMode: add("search mode", "$33N\r", r, "!33\r"); break;
        case Command::Reset: add("reset", "&339\r", info.reply.of(0), ">33\r", {}, {}, shortOffset); break;
        case Command::Ids: add("IDs", "&331\r", info.reply.of(shortOffset, 2), ids, positionsBetween(1, 20)); break;
        case Command::Values:
            add("values", "#331\r", info.reply.of(shortOffset, 2), values, positionsBetween(1, 12));
            break;
        case Command::DownloadNumber: {
            const int offset = echo ? 7 : 0;
            add("number download", std::string("/331\x10\x12\r", 7), info.reply.of(offset), "!33\r", {}, {}, offset);
            break;
        }
        case Command::Humidity6183:
            add("6183 humidity", "#332\r", r, ">332:045.0,050.5, \r", positionsBetween(1, 17));
            break;
        case Command::Inputs6183:
            add("6183 inputs", "#330\r", r, ">33\xFE\r", {3}, inputs);
            add("6183 inputs, six bytes", "#330\r", r, ">33\xFE" "0\r", {3}, inputs);
            break;
        case Command::Outputs6183:
            add("6183 outputs", "/33\xFE\r", r, "!33\xFE\r", {3});
            add("6183 outputs, six bytes", "/33\xFE\r", r, "!33\xFE" "0\r", {3});
            break;
        case Command::IoUnitIds: add("IO unit IDs", "^331\r", info.reply.of(shortOffset, 2), ids, positionsBetween(1, 20)); break;
        case Command::IoUnitStates:
            add("IO unit states", "~331\r", info.reply.of(shortOffset, 2), std::string(">331:\x00\x01\x01\x00\r", 10),
                positionsBetween(1, 8));
            break;
        case Command::IoUnitOutput: {
            const int offset = echo ? 8 : 0;
            add("IO unit output", "@331010\r", info.reply.of(offset), "!33\r", {}, {}, offset);
            break;
        }
        case Command::ItuOutput: {
            const int offset = echo ? 9 : 0;
            add("ITU output", "/331015F\r", info.reply.of(offset), "!33\r", {}, {}, offset);
            break;
        }
        case Command::ItuAddress:
            // The length is worked out before the offset becomes the ten-byte echo.
            add("ITU address", "@33101102\r", r, "!33\r", {}, {}, echo ? 10 : 0);
            break;
        case Command::ItuOffset: add("ITU offset", "@331012F1\r", r, "!33\r", {}, {}, echo ? 10 : 0); break;
        }
    }
    // The terminal's one-sensor read, with the terminal's reply length.
    add("sensor reading", "$33*\r", 40, "!33" + bin2 + "\x01\x90\r", positionsBetween(3, 12));
    return out;
}

// The reply with `byte` at `position`.
inline std::vector<uint8_t> withByte(std::vector<uint8_t> reply, size_t position, uint8_t byte)
{
    if (position < reply.size())
        reply[position] = byte;
    return reply;
}

}  // namespace rxq::testing
