// XML helpers over the host's document interface: elements and typed attributes, report
// rows as MS_sqlda rows, the save retry prompt and the key/value file.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mdlHeap.h"
#include "qxXMLDom.h"
#include "qxXMLDomElement.h"
#include "qxXMLTools.h"

namespace fs = std::filesystem;

namespace {

// The fixture gives each test a live document with a root element Settings and a fresh out folder.
// Paths that start with Q:/ and paths relative to dir name the same files, so a save to
// Q:/out/s.xml is read back as out/s.xml. The fixture owns dom and root; an element reference that
// a test obtains is released by that test.
struct Xml : DriveQTest
{
    XmlDomRef  dom = nullptr;
    XmlNodeRef root = nullptr;
    // The base set-up goes first because dir is needed for the folder. Answers and recorded boxes
    // live in the host, not in the fixture, so leftovers from an earlier test would answer this
    // one's prompts or upset its box counts. The assertions stop at the first failure, as each
    // later call needs the handle made before it.
    void SetUp() override
    {
        DriveQTest::SetUp();
        fs::create_directories(dir / "out");
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
        ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&root, dom, L"Settings"));
        ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, root));
    }
    // Releases in reverse order of set-up: the root reference, then its document, then the base
    // fixture. Answers a test queued but did not use are dropped here.
    void TearDown() override
    {
        mdlXMLDomNode_free(root);
        mdlXMLDom_free(dom);
        hostTesting::clearAnswers();
        DriveQTest::TearDown();
    }
    // The getter hands over a heap buffer, which is copied and then released. It gives a null
    // pointer for an empty element, and this helper turns that into an empty string, so a test
    // that must tell null from empty has to call the getter itself.
    std::wstring valueOf(XmlNodeRef element)
    {
        MSWChar* value = nullptr;
        EXPECT_EQ(0, qxXMLDomElement_getValueMSWCharP(&value, element));
        std::wstring text = value ? value : L"";
        dlmSystem_mdlFree(value);
        return text;
    }
    // The child list is an object of its own and is freed after counting; the nodes stay in the
    // document.
    int childCount(XmlNodeRef element)
    {
        XmlNodeListRef list = nullptr;
        EXPECT_EQ(SUCCESS, mdlXMLDomNode_getChildNodes(&list, element));
        int n = mdlXMLDomNodeList_getNumNodes(list);
        mdlXMLDomNodeList_free(list);
        return n;
    }
};

TEST_F(Xml, ReplaceAddsOnceThenChangesTheSameElement)
{
    EXPECT_EQ(0, qxXMLDomElement_replaceElementMSWCharP("Scale", L"1:500", root, dom));
    // The second call finds the Scale made by the first and overwrites its text, 1:500 becoming
    // 250, although the two calls use different value types. That is why the root still has one
    // child.
    EXPECT_EQ(0, qxXMLDomElement_replaceElementInt32("Scale", 250, root, dom));
    EXPECT_EQ(1, childCount(root));
    XmlNodeRef scale = nullptr;
    ASSERT_EQ(0, qxXMLDomElement_getChildByName(&scale, L"Scale", root));
    EXPECT_EQ(L"250", valueOf(scale));
    mdlXMLDomNode_free(scale);
    // A null value is refused with a status instead of emptying or removing the element.
    EXPECT_EQ(32768, qxXMLDomElement_replaceElementMSWCharP("Scale", nullptr, root, dom));
}

