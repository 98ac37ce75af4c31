/*
 * Checks the 12-byte settings record in rxqcfg.cfg and the separate timing choice in
 * rxqtiming.cfg. The fixture gives each test a fresh directory, passes it on as the start
 * directory in the state, and collects shown messages through a hook. Tests compare raw bytes as
 * well as loaded values, because a round trip alone would miss an error made the same way in
 * saving and loading. Others damage or block a file and check both the result code and what was
 * left untouched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/settings_file.h"
#include "link/timing_preference.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Port 3, 19200 baud, COM converter, gateway 10.0.0.5:10001 at baud index 1.
const Bytes kExample{3, 3, 2, 0, 0x0A, 0x00, 0x00, 0x05, 0x11, 0x27, 1, 0};

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's directories.
        dir = fs::temp_directory_path() / ("rxq-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an aborted run could otherwise supply old
        // files.
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.startDirectory = dir.string();
        // Text and caption are joined into one string, so a single comparison covers the number of
        // messages, their order and both parts.
        hooks.showMessage = [this](std::string_view text, std::string_view caption) {
            messages.push_back(std::string(text) + " | " + std::string(caption));
        };
    }
    void TearDown() override
    {
        // One test takes away write permission on the directory; without it the files inside could
        // not be removed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / "rxqcfg.cfg"; }
    void writeFile(const Bytes& bytes) const
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the code under test opens it.
        std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Bytes readFile() const
    {
        std::ifstream in(file(), std::ios::binary);
        // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as
        // an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    LinkSettings settings;
    LinkState state;
    LinkHooks hooks;
    std::vector<std::string> messages;
};

TEST_F(SettingsFile, SaveWritesTheExampleLayoutAndLoadReadsItBack)
{
    settings.comPort = 3;
    settings.baudIndex = 3;
    settings.converterKind = ConverterKind::ComTo485;
    settings.gatewayAddress = {10, 0, 0, 5};
    // 10001 is 0x2711 and is stored low byte first, as 11 27. The address bytes before it keep
    // their written order, 0A 00 00 05.
    settings.gatewayPort = 10001;
    settings.gatewayBaudIndex = 1;
    ASSERT_EQ(saveLinkSettings(settings, state, hooks), 0);
    EXPECT_EQ(readFile(), kExample);
    // A finished save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(dir / "rxqcfg.cfg.tmp"));

    // Loading goes into fresh objects, so the values below can only come from the file.
    LinkSettings loaded;
    LinkState loadedState;
    loadedState.startDirectory = dir.string();
    ASSERT_EQ(loadLinkSettings(loaded, loadedState), 0);
    EXPECT_EQ(loaded.comPort, 3);
    EXPECT_EQ(loaded.baudIndex, 3);
    EXPECT_EQ(loaded.converterKind, ConverterKind::ComTo485);
    EXPECT_EQ(loaded.gatewayAddress, (Ipv4{10, 0, 0, 5}));
    EXPECT_EQ(loaded.gatewayPort, 10001);
    EXPECT_EQ(loaded.gatewayBaudIndex, 1);
    // Loading also fills the state: the current address and both host texts follow the address in
    // the record.
    EXPECT_EQ(loadedState.currentGatewayAddress, (Ipv4{10, 0, 0, 5}));
    EXPECT_EQ(loadedState.hostEntry, "10.0.0.5");
    EXPECT_EQ(loadedState.gatewayHostText, "10.0.0.5");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsFile, DamagedFilesAreRejectedAsAWhole)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    };
    // Copies the good record and changes one byte. Offset 0 is the port, 1 the baud index and 2
    // the converter kind.
    auto with = [](size_t at, uint8_t value) {
        Bytes b = kExample;
        b[at] = value;
        return b;
    };
    const Case cases[] = {
        {"11 bytes", Bytes(kExample.begin(), kExample.end() - 1), kSettingsShortFile},
        {"empty", {}, kSettingsShortFile},
        {"port 0", with(0, 0), kSettingsOutOfRange},
        {"port 9", with(0, 9), kSettingsOutOfRange},
        {"baud index 5", with(1, 5), kSettingsOutOfRange},
        {"converter kind 5", with(2, 5), kSettingsOutOfRange},
    };
    for (const Case& c : cases) {
        writeFile(c.bytes);
        LinkSettings fresh;
        LinkState freshState;
        freshState.startDirectory = dir.string();
        EXPECT_EQ(loadLinkSettings(fresh, freshState), c.result) << c.what;
        // The gateway bytes in the out-of-range rows are valid, yet they must not be taken over:
        // one bad field rejects the record before anything is stored.
        EXPECT_EQ(fresh.gatewayAddress, LinkSettings{}.gatewayAddress) << c.what;
        EXPECT_EQ(fresh.comPort, kDefaultComPort) << c.what;
        EXPECT_TRUE(freshState.hostEntry.empty()) << c.what;
    }
}

TEST_F(SettingsFile, MissingFileFailsToOpen)
{
    EXPECT_EQ(loadLinkSettings(settings, state), kSettingsOpenFailed);
}

TEST_F(SettingsFile, TrailingBytesAreIgnoredAndDroppedAtTheNextSave)
{
    Bytes twenty = kExample;
    // The 12 valid bytes are followed by 8 of filler, which loading must accept and the next save
    // must cut off.
    twenty.resize(20, 0xEE);
    writeFile(twenty);
    ASSERT_EQ(loadLinkSettings(settings, state), 0);
    EXPECT_EQ(settings.gatewayPort, 10001);
    ASSERT_EQ(saveLinkSettings(settings, state, hooks), 0);
    EXPECT_EQ(readFile(), kExample);
}

TEST_F(SettingsFile, StartUpFailureNotifiesAndAppliesTheDefaults)
{
    // One byte short of a full record, so loading fails and the defaults come in.
    writeFile(Bytes(kExample.begin(), kExample.begin() + 11));
    // None of these is a default, so every change made by the fallback shows. Port, baud index and
    // converter kind are reset to 1, 2 and Rs232To485, while the gateway address is kept.
    settings.comPort = 5;
    settings.baudIndex = 4;
    settings.converterKind = ConverterKind::NetTo485;
    settings.gatewayAddress = {172, 16, 1, 1};
    EXPECT_EQ(loadLinkSettingsAtStart(settings, state, hooks), kSettingsShortFile);
    EXPECT_EQ(messages, (std::vector<std::string>{"通讯配置读取错误，调用缺省配置! | 系统提示"}));
    EXPECT_EQ(settings.comPort, 1);
    EXPECT_EQ(settings.baudIndex, 2);
    EXPECT_EQ(settings.converterKind, ConverterKind::Rs232To485);
    EXPECT_EQ(settings.gatewayAddress, (Ipv4{172, 16, 1, 1}));
}

// A save that cannot complete must leave the settings that were there. Root ignores directory
// permissions, so a directory standing where the temporary file goes breaks the save for everyone.
TEST_F(SettingsFile, FailedSaveLeavesTheOldFileIntact)
{
    const bool root = ::geteuid() == 0;
    writeFile(kExample);
    if (root)
        fs::create_directory(dir / "rxqcfg.cfg.tmp");
    else
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);

    // Differs from the 3 in the old record, so a save that got through would show in the first
    // byte.
    settings.comPort = 7;
    EXPECT_EQ(saveLinkSettingsAtExit(settings, state, hooks), kSettingsOpenFailed);
    EXPECT_EQ(messages, (std::vector<std::string>{"通讯口配置保存错误! | 错误提示!"}));
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(readFile(), kExample);
}

// The timing choice lives in a file of its own: the 12 bytes stay exactly as they were, the choice
// comes back at the next start, and a damaged or foreign file gives the prescribed waits.
TEST_F(SettingsFile, TimingPreferenceSitsBesideTheRecord)
{
    writeFile(kExample);
    state.replyEndRule = true;
    ASSERT_TRUE(saveTimingPreference(state));
    EXPECT_EQ(readFile(), kExample);
    EXPECT_FALSE(fs::exists(dir / "rxqtiming.cfg.tmp"));

    // A new state stands for the next program start. One call to loadLinkSettingsAtStart must
    // bring back both the record and the timing choice.
    LinkState next;
    next.startDirectory = dir.string();
    EXPECT_EQ(loadLinkSettingsAtStart(settings, next, hooks), 0);
    EXPECT_TRUE(next.replyEndRule);
    EXPECT_EQ(settings.comPort, 3);

    // The other choice has to be stored as well, and loading it must overwrite the true still held
    // in the first state.
    next.replyEndRule = false;
    ASSERT_TRUE(saveTimingPreference(next));
    loadTimingPreference(state);
    EXPECT_FALSE(state.replyEndRule);

    // An empty file, extra words, wrong case, an overlong line and a trailing NUL. The explicit
    // length 9 keeps that NUL in the string; without it the text would end at "end-rule" and be
    // valid.
    for (const std::string& text : std::vector<std::string>{"", "end-rule please", "END-RULE", std::string(200, 'x'), std::string("end-rule\0", 9)}) {
        std::ofstream(dir / "rxqtiming.cfg", std::ios::binary) << text;
        // Set to true each time, so that false afterwards proves the load reset it and did not
        // just leave it alone.
        state.replyEndRule = true;
        loadTimingPreference(state);
        EXPECT_FALSE(state.replyEndRule) << text;
    }
    // A missing file gives the same result as a damaged one.
    fs::remove(dir / "rxqtiming.cfg");
    state.replyEndRule = true;
    loadTimingPreference(state);
    EXPECT_FALSE(state.replyEndRule);
}

TEST(TimingPreference, ParsesItsOneLine)
{
    // The line ending may be LF, CRLF or absent. Unknown text gives nullopt, not false, so a
    // caller can tell it from a stored "prescribed".
    EXPECT_EQ(parseTimingPreference("end-rule\n"), true);
    EXPECT_EQ(parseTimingPreference("end-rule\r\n"), true);
    EXPECT_EQ(parseTimingPreference("prescribed\n"), false);
    EXPECT_EQ(parseTimingPreference("prescribed"), false);
    EXPECT_EQ(parseTimingPreference("end-rule prescribed"), std::nullopt);
}

}  // namespace
}  // namespace rxq
