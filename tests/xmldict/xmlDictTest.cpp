// XML dictionaries: a table written, changed on disk and imported again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>
#include "common/faultSweep.h"
#include "common/forestFixture.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"
#include "fDict.h"
#include "fXmlDict.h"
#include "fileDictNames.h"
#include "featureForest.h"
#include "fteDialogAccess.h"
#include "mdlDialog.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "qxFeature.h"
#include "qxList.h"
#include "qxXMLDomElement.h"
#include "users.h"
#include "winUser.h"

namespace xmldicttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Binary mode keeps the bytes as they are, which the comparisons with an old file rely on. A file
// that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete on return. Existing content is replaced.
void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Logged in with the edit right, a graphical run, the message log in a folder of the
// test's own; the table ROADS to write and an empty table loaded to import into.
class XmlDict : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    void SetUp() override
    {
        openLogFolder();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearWinMessageBoxes();
        // The login, rights and run mode are process-wide settings. TearDown puts them back to the
        // logged-out, non-graphical values so that the next test does not inherit them.
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;

        // The tree has eight nodes under the root: Kerb, the group Signs with Stop and Yield, a
        // separator, the flagged Temporary with one child, and Lamp. The tests count on this order
        // and on Lamp being the last sibling.
        roads = forest.table("ROADS");
        Forest::add(roads, "Kerb \xE9")->dialog.required.iElementType = 4;   // Windows-1252
        Feature* signs = Forest::group(roads, "Signs");
        Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Text)->dialog.required.iElementType = 17;
        Forest::add(signs, "Yield")->dialog.required.iElementType = 4;
        Forest::add(roads, "", 0, QXFEATURE_TYPE_Separator);
        Feature* temporary = Forest::add(roads, "Temporary", QXFEATURE_FLAG_Flagged);
        Forest::add(temporary, "Under temporary")->dialog.required.iElementType = 4;
        Forest::add(roads, "Lamp", 0, QXFEATURE_TYPE_Cell)->dialog.required.iElementType = 2;
        // Ids follow the finished tree, so this comes after the last add; a test that adds
        // features has to renumber again before it saves.
        forest.renumber();
        // The record just points into the forest, so features a test adds later are part of the
        // next save without touching info.
        info.pRoot = roads;
        std::strcpy(info.cShortNameA, "ROADS");
        std::strcpy(info.cDescrA, "Roads \xE9");
        std::strcpy(info.cVersionA, "2.9");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");

        // The import puts its features under the list the global setting points to, so the test's
        // own empty list is swapped in and the earlier pointer kept for TearDown.
        target = featureTable_createList(L"Target");
        savedForest = gSettings.featureForest;
        gSettings.featureForest = target;
    }
    void TearDown() override
    {
        // The global pointer is restored before the target is destroyed, so it does not point to
        // freed features in between.
        gSettings.featureForest = savedForest;
        featureTable_destroyList(&target);
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        hostTesting::clearAnswers();
        closeLogFolder();
    }

    fs::path file(const char* name) const { return temp->path() / name; }

    // The import takes no path: it asks a file chooser, so the answer has to be queued before the
    // call. Messages stay recorded in the host for the caller to check.
    bool import(const fs::path& path)
    {
        hostTesting::pushFileAnswer(path.wstring());
        return fXmlDict_importDictionary();
    }

    /* The table saved to path, its text altered, then imported into an emptied target. */
    template <class Change> bool importAltered(const fs::path& path, Change change)
    {
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded instead, and the comma supplies the false that is returned.
        if (!fXmlDict_saveTable(&info, path.wstring().c_str()))
            return ADD_FAILURE() << "the table could not be saved", false;
        writeText(path, change(readText(path)));
        // Clearing after the save leaves just the import's boxes to be judged. The target's
        // children are destroyed but its root is kept, because the global setting still points to
        // it.
        hostTesting::clearWinMessageBoxes();
        featureTable_destroyList(&target->pFirstChild);
        return import(path);
    }

    // Title and text are gathered as pairs so that one comparison checks the number, order and
    // wording of the boxes. The button and icon flags are not part of it.
    std::vector<std::pair<std::wstring, std::wstring>> winBoxes() const
    {
        std::vector<std::pair<std::wstring, std::wstring>> boxes;
        for (const auto& box : hostTesting::winMessageBoxes())
            boxes.emplace_back(box.title, box.text);
        return boxes;
    }

    Forest forest;
    Feature* roads = nullptr;
    FEATURE_TABLE_INFO info{};
    Feature* target = nullptr;
    Feature* savedForest = nullptr;
};

