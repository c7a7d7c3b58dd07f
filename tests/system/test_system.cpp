// System and memory helpers: shrinking allocations, byte buffers and hex text, the byte
// table, the host's product name, versions, abort handling, design plane and prompts.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingWin.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxMisc.h"
#include "qxSystem.h"

using TString = std::basic_string<TChar>;

namespace {
// Copies char by char, so plain literals can be compared with TChar text of either width. It
// converts no encoding and is meant for ASCII only.
TString T(const char* s) { return TString(s, s + std::strlen(s)); }
}

// The helper may return a smaller block than was asked for and reports its real size through the
// second argument, so callers have to work with that size and not with their own.
TEST(System, CallocShrinksUntilItFits)
{
    const size_t MB = 1024 * 1024;
    struct Case
    {
        // A limit of 0 lets every size through. Otherwise only sizes above the limit fail, so 3 MB
        // under a limit of 3 MB is given whole.
        size_t limit, size, expect;
    } cases[] = {
        {3 * MB, 10 * MB, 10 * MB / 4},   // 10 → 5 → 2.5 MB
        {0, 1000, 1000},
        {3 * MB, 3 * MB, 3 * MB},
    };
    for (const Case& c : cases)
    {
        hostTesting::failAllocationsAbove(c.limit);
        size_t got = 0;
        void* block = qxMisc_callocBuffer(c.size, &got);
        // Lifted before the first check, since a failing ASSERT leaves the test and would keep the
        // limit in force for the tests after it.
        hostTesting::failAllocationsAbove(0);
        ASSERT_NE(nullptr, block) << c.size;
        EXPECT_EQ(c.expect, got);
        EXPECT_TRUE(qxMisc_isDataNull(block, got));
        EXPECT_EQ(QX_SUCCESS, qxMisc_freeBuffer(&block));
        // Freeing also clears the caller's pointer, which is why it is passed by address.
        EXPECT_EQ(nullptr, block);
    }
    size_t got = 7;
    EXPECT_EQ(nullptr, qxMisc_callocBuffer(0, &got));
    void* none = nullptr;
    // Unlike free(), the helper reports a null pointer as an error.
    EXPECT_EQ(QX_ERROR, qxMisc_freeBuffer(&none));

    // reallocation keeps the caller's bytes in what it gets
    void* block = qxMisc_callocBuffer(16, &got);
    std::memcpy(block, "abcdefgh", 8);
    hostTesting::failAllocationsAbove(100000);
    // 400000 is halved to 200000 and then to 100000, which is not above the limit and fits. From
    // here on only grown is freed, as the old block went into the reallocation.
    void* grown = qxMisc_reallocBuffer(block, 400000, &got);
    hostTesting::failAllocationsAbove(0);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(400000u / 4, got);
    EXPECT_EQ(0, std::memcmp(grown, "abcdefgh", 8));
    qxMisc_freeBuffer(&grown);
}

TEST(System, BytesAndHexText)
{
    const unsigned char buffer[] = {0, 1, 2, 3};
    struct Find
    {
        const void* buffer;
        std::vector<unsigned char> pattern;
        size_t size;
        bool found;
    } finds[] = {
        {buffer, {1, 2}, 4, true},
        {buffer, {2, 1}, 4, false},
        {buffer, {2, 3}, 4, true},
        {buffer, {3, 4}, 4, false},
        {nullptr, {1}, 4, false},
        {buffer, {1}, 0, false},
        {buffer, {0, 1, 2, 3, 4}, 4, false},
    };
    for (const Find& f : finds)
    {
        // The pattern has to lie wholly within the first f.size bytes: {3, 4} matches at the last
        // byte but would need one more, and a pattern of five bytes can't fit into four. A null
        // buffer or a size of 0 finds nothing.
        EXPECT_EQ(f.found, qxMisc_findInBuffer(f.buffer, f.pattern.data(), f.size, f.pattern.size()))
            << f.pattern.size() << " bytes in " << f.size;
    }
    EXPECT_FALSE(qxMisc_findInBuffer(buffer, nullptr, 4, 1));

    // Digits are taken in pairs from the left, in either case: "0aFf" gives 0x0a and 0xff, so 10
    // and 255. An odd last digit is a byte of its own: "abc" gives 0xab = 171 and 0x0c = 12, not
    // 0xc0.
    struct Hex
    {
        const char* text;
        std::vector<unsigned char> bytes;
    } hexes[] = {
        {"0aFf", {10, 255}},
        {"abc", {171, 12}},
        {"", {}},
    };
    for (const Hex& h : hexes)
    {
        unsigned char out[8] = {};
        // Starts at a value no case expects, so the empty text proves that the count is really set
        // to 0.
        size_t count = 99;
        EXPECT_EQ(QX_SUCCESS, qxMisc_readHexString(out, T(h.text).c_str(), &count));
        EXPECT_EQ(h.bytes, std::vector<unsigned char>(out, out + count)) << h.text;
    }
    EXPECT_EQ(QX_ERROR, qxMisc_readHexString(nullptr, T("00").c_str(), nullptr));
    // a character that is no hex digit refuses the whole text
    for (const char* bad : {"zz9g", "0g", "12 34", "x"})
    {
        // The sevens show that a refused text writes nothing, not even for "12 34", whose first
        // pair is good. The count is still set, to 0.
        unsigned char out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        size_t        count = 99;
        EXPECT_EQ(QX_ERROR, qxMisc_readHexString(out, T(bad).c_str(), &count)) << bad;
        EXPECT_EQ(0u, count) << bad;
        EXPECT_EQ(std::vector<unsigned char>(8, 7), std::vector<unsigned char>(out, out + 8)) << bad;
    }

    const unsigned char raw[] = {0x0a, 0xff, 0x00, 'A'};
    // Four bytes need eight digits and the terminator. The zero byte among them is written as "00"
    // and does not end the text, because the length is passed.
    TChar hex[16];
    EXPECT_EQ(QX_SUCCESS, qxMisc_writeHexString(hex, raw, 4));
    EXPECT_EQ(T("0aff0041"), TString(hex));

    wchar_t wide[8];
    char narrow[8];
    // The given character stands in for each byte that can't be printed, here the tab and 0x80, so
    // the text keeps one character per byte.
    EXPECT_EQ(QX_SUCCESS, qxMisc_formatMemAsPrint(wide, "a\tb\x80", L'.', 4));
    EXPECT_EQ(std::wstring(L"a.b."), wide);
    EXPECT_EQ(QX_SUCCESS, qxMisc_formatMemAsPrintA(narrow, "x\ny", '?', 3));
    EXPECT_STREQ("x?y", narrow);
    // A null pointer counts as null data, whatever the length.
    EXPECT_TRUE(qxMisc_isDataNull(nullptr, 4));
    EXPECT_FALSE(qxMisc_isDataNull(raw, 4));
}