TEST_F(Xml, ChildByNameIsCaseExactAndFirstWins)
{
    // Two names differ just in case and two are equal. The 64-bit number is added after "first"
    // under the same name, so its text must not turn up in the lookups below.
    XmlNodeRef added[] = {
        qxXMLDomElement_addElementCharP("scale", "lower", root, dom),
        qxXMLDomElement_addElementQXTCharP("Scale", TEXT("first"), root, dom),
        qxXMLDomElement_addElementInt64("Scale", -9000000000LL, root, dom),
        qxXMLDomElement_addElementDouble("Ratio", 0.5, root, dom),
    };
    for (XmlNodeRef e : added)
    {
        EXPECT_NE(nullptr, e);
        mdlXMLDomNode_free(e);
    }
    // Without a parent there is nothing to attach to: the adder returns null, and there is no
    // reference to free.
    EXPECT_EQ(nullptr, qxXMLDomElement_addElementInt32("Scale", 1, nullptr, dom));

    // A null value marks a lookup that must fail: SCALE matches neither scale nor Scale. Ratio
    // also shows the text form of a double, 0.5 being stored with six decimals as 0.500000.
    struct Case
    {
        const wchar_t* name;
        int            status;
        const wchar_t* value;
    } cases[] = {
        {L"Scale", 0, L"first"}, {L"scale", 0, L"lower"}, {L"SCALE", 32768, nullptr}, {L"Ratio", 0, L"0.500000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        XmlNodeRef child = nullptr;
        EXPECT_EQ(c.status, qxXMLDomElement_getChildByName(&child, c.name, root));
        if (c.value)
        {
            // Stops here on a null child, because valueOf needs a real element. The free at the
            // end of the loop also runs for the failed lookup, with a null reference.
            ASSERT_NE(nullptr, child);
            EXPECT_EQ(c.value, valueOf(child));
        }
        else
            EXPECT_EQ(nullptr, child);
        mdlXMLDomNode_free(child);
    }

    // an empty value stays null
    XmlNodeRef empty = qxXMLDomElement_addElementMSWCharP("Empty", L"", root, dom);
    MSWChar* value = nullptr;
    // The status is success although no text comes back, so a caller has to test the pointer as
    // well as the status.
    EXPECT_EQ(0, qxXMLDomElement_getValueMSWCharP(&value, empty));
    EXPECT_EQ(nullptr, value);
    mdlXMLDomNode_free(empty);
}

TEST_F(Xml, TypedAttributesThroughASavedFile)
{
    // A byte of 5 is deliberately neither 0 nor 1: it is written as "true" and read back as 1, so
    // a boolean keeps its truth but not its number.
    unsigned char five = 5;
    Int32 number = -7;
    double ratio = 0.125;
    ASSERT_EQ(SUCCESS, qxXMLDomElement_addAttribute(root, XMLDATATYPE_BOOLEAN, "UseScale", &five));
    ASSERT_EQ(SUCCESS, qxXMLDomElement_addAttribute(root, XMLDATATYPE_INT32, "iMode", &number));
    ASSERT_EQ(SUCCESS, qxXMLDomElement_addAttribute(root, XMLDATATYPE_DOUBLE, "Ratio", &ratio));
    // The literal is split before the last letter because a hex escape takes in as many hex digits
    // as follow, and e is one of them. The two escaped bytes form one letter in UTF-8.
    ASSERT_EQ(SUCCESS, qxXMLDomElement_addAttribute(root, XMLDATATYPE_STRING, "cDir", "C:\\Stra\xC3\x9F" "e"));
    ASSERT_EQ(SUCCESS, qxXMLDomElement_addAttribute(root, XMLDATATYPE_WIDESTRING, "Name", L"Roads & rails"));
    ASSERT_EQ(0, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/out/s.xml"), nullptr, nullptr, L"UTF-8", false, true, true, TEXT("Settings")));
    EXPECT_NE(std::string::npos, bytes("out/s.xml").find("UseScale=\"true\""));

    // The attributes are read from a second document loaded from the file, so the checks cover the
    // written text and not values still held by dom.
    XmlDomRef loaded = nullptr;
    XmlNodeRef element = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_create(&loaded));
    ASSERT_EQ(SUCCESS, mdlXMLDom_load(loaded, L"Q:/out/s.xml"));
    ASSERT_EQ(SUCCESS, mdlXMLDom_getRootElement(&element, loaded));

    // The targets start with values other than the expected ones (9 against 1, 0 against -7), so a
    // reader that reports success without writing is noticed.
    unsigned char flag = 9;
    int size = 1;
    EXPECT_EQ(SUCCESS, qxXMLDomElement_getAttrib(&flag, &size, element, "UseScale", XMLDATATYPE_BOOLEAN));
    EXPECT_EQ(1, flag);
    Int32 readNumber = 0;
    EXPECT_EQ(SUCCESS, qxXMLDomElement_getAttribExt(&readNumber, sizeof readNumber, element, "iMode", XMLDATATYPE_INT32));
    EXPECT_EQ(-7, readNumber);
    double readRatio = 0;
    size = sizeof readRatio;
    EXPECT_EQ(SUCCESS, qxXMLDomElement_getAttrib(&readRatio, &size, element, "Ratio", XMLDATATYPE_DOUBLE));
    EXPECT_EQ(0.125, readRatio);

    // texts: terminated at the length read, cut to the buffer's size
    char dirA[64];
    // For texts the size is the buffer's capacity on the way in and the length without terminator
    // on the way out. Here 64 becomes 10: seven characters up to "Stra", two bytes for the next
    // letter and one for the last.
    size = sizeof dirA;
    EXPECT_EQ(0, qxXMLDomElement_getAttrib(dirA, &size, element, "cDir", XMLDATATYPE_STRING));
    EXPECT_STREQ("C:\\Stra\xC3\x9F" "e", dirA);
    EXPECT_EQ(10, size);
    MSWChar name[6];
    // The capacity counts characters, not bytes, so sizeof would overstate the buffer. Six places
    // hold the five letters of Roads and the terminator; the other eight characters of the value
    // are cut without an error.
    size = 6;
    EXPECT_EQ(0, qxXMLDomElement_getAttrib(name, &size, element, "Name", XMLDATATYPE_WIDESTRING));
    EXPECT_STREQ(L"Roads", name);
    TChar nameT[64];
    size = 64;
    EXPECT_EQ(0, qxXMLDomElement_getAttribQXTString(nameT, &size, element, "Name"));
    EXPECT_EQ(TEXT("Roads & rails"), std::basic_string<TChar>(nameT));
    // A capacity of zero is refused with a status. Because size is both input and output, it has
    // to be set again before the next call.
    size = 0;
    EXPECT_EQ(32768, qxXMLDomElement_getAttribQXTString(nameT, &size, element, "Name"));
    size = 64;
    // Attribute names are case exact, as element names are: cdir does not find cDir.
    EXPECT_EQ(MDLERR_NOTFOUND, qxXMLDomElement_getAttribCharString(dirA, &size, element, L"cdir"));

    mdlXMLDomNode_free(element);
    mdlXMLDom_free(loaded);
}

TEST_F(Xml, ReportRowsFillTheTemplateColumns)
{
    // <Settings><Row><Feature>Kerb</Feature><Colour>3</Colour><Note>x</Note></Row><Row><Other>y</Other></Row></Settings>
    XmlNodeRef row1 = qxXMLDomElement_addElementMSWCharP("Row", L"", root, dom);
    XmlNodeRef row2 = qxXMLDomElement_addElementMSWCharP("Row", L"", root, dom);
    for (XmlNodeRef e : {qxXMLDomElement_addElementMSWCharP("Feature", L"Kerb", row1, dom),
                         qxXMLDomElement_addElementMSWCharP("Colour", L"3", row1, dom),
                         qxXMLDomElement_addElementMSWCharP("Note", L"x", row1, dom),
                         qxXMLDomElement_addElementMSWCharP("Other", L"y", row2, dom)})
        mdlXMLDomNode_free(e);
    // Releasing a reference does not take the element out of the tree, as the rows read further
    // down show.
    mdlXMLDomNode_free(row1);
    mdlXMLDomNode_free(row2);

    // The template borrows these stack arrays, so it must not be given to qxXMLTools_freeSQLDataT,
    // which releases what a filled row holds.
    MSWChar feature[] = L"Feature", level[] = L"Level", colour[] = L"Colour";
    MSWChar* names[] = {feature, level, colour};
    Int16 types[] = {12, 12, 4};
    MS_sqlda templ = {};
    templ.numColumns = 3;
    templ.name = names;
    templ.type = types;

    XmlNodeListRef rows = nullptr;
    XmlNodeRef current = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getChildNodes(&rows, root));
    ASSERT_EQ(SUCCESS, mdlXMLDomNodeList_getNextNode(&current, rows));

    MS_sqlda row = {};
    // The children of the current row are matched by name to the template's columns. Feature fills
    // column 0 and Colour column 2, Level has no child and stays null in column 1, and Note has no
    // column and is dropped. The row keeps the template's three columns and types, and current is
    // moved on.
    EXPECT_EQ(0, qxXMLTools_fillSQLDataFromNode(&row, &templ, &current, rows, dom));
    ASSERT_EQ(3, row.numColumns);
    EXPECT_STREQ(L"Feature", row.name[0]);
    EXPECT_STREQ(L"Kerb", row.value[0]);
    EXPECT_EQ(nullptr, row.name[1]);
    EXPECT_EQ(nullptr, row.value[1]);
    EXPECT_STREQ(L"3", row.value[2]);
    EXPECT_EQ(4, row.type[2]);
    EXPECT_EQ(0, qxXMLTools_freeSQLDataT(&row));
    EXPECT_EQ(nullptr, row.name);
    ASSERT_NE(nullptr, current);   // moved to the second row

    // The second row holds just Other, which no column asks for, so the result is 1, yet current
    // still advances and becomes null at the end of the list.
    EXPECT_EQ(1, qxXMLTools_fillSQLDataFromNode(&row, &templ, &current, rows, dom));
    EXPECT_EQ(nullptr, current);   // the end of the list
    qxXMLTools_freeSQLDataT(&row);
    // With no current node the result is again 1. The status alone therefore does not tell an
    // unmatched row from the end of the list; a reading loop has to look at current.
    EXPECT_EQ(1, qxXMLTools_fillSQLDataFromNode(&row, &templ, &current, rows, dom));
    mdlXMLDomNodeList_free(rows);

    // The column count must be set before allocating; zero is refused.
    row.numColumns = 0;
    EXPECT_EQ(32768, qxXMLTools_allocateSQLDataT(&row));

    // a template without columns reads nothing from a row but still moves to the next one
    const MS_sqlda none = {};
    // The first list was used up and freed, so a new one is needed to start again at the first
    // row.
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getChildNodes(&rows, root));
    ASSERT_EQ(SUCCESS, mdlXMLDomNodeList_getNextNode(&current, rows));
    EXPECT_EQ(1, qxXMLTools_fillSQLDataFromNode(&row, &none, &current, rows, dom));
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(1, qxXMLTools_fillSQLDataFromNode(&row, &none, &current, rows, dom));
    EXPECT_EQ(nullptr, current);
    qxXMLTools_freeSQLDataT(&row);
    mdlXMLDomNodeList_free(rows);
}