// A table saved over a shared file leaves it shared, in either dictionary form.
TEST_F(XmlDict, SavesKeepTheFilesPermissions)
{
    using P = fs::perms;
    // Read and write for the owner, read for everyone else. A save that puts a newly written file
    // in the old one's place has to carry these bits over, or other users would lose access to the
    // dictionary.
    const P shared = P::owner_read | P::owner_write | P::group_read | P::others_read;
    // The two savers report success differently, one with true and the other with 0; the lambdas
    // bring both to a bool so that one loop can check them.
    const std::vector<std::pair<fs::path, std::function<bool(const fs::path&)>>> saves = {
        {file("roads.xml"), [&](const fs::path& p) { return fXmlDict_saveTable(&info, p.wstring().c_str()); }},
        {file("roads.dict"),
         [&](const fs::path& p) { return fDict_saveDictionary(&info, p.wstring().c_str(), "Acme", FDICT_FORMAT) == 0; }},
    };
    for (const auto& [path, save] : saves)
    {
        SCOPED_TRACE(path.filename().string());
        writeText(path, "old");
        fs::permissions(path, shared);
        ASSERT_TRUE(save(path));
        EXPECT_EQ(shared, fs::status(path).permissions());
        // Shows that the file was really rewritten; unchanged permissions would prove nothing if
        // the save had written nothing.
        EXPECT_NE("old", readText(path));
    }
}

// The save swept over the stand-in's injected faults, over an existing file and as a new
// one: the new file whole and success, or a failure with the old one byte for byte and
// nothing beside it; ended at each call, the next save finds old or new and leaves
// nothing beside.
TEST_F(XmlDict, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    gSettings.graphicsMode = false;   // a file that cannot be written is not retried
    const fs::path folder = file("tables"), path = folder / "roads.xml";
    fs::create_directories(folder);
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    const std::vector<fs::path> watched = {folder};
    // The snapshot is taken before Bollard is added, so the old and the new file differ in content
    // and the sweep can tell which of them it finds.
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    Forest::add(roads, "Bollard")->dialog.required.iElementType = 4;
    forest.renumber();
    const auto save = [&] { return fXmlDict_saveTable(&info, path.wstring().c_str()); };
    // Each job pairs a reset with the save. The first reset puts the earlier file back; the second
    // restores an empty snapshot, so the save starts without a file.
    qmtest::SweepJob jobs[] = {
        {"over the old file", watched, [&] { qmtest::restore(watched, earlier); }, save},
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
}

TEST_F(XmlDict, ExportedTableImportsAgainWithItsTreeAndNewIds)
{
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    // the flagged feature is left out; its child is kept
    EXPECT_EQ(std::string::npos, readText(path).find("<Feature>Temporary<"));

    ASSERT_TRUE(import(path));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());   // the checksum holds
    // a separator's row has no name, which the row reader makes a blank; the flagged
    // feature's child goes under the root
    ASSERT_EQ("Kerb \xE9,Signs(Stop,Yield), ,Under temporary,Lamp", foresttest::chainShape(target->pFirstChild, target));
    const Feature* kerb = target->pFirstChild;
    const Feature* signs = kerb->pNext;
    const Feature* separator = signs->pNext;
    EXPECT_TRUE(feature_isGroup(signs));
    EXPECT_EQ(QXFEATURE_TYPE_Text, signs->pFirstChild->dialog.iType);
    EXPECT_EQ(QXFEATURE_TYPE_Separator, separator->dialog.iType);
    // Two steps after the separator, past Under temporary, comes Lamp.
    EXPECT_EQ(QXFEATURE_TYPE_Cell, separator->pNext->pNext->dialog.iType);
    // the forest's ids in walk order after the target root's
    int id = 1;
    for (const Feature* f : std::initializer_list<const Feature*>{kerb, signs, signs->pFirstChild, signs->pFirstChild->pNext, separator})
        EXPECT_EQ(id++, f->iId) << f->dialog.cNameA;
}

TEST_F(XmlDict, HeaderCarriesTheTableRecordAndTheVornelLine)
{
    // VORNEL=True and a bare TRUE are both written in the full form with a line break inside the
    // element. The empty text falls back to VORNEL=False, written without that line break.
    struct Case { const char* vornel; const char* written; } cases[] = {
        {"VORNEL=True", "<AdditionalFlags>VORNEL=True\n</AdditionalFlags>"},
        {"TRUE", "<AdditionalFlags>VORNEL=True\n</AdditionalFlags>"},
        {"VORNEL=False", "<AdditionalFlags>VORNEL=False</AdditionalFlags>"},
        {"", "<AdditionalFlags>VORNEL=False</AdditionalFlags>"},
    };
    for (const Case& c : cases)
    {
        std::strcpy(info.cIsVORNELA, c.vornel);
        // The same file is saved over on each pass, so the text read below belongs to the current
        // case.
        const fs::path path = file("header.xml");
        ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
        const std::string text = readText(path);
        EXPECT_NE(std::string::npos, text.find(c.written)) << c.vornel << "\n" << text;
        EXPECT_NE(std::string::npos,
                  text.find("<Type>Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);</Type>"));
        // Of the eight nodes below the root one is flagged, which leaves 7; the group and the
        // separator count as features.
        EXPECT_NE(std::string::npos, text.find("<NumberOfFeatures>7</NumberOfFeatures>"));   // not the flagged one
        // The description is held as one Windows-1252 byte, E9, and written as the two bytes C3
        // A9, so the text is converted and not copied.
        EXPECT_NE(std::string::npos, text.find("<Description>Roads \xC3\xA9</Description>"));   // UTF-8
        EXPECT_NE(std::string::npos, text.find("<DictVersion>2.9</DictVersion>"));
    }
}

