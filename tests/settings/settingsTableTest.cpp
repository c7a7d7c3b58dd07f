// The settings file's table walk over a small record of its own: every kind of attribute
// written, saved, read back into its field, and the faults the table can hold.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mdlCExpr.h"
#include "mdlHeap.h"
#include "mdlResource.h"
#include "mdlXMLDom.h"
#include "settingsXml.h"

/* laid out as DPoint3d, whose description belongs to the feature records */
struct TinyPoint
{
    double x, y, z;
};
struct TinySlot
{
    Int32  iA;
    UInt32 ulMask;
    char   cName[8];
};
struct TinyChoices
{
    Int32 iOptionsA[4][3];
};
struct TinyDropDown
{
    Int32       iOptionsA[4];
    TinyChoices lastChoices;
};
// Holds fields for the different kinds of attribute. The odd one is iThree: no attribute table
// names it, and it serves as an array whose length suits neither a pair nor an integer list.
struct TinyRec
{
    char         cText[8];
    MSWChar      cWide[6];
    char         cTitle[16];
    Int32        iValue;
    UInt32       ulBits;
    double       dValue;
    bool         bFlag;
    Int64        lastTime;
    Int16        sMode;
    TinyPoint    pointS;
    Int32        pairS[2];
    Int32        iListA[40];
    Int32        iThree[3];
    // Owned by the record: it must be null or come from dlmSystem_mdlMalloc, as clear() hands it
    // to dlmSystem_mdlFree.
    char*        cHeldP;
    Int32        iWrittenOnly;
    Int32        iReadOnly;
    Int32        iRenamed;
    Int32        iAuto;
    TinySlot     slots[3];
    TinyDropDown dropDown;
};
// iHash and iLast lie outside sub to exercise two ways of reaching the top of the record: the flag
// SETTINGSXML_FROM_TOP on one attribute, and an element with an empty field path.
struct TinyTop
{
    TinyRec sub;
    UInt32  iHash;
    Int32   iLast;
};

