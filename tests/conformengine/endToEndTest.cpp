// The main road with the example standard's tables: six elements, two stops with their
// description and candidate rows, then the summary.
#include <filesystem>
#include "engineFixture.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTables.h"
#include "mdlListModel.h"
#include "qxList.h"

namespace conformenginetest {

namespace fs = std::filesystem;

const fs::path kStandard = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "standard";

struct MatchRow
{
    std::wstring name, score;
    Int32        info = 0;
    bool         enabled = true;
    bool operator==(const MatchRow& o) const
    {
        return name == o.name && score == o.score && info == o.info && enabled == o.enabled;
    }
};

void PrintTo(const MatchRow& r, std::ostream* os)
{
    *os << std::string(r.name.begin(), r.name.end()) << " [" << std::string(r.score.begin(), r.score.end()) << "] "
        << r.info << (r.enabled ? "" : " disabled");
}

class ExampleStandardRun : public EngineRun
{
public:
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;

    void loadTables() override
    {
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Site");
        std::wcscpy(gSettings.standardsDir, kStandard.wstring().c_str());
        ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                      "ROADS,BUILDINGS", nullptr, L"Site", 0, false));
        hostTesting::clearMessageBoxes();
    }
    void dropTables() override
    {
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        gSettings.login = savedLogin;
    }

    static Int32 featureId(const char* name)
    {
        Int32 id = -1;
        struct Look
        {
            const char* name;
            Int32*      id;
        } look{name, &id};
        featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* node, void* arg) {
            Look* l = static_cast<Look*>(arg);
            if (std::strcmp(node->dialog.cNameA, l->name) == 0)
                *l->id = node->iId;
            return 0;
        }, &look);
        return id;
    }

    static std::vector<MatchRow> rows()
    {
        ListModel* list = nullptr;
        conformDialog_getMatchesPtrs(nullptr, nullptr, &list);
        std::vector<MatchRow> out;
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
        {
            ListRow*       row = mdlListModel_getRowAtIndex(list, i);
            ListCell*      name = mdlListRow_getCellAtIndex(row, 0);
            const MSWChar* score = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1));
            MatchRow       r;
            r.name = mdlListCell_getStringValue(name) ? mdlListCell_getStringValue(name) : L"";
            r.score = score ? score : L"";
            mdlListCell_getInfoField(name, 0, &r.info);
            r.enabled = mdlListRow_isEnabled(row);
            out.push_back(r);
        }
        return out;
    }
};

bool beginsWith(const std::wstring& text, const std::wstring& head) { return text.rfind(head, 0) == 0; }
bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ExampleStandardRun, TwoStopsThenTheSummary)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    const UInt32 heavy = addLine(kerb, 3, 4);
    addDoor();
    addText(L"Main St", text);
    const UInt32 shape = addShape(foo);

    conform_start(model);
    ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
    EXPECT_TRUE(beginsWith(message(), L"Unmatched Linear Feature:\n")) << message();
    EXPECT_TRUE(endsWith(message(), L"Element ID: " + std::to_wstring(idAt(heavy)))) << message();
    // in the candidate list's order; sorting them is the list box's
    EXPECT_EQ((std::vector<MatchRow>{{L"Centre Line", L"  0%", featureId("Centre Line")},
                                     {L"Kerb Dashed", L" 93%", featureId("Kerb Dashed")},
                                     {L"Kerb", L" 97%", featureId("Kerb")}}),
              rows());
    EXPECT_EQ(1, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(2, count(SCAN_STAT_MATCHED));

    next();
    ASSERT_EQ(idAt(shape), position().unmatchedElementId);
    EXPECT_TRUE(beginsWith(message(), L"Unmatched Shape Feature:\n")) << message();
    const std::vector<MatchRow> none = rows();
    ASSERT_EQ(1u, none.size());
    EXPECT_EQ(L"<No Features Are Currently Loaded>", none[0].name);
    EXPECT_FALSE(none[0].enabled);
    EXPECT_EQ(2, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(4, count(SCAN_STAT_MATCHED));

    next();
    EXPECT_EQ(L"End of design file.\n\n2 unmatched feature(s)\n0 changed\n0 ignored\n", message());
    EXPECT_EQ(0u, position().resumeFilePos);
    EXPECT_EQ(0u, position().unmatchedFilePos);
    EXPECT_EQ(0u, position().unmatchedElementId);
}

} // namespace conformenginetest