// XMLExtraInfo repeats the Extra_Info settings for readers of the document; text-only
// ranges only for text kinds.
TEST_F(XmlDict, ExtraInfoIsRepeatedAsElements)
{
    // Stop and Yield get identical range and scale settings, so a difference in their output below
    // can come from their kind alone.
    Feature* signs = roads->pFirstChild->pNext;
    for (Feature* f : {signs->pFirstChild, signs->pFirstChild->pNext})   // Stop (text), Yield (linear)
    {
        f->dialog.checks.iLevelRange = 1;
        std::strcpy(f->dialog.cLevelRangeA, "Kerb*");
        f->dialog.checks.iTextWidthRange = 1;
        std::strcpy(f->dialog.cTextWidthRangeA, "1-2");
        f->dialog.checks.biScaleLock = 1;
        f->dialog.iCustomKeyinOrder = -1;
    }
    // The tag set and the component limit go to Stop alone, so Yield also shows what is written
    // when they are off.
    Feature* stop = signs->pFirstChild;
    stop->dialog.checks.biTagSets = 1;
    std::strcpy(stop->dialog.required.cTagSetsA, "Asset");
    stop->dialog.iTagWildcardLevel = 2;
    stop->dialog.checks.iMaxSize = 1;
    stop->dialog.required.dComponentCount = 12;
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    // Blanks between two tags are removed so that the expected texts do not depend on indentation.
    // Text inside an element is untouched, as the pattern needs a closing and an opening bracket
    // around the blanks.
    const std::string text = std::regex_replace(readText(path), std::regex(">\\s+<"), "><");
    // the first XMLExtraInfo after the feature's name is its own
    auto extraInfoOf = [&text](const char* name) {
        const size_t at = text.find(std::string("<Feature>") + name + "</Feature>");
        const size_t from = text.find("<XMLExtraInfo>", at), to = text.find("</XMLExtraInfo>", from);
        return at == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from + 15);
    };
    // Stop is a text, so its text width and scale lock appear. The 12 is its component count, and
    // the 2 in the last regex element is its tag wildcard level.
    EXPECT_EQ("<XMLExtraInfo><Range><lv>Kerb*</lv><tw>1-2</tw><scalelock>1</scalelock><regex>0</regex></Range>"
              "<Properties><maxcomps>12</maxcomps></Properties><Tags><set>Asset</set><regex>2</regex></Tags>"
              "</XMLExtraInfo>",
              extraInfoOf("Stop"));
    // Yield has the same text width and scale lock set, but being linear it loses both. Properties
    // is still written, empty, while Tags is left out altogether.
    EXPECT_EQ("<XMLExtraInfo><Range><lv>Kerb*</lv><regex>0</regex></Range><Properties /></XMLExtraInfo>",
              extraInfoOf("Yield"));
}