CEXPR_RECORD_NAME(TinyPoint, "TINY_POINT");
CEXPR_RECORD_NAME(TinySlot, "TINY_SLOT");
CEXPR_RECORD_NAME(TinyChoices, "TINY_CHOICES");
CEXPR_RECORD_NAME(TinyDropDown, "TINY_DROPDOWN");
CEXPR_RECORD_NAME(TinyRec, "TINY_REC");
CEXPR_RECORD_NAME(TinyTop, "TINY_TOP");
// TinyRec and TinySlot are the records with char texts; the others hold none and need no code
// page.
CEXPR_RECORD_CODEPAGE(TinyRec, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(TinySlot, CEXPR_CODEPAGE_WINDOWS1252);

namespace sxtable {

// Each list applies X to every field of its record, passing R along. A field left out of its list
// would be unknown to access strings, so a new field must be added here too.
#define TINY_POINT(X, R) X(R, x) X(R, y) X(R, z)
#define TINY_SLOT(X, R) X(R, iA) X(R, ulMask) X(R, cName)
#define TINY_CHOICES(X, R) X(R, iOptionsA)
#define TINY_DROPDOWN(X, R) X(R, iOptionsA) X(R, lastChoices)
#define TINY_REC(X, R) X(R, cText) X(R, cWide) X(R, cTitle) X(R, iValue) X(R, ulBits) X(R, dValue) X(R, bFlag) \
    X(R, lastTime) X(R, sMode) X(R, pointS) X(R, pairS) X(R, iListA) X(R, iThree) X(R, cHeldP) X(R, iWrittenOnly) \
    X(R, iReadOnly) X(R, iRenamed) X(R, iAuto) X(R, slots) X(R, dropDown)
#define TINY_TOP(X, R) X(R, sub) X(R, iHash) X(R, iLast)
CEXPR_RECORD_TYPE(TinyPoint, TINY_POINT)
CEXPR_RECORD_TYPE(TinySlot, TINY_SLOT)
CEXPR_RECORD_TYPE(TinyChoices, TINY_CHOICES)
CEXPR_RECORD_TYPE(TinyDropDown, TINY_DROPDOWN)
CEXPR_RECORD_TYPE(TinyRec, TINY_REC)
CEXPR_RECORD_TYPE(TinyTop, TINY_TOP)

TinyTop tiny;

// The members are attribute name, XML type, flags, field name, inner count and text limit, in that
// order. Those left out are zero, and a null field name means that the attribute is named like its
// field. Title therefore fills cTitle with up to 4 characters, Other fills iRenamed, and Hash
// reaches iHash outside sub.
const SettingsXmlAttribute topAttributes[] = {
    {"cText", XMLDATATYPE_STRING},
    {"cWide", XMLDATATYPE_WIDESTRING},
    {"Title", XMLDATATYPE_WIDESTRING, 0, "cTitle", 0, 4},
    {"iValue", XMLDATATYPE_INT32},
    {"ulBits", XMLDATATYPE_UINT32},
    {"dValue", XMLDATATYPE_DOUBLE},
    {"bFlag", XMLDATATYPE_BOOLEAN},
    {"lastTime", XMLDATATYPE_TIME64},
    {"sMode", XMLDATATYPE_INT32, SETTINGSXML_INT16},
    {"pointS", XMLDATATYPE_WIDESTRING, SETTINGSXML_POINT},
    {"pairS", XMLDATATYPE_WIDESTRING, SETTINGSXML_INT_PAIR},
    {"iListA", XMLDATATYPE_INT32, SETTINGSXML_INT_ARRAY},
    {"cHeldP", XMLDATATYPE_STRING, SETTINGSXML_HEAP_TEXT, nullptr, 0, SETTINGSXML_HEAP_TEXT_CHARS - 1},
    {"iWrittenOnly", XMLDATATYPE_INT32, SETTINGSXML_WRITE_ONLY},
    {"iReadOnly", XMLDATATYPE_INT32, SETTINGSXML_READ_ONLY},
    {"Other", XMLDATATYPE_INT32, 0, "iRenamed"},
    {"iAuto", XMLDATATYPE_INT32, SETTINGSXML_USER_AUTOLOGIN},
    {"Hash", XMLDATATYPE_UINT32, SETTINGSXML_LOGIN_SECRET | SETTINGSXML_PASSWORD_HASH | SETTINGSXML_FROM_TOP, "iHash"},
};
const SettingsXmlAttribute slotAttributes[] = {
    {"iA", XMLDATATYPE_INT32}, {"ulMask", XMLDATATYPE_UINT32}, {"cName", XMLDATATYPE_STRING},
};
// The first %d takes the slot and the second the inner index. With 4 slots and an inner count of 3
// the second row stands for 12 attributes, lastChoices.iOptionsA_0_0 to lastChoices.iOptionsA_3_2.
const SettingsXmlAttribute choiceAttributes[] = {
    {"iOptionsA", XMLDATATYPE_INT32, 0, "iOptionsA [ %d ]"},
    {"lastChoices.iOptionsA", XMLDATATYPE_INT32, 0, "lastChoices.iOptionsA [ %d ] [ %d ]", 3},
};
// The last attribute of the last element, and so the one whose presence the reader reports through
// lastRead.
const SettingsXmlAttribute lastAttributes[] = {{"iLast", XMLDATATYPE_INT32}};

// After the document path come the field path, the attributes with their number, and the slot
// count, where 0 means one pass without an index. Group has no attributes and is just the parent
// of the two elements after it. The order matters: with another element at the end, lastRead would
// report on that one.
const SettingsXmlElement elements[] = {
    {"Top", "sub", topAttributes, int(std::size(topAttributes)), 0, 0},
    {"Top/Slots", "sub.slots [ %d ]", slotAttributes, int(std::size(slotAttributes)), 3, 0},
    {"Group", nullptr, nullptr, 0, 0, 0},
    {"Group/Choices", "sub.dropDown", choiceAttributes, int(std::size(choiceAttributes)), 4, 0},
    {"Group/Last", "", lastAttributes, 1, 0, 0},
};

// The arrays are static, so the returned pointer stays valid after the call; a second call fills
// in the same values again. Resource ids start at 1.
const MdlResourceTable* resources()
{
    static const CExprRecordType* types[] = {&TinyPoint_cexprType, &TinySlot_cexprType, &TinyChoices_cexprType,
                                             &TinyDropDown_cexprType, &TinyRec_cexprType, &TinyTop_cexprType};
    static MdlResourceEntry entries[std::size(types)];
    for (size_t i = 0; i < std::size(types); ++i)
        entries[i] = {RTYPE_CExprType, Int32(i + 1), types[i], 0};
    static MdlResourceTable table = {entries, int(std::size(entries))};
    return &table;
}

// Tests fill tiny, save it through the table into a temporary file, then change or clear it and
// load it back. tiny is one global, published by address, so clear() returns it to zero before and
// after each test.
class SettingsTable : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Keeps the application across calls, so it is attached and tiny published once per
        // process even if the suite is set up again, as in repeated runs.
        static MdlDescP app = nullptr;
        if (!app)
        {
            app = hostTesting::attachApplication(L"SETTINGSTABLETEST", resources());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "TINY_TOP", "tiny", &tiny));
        }
        // Stands outside the guard, so the application is made current again even when it was
        // attached earlier.
        hostTesting::setCurrentApplication(app);
    }
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // The text is freed before memset, which would lose the pointer. The zeroing then leaves
        // it null, so no text is freed twice.
        dlmSystem_mdlFree(tiny.sub.cHeldP);
        std::memset(&tiny, 0, sizeof tiny);
    }

    // the table's elements written into a saved document, which is then loaded again
    std::wstring save(const SettingsXmlContext& context)
    {
        XmlDomRef dom = nullptr;
        XmlNodeRef root = nullptr;
        // save() returns a value, so it can use EXPECT but not ASSERT, which needs a void
        // function.
        EXPECT_EQ(SUCCESS, mdlXMLDom_create(&dom));
        EXPECT_EQ(SUCCESS, mdlXMLDom_createElement(&root, dom, L"Root"));
        EXPECT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, root));
        EXPECT_TRUE(settingsXml_writeElements(dom, root, elements, int(std::size(elements)), context));
        EXPECT_EQ(SUCCESS, mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, file.c_str(), nullptr, nullptr, nullptr, false, true, false));
        mdlXMLDomNode_free(root);
        mdlXMLDom_free(dom);
        std::ifstream in(temp.path() / "tiny.xml", std::ios::binary);
        return hostTesting::fromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    bool load(const SettingsXmlContext& context, bool* lastRead)
    {
        XmlDomRef dom = nullptr;
        XmlNodeRef root = nullptr;
        EXPECT_EQ(SUCCESS, mdlXMLDom_create(&dom));
        EXPECT_EQ(SUCCESS, mdlXMLDom_load(dom, file.c_str()));
        EXPECT_EQ(SUCCESS, mdlXMLDom_getRootElement(&root, dom));
        // Kept in a variable so that the node and the document are freed before the answer is
        // returned.
        bool ok = settingsXml_readElements(root, elements, int(std::size(elements)), context, lastRead);
        mdlXMLDomNode_free(root);
        mdlXMLDom_free(dom);
        return ok;
    }
    void rewrite(const std::wstring& text)
    {
        std::ofstream(temp.path() / "tiny.xml", std::ios::binary) << hostTesting::toUtf8(text);
    }

    qmtest::TempFolder temp;
    std::wstring       file = hostTesting::fromUtf8((temp.path() / "tiny.xml").string());
    // The hash is 3237998081 in decimal, above the largest Int32, so writing it as signed would
    // give a negative number.
    SettingsXmlContext context = {"tiny", true, 0xC0FFEE01u, true};
};

