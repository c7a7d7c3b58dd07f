// The add-in's key-in words: the table loads as the start-up loads it, typed key-ins reach
// their numbers, and numbers give back their key-ins.
#include <cwctype>
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mainCommandTable.h"
#include "mdlParse.h"
#include "mdlSystem.h"

namespace {

using hostTesting::HostEvent;

// Loads the add-in's command table into a host application and checks it from both sides: numbers
// turned back into key-ins, and typed key-ins delivered to handlers registered under those
// numbers. The application is attached once for the suite, while the table is loaded again before
// each test. It is made current first, since the load takes only a name and no application. Tests
// that type key-ins learn the outcome from what their handlers recorded and from the host's event
// list, which is cleared around each test.
class CommandTable : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
        // Static, so the address handed to the host stays valid after this function returns.
        static const MdlResourceTable resources = {mainCommandTable_resources, mainCommandTable_resourceCount};
        app = hostTesting::attachApplication(L"COMMANDTABLETEST", &resources);
    }
    static void TearDownTestSuite()
    {
        hostTesting::unloadApplication(app, 0);
        app = nullptr;
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
        // Cleared after the load, so a test sees just the events it causes itself.
        hostTesting::clearEvents();
    }
    void TearDown() override { hostTesting::clearEvents(); }
};

// The rows show how a number is read, one byte per word from the top: in 0x03121D02..., 03 is
// QUILLMARSH, 12 is FTM, 1D is ORDERBY and 02 is DESCRIPTION, with zero bytes after the last word.
// An argument follows the words after one space; null and empty text both add nothing, not even
// that space.
TEST_F(CommandTable, NumbersGiveBackTheirKeyins)
{
    struct Case { UInt64 number; const wchar_t* text; const wchar_t* keyin; } cases[] = {
        {0x0318050000000000ULL, nullptr, L"QUILLMARSH CONFORM START"},
        {0x03180C0000000000ULL, L"", L"QUILLMARSH CONFORM NEXT"},
        {0x0312040000000000ULL, L"ROADS,BUILDINGS", L"QUILLMARSH FTM LOAD ROADS,BUILDINGS"},
        {0x03121D0200000000ULL, nullptr, L"QUILLMARSH FTM ORDERBY DESCRIPTION"},
        // below select's byte the toggles keep select's word
        {0x03181D0200000000ULL, nullptr, L"QUILLMARSH CONFORM SELECT COLOURTABLE"},
        {0x030D000000000000ULL, L"\"a b.pdf\"", L"QUILLMARSH RUNFROMCACHE \"a b.pdf\""},
        {0x0321060100000000ULL, nullptr, L"QUILLMARSH ADMINISTRATION HELP ABOUT"},
        {0x0325060000000000ULL, nullptr, L"QUILLMARSH STANDARD EMPTY"},
    };
    for (const Case& c : cases)
    {
        MSWChar out[128] = L"";
        ASSERT_EQ(SUCCESS, mdlParse_reconstructFullKeyin(out, 128, nullptr, c.number, c.text)) << std::hex << c.number;
        EXPECT_EQ(std::wstring(c.keyin), out);
    }
    // A number with no words of its own must be reported as not found; the buffer is not checked
    // then.
    MSWChar out[128];
    EXPECT_EQ(MDLERR_NOTFOUND, mdlParse_reconstructFullKeyin(out, 128, nullptr, 0x0318030000000000ULL, nullptr));
}

TEST_F(CommandTable, TypedKeyinsReachTheirNumbers)
{
    // Static so that the lambdas below can reach it without a capture, which lets them convert to
    // plain function pointers. It outlives the test body, hence the clear before use.
    static std::vector<std::wstring> heard;
    heard.clear();
    const MdlCommandNumber handlers[] = {{[](const MSWChar* t) { heard.push_back(L"start:" + std::wstring(t)); }, 0x0318050000000000ULL},
                                         {[](const MSWChar* t) { heard.push_back(L"select:" + std::wstring(t)); }, 0x03181D0000000000ULL},
                                         {[](const MSWChar* t) { heard.push_back(L"load:" + std::wstring(t)); }, 0x0312040000000000ULL},
                                         {nullptr, 0}};
    // The list carries no count; its last entry, with a null handler and number 0, ends it.
    ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(handlers));
    for (const wchar_t* keyin : {L"QUILLMARSH CONFORM START", L"quillmarsh conf sta", L"QUILLMARSH CONFORM SELECT",
                                 L"QUILLMARSH FTM LOAD ROADS,BUILDINGS", L"QUILLMARSH CONFORM SELECTALL",
                                 L"QUILLMARSH CONFORM SEL"})
        hostTesting::typeKeyin(keyin);
    // Six key-ins are typed and four are heard. "quillmarsh conf sta" arrives as start, so case is
    // ignored and words may be shortened while they stay unambiguous. A handler receives just the
    // text after the matched words, which is empty for the first three.
    EXPECT_EQ((std::vector<std::wstring>{L"start:", L"start:", L"select:", L"load:ROADS,BUILDINGS"}), heard);
    // A refusal carries the number when the words were resolved, as for SELECTALL, and 0 when they
    // could not be.
    std::vector<std::pair<UInt64, std::wstring>> refused;
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::KeyinUnknown)
            refused.push_back({e.number, e.detail});
    // select all has words but no handler here; "SEL" starts both select words
    EXPECT_EQ((std::vector<std::pair<UInt64, std::wstring>>{{0x03181E0000000000ULL, L"unknown"}, {0, L"ambiguous"}}), refused);
}