// The saved file changed before the import: what is told, and whether anything is imported.
TEST_F(XmlDict, DamagedDocumentsAreToldAndImportedOrRefused)
{
    const std::pair<std::wstring, std::wstring> mismatch{L"Loading Xml Dictionary.", L"CRC checksum mismatch."};
    const std::pair<std::wstring, std::wstring> noCrc{L"Loading Xml Dictionary.", L"Missing CRC."};
    const std::pair<std::wstring, std::wstring> noHeader{L"Error",
                                                         L"Missing header information in dictionary xml file."};
    const std::pair<std::wstring, std::wstring> noTable{L"Error", L"Missing feature table node in dictionary xml file."};
    const std::pair<std::wstring, std::wstring> notXml{L"Error", L"Selected file is not valid dictionary xml file."};
    // Builds a change that deletes each match of a pattern. The patterns use [\s\S] to span line
    // breaks, which a dot does not match in this regex grammar.
    auto drop = [](const char* pattern) {
        return [pattern](std::string text) { return std::regex_replace(text, std::regex(pattern), ""); };
    };
    struct Case
    {
        const char* name;
        std::function<std::string(std::string)> change;
        std::vector<std::pair<std::wstring, std::wstring>> told;
        // The flag is separate from the messages because a box does not mean refusal: a wrong or
        // missing checksum is told and the import goes on, while a missing header or table stops
        // it.
        bool imported;
    } cases[] = {
        {"unchanged", [](std::string t) { return t; }, {}, true},
        {"hexadecimal checksum",
         [](std::string t) {
             // The same number is rewritten in base 16, 255 as 0xff for instance, so the checksum
             // still holds if the reader takes both forms. The match refers into t, which stays
             // alive and unchanged until the replacement is returned.
             std::smatch m;
             const std::regex crc("CRC=\"([0-9]+)\"");
             std::regex_search(t, m, crc);
             char hex[32];
             std::snprintf(hex, sizeof hex, "CRC=\"0x%lx\"", std::stoul(m[1].str()));
             return std::regex_replace(t, crc, hex);
         },
         {},
         true},
        {"one character inside", [](std::string t) { return std::regex_replace(t, std::regex("Yield"), "Yielt"); },
         {mismatch}, true},
        {"no checksum", drop("<CRCchecksum[^>]*/>"), {noCrc}, true},
        {"no header", drop("<Header>[\\s\\S]*</Header>"), {mismatch, noHeader}, false},
        {"no table", drop("<FeatureTable[\\s\\S]*</FeatureTable>"), {mismatch, noTable}, false},
        {"not XML", [](std::string) { return std::string("Quillmarsh V4 <"); }, {notXml}, false},
    };
    const fs::path path = file("roads.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target is emptied before each import, so features found in it afterwards come from
        // this case alone.
        EXPECT_EQ(c.imported, importAltered(path, c.change));
        EXPECT_EQ(c.told, winBoxes());
        EXPECT_EQ(c.imported, target->pFirstChild != nullptr);
        for (const auto& box : hostTesting::winMessageBoxes())
            EXPECT_EQ(unsigned(MB_OK | MB_ICONWARNING), box.type);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(XmlDict, CompletionBarOnlyForLongGraphicalImports)
{
    // Fifty features are the most that import without a bar and 51 the fewest that show one; each
    // count is run in both modes because the bar also needs a graphical run.
    for (int features : {50, 51})
        for (bool graphical : {false, true})
        {
            SCOPED_TRACE(std::to_string(features) + (graphical ? " graphical" : ""));
            // A new forest is made on each pass, and the table record is a copy of info with just
            // its root exchanged, so the fixture's own table is unaffected.
            Forest big;
            Feature* root = big.table("BIG");
            for (int i = 0; i < features; ++i)
                Forest::add(root, ("F" + std::to_string(i)).c_str())->dialog.required.iElementType = 4;
            big.renumber();
            FEATURE_TABLE_INFO table = info;
            table.pRoot = root;
            const fs::path path = file("big.xml");
            ASSERT_TRUE(fXmlDict_saveTable(&table, path.wstring().c_str()));
            gSettings.graphicsMode = graphical;
            featureTable_destroyList(&target->pFirstChild);
            // Events are cleared after the save, so the bar entries collected below come from the
            // import.
            hostTesting::clearEvents();
            ASSERT_TRUE(import(path));
            std::vector<std::pair<long, std::wstring>> bar;
            for (const auto& e : hostTesting::events())
                if (e.kind == hostTesting::HostEvent::CompletionBar)
                    bar.emplace_back(e.value, e.text);
            if (features <= 50 || !graphical)
            {
                EXPECT_TRUE(bar.empty());
                continue;
            }
            // Guards the access to the last but one entry. The bar opens with -1 and a text naming
            // the file, and closes with -2; the value right before the close must be 100, so the
            // bar does not vanish half full.
            ASSERT_GE(bar.size(), 3u);
            EXPECT_EQ(std::make_pair(-1L, std::wstring(L"Importing Feature Table 'big.xml'")), bar.front());
            EXPECT_EQ(-2, bar.back().first);
            EXPECT_EQ(100, bar[bar.size() - 2].first);
        }
}

TEST_F(XmlDict, NonGraphicalImportLogsItsMessagesWithoutABox)
{
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    // Taking the checksum out provokes one message while the file stays importable, so both the
    // logging and the continued import can be seen.
    writeText(path, std::regex_replace(readText(path), std::regex("<CRCchecksum[^>]*/>"), ""));
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    EXPECT_TRUE(import(path));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    ASSERT_NE(nullptr, gSettings.log.pMessageLog);
    // The log is still open and buffered, so it is flushed before a second stream reads the file;
    // without this the text might not be on disk yet.
    std::fflush(gSettings.log.pMessageLog);
    EXPECT_NE(std::string::npos, readText(folder / "Error Messages.log").find("Missing CRC."));
    EXPECT_NE(nullptr, target->pFirstChild);
}

TEST_F(XmlDict, AnUnwritableTargetIsAskedAboutAndTheTableStaysModified)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    // The flag is set before the record is put into the list. From then on the test watches the
    // list's member, as that is what the save updates.
    info.biModified = 1;
    qxList_insertAfterMemberIndex(list, -1, 1, &info);
    auto* member = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, 1));

    writeText(file("blocked"), "");   // a file where the folder should be
    hostTesting::pushAnswer(4);       // Cancel
    // The save is given a folder and makes the file name from the table's short name, which is why
    // the message speaks of ROADS.xml inside blocked.
    fXmlDict_saveTableList(list, file("blocked").wstring().c_str());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: The dictionary file could not be saved:\n\n'" +
                                                           (file("blocked") / "ROADS.xml").wstring() + L"'"));
    // After the refused save the table still counts as modified, so the unsaved changes are not
    // forgotten; the save below that succeeds resets the flag.
    EXPECT_EQ(1, member->biModified);

    hostTesting::clearMessageBoxes();
    fXmlDict_saveTableList(list, temp->path().wstring().c_str());
    EXPECT_TRUE(fs::exists(file("ROADS.xml")));
    EXPECT_EQ(0, member->biModified);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    qxList_destroy(&list);
}