TEST_F(SettingsTable, EveryKindOfValueReadsBackIntoItsField)
{
    TinyRec& r = tiny.sub;
    std::strcpy(r.cText, "caf\xE9");   // Windows-1252
    // Where wchar_t has 16 bits the last character is a surrogate pair, and the text then takes
    // four units and a terminator of the six.
    std::wcscpy(r.cWide, L"\u20ACw\U0001F600");
    std::strcpy(r.cTitle, "Long title");
    r.iValue = -123456;
    r.ulBits = 0xFFFFFFF0u;
    // The sum is 0.30000000000000004, which differs from 0.3 in the 17th significant digit; a
    // shorter text form would not read back equal.
    r.dValue = 0.1 + 0.2;
    r.bFlag = true;
    r.lastTime = -62135596800LL;
    r.sMode = -2;
    r.pointS = {1.5, -2.25, 1e6};
    r.pairS[0] = 12;
    r.pairS[1] = -345;
    for (int i = 0; i < 40; ++i)
        r.iListA[i] = i * i - 7;
    r.cHeldP = static_cast<char*>(dlmSystem_mdlMalloc(16));
    // Line breaks and quotes have to be escaped in the attribute: an XML parser turns a plain line
    // break there into a space.
    std::strcpy(r.cHeldP, "a\n\"b\"\nc");
    r.iWrittenOnly = 5;
    r.iReadOnly = 6;
    r.iRenamed = 7;
    for (int s = 0; s < 3; ++s)
    {
        r.slots[s].iA = 100 + s;
        r.slots[s].ulMask = 0x0F0F0F00u + s;
        std::snprintf(r.slots[s].cName, sizeof r.slots[s].cName, "slot%d", s);
    }
    for (int i = 0; i < 4; ++i)
    {
        r.dropDown.iOptionsA[i] = 10 * i;
        for (int j = 0; j < 3; ++j)
            r.dropDown.lastChoices.iOptionsA[i][j] = 10 * i + j + 1;
    }
    tiny.iHash = 77;
    tiny.iLast = 9;
    // Copies the pointer cHeldP and not its text, so written.sub.cHeldP must not be read once the
    // load has replaced the text.
    const TinyTop written = tiny;
    const std::wstring text = save(context);

    // the hash is the context's, not the field's; names carry their indexes
    for (const wchar_t* part : {L"Hash=\"3237998081\"", L"Other=\"7\"", L"iA_2=\"102\"", L"cName_0=\"slot0\"",
                                L"iOptionsA_3=\"30\"", L"lastChoices.iOptionsA_3_2=\"33\"", L"cText=\"caf\u00e9\"",
                                L"sMode=\"-2\"", L"pairS=\"12,-345\"", L"iWrittenOnly=\"5\"", L"<Group>"})
        EXPECT_NE(std::wstring::npos, text.find(part)) << hostTesting::toUtf8(part);
    EXPECT_EQ(std::wstring::npos, text.find(L"iReadOnly"));

    // Taken out of the record so that clear() does not free it. Put back afterwards, it makes the
    // load meet a field that already holds a text.
    char* held = tiny.sub.cHeldP;
    tiny.sub.cHeldP = nullptr;
    clear();
    tiny.sub.cHeldP = held;   // replaced by a new copy
    bool lastRead = false;
    ASSERT_TRUE(load(context, &lastRead));
    EXPECT_TRUE(lastRead);

    EXPECT_STREQ(written.sub.cText, r.cText);
    EXPECT_STREQ(written.sub.cWide, r.cWide);
    EXPECT_STREQ("Long", r.cTitle);   // the reader takes four characters of it
    EXPECT_EQ(written.sub.iValue, r.iValue);
    EXPECT_EQ(written.sub.ulBits, r.ulBits);
    EXPECT_EQ(written.sub.dValue, r.dValue);
    EXPECT_EQ(written.sub.bFlag, r.bFlag);
    EXPECT_EQ(written.sub.lastTime, r.lastTime);
    EXPECT_EQ(-2, r.sMode);
    EXPECT_EQ(written.sub.pointS.x, r.pointS.x);
    EXPECT_EQ(written.sub.pointS.y, r.pointS.y);
    EXPECT_EQ(written.sub.pointS.z, r.pointS.z);
    EXPECT_EQ(12, r.pairS[0]);
    EXPECT_EQ(-345, r.pairS[1]);
    EXPECT_EQ(0, std::memcmp(written.sub.iListA, r.iListA, sizeof r.iListA));
    ASSERT_NE(nullptr, r.cHeldP);
    EXPECT_NE(held, r.cHeldP);
    EXPECT_STREQ("a\n\"b\"\nc", r.cHeldP);
    EXPECT_EQ(0, r.iWrittenOnly);
    EXPECT_EQ(7, r.iRenamed);
    // Also compares the bytes after each name's terminator, which were zero when saved, so the
    // reader must not leave anything else there.
    EXPECT_EQ(0, std::memcmp(written.sub.slots, r.slots, sizeof r.slots));
    EXPECT_EQ(0, std::memcmp(&written.sub.dropDown, &r.dropDown, sizeof r.dropDown));
    EXPECT_EQ(3237998081u, tiny.iHash);
    EXPECT_EQ(9, tiny.iLast);
}