TEST_F(Xml, TypeMappingBothWays)
{
    // Each pair is a code given and the code expected. The two mappings are not inverses: XML type
    // 1 gives database type 1, which gives XML type 2, and 4 gives 4, which gives 3. A type sent
    // both ways may come back changed.
    const int xmlToDb[][2] = {{1, 1}, {2, 1}, {3, 4}, {4, 4}, {5, 2}, {6, 4}, {7, 3}, {8, 4}, {9, 4}, {10, 1}};
    for (const auto& c : xmlToDb)
        EXPECT_EQ(c[1], qxXMLTools_getDBTypeFromXmlType(c[0])) << c[0];
    const int dbToXml[][2] = {{1, 2}, {2, 5}, {3, 7}, {4, 3}, {5, 1}, {6, 6}, {12, 1}};
    for (const auto& c : dbToXml)
        EXPECT_EQ(c[1], qxXMLTools_getXmlTypeFromDBType(c[0])) << c[0];
}

TEST_F(Xml, SaveAsksToRetryAndStopsOnCancel)
{
    // A plain file holds the name a folder would need, so blocker/sub cannot be made whatever
    // rights the test runs with. The first answer retries and the second gives up, hence two
    // boxes.
    write("blocker", "a file where a folder should be");
    hostTesting::pushAnswer(3);
    hostTesting::pushAnswer(4);
    EXPECT_EQ(32768, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/blocker/sub/out.xml"), nullptr, nullptr, L"UTF-8",
                                   false, true, false, TEXT("Report")));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    // The second box is the one shown after the retry, so the same full question is asked again.
    // Its path is the folder with a trailing slash, without the file name, and Report comes from
    // the last argument.
    const auto& box = hostTesting::messageBoxes()[1];
    EXPECT_EQ(-112, box.id);
    EXPECT_EQ(3, box.icon);
    EXPECT_EQ(L"ERROR: Couldn't create Report folder at location:\n 'Q:/blocker/sub/'\n\nPlease check that you have the "
              L"necessary privileges to create folders in this location.\n\nRetry?",
              box.text);

    // a folder that can be made is made; a file that cannot be written asks with its own text
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(0, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/new/deep/out.xml"), nullptr, nullptr, nullptr, false,
                               false, false, TEXT("Report")));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Settings/>", bytes("new/deep/out.xml"));
    // A folder with the target's own name lets the data be written beside it but blocks the final
    // replacement, so the failure comes late and the .new file has to be cleaned up.
    fs::create_directories(dir / "out/taken.xml");
    hostTesting::pushAnswer(4);
    // written beside it, the new file cannot take the folder's place
    EXPECT_EQ(QX_ERROR, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/out/taken.xml"), nullptr, nullptr, L"UTF-8",
                                      false, true, false, TEXT("Report")));
    EXPECT_FALSE(fs::exists(dir / "out/taken.xml.new"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: Couldn't write to XML output file:\n 'Q:/out/taken.xml'"));
}

// A write that fails once the file has grown past a size: the save fails part-way.
struct FileSizeLimit
{
    // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by
    // default; ignored, it lets the write return an error that the save can handle. Just the soft
    // limit changes, so it can be raised again without special rights.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back before the signal handler, so at no moment can the small limit meet the
    // default signal action.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

TEST_F(Xml, ASaveThatFailsPartWayLeavesTheOldFile)
{
    write("out/kept.xml", "<Settings>old</Settings>");
    // 20000 characters far exceed the limit of 4096 bytes set below, so the save has begun writing
    // when it fails.
    mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("Long", std::wstring(20000, L'x').c_str(), root, dom));
    {
        // The limit holds for the whole process, so the block ends it before the files are
        // inspected and before the second save.
        FileSizeLimit limit(4096);
        hostTesting::pushAnswer(4);   // no retry
        EXPECT_NE(0, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/out/kept.xml"), nullptr, nullptr, L"UTF-8", false,
                                   true, false, TEXT("Settings")));
    }
    EXPECT_EQ("<Settings>old</Settings>", bytes("out/kept.xml"));
    EXPECT_FALSE(fs::exists(dir / "out/kept.xml.new"));
    // the same save with room replaces it whole
    ASSERT_EQ(0, qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/out/kept.xml"), nullptr, nullptr, L"UTF-8", false,
                               true, false, TEXT("Settings")));
    // Looking for the closing tag right after the long text shows that the tail was written too.
    EXPECT_NE(std::string::npos, bytes("out/kept.xml").find(std::string(20000, 'x') + "</Long>"));
    EXPECT_FALSE(fs::exists(dir / "out/kept.xml.new"));
}

