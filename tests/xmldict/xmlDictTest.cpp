// XML dictionaries: a table written, changed on disk and imported again.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "fXmlDict.h"
#include "fteDialogAccess.h"
#include "mdlDialog.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "qxList.h"
#include "users.h"
#include "winUser.h"

namespace xmldicttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;

        roads = forest.table("ROADS");
        Forest::add(roads, "Kerb \xE9")->dialog.required.iElementType = 4;   // Windows-1252
        Feature* signs = Forest::group(roads, "Signs");
        Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Text)->dialog.required.iElementType = 17;
        Forest::add(signs, "Yield")->dialog.required.iElementType = 4;
        Forest::add(roads, "", 0, QXFEATURE_TYPE_Separator);
        Feature* temporary = Forest::add(roads, "Temporary", QXFEATURE_FLAG_Flagged);
        Forest::add(temporary, "Under temporary")->dialog.required.iElementType = 4;
        Forest::add(roads, "Lamp", 0, QXFEATURE_TYPE_Cell)->dialog.required.iElementType = 2;
        forest.renumber();
        info.pRoot = roads;
        std::strcpy(info.cShortNameA, "ROADS");
        std::strcpy(info.cDescrA, "Roads \xE9");
        std::strcpy(info.cVersionA, "2.9");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");

        target = featureTable_createList(L"Target");
        savedForest = gSettings.featureForest;
        gSettings.featureForest = target;
    }
    void TearDown() override
    {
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

    bool import(const fs::path& path)
    {
        hostTesting::pushFileAnswer(path.wstring());
        return fXmlDict_importDictionary();
    }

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
    EXPECT_EQ(QXFEATURE_TYPE_Cell, separator->pNext->pNext->dialog.iType);
    // the forest's ids in walk order after the target root's
    int id = 1;
    for (const Feature* f : std::initializer_list<const Feature*>{kerb, signs, signs->pFirstChild, signs->pFirstChild->pNext, separator})
        EXPECT_EQ(id++, f->iId) << f->dialog.cNameA;
}

TEST_F(XmlDict, HeaderCarriesTheTableRecordAndTheVornelLine)
{
    struct Case { const char* vornel; const char* written; } cases[] = {
        {"VORNEL=True", "<AdditionalFlags>VORNEL=True\n</AdditionalFlags>"},
        {"TRUE", "<AdditionalFlags>VORNEL=True\n</AdditionalFlags>"},
        {"VORNEL=False", "<AdditionalFlags>VORNEL=False</AdditionalFlags>"},
        {"", "<AdditionalFlags>VORNEL=False</AdditionalFlags>"},
    };
    for (const Case& c : cases)
    {
        std::strcpy(info.cIsVORNELA, c.vornel);
        const fs::path path = file("header.xml");
        ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
        const std::string text = readText(path);
        EXPECT_NE(std::string::npos, text.find(c.written)) << c.vornel << "\n" << text;
        EXPECT_NE(std::string::npos,
                  text.find("<Type>Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);</Type>"));
        EXPECT_NE(std::string::npos, text.find("<NumberOfFeatures>7</NumberOfFeatures>"));   // not the flagged one
        EXPECT_NE(std::string::npos, text.find("<Description>Roads \xC3\xA9</Description>"));   // UTF-8
        EXPECT_NE(std::string::npos, text.find("<DictVersion>2.9</DictVersion>"));
    }
}