TEST_F(SettingsTable, MissingValuesKeepTheirFieldsAndReadOnlyOnesAreTaken)
{
    tiny.sub.iValue = 1;
    tiny.iLast = 2;
    const std::wstring original = save(context);

    // Each row replaces the first match of from in the saved text. In the list row "0,0," becomes
    // "17,", which leaves 39 values for 40 fields: the first reads 17 and iListA[39] keeps the 9
    // set before the load. The member lastRead is about iLast alone; the load itself must succeed
    // in every row.
    struct Case { const wchar_t* from; const wchar_t* to; bool lastRead; std::function<void()> check; } cases[] = {
        // a value the writer never writes is read when a file holds it
        {L"Other=", L"iReadOnly=\"66\" Other=", true, [] { EXPECT_EQ(66, tiny.sub.iReadOnly); }},
        // short lists fill the start of their fields; a pair's missing part is 0
        {L"pairS=\"0,0\"", L"pairS=\"3\"", true, [] {
             EXPECT_EQ(3, tiny.sub.pairS[0]);
             EXPECT_EQ(0, tiny.sub.pairS[1]);
         }},
        {L"iListA=\"0,0,", L"iListA=\"17,", true, [] {
             EXPECT_EQ(17, tiny.sub.iListA[0]);
             EXPECT_EQ(9, tiny.sub.iListA[39]);
         }},
        // the last attribute decides the answer; the field keeps its value
        {L"iLast=\"2\"", L"", false, [] { EXPECT_EQ(42, tiny.iLast); }},
        {L"<Last ", L"<Gone ", false, [] { EXPECT_EQ(42, tiny.iLast); }},
    };
    for (const Case& c : cases)
    {
        std::wstring text = original;
        size_t at = text.find(c.from);
        ASSERT_NE(std::wstring::npos, at) << hostTesting::toUtf8(c.from);
        text.replace(at, std::wcslen(c.from), c.to);
        rewrite(text);
        tiny.sub.iListA[39] = 9;
        tiny.iLast = 42;
        // Starts as the opposite of what is expected, so a load that does not set it fails the
        // check.
        bool lastRead = !c.lastRead;
        ASSERT_TRUE(load(context, &lastRead));
        EXPECT_EQ(c.lastRead, lastRead) << hostTesting::toUtf8(c.to);
        c.check();
    }

    // no file value at all: every field as it was, the heap text included
    rewrite(L"<Root/>");
    tiny.sub.iValue = 41;
    tiny.sub.pointS = {4, 5, 6};
    // The pointer is compared, not the text, so a text freed and copied again would count as a
    // change.
    const char* held = tiny.sub.cHeldP;
    bool lastRead = true;
    ASSERT_TRUE(load(context, &lastRead));
    EXPECT_FALSE(lastRead);
    EXPECT_EQ(41, tiny.sub.iValue);
    EXPECT_EQ(6.0, tiny.sub.pointS.z);
    EXPECT_EQ(held, tiny.sub.cHeldP);
}