// A folder node lacking one of its attributes is left out; its children keep their
// ParentId, which no longer names a feature, and go under the root.
TEST_F(XmlDict, AFolderWithoutItsAttributesIsLeftOut)
{
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    // The edit takes away one attribute and leaves the element and its children. It also makes the
    // stored checksum wrong, which is told but does not stop the import.
    writeText(path, std::regex_replace(readText(path), std::regex("Feature=\"Signs\" "), ""));
    EXPECT_TRUE(import(path));
    EXPECT_EQ("Kerb \xE9,Stop,Yield, ,Under temporary,Lamp", foresttest::chainShape(target->pFirstChild, target));
}

// Every kind of feature comes back with its kind, also with the empty element-type list a
// new feature has: the writer writes that list as an empty element.
TEST_F(XmlDict, EveryFeatureKindRoundTrips)
{
    Forest kinds;
    Feature* root = kinds.table("KINDS");
    // The names made from these kinds differ by number, so a kind that comes back wrong shows up
    // beside its own name in the comparison.
    const int types[] = {QXFEATURE_TYPE_Cell,      QXFEATURE_TYPE_Linear,    QXFEATURE_TYPE_Shape,
                         QXFEATURE_TYPE_Text,      QXFEATURE_TYPE_Command,   QXFEATURE_TYPE_Separator,
                         QXFEATURE_TYPE_Dimension, QXFEATURE_TYPE_Note,      QXFEATURE_TYPE_Hatch,
                         QXFEATURE_TYPE_3DObject,  QXFEATURE_TYPE_AnyElement};
    // the host element type the kinds drawn as one element have (cell, line, shape, text, dimension)
    const std::map<int, int> elementTypes = {{QXFEATURE_TYPE_Cell, 2},  {QXFEATURE_TYPE_Linear, 4},
                                             {QXFEATURE_TYPE_Shape, 6}, {QXFEATURE_TYPE_Text, 17},
                                             {QXFEATURE_TYPE_Dimension, 33}};
    for (int type : types)
    {
        Feature* f = Forest::add(root, ("Kind " + std::to_string(type)).c_str(), 0, type);
        // Kinds missing from the map keep the element type a new feature has, so they go through
        // the file with it unset by the test.
        if (elementTypes.count(type))
            f->dialog.required.iElementType = elementTypes.at(type);
    }
    // The group is added last so that it can be found as the last sibling after the import. Its
    // child covers the opposite case, an element-type list with one entry set.
    Feature* group = Forest::group(root, "Group");
    Feature* listed = Forest::add(group, "Listed", 0, QXFEATURE_TYPE_Dimension);
    listed->dialog.required.iElementType = 33;
    listed->dialog.checks.iElmTypes[33] = 1;
    kinds.renumber();
    FEATURE_TABLE_INFO table = info;
    table.pRoot = root;
    const fs::path path = file("kinds.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&table, path.wstring().c_str()));
    ASSERT_TRUE(import(path));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());

    // (name, kind), a group as -1
    auto kindsOf = [](const Feature* first) {
        std::vector<std::pair<std::string, int>> out;
        for (const Feature* f = first; f; f = f->pNext)
            out.emplace_back(f->dialog.iType == QXFEATURE_TYPE_Separator ? " " : f->dialog.cNameA,
                             feature_isGroup(f) ? -1 : f->dialog.iType);
        return out;
    };
    EXPECT_EQ(kindsOf(root->pFirstChild), kindsOf(target->pFirstChild));
    // The condition keeps an import that produced nothing from being followed through a null
    // pointer; the assertion after it then reports the failure.
    const Feature* read = target->pFirstChild ? feature_getLastSibling(target->pFirstChild)->pFirstChild : nullptr;
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(kindsOf(listed), kindsOf(read));
    EXPECT_EQ(1, read->dialog.checks.iElmTypes[33]);
}

/* Property: a feature's name and description holding any text (tabs, outer blanks, both
   quotes, '#', ';', ',', XML's own characters and non-ASCII letters) come back from the XML
   dictionary. Both are one-line fields: the row codec writes a line break as a blank. */