// keys the file could not give back are refused, and the file already there is kept
TEST_F(Xml, KeyValuesExportRefusesKeysThatDoNotReadBack)
{
    // These sit on both sides of the longest name that can be read back, 256 characters. The case
    // table borrows their text, so they have to outlive it.
    const std::string longest(256, 'k'), tooLong(257, 'k');
    struct Case { const char* what; std::vector<const char*> keys; int status; } cases[] = {
        {"a blank", {"Name", "Two words"}, QX_ERROR},
        {"a leading digit", {"1st"}, QX_ERROR},
        {"a colon", {"qm:Name"}, QX_ERROR},
        {"a markup character", {"a<b"}, QX_ERROR},
        {"empty", {""}, QX_ERROR},
        {"repeated", {"Name", "Count", "Name"}, QX_ERROR},
        {"longer than a name is read", {tooLong.c_str()}, QX_ERROR},
        {"names", {"Name", "_x-1.2", "a.b", longest.c_str()}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        write("out/pairs.xml", "kept");
        QXLIB_XMLKeyValues list;
        qxXMLTools_initKeyValues(&list);
        // Adding accepts each of these keys, even a repeated one; the check is made for the whole
        // list at export, before the existing file is touched.
        for (const char* key : c.keys)
            ASSERT_EQ(0, qxXMLTools_addKeyValueWcsString(&list, key, L"v"));
        EXPECT_EQ(c.status, qxXMLTools_exportKeyValueList(&list, TEXT("Q:/out/pairs.xml")));
        if (c.status != 0)
            EXPECT_EQ("kept", bytes("out/pairs.xml"));
        else
        {
            QXLIB_XMLKeyValues back;
            qxXMLTools_initKeyValues(&back);
            ASSERT_EQ(0, qxXMLTools_importKeyValueList(&back, TEXT("Q:/out/pairs.xml")));
            ASSERT_EQ(list.count, back.count);
            for (UInt64 i = 0; i < back.count; i++)
                EXPECT_STREQ(list.keys[i], back.keys[i]);
            qxXMLTools_destroyKeyValues(&back);
        }
        EXPECT_FALSE(fs::exists(dir / "out/pairs.xml.new"));
        qxXMLTools_destroyKeyValues(&list);
    }
}

TEST_F(Xml, KeyValuesExportThenImportGiveThePairsBack)
{
    QXLIB_XMLKeyValues list;
    qxXMLTools_initKeyValues(&list);
    // Destroying a list that was just initialised is allowed, and the list can be filled
    // afterwards without initialising it again.
    EXPECT_EQ(0, qxXMLTools_destroyKeyValues(&list));
    EXPECT_EQ(0, qxXMLTools_addKeyValueQXTCharString(&list, "Name", TEXT("Roads & \"rails\"")));
    // Numbers are kept as text: -12 becomes "-12" and 2.5 becomes "2.50000", with five decimals
    // where the element adder writes six. The null key further down is refused and adds nothing,
    // so three pairs are exported.
    EXPECT_EQ(0, qxXMLTools_addKeyValueInt32(&list, "Count", -12));
    EXPECT_EQ(0, qxXMLTools_addKeyValueDouble(&list, "Scale", 2.5));
    EXPECT_EQ(32768, qxXMLTools_addKeyValueMbsString(&list, nullptr, "x"));
    ASSERT_EQ(0, qxXMLTools_exportKeyValueList(&list, TEXT("Q:/out/pairs.xml")));
    EXPECT_EQ(0u, bytes("out/pairs.xml").find("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report>"));

    QXLIB_XMLKeyValues back;
    qxXMLTools_initKeyValues(&back);
    ASSERT_EQ(0, qxXMLTools_importKeyValueList(&back, TEXT("Q:/out/pairs.xml")));
    ASSERT_EQ(3u, back.count);
    const wchar_t* expected[][2] = {{L"Name", L"Roads & \"rails\""}, {L"Count", L"-12"}, {L"Scale", L"2.50000"}};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_STREQ(expected[i][0], back.keys[i]);
        EXPECT_STREQ(expected[i][1], back.values[i]);
        // Each pair comes back with type 2, whichever adder made it.
        EXPECT_EQ(2u, back.types[i]);
    }
    qxXMLTools_destroyKeyValues(&back);
    qxXMLTools_destroyKeyValues(&list);
    EXPECT_EQ(0u, list.count);
    EXPECT_EQ(nullptr, list.keys);

    // childless child elements are pairs too, a long value is read whole; elements with children are not
    std::string longValue(1500, 'v');
    // Group has a child and is skipped, and X inside it is not picked up either, which leaves
    // three pairs. Unlike the element getter, the import gives an empty string for Empty, not
    // null.
    write("elements.xml", "<Report><Scale>1:500</Scale><Group><X/></Group><Long>" + longValue + "</Long><Empty/></Report>");
    ASSERT_EQ(0, qxXMLTools_importKeyValueList(&back, TEXT("Q:/elements.xml")));
    ASSERT_EQ(3u, back.count);
    EXPECT_STREQ(L"Scale", back.keys[0]);
    EXPECT_STREQ(L"1:500", back.values[0]);
    EXPECT_EQ(std::wstring(1500, L'v'), back.values[1]);
    EXPECT_STREQ(L"Empty", back.keys[2]);
    EXPECT_STREQ(L"", back.values[2]);
    qxXMLTools_destroyKeyValues(&back);

    // The three failures have separate results: a tag that does not match, a file that is not
    // there and an empty path. None of them adds a pair, so nothing has to be destroyed
    // afterwards.
    write("broken.xml", "<Report><Rows></Report>");
    EXPECT_EQ(MDLERR_XMLPARSEERROR, qxXMLTools_importKeyValueList(&back, TEXT("Q:/broken.xml")));
    EXPECT_EQ(MDLERR_NOSUCHFILE, qxXMLTools_importKeyValueList(&back, TEXT("Q:/missing.xml")));
    EXPECT_EQ(32768, qxXMLTools_importKeyValueList(&back, TEXT("")));
    EXPECT_EQ(0u, back.count);
}

} // namespace
