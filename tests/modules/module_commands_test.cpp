// The configuration command's reply on the fake line: only a whole "!AA" CR of the module, from
// its old address or its new one, after the echo when the converter echoes, confirms the change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_fixture.h"
#include "modules/module_commands.h"
#include "platform/scripted_far_end.h"

namespace rxq {
namespace {

TEST(ModuleConfigReply, OnlyAReplyInFormConfirms)
{
    const struct {
        const char* reply;
        int result;
    } cases[] = {
        {"!01\r", kModuleAccepted},
        {"!01", kConfigWrongAnswer},     // no CR
        {"!05\r", kModuleAccepted},      // the module answering from its new address
        {"!06\r", kConfigWrongAnswer},   // another module
        {"!0\r", kConfigWrongAnswer},    // cut short
        {"!01\r\r", kConfigWrongAnswer}, // more than the reply
        {"\x21\x30\x31\x0C", kConfigWrongAnswer},
        {"?01\r", kConfigWrongAnswer},
    };
    for (const auto& c : cases) {
        testing::FakeLink f;
        f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(platform::bytesOf(c.reply), 2));
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        ModuleRecord m;
        m.address = 0x01;
        m.typeCode = 0x80;
        EXPECT_EQ(sendModuleConfig(f.link, m, 0x05, 2), c.result) << ::testing::PrintToString(c.reply);
        EXPECT_EQ(f.state.replyOffset, 0);
    }
}

}  // namespace
}  // namespace rxq