TEST_F(XmlDict, AnyFeatureTextsComeBack)
{
    qmtest::HazardTexts texts(40);
    const std::vector<std::wstring> names = texts.batch(40, false);
    auto bytes = [](const std::wstring& wide) {
        std::string out;
        for (wchar_t c : wide)
            out += char(c);   // the generator's letters are Windows-1252
        return out;
    };
    Forest any;
    Feature* root = any.table("ANY");
    std::vector<std::string> written;
    for (const std::wstring& name : names)
    {
        // The three markup characters are appended so that each name needs escaping, whatever the
        // generator delivers. A name already used is skipped, which keeps the names in the table
        // distinct.
        const std::string n = bytes(name) + "&<>";
        if (std::find(written.begin(), written.end(), n) != written.end())
            continue;
        written.push_back(n);
        Feature* f = Forest::add(root, n.c_str());
        f->dialog.required.iElementType = 4;
        // The copy is unchecked, so the generated text with its three added characters has to fit
        // the description field.
        std::strcpy(f->dialog.cDescrA, (bytes(texts.next(false)) + "&<>").c_str());
    }
    any.renumber();
    FEATURE_TABLE_INFO table = info;
    table.pRoot = root;
    const fs::path path = file("any.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&table, path.wstring().c_str()));
    ASSERT_TRUE(import(path));
    const Feature* read = target->pFirstChild;
    // Both lists are walked in step. When the imported one ends early, read turns null and the
    // assertion names the first feature that is missing.
    for (const Feature* f = root->pFirstChild; f; f = f->pNext, read = read ? read->pNext : nullptr)
    {
        const std::string what = testing::PrintToString(std::string(f->dialog.cNameA));
        ASSERT_NE(nullptr, read) << what;
        EXPECT_STREQ(f->dialog.cNameA, read->dialog.cNameA) << what;
        EXPECT_STREQ(f->dialog.cDescrA, read->dialog.cDescrA) << what;
    }
}

// Nodes the import leaves out are named after the rest is imported, also when the one left
// out is the file's last node; a file of nothing but such nodes imports nothing.
TEST_F(XmlDict, NodesLeftOutAreNamedAndTheRestImported)
{
    // Lamp is the last node written, and as a note it cannot be read in the oldest row form. Both
    // matter for the pattern below, which strips just its Match_Types element.
    Feature* lamp = feature_getLastSibling(roads->pFirstChild);
    lamp->dialog.iType = QXFEATURE_TYPE_Note;
    // without Match_Types a row is read in the oldest form, which holds no note
    const std::regex lastMatchTypes("<Match_Types\\s*/>(?![\\s\\S]*<Match_Types)");
    const std::wstring leftOut = L"These nodes of the dictionary xml file could not be imported:";
    const std::wstring lampText = L"\nfeature 'Lamp' (Id " + std::to_wstring(lamp->iId) + L")";
    const std::pair<std::wstring, std::wstring> mismatch{L"Loading Xml Dictionary.", L"CRC checksum mismatch."};
    struct Case
    {
        const char* name;
        // An empty shape stands for a file from which nothing is imported, and in that case the
        // import must also return false.
        std::function<std::string(std::string)> change;
        const char* shape;
        std::wstring named;
    } cases[] = {
        {"last feature refused", [&](std::string t) { return std::regex_replace(t, lastMatchTypes, ""); },
         "Kerb \xE9,Signs(Stop,Yield), ,Under temporary", lampText},
        {"folder and last feature",
         [&](std::string t) {
             // Both edits are made in one file: the folder comes first in it and so is named
             // first, and as it has lost its name the message gives just its Id.
             return std::regex_replace(std::regex_replace(t, lastMatchTypes, ""), std::regex("Feature=\"Signs\" "), "");
         },
         "Kerb \xE9,Stop,Yield, ,Under temporary", L"\nfolder (Id 2)" + lampText},
        {"nothing but a refused node",
         [&](std::string t) {
             // Cutting follows the first edit, so the positions fit the changed text. What is kept
             // is everything through the opening table tag and everything from Lamp's own node to
             // the end. Lamp stands directly under the root, so no closing folder tag is left
             // over.
             t = std::regex_replace(t, lastMatchTypes, "");
             const size_t from = t.find("<FeatureTable"), open = t.find('>', from) + 1;
             const size_t lampAt = t.rfind("<FeatureNode", t.find("<Feature>Lamp<"));
             return t.substr(0, open) + t.substr(lampAt);
         },
         "", lampText},
    };
    const fs::path path = file("roads.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shape[0] != 0, importAltered(path, c.change));
        EXPECT_EQ(c.shape, foresttest::chainShape(target->pFirstChild, target));
        // The checksum box comes first, as the file was altered in each case; the left-out nodes
        // follow in a single box, one line each.
        const std::vector<std::pair<std::wstring, std::wstring>> told = {
            mismatch, {L"Loading Xml Dictionary.", leftOut + c.named}};
        EXPECT_EQ(told, winBoxes());
    }
}

// Folders nested in the file are read without recursion; a tree deeper than an import
// takes is refused whole, with a message. The ids chain each folder to the one around it,
// or put every folder under the root.
TEST_F(XmlDict, DeepFoldersAreReadOrTheFileRefused)
{
    const std::pair<std::wstring, std::wstring> mismatch{L"Loading Xml Dictionary.", L"CRC checksum mismatch."};
    const std::pair<std::wstring, std::wstring> tooDeep{
        L"Error", L"The dictionary xml file nests features more than " + std::to_wstring(FXMLDICT_MAX_DEPTH) +
                      L" levels deep. Nothing was imported."};
    struct Case
    {
        // The XML nests to the same depth as the folder count in each case. What is limited is the
        // resulting feature tree, so 60000 nested elements are accepted when their ids put them
        // all directly under the root.
        int  folders;
        bool chained;
        bool imported;
    } cases[] = {
        {FXMLDICT_MAX_DEPTH, true, true},
        {FXMLDICT_MAX_DEPTH + 1, true, false},
        {60000, true, false},
        {60000, false, true},
    };
    const fs::path path = file("deep.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.folders) + (c.chained ? " chained" : " under the root"));
        // The file is built by hand with just a header count, the folders and a checksum, as no
        // saved table would nest its elements while placing them flat.
        std::string text = "<?xml version=\"1.0\"?><ECSchema><Header><NumberOfFeatures>" + std::to_string(c.folders) +
                           "</NumberOfFeatures></Header><FeatureTable>";
        // When chained, folder i names i - 1 as its parent, so F1 has parent 0, the root, and F3
        // hangs under F2. Otherwise each folder has parent 0.
        for (int i = 1; i <= c.folders; ++i)
            text += "<FolderNode Feature=\"F" + std::to_string(i) + "\" Description=\"\" Flags=\"24\" Type=\"0\" Id=\"" +
                    std::to_string(i) + "\" ParentId=\"" + std::to_string(c.chained ? i - 1 : 0) + "\">";
        for (int i = 1; i <= c.folders; ++i)
            text += "</FolderNode>";
        // a wrong checksum makes the import serialise the whole tree
        writeText(path, text + "</FeatureTable><CRCchecksum CRC=\"1\"/></ECSchema>");
        hostTesting::clearWinMessageBoxes();
        featureTable_destroyList(&target->pFirstChild);
        EXPECT_EQ(c.imported, import(path));
        std::vector<std::pair<std::wstring, std::wstring>> told = {mismatch};
        if (!c.imported)
            told.push_back(tooDeep);
        EXPECT_EQ(told, winBoxes());
        // Depth follows first children and width follows siblings, both in loops, so the check
        // does not recurse over a long tree either. Chained folders give the full depth and width
        // 1, flat ones the reverse, and a refused file 0 for both.
        int depth = 0, width = 0;
        for (const Feature* f = target->pFirstChild; f; f = f->pFirstChild)
            ++depth;
        for (const Feature* f = target->pFirstChild; f; f = f->pNext)
            ++width;
        EXPECT_EQ(c.imported ? (c.chained ? c.folders : 1) : 0, depth);
        EXPECT_EQ(c.imported ? (c.chained ? 1 : c.folders) : 0, width);
    }
}

// A save that fails part-way (here at the file-size limit) leaves the old file byte for
// byte and nothing beside it; the next save that can write replaces it.
TEST_F(XmlDict, AFailedSaveLeavesTheOldFile)
{
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    const std::string old = readText(path);
    // Twenty more features make the new file larger than the old one. With the limit at half the
    // old size, the save must fail before it is complete.
    for (int i = 0; i < 20; ++i)
        Forest::add(roads, ("Extra " + std::to_string(i)).c_str());
    forest.renumber();

    rlimit unlimited{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &unlimited));
    rlimit limit = unlimited;
    limit.rlim_cur = old.size() / 2;
    // SIGXFSZ would end the test program, so it is ignored before the limit is set. The answer is
    // queued beforehand too, as the failing save will ask whether to retry.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    hostTesting::pushAnswer(4);   // Cancel at the retry question
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    // The result is stored, not asserted, so that the limit and the signal handler are put back
    // before an assertion can leave the test or print.
    const bool saved = fXmlDict_saveTable(&info, path.wstring().c_str());
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(saved);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(old, readText(path));
    // Lists the files in the folder by name, so a partly written file under another name would
    // show up. Folders are passed over.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(temp->path()))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"roads.xml"}, files);

    // The later save needs no clean-up first, and the last sibling it brings back is the twentieth
    // feature added after the old file was written.
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    ASSERT_TRUE(import(path));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());
    EXPECT_EQ("Extra 19", std::string(feature_getLastSibling(target->pFirstChild)->dialog.cNameA));
}