TEST_F(SettingsTable, LoginSecretsAndUserAutoLoginFollowTheContext)
{
    tiny.iHash = 5;
    tiny.sub.iAuto = 1;
    SettingsXmlContext keep = context;
    keep.writeLoginSecrets = false;
    EXPECT_EQ(std::wstring::npos, save(keep).find(L"Hash="));

    // the file's choice counts only where the user may make it
    save(context);
    struct Case { bool userAutoLogin; Int32 autoLogin; } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases)
    {
        tiny.iHash = 5;
        tiny.sub.iAuto = 0;
        SettingsXmlContext reading = context;
        reading.readUserAutoLogin = c.userAutoLogin;
        bool lastRead = false;
        ASSERT_TRUE(load(reading, &lastRead));
        EXPECT_EQ(c.autoLogin, tiny.sub.iAuto);
        EXPECT_EQ(context.passwordHash, tiny.iHash);
    }
}

TEST_F(SettingsTable, FieldsResolveThroughTheDescriptionAndTheirTypesFit)
{
    // Besides the type, the number of elements must fit. The 3 integers of iThree fail as a pair,
    // which takes 2, as an integer list, where the 40 of iListA pass, and as a single value.
    struct Case { SettingsXmlAttribute attribute; int status; } cases[] = {
        {{"iValue", XMLDATATYPE_INT32}, 0},
        {{"ulBits", XMLDATATYPE_INT32}, 0},                 // int32 text carries the bits
        {{"nothing", XMLDATATYPE_INT32}, CEXPR_ERR_UNKNOWN},
        {{"cText", XMLDATATYPE_INT32}, CEXPR_ERR_TYPE},
        {{"iValue", XMLDATATYPE_UINT32}, CEXPR_ERR_TYPE},
        {{"iValue", XMLDATATYPE_STRING}, CEXPR_ERR_TYPE},
        {{"cWide", XMLDATATYPE_STRING}, CEXPR_ERR_TYPE},     // a wide field needs wide text
        {{"cText", XMLDATATYPE_WIDESTRING}, 0},              // an 8-bit field converts
        {{"sMode", XMLDATATYPE_INT32}, CEXPR_ERR_TYPE},      // int16 only when marked so
        {{"iValue", XMLDATATYPE_INT32, SETTINGSXML_INT16}, CEXPR_ERR_TYPE},
        {{"dValue", XMLDATATYPE_WIDESTRING, SETTINGSXML_POINT}, CEXPR_ERR_TYPE},
        {{"iThree", XMLDATATYPE_WIDESTRING, SETTINGSXML_INT_PAIR}, CEXPR_ERR_TYPE},
        {{"iThree", XMLDATATYPE_INT32, SETTINGSXML_INT_ARRAY}, CEXPR_ERR_TYPE},
        {{"iThree", XMLDATATYPE_INT32}, CEXPR_ERR_TYPE},      // an array is no single value
        {{"lastTime", XMLDATATYPE_DOUBLE}, CEXPR_ERR_TYPE},
        {{"bFlag", XMLDATATYPE_INT32}, CEXPR_ERR_TYPE},
        {{"cText", XMLDATATYPE_STRING, SETTINGSXML_HEAP_TEXT}, CEXPR_ERR_TYPE},
    };
    const SettingsXmlElement element = {"Top", "sub", nullptr, 0, 0, 0};
    for (const Case& c : cases)
    {
        CExprResult field{};
        EXPECT_EQ(c.status, settingsXml_locateField(&field, "tiny", element, c.attribute, 0, 0))
            << c.attribute.name << " as " << c.attribute.type;
    }
    // Makes the lookups a walk over the table needs. A slot or inner count of 0 still means one
    // pass, hence the max with 1. That gives 18 for Top, 3 x 3 for the slots, 4 x (1 + 3) for the
    // choices and 1 for Last, 44 in all. Group has a count of 0, so its null attribute list is not
    // touched.
    for (const SettingsXmlElement& e : elements)
        for (int slot = 0; slot < std::max(e.slots, 1); ++slot)
            for (int a = 0; a < e.count; ++a)
                for (int inner = 0; inner < std::max(e.attributes[a].inner, 1); ++inner)
                {
                    CExprResult field{};
                    EXPECT_EQ(0, settingsXml_locateField(&field, "tiny", e, e.attributes[a], slot, inner))
                        << e.path << " " << e.attributes[a].name;
                }
    // Claims 4 slots where sub.slots has 3, so slot 3 leads to sub.slots [ 3 ]. Callers get
    // CEXPR_ERR_UNKNOWN for it and not CEXPR_ERR_INDEX.
    const SettingsXmlElement pastTheSlots = {"Top/Slots", "sub.slots [ %d ]", slotAttributes, 3, 4, 0};
    CExprResult field{};
    EXPECT_EQ(CEXPR_ERR_UNKNOWN, settingsXml_locateField(&field, "tiny", pastTheSlots, slotAttributes[0], 3, 0));
}