// A row is 16 bytes wide and holds eight values of two bytes, so the offset is row * 16 + column *
// 2. Column 7 of row 1 is at 16 + 14 = 30, column 3 of row 17 at 272 + 6 = 278.
TEST(System, ByteTableOffsets)
{
    std::vector<unsigned char> table(300, 0);
    struct Case
    {
        int column, row;
        size_t offset;
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {7, 1, 30}, {0, 16, 256}, {3, 17, 278}};
    for (const Case& c : cases)
    {
        // Only the low 16 bits are kept: 0x12345 is stored as 0x45, 0x23 and read back as 0x2345.
        // The column is added to tell the cells apart and is at most 7, so it never carries into
        // the high byte.
        qxMisc_setByteArrayByOffset(table.data(), table.size(), 0x12345 + c.column, c.column, c.row);
        EXPECT_EQ(0x45 + c.column, table[c.offset]) << c.row << "," << c.column;   // low byte first
        EXPECT_EQ(0x23, table[c.offset + 1]);
        short value = 0;
        qxMisc_getShortFromByteArrayByOffset(&value, table.data(), table.size(), c.column, c.row);
        EXPECT_EQ(0x2345 + c.column, value);
    }
    // a value not wholly inside the table is not read
    short value = -1;
    // Row 16 begins at offset 256, so with a size of 257 only the first of its two bytes is
    // inside, and value keeps its -1.
    qxMisc_getShortFromByteArrayByOffset(&value, table.data(), 257, 0, 16);
    EXPECT_EQ(-1, value);
}

TEST(System, ProductNameAndVersions)
{
    struct Case
    {
        const wchar_t* engine;   // null: undefined
        // Chooses between the two ways to name the CONNECT generation, "v10" when true and
        // "CONNECT" when false. On a V8i host both give "V8i".
        bool versionWording;
        const char* expect;
    } cases[] = {
#if QM_HOST_V8I
        {L"powermap", false, "PowerDraft V8i"},
        {L"powermap", true, "PowerDraft V8i"},
        {L"powerdraft", false, "powerdraft V8i"},   // the name as read
        {nullptr, true, "MicroStation V8i"},
#else
        {L"powermap", false, "PowerDraft CONNECT"},
        {L"powermap", true, "PowerDraft v10"},
        {L"POWERSURVEY", false, "PowerDraft CONNECT"},
        {L"powerdraft", false, "powerdraft CONNECT"},   // the name as read
        {L"OpenRoadsDesigner", true, "MicroStation v10"},
        {nullptr, false, "MicroStation CONNECT"},
#endif
    };
    for (const Case& c : cases)
    {
        // Clears the name of the case before, so that a null engine is really undefined.
        hostTesting::resetCfgVars();
        if (c.engine)
        {
            ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_ENGINENAME", c.engine, CFGVAR_LEVEL_User));
        }
        EXPECT_EQ(T(c.expect), TString(qxMisc_getMSFormatString(c.versionWording)));
    }

    VersionNumber host{}, v{};
    mdlVersion_getVersionNumbers(&host);
    const wchar_t* names[] = {L"_USTN_PRODUCT_VERSION_GENERATION", L"_USTN_PRODUCT_VERSION_MAJOR",
                              L"_USTN_PRODUCT_VERSION_MINOR", L"_USTN_PRODUCT_VERSION_BUILD"};
    hostTesting::resetCfgVars();
    // Defines the first three of the four variables and leaves out the build on purpose.
    for (int i = 0; i < 3; ++i)
        hostTesting::defineCfgVar(names[i], L"5", CFGVAR_LEVEL_User);
    qxMisc_getVersionNumbers(&v);   // one missing: the host's numbers
    EXPECT_EQ(host.major, v.major);
    EXPECT_EQ(host.subMinor, v.subMinor);
    hostTesting::defineCfgVar(names[3], L"1234", CFGVAR_LEVEL_User);
    // With all four defined the variables win over the host. They are used together or not at all,
    // so a version is never a mix of both.
    qxMisc_getVersionNumbers(&v);
    EXPECT_EQ(5, v.release);
    EXPECT_EQ(5, v.minor);
    EXPECT_EQ(1234, v.subMinor);
    hostTesting::resetCfgVars();
}