// The header as the import reads it.
TEST_F(XmlDict, HeaderReadsItsVersionCountAndCompany)
{
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    struct Case
    {
        const char* name;
        std::function<std::string(std::string)> change;
        // This is the return value expected from the reader, which tells whether a version was
        // found. Version 8.01.69 is read as the numbers 8, 1 and 69; without one they are all 0. A
        // missing feature count is -1, which keeps it apart from a count of zero, and does not
        // alter the return value here.
        bool versioned;
        std::vector<int> version;
        int features;
    } cases[] = {
        {"as written", [](std::string t) { return t; }, true, {8, 1, 69}, 7},
        {"older writer",
         [](std::string t) { return std::regex_replace(t, std::regex("Version 8.01.69"), "Version 7.01.38"); }, true,
         {7, 1, 38}, 7},
        {"no version or count",
         [](std::string t) {
             return std::regex_replace(std::regex_replace(t, std::regex("Version [0-9.]+"), ""),
                                       std::regex("<NumberOfFeatures>[0-9]+</NumberOfFeatures>"), "");
         },
         false, {0, 0, 0}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The changed text goes to a second file, so each case starts from the untouched
        // roads.xml.
        writeText(file("header.xml"), c.change(readText(path)));
        XmlDomRef dom = nullptr;
        ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
        ASSERT_EQ(SUCCESS, mdlXMLDom_load(dom, file("header.xml").wstring().c_str()));
        XmlNodeRef schema = nullptr, header = nullptr;
        ASSERT_EQ(SUCCESS, mdlXMLDom_getRootElement(&schema, dom));
        ASSERT_EQ(QX_SUCCESS, qxXMLDomElement_getChildByName(&header, L"Header", schema));
        // The start values are the reverse of those expected when something is missing, -1 against
        // 0 for the version and 0 against -1 for the count, so a result the reader did not write
        // is noticed.
        int version[3] = {-1, -1, -1}, features = 0;
        wchar_t company[8] = L"?";
        EXPECT_EQ(c.versioned, fXmlDict_readHeader(header, version, &features, company, 8));
        EXPECT_EQ(c.version, std::vector<int>(version, version + 3));
        EXPECT_EQ(c.features, features);
        // The buffer has eight places, so the company name is cut to seven characters and
        // terminated; the expectation is cut in the same way.
        EXPECT_EQ(std::wstring(fileDict_wideName(gSettings.companyName)).substr(0, 7), company);
        mdlXMLDomNode_free(header);
        mdlXMLDomNode_free(schema);
        mdlXMLDom_free(dom);
    }
}

// The export command, which works from the open editor.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 60}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
// A minimal editor for the host to open: it carries the id of the feature table editor and a list
// box as its single item. The counts in this record and in the resource table must match their
// arrays.
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor}};
const MdlResourceTable kResources = {kEntries, 1};