TEST(SettingsAttributes, TypedValuesAndTheirTextForms)
{
    XmlDomRef dom = nullptr;
    XmlNodeRef e = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
    ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&e, dom, L"E"));
    const Int32 minus = -2;
    const UInt32 bits = 0xFFFFFFFFu;
    const double third = 1.0 / 3.0;
    const bool yes = true;
    const Int64 time = 1700000000123LL;
    // An index of -1 adds no suffix, while 4 and 0 below give the names u_4 and w_0. That is why
    // reading plain u fails later on.
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_INT32, "i", -1, &minus));
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_UINT32, "u", 4, &bits));
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_DOUBLE, "d", -1, &third));
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_BOOLEAN, "b", -1, &yes));
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_TIME64, "t", -1, &time));
    // \x80 is the euro sign in Windows-1252, one of the codes where it differs from Latin-1.
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_STRING, "s", -1, "\xE9t\xE9 \x80"));
    EXPECT_EQ(0, settingsXml_addIndexedAttribute(e, XMLDATATYPE_WIDESTRING, "w", 0, L"wide \u0436"));

    Int32 i = 0;
    UInt32 u = 0;
    double d = 0;
    bool b = false;
    Int64 t = 0;
    EXPECT_TRUE(settingsXml_getAttribute(e, XMLDATATYPE_INT32, "i", &i, 0));
    EXPECT_TRUE(settingsXml_getIndexedAttribute(e, XMLDATATYPE_UINT32, "u", 4, &u, 0));
    EXPECT_FALSE(settingsXml_getAttribute(e, XMLDATATYPE_UINT32, "u", &u, 0));
    EXPECT_TRUE(settingsXml_getAttribute(e, XMLDATATYPE_DOUBLE, "d", &d, 0));
    EXPECT_TRUE(settingsXml_getAttribute(e, XMLDATATYPE_BOOLEAN, "b", &b, 0));
    EXPECT_TRUE(settingsXml_getAttribute(e, XMLDATATYPE_TIME64, "t", &t, 0));
    EXPECT_EQ(-2, i);
    EXPECT_EQ(bits, u);
    EXPECT_EQ(third, d);   // bit for bit
    EXPECT_TRUE(b);
    EXPECT_EQ(time, t);

    // size counts characters with the terminator, so 3 leaves room for two. The type decides
    // whether expected8 or expectedW is compared; the other stays empty.
    struct TextCase { int type; const char* name; int index; int size; std::string expected8; std::wstring expectedW; } texts[] = {
        {XMLDATATYPE_STRING, "s", -1, 16, "\xE9t\xE9 \x80", L""},
        {XMLDATATYPE_STRING, "s", -1, 3, "\xE9t", L""},               // cut to the field, one byte a character
        {XMLDATATYPE_STRING, "w", 0, 16, "wide ?", L""},               // outside the code page
        {XMLDATATYPE_WIDESTRING, "w", 0, 16, "", L"wide \u0436"},
        {XMLDATATYPE_WIDESTRING, "s", -1, 3, "", L"\u00e9t"},
    };
    for (const TextCase& c : texts)
    {
        if (c.type == XMLDATATYPE_STRING)
        {
            char field[16];
            // The buffer holds no terminator beforehand, so the text ends where expected only if
            // the getter writes one.
            std::memset(field, '#', sizeof field);
            EXPECT_TRUE(settingsXml_getIndexedAttribute(e, c.type, c.name, c.index, field, c.size));
            EXPECT_EQ(c.expected8, std::string(field)) << c.name << c.size;
        }
        else
        {
            MSWChar field[16];
            std::wmemset(field, L'#', 16);
            EXPECT_TRUE(settingsXml_getIndexedAttribute(e, c.type, c.name, c.index, field, c.size));
            EXPECT_EQ(c.expectedW, std::wstring(field)) << c.name << c.size;
        }
    }
    char untouched[4] = "abc";
    EXPECT_FALSE(settingsXml_getAttribute(e, XMLDATATYPE_STRING, "missing", untouched, 4));
    EXPECT_STREQ("abc", untouched);
    mdlXMLDomNode_free(e);
    mdlXMLDom_free(dom);
}

} // namespace sxtable