TEST(System, UserAbort)
{
    hostTesting::clearMessageBoxes();
    hostTesting::clearAnswers();
    EXPECT_FALSE(qxMisc_handleUserAbort(TEXT("Stop?"), true));   // nothing asked for
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    hostTesting::raiseAbort();
    // The answer is queued before the call, because the message box takes it as soon as it is
    // opened. NO means that the work goes on, hence false.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    EXPECT_FALSE(qxMisc_handleUserAbort(TEXT("Stop the scan?"), true));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(2, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"Stop the scan?", hostTesting::messageBoxes()[0].text);

    hostTesting::raiseAbort();   // re-armed: a new request is seen, and without asking ends the work
    EXPECT_TRUE(qxMisc_handleUserAbort(TEXT("Stop?"), false));
    // Still the one box from before: without asking, the abort is taken as it is.
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    // Withdraws the request, so that no later test finds an abort pending.
    hostTesting::raiseAbort(false);
}

TEST(System, DesignPlaneAndPrompts)
{
    // The tcb is shared by the whole program. The checks up to the restore at the end are all
    // EXPECTs, which don't leave the test, so the restore is reached even when one fails.
    Tcb saved = *tcb;
    struct Case
    {
        // With two dimensions the z of both corners comes back as 0, whatever the range holds.
        int dims;
        DRange3d range;
        // A swap exchanges whole corners, z included: {9, 9, 1} and {1, 1, 2} give a low z of 2
        // and a high z of 1. In the last case only x is reversed, as 0 < 1 in y, and nothing
        // moves.
        DPoint3d low, high;
    } cases[] = {
        {3, {{-1, -2, -3}, {4, 5, 6}}, {-1, -2, -3}, {4, 5, 6}},
        {2, {{-1, -2, -3}, {4, 5, 6}}, {-1, -2, 0}, {4, 5, 0}},
        {3, {{9, 9, 1}, {1, 1, 2}}, {1, 1, 2}, {9, 9, 1}},   // reversed corners are swapped
        {3, {{9, 0, 1}, {1, 1, 2}}, {9, 0, 1}, {1, 1, 2}},   // only when both x and y are reversed
    };
    for (const Case& c : cases)
    {
        tcb->ndices = c.dims;
        tcb->designRange = c.range;
        DPoint3d low{}, high{};
        qxMisc_getDesignPlane(&low, &high);
        EXPECT_EQ(std::vector<double>({c.low.x, c.low.y, c.low.z, c.high.x, c.high.y, c.high.z}),
                  std::vector<double>({low.x, low.y, low.z, high.x, high.y, high.z}));
    }
    DPoint3d high{};
    qxMisc_getDesignPlane(nullptr, &high);   // one corner alone is never swapped
    EXPECT_EQ(1, high.x);

    tcb->flags = 0x1;
    qxMisc_displayMSPrompts(false);
    // Switching the prompts off sets the bits 0x300 and switching them on clears these again; the
    // bit 0x1 that was there before has to survive both.
    EXPECT_EQ(0x301u, tcb->flags);
    qxMisc_displayMSPrompts(true);
    EXPECT_EQ(0x1u, tcb->flags);
    *tcb = saved;
}

TEST(System, ComputerNameAndLocale)
{
    char name[256] = "x";
    EXPECT_EQ(0, qxSystem_getComputerName(name));
    char host[256] = "";
    // One byte less than the buffer keeps the last zero in place, since gethostname need not
    // terminate a name it cuts.
    gethostname(host, sizeof host - 1);
    // Only the part before the first dot is expected: "pc.office" gives "pc". Without a dot find
    // returns npos and substr keeps the whole name.
    EXPECT_EQ(std::string(host).substr(0, std::string(host).find('.')), name);
    EXPECT_EQ(QX_ERROR, qxSystem_getComputerName(nullptr));

    char saved[32];
    // The name of the locale in force before goes into saved, for the restore to use. It is "C",
    // the locale a C or C++ program starts in.
    qxMisc_setNumericLocale("C", saved);
    EXPECT_STREQ("C", saved);
    qxMisc_restoreNumericLocale(saved);
    EXPECT_STREQ("C", setlocale(LC_NUMERIC, nullptr));
}