class XmlExport : public XmlDict
{
protected:
    // The base set-up runs first because the folder for the dictionary variable comes from file().
    // The global table list is replaced by an empty one of the test's own, so the number of loaded
    // tables is known.
    void SetUp() override
    {
        XmlDict::SetUp();
        app = hostTesting::attachApplication(L"XMLDICTTEST", &kResources);
        hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", file("dict").wstring().c_str(), CFGVAR_LEVEL_User);
        savedList = gSettings.tableList;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    }
    // Undone in reverse: the test's list is destroyed and the earlier one put back before the
    // application is unloaded and the base fixture closes.
    void TearDown() override
    {
        qxList_destroy(&gSettings.tableList);
        gSettings.tableList = savedList;
        hostTesting::unloadApplication(app, 0);
        XmlDict::TearDown();
    }
    void load(const FEATURE_TABLE_INFO& table) { qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &table); }

    MdlDescP app = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
};

TEST_F(XmlExport, OneTableToAChosenFileSeveralIntoAChosenFolder)
{
    load(info);
    // The answer is queued before the first call on purpose. As that call returns without asking,
    // the answer is still there for the second.
    hostTesting::pushFileAnswer(file("one.xml").wstring());
    EXPECT_TRUE(fXmlDict_exportTables());   // the editor is closed: nothing asked
    EXPECT_FALSE(fs::exists(file("one.xml")));
    // The export works while the editor is open, so the dialog has to be opened before the calls
    // that should write something.
    ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));

    EXPECT_TRUE(fXmlDict_exportTables());   // the answer queued above
    // The proposed file is made from the dictionary folder and the table's short name, but the one
    // chosen is what gets written.
    EXPECT_EQ(file("dict/ROADS.xml").wstring(), hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(L"Specify XML file...", hostTesting::lastFileChooser().title);
    EXPECT_TRUE(fs::exists(file("one.xml")));

    // The second record points into this forest, so walls has to stay alive while the export walks
    // the table list.
    Forest walls;
    FEATURE_TABLE_INFO second = info;
    std::strcpy(second.cShortNameA, "WALLS");
    second.pRoot = walls.table("WALLS");
    load(second);
    fs::create_directories(file("many"));
    // With two tables the answer is taken as a folder, and each file is named after its table's
    // short name.
    hostTesting::pushFileAnswer(file("many").wstring());
    EXPECT_TRUE(fXmlDict_exportTables());
    EXPECT_TRUE(fs::exists(file("many/ROADS.xml")));
    EXPECT_TRUE(fs::exists(file("many/WALLS.xml")));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // With no table loaded the command shows one message and still returns true, so its result
    // does not tell whether anything was exported.
    qxList_deleteAllMembers(gSettings.tableList);
    EXPECT_TRUE(fXmlDict_exportTables());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"No feature tables are currently loaded", hostTesting::messageBoxes()[0].text);
}

} // namespace xmldicttest
