// Texts formatted where they are made come out whole in English: a number printed into a Chinese
// pattern before the catalogue sees it would leave the text half translated.
#include <gtest/gtest.h>

#include "modules/search_dialog.h"
#include "resources/texts.h"
#include "sensordata/id_records.h"
#include "sensordata/reply_units.h"

namespace rxq {
namespace {

namespace res = resources;

struct EnglishScope {
    EnglishScope() { res::setLanguage(res::Language::English); }
    ~EnglishScope() { res::setLanguage(res::Language::Chinese); }
};

TEST(EnglishFormattedTexts, NumbersPrintedIntoEnglishPatterns)
{
    EnglishScope english;
    EXPECT_EQ(searchProgressLine(0x5B, 26500), "At 5BH, about 27 s left");
    EXPECT_EQ(retryQuestionText(7), "Module 7: parameters not fully read. Try again?");
    EXPECT_FALSE(res::hasCjk(cappedLine(64))) << cappedLine(64);
    EXPECT_FALSE(res::hasCjk(shortReplyLine(3))) << shortReplyLine(3);
    EXPECT_FALSE(res::hasCjk(ituLabel(1, 0x51, 0x02))) << ituLabel(1, 0x51, 0x02);
    EXPECT_FALSE(res::hasCjk(ituLabel(9, 0x51, 0x02))) << ituLabel(9, 0x51, 0x02);
    EXPECT_EQ(res::translatedText("搜索在地址 5BH 处中止，已找到的模块予以保留。", res::Language::English),
              "Search stopped at address 5BH; the modules found are kept.");
}

TEST(EnglishFormattedTexts, ChineseByDefault)
{
    EXPECT_EQ(searchProgressLine(0x5B, 26500), "已到 5BH, 约剩 27 秒");
    EXPECT_EQ(cappedLine(64), "模块报告的单元数超出可显示的范围,只显示前64个!");
}

}  // namespace
}  // namespace rxq
