// The parameter reads rxqctl config writes back to the module: taken only when two replies in form
// agree, within three reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ctl/change_commands.h"
#include "link/link_fixture.h"
#include "platform/scripted_far_end.h"

namespace rxq::ctl {
namespace {

TEST(AgreedTypeCodes, TwoRepliesInFormMustAgree)
{
    const TypeCodes plain{0x80, 0x06, 0x00};
    const struct {
        std::vector<std::string> replies;  // one per $012 read, in order
        std::optional<TypeCodes> agreed;
        int reads;
    } cases[] = {
        {{"!01800600\r", "!01800600\r"}, plain, 2},
        {{"!01800680\r", "!01800600\r", "!01800600\r"}, plain, 3},  // a flipped bit in the first
        {{"!01800600\r", "!01800680\r", "!01800600\r"}, plain, 3},
        {{"!01800600\r", "!01800680\r", "!01800640\r"}, std::nullopt, 3},
        {{"!01800600", "!0180060\r", "!01800600\r"}, std::nullopt, 3},  // only one in form
        {{"\"01800600\r", "!01800600\r", "!01800600\r"}, plain, 3},
        {{"!02800600\r", "!02800600\r", "!02800600\r"}, std::nullopt, 3},  // another module's
    };
    for (const auto& c : cases) {
        rxq::testing::FakeLink f;
        size_t next = 0;
        f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t>, int, int64_t now) {
            const std::string reply = next < c.replies.size() ? c.replies[next] : "";
            ++next;
            return std::vector<platform::Emission>{{now + 2, platform::bytesOf(reply)}};
        });
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        bool lost = true;
        EXPECT_EQ(agreedTypeCodes(f.link, 0x01, lost), c.agreed) << c.replies[0] << " " << c.replies[1];
        EXPECT_FALSE(lost);
        EXPECT_EQ(static_cast<int>(next), c.reads);
    }
}

}  // namespace
}  // namespace rxq::ctl
