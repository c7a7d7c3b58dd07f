// The add-in's key-in words: the table loads as the start-up loads it, typed key-ins reach
// their numbers, and numbers give back their key-ins.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mainCommandTable.h"
#include "mdlParse.h"
#include "mdlSystem.h"

namespace {

using hostTesting::HostEvent;

class CommandTable : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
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
        hostTesting::clearEvents();
    }
    void TearDown() override { hostTesting::clearEvents(); }
};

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
    MSWChar out[128];
    EXPECT_EQ(MDLERR_NOTFOUND, mdlParse_reconstructFullKeyin(out, 128, nullptr, 0x0318030000000000ULL, nullptr));
}

TEST_F(CommandTable, TypedKeyinsReachTheirNumbers)
{
    static std::vector<std::wstring> heard;
    heard.clear();
    const MdlCommandNumber handlers[] = {{[](const MSWChar* t) { heard.push_back(L"start:" + std::wstring(t)); }, 0x0318050000000000ULL},
                                         {[](const MSWChar* t) { heard.push_back(L"select:" + std::wstring(t)); }, 0x03181D0000000000ULL},
                                         {[](const MSWChar* t) { heard.push_back(L"load:" + std::wstring(t)); }, 0x0312040000000000ULL},
                                         {nullptr, 0}};
    ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(handlers));
    for (const wchar_t* keyin : {L"QUILLMARSH CONFORM START", L"quillmarsh conf sta", L"QUILLMARSH CONFORM SELECT",
                                 L"QUILLMARSH FTM LOAD ROADS,BUILDINGS", L"QUILLMARSH CONFORM SELECTALL",
                                 L"QUILLMARSH CONFORM SEL"})
        hostTesting::typeKeyin(keyin);
    EXPECT_EQ((std::vector<std::wstring>{L"start:", L"start:", L"select:", L"load:ROADS,BUILDINGS"}), heard);
    std::vector<std::pair<UInt64, std::wstring>> refused;
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::KeyinUnknown)
            refused.push_back({e.number, e.detail});
    // select all has words but no handler here; "SEL" starts both select words
    EXPECT_EQ((std::vector<std::pair<UInt64, std::wstring>>{{0x03181E0000000000ULL, L"unknown"}, {0, L"ambiguous"}}), refused);
}

} // namespace