std::vector<std::pair<UInt64, std::wstring>> heardSettings;
// A handler is given the text but not the number it was called for, so the number is fixed as a
// template argument and one instance is made for each registration.
template <UInt64 N>
void hearSetting(const MSWChar* text)
{
    heardSettings.push_back({N, text});
}

TEST_F(CommandTable, TheStatementsFeaturesCarryReachTheSettingsKeyins)
{
    const MdlCommandNumber handlers[] = {
        {hearSetting<0x0200000000000000ULL>, 0x0200000000000000ULL},
        {hearSetting<0x0402000000000000ULL>, 0x0402000000000000ULL},
        {hearSetting<0x0405040000000000ULL>, 0x0405040000000000ULL},
        {hearSetting<0x0409010000000000ULL>, 0x0409010000000000ULL},
        {hearSetting<0x0409020200000000ULL>, 0x0409020200000000ULL},
        {hearSetting<0x0701000000000000ULL>, 0x0701000000000000ULL},
        {hearSetting<0x0802000000000000ULL>, 0x0802000000000000ULL},
        {hearSetting<0x0A01000000000000ULL>, 0x0A01000000000000ULL},
        {hearSetting<0x0B00000000000000ULL>, 0x0B00000000000000ULL},
        {nullptr, 0}};
    ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(handlers));
    // A null argument marks a key-in that belongs to the host; its number is not looked at. An
    // empty argument is different: the handler must be called, with no text.
    struct Case { const wchar_t* keyin; UInt64 number; const wchar_t* argument; } cases[] = {
        {L"slant=15.0", 0x0200000000000000ULL, L"15.0"},
        {L"dimension stackoffset 2.5", 0x0402000000000000ULL, L"2.5"},
        {L"dimension extension offset 0.5", 0x0405040000000000ULL, L"0.5"},
        {L"dimension symbol UniformScale on", 0x0409010000000000ULL, L"on"},
        {L"DIMENSION SYMBOL ARROW CHAR A", 0x0409020200000000ULL, L"A"},
        {L"textstyle color 3", 0x0701000000000000ULL, L"3"},
        {L"place Line2Points", 0x0802000000000000ULL, L""},
        {L"dimstyle nostyle", 0x0A01000000000000ULL, L""},
        {L"lspace At Least", 0x0B00000000000000ULL, L"At Least"},
        // the host's own key-ins under the same first words stay the host's
        {L"dimension text color 3", 0, nullptr},
        {L"dimension extension off", 0, nullptr},
        {L"place line", 0, nullptr},
        {L"place text icon", 0, nullptr},
        {L"dimstyle active style:(none)", 0, nullptr},
        {L"textstyle active STD", 0, nullptr},
        {L"co=3", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied for each row, since the checks below expect one handler call at
        // most and look for the host event of this key-in alone.
        heardSettings.clear();
        hostTesting::clearEvents();
        hostTesting::typeKeyin(c.keyin);
        bool host = false;
        for (const HostEvent& e : hostTesting::events())
            host |= e.kind == HostEvent::KeyinHost && e.text == c.keyin;
        const std::string name = hostTesting::toUtf8(c.keyin);
        if (!c.argument)
        {
            EXPECT_TRUE(heardSettings.empty()) << name;
            EXPECT_TRUE(host) << name;
            continue;
        }
        EXPECT_FALSE(host) << name;
        // Comparing the whole list also catches a second handler firing. The argument keeps its
        // typed case, as with "At Least", and the equals sign in "slant=15.0" is not part of it.
        EXPECT_EQ((std::vector<std::pair<UInt64, std::wstring>>{{c.number, c.argument}}), heardSettings) << name;
    }
}

// Reads the raw table from the first resource instead of going through the parser, and counts how
// often each number and each word string occurs.
TEST_F(CommandTable, NoNumberAndNoKeyinIsListedTwice)
{
    const auto* table = static_cast<const CmdTableRsc*>(mainCommandTable_resources[0].data);
    std::map<UInt64, int> numbers;
    std::map<std::wstring, int> keyins;
    for (int i = 0; i < table->count; ++i)
    {
        ++numbers[table->entries[i].number];
        std::wstring words = table->entries[i].words;
        // Key-ins match without regard to case, so two entries that differ in case alone would be
        // the same key-in and must count as one string.
        for (auto& c : words)
            c = wchar_t(towupper(c));
        ++keyins[words];
    }
    for (const auto& [number, times] : numbers)
        EXPECT_EQ(1, times) << std::hex << number;
    for (const auto& [words, times] : keyins)
        EXPECT_EQ(1, times) << hostTesting::toUtf8(words);
}

} // namespace