// XMLExtraInfo repeats the Extra_Info settings for readers of the document; text-only
// ranges only for text kinds.
TEST_F(XmlDict, ExtraInfoIsRepeatedAsElements)
{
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
    Feature* stop = signs->pFirstChild;
    stop->dialog.checks.biTagSets = 1;
    std::strcpy(stop->dialog.required.cTagSetsA, "Asset");
    stop->dialog.iTagWildcardLevel = 2;
    stop->dialog.checks.iMaxSize = 1;
    stop->dialog.required.dComponentCount = 12;
    const fs::path path = file("roads.xml");
    ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
    const std::string text = std::regex_replace(readText(path), std::regex(">\\s+<"), "><");
    // the first XMLExtraInfo after the feature's name is its own
    auto extraInfoOf = [&text](const char* name) {
        const size_t at = text.find(std::string("<Feature>") + name + "</Feature>");
        const size_t from = text.find("<XMLExtraInfo>", at), to = text.find("</XMLExtraInfo>", from);
        return at == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from + 15);
    };
    EXPECT_EQ("<XMLExtraInfo><Range><lv>Kerb*</lv><tw>1-2</tw><scalelock>1</scalelock><regex>0</regex></Range>"
              "<Properties><maxcomps>12</maxcomps></Properties><Tags><set>Asset</set><regex>2</regex></Tags>"
              "</XMLExtraInfo>",
              extraInfoOf("Stop"));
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
    auto drop = [](const char* pattern) {
        return [pattern](std::string text) { return std::regex_replace(text, std::regex(pattern), ""); };
    };
    struct Case
    {
        const char* name;
        std::function<std::string(std::string)> change;
        std::vector<std::pair<std::wstring, std::wstring>> told;
        bool imported;
    } cases[] = {
        {"unchanged", [](std::string t) { return t; }, {}, true},
        {"hexadecimal checksum",
         [](std::string t) {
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
        ASSERT_TRUE(fXmlDict_saveTable(&info, path.wstring().c_str()));
        writeText(path, c.change(readText(path)));
        hostTesting::clearWinMessageBoxes();
        featureTable_destroyList(&target->pFirstChild);
        EXPECT_EQ(c.imported, import(path));
        EXPECT_EQ(c.told, winBoxes());
        EXPECT_EQ(c.imported, target->pFirstChild != nullptr);
        for (const auto& box : hostTesting::winMessageBoxes())
            EXPECT_EQ(unsigned(MB_OK | MB_ICONWARNING), box.type);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(XmlDict, CompletionBarOnlyForLongGraphicalImports)
{
    for (int features : {50, 51})
        for (bool graphical : {false, true})
        {
            SCOPED_TRACE(std::to_string(features) + (graphical ? " graphical" : ""));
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
    writeText(path, std::regex_replace(readText(path), std::regex("<CRCchecksum[^>]*/>"), ""));
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    EXPECT_TRUE(import(path));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    ASSERT_NE(nullptr, gSettings.log.pMessageLog);
    std::fflush(gSettings.log.pMessageLog);
    EXPECT_NE(std::string::npos, readText(folder / "Error Messages.log").find("Missing CRC."));
    EXPECT_NE(nullptr, target->pFirstChild);
}

TEST_F(XmlDict, AnUnwritableTargetIsAskedAboutAndTheTableStaysModified)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    info.biModified = 1;
    qxList_insertAfterMemberIndex(list, -1, 1, &info);
    auto* member = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, 1));

    writeText(file("blocked"), "");   // a file where the folder should be
    hostTesting::pushAnswer(4);       // Cancel
    fXmlDict_saveTableList(list, file("blocked").wstring().c_str());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: The dictionary file could not be saved:\n\n'" +
                                                           (file("blocked") / "ROADS.xml").wstring() + L"'"));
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
    writeText(path, std::regex_replace(readText(path), std::regex("Feature=\"Signs\" "), ""));
    EXPECT_TRUE(import(path));
    EXPECT_EQ("Kerb \xE9,Stop,Yield, ,Under temporary,Lamp", foresttest::chainShape(target->pFirstChild, target));
}

// The export command, which works from the open editor.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 60}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor}};
const MdlResourceTable kResources = {kEntries, 1};

class XmlExport : public XmlDict
{
protected:
    void SetUp() override
    {
        XmlDict::SetUp();
        app = hostTesting::attachApplication(L"XMLDICTTEST", &kResources);
        hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", file("dict").wstring().c_str(), CFGVAR_LEVEL_User);
        savedList = gSettings.tableList;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    }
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
    hostTesting::pushFileAnswer(file("one.xml").wstring());
    EXPECT_TRUE(fXmlDict_exportTables());   // the editor is closed: nothing asked
    EXPECT_FALSE(fs::exists(file("one.xml")));
    ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));

    EXPECT_TRUE(fXmlDict_exportTables());   // the answer queued above
    EXPECT_EQ(file("dict/ROADS.xml").wstring(), hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(L"Specify XML file...", hostTesting::lastFileChooser().title);
    EXPECT_TRUE(fs::exists(file("one.xml")));

    Forest walls;
    FEATURE_TABLE_INFO second = info;
    std::strcpy(second.cShortNameA, "WALLS");
    second.pRoot = walls.table("WALLS");
    load(second);
    fs::create_directories(file("many"));
    hostTesting::pushFileAnswer(file("many").wstring());
    EXPECT_TRUE(fXmlDict_exportTables());
    EXPECT_TRUE(fs::exists(file("many/ROADS.xml")));
    EXPECT_TRUE(fs::exists(file("many/WALLS.xml")));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    qxList_deleteAllMembers(gSettings.tableList);
    EXPECT_TRUE(fXmlDict_exportTables());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"No feature tables are currently loaded", hostTesting::messageBoxes()[0].text);
}

} // namespace xmldicttest
