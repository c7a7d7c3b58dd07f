// The suggested features over the database store, on every driver: the table made there
// when missing and read back, a user's own suggestions kept in any letter case, the
// export raising the version, and the review carried out on the database's tables with
// the emptied table dropped and the suggester told.
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "common/serverTableLock.h"
#include "dialogResources.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "ftm.h"
#include "mainHooks.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "servertables/serverFixture.h"
#include "toolsMessages.h"
#include "toolsSuggestFeature.h"
#include "users.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace suggestionsdbtest {

using namespace servertest;

const wchar_t* const kTable = L"Suggested_Features";

// Each test starts with no suggestion table in the database and its own unique logins, then drives
// the toolsSuggestFeature functions on the global gSettings. Checks come from two sides: listed()
// looks at the loaded record list, while Read and readBack() fetch a separate copy from the
// database, so a change made only in memory can't pass as stored. Names pushed to the inherited
// tables list are the ones to be dropped after the test.
class SuggestionsDb : public ServerTest
{
protected:
    std::unique_ptr<ServerTableLock> lock;   // the product fixes the table's name
    std::wstring me, ann;                    // logins of this test alone
    // Copied when the fixture is constructed, before SetUp changes the config, so TearDown can put
    // the whole struct back.
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;

    // The static local runs the attach, the hooks and the publishing once per process; later
    // tests, on whichever driver, get the same descriptor. The checks inside are EXPECT because
    // ASSERT needs a function returning void, and this lambda returns a value.
    static MdlDescP app()
    {
        static MdlDescP attached = [] {
            MdlDescP a = hostTesting::attachApplication(L"SUGGESTIONSDBTEST", &mdlAppResources);
            EXPECT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            EXPECT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
            return a;
        }();
        return attached;
    }

    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it is tested
        // here. TearDown still runs afterwards, then with an empty lock, where reset() does
        // nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        hostTesting::setCurrentApplication(app());
        // Taken before the drops below, so that they can't remove the table from under another
        // holder of the lock. Unique names, as used for the logins, are no help with a table name
        // that is fixed.
        if (GetParam() != Driver::SQLite)
            lock = std::make_unique<ServerTableLock>("Suggested_Features");
        for (const wchar_t* prefix : {L"Table_", L"iTable_", L"_Table_", L"xTable_", L"oTable_"})
        {
            const std::wstring name = sqlName(prefix + std::wstring(kTable));
            qxDBWin_processSQLW((L"DROP TABLE " + name + L";").c_str());   // a crashed run's: absent is refused, harmless
            tables.push_back(name);
        }
        // The logins come after the lock and the drops, and both add their mailbox tables to the
        // list to be dropped.
        me = login(L"jo");
        ann = login(L"ann");
        std::strcpy(gSettings.login.cDatabaseNameA, "Standards");
        gSettings.login.Discipline[0] = 0;
        std::snprintf(gSettings.currentUser.cLoginA, sizeof gSettings.currentUser.cLoginA, "%s", utf8(me).c_str());
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard | USERS_RIGHT_SuggestFeature;
        gSettings.config.bFeaturesShowSuggested = 0;
        // While this flag is set the loaded table is used as it is; cleared, the table is read
        // from the database, which these tests depend on.
        gSettings.conformRun.bFeaturesAdded = false;
        hostTesting::clearScript();
    }
    void TearDown() override
    {
        // Index 0 is asked for again after every close, so the loop ends only when no dialog is
        // open. It relies on a close taking the dialog out of the index.
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
        hostTesting::clearScript();
        gSettings.config = savedConfig;
        gSettings.conformRun.bFeaturesAdded = false;
        ServerTest::TearDown();
        // Released last: the base TearDown must be through with the fixed-name tables before
        // another run may take them.
        lock.reset();
    }

    /* a login whose mailbox tables are dropped afterwards */
    std::wstring login(const wchar_t* stem)
    {
        const std::wstring user = uniqueName(stem);
        for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
        {
            wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
            toolsMessages_getDBTableName(name, mailbox, user.c_str());
            tables.push_back(sqlName(name));
        }
        return user;
    }

    /* the suggestion table exported by another user: one suggestion per row of
       (user group, location, name) */
    void exportSuggestions(const std::vector<std::vector<std::string>>& rows, const char* version = "0.0")
    {
        Forest forest;
        Feature* root = forest.table("Suggested_Features");
        // A row becomes a chain of three groups with the feature at the end: user group,
        // "site.dgn, Default", location, name. The direct children of the root are therefore the
        // user groups, which is what children() compares.
        for (const auto& r : rows)
            Forest::add(Forest::group(Forest::group(Forest::group(root, r[0].c_str()), "site.dgn, Default"),
                                      r[1].c_str()),
                        r[2].c_str());
        // Numbered only after the last row is in, so that the numbering covers the whole tree.
        forest.renumber();
        FEATURE_TABLE_INFO info = record(kTable);
        std::strcpy(info.cVersionA, version);
        // A failed ASSERT leaves only this helper; the calling test goes on, and its own checks
        // then fail on what is stored.
        ASSERT_EQ(0, server_exportTable(&info, root, "Ann Lee", L"Standards"));
    }
    /* the table read from the database into a forest of its own */
    struct Read
    {
        Feature*              root = nullptr;
        QXLIB_LINKEDLISTNODE* list = nullptr;
        // Frees the tree and the list at the end of the scope, also when an ASSERT returns early.
        // Pass a Read by reference: a copy would hold the same pointers and destroy them a second
        // time.
        ~Read()
        {
            featureTable_destroyList(&root);
            qxList_destroy(&list);
        }
        std::string version() const
        {
            auto* info = list ? static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, 1)) : nullptr;
            return info ? info->cVersionA : "<none>";
        }
    };
    // Imports into the caller's Read and leaves gSettings alone, so the loaded forest and the
    // stored table can be compared independently.
    static void readBack(Read& read, const std::wstring& name)
    {
        ASSERT_EQ(0, featureTable_importTableFromList(&read.root, &read.list, utf8(name).c_str(), L"Standards", L"", 0,
                                                      false));
    }
    // Names of the first level only, in sibling order; a null parent gives an empty vector, so a
    // group that wasn't found shows up as a mismatch and not a crash.
    static std::vector<std::string> children(const Feature* parent)
    {
        std::vector<std::string> names;
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            names.push_back(f->dialog.cNameA);
        return names;
    }
    static FEATURE_TABLE_INFO* listed(const wchar_t* name) { return ftm_findTableByName(gSettings.tableList, name); }
    // The form of a user group's name: the login, then the full name in brackets. The login part
    // is what decides whose suggestion it is.
    std::string group(const std::wstring& user, const char* fullName) const { return utf8(user) + " (" + fullName + ")"; }
};

TEST_P(SuggestionsDb, TheTableIsMadeInTheDatabaseWhenMissingAndReadFromItAfter)
{
    ASSERT_FALSE(toolsSuggestFeature_findFeatureTable());
    Feature* made =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"Standards", L"");
    ASSERT_TRUE(made);
    EXPECT_TRUE(toolsSuggestFeature_findFeatureTable());
    EXPECT_TRUE(exists(std::wstring(L"Table_") + kTable));
    ASSERT_TRUE(listed(kTable));
    EXPECT_STREQ("0.0", listed(kTable)->cVersionA);
    EXPECT_EQ(made, featureTable_getSuggestionTable(gSettings.featureForest));

    // unloaded, it is read back from the database, not made again
    ASSERT_EQ(0, toolsSuggestFeature_unload(&gSettings.featureForest, &gSettings.tableList));
    EXPECT_EQ(nullptr, listed(kTable));
    // Version 0.4 and Ann's group exist only in the database at this point. Finding both below
    // proves a read, since a newly made table would have version 0.0 and no groups.
    exportSuggestions({{group(ann, "Ann Lee"), "ROADS.Kerbs", "Kerb2"}}, "0.4");
    Feature* read =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"Standards", L"");
    ASSERT_TRUE(read);
    EXPECT_EQ((std::vector<std::string>{group(ann, "Ann Lee")}), children(read));
    ASSERT_TRUE(listed(kTable));
    EXPECT_STREQ("0.4", listed(kTable)->cVersionA);
}

TEST_P(SuggestionsDb, AUserSeesOnlyTheSuggestionsOfHisLoginInAnyLetterCase)
{
    // The same login in capitals stands for the same user, so its group must count as his own.
    std::wstring shouted = me;
    for (wchar_t& c : shouted)
        c = wchar_t(std::towupper(c));
    const struct
    {
        bool                     ownOnly;
        std::vector<std::string> groups;   // of the table reloaded; empty: nothing kept, nothing listed
    } cases[] = {
        {true, {group(me, "Jo Bloggs"), group(shouted, "Jo")}},
        {false, {group(me, "Jo Bloggs"), group(ann, "Ann Lee"), group(shouted, "Jo")}},
    };
    // Ann's group is put between the two own ones, so the filter has to remove from the middle and
    // keep the order of the rest.
    exportSuggestions({{group(me, "Jo Bloggs"), "ROADS.Kerbs", "Kerb2"},
                       {group(ann, "Ann Lee"), "ROADS.Kerbs", "Lamp"},
                       {group(shouted, "Jo"), "ROADS", "Sign"}});
    // The filtered case comes first on purpose: the second must bring Ann's group back, which
    // shows that filtering touched the loaded copy and not the stored table.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ownOnly);
        Feature* root = toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, c.ownOnly);
        ASSERT_TRUE(root);
        EXPECT_EQ(c.groups, children(root));
        EXPECT_TRUE(listed(kTable));
    }
    // only another user's suggestions: nothing to show for the own ones
    exportSuggestions({{group(ann, "Ann Lee"), "ROADS.Kerbs", "Lamp"}});
    // When the filter leaves nothing, the result is null and both the record and the tree are
    // gone; no empty root stays behind.
    EXPECT_EQ(nullptr, toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, true));
    EXPECT_EQ(nullptr, listed(kTable));
    EXPECT_EQ(nullptr, featureTable_getSuggestionTable(gSettings.featureForest));
}

TEST_P(SuggestionsDb, EachExportRaisesTheMinorVersion)
{
    Feature* root =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"Standards", L"");
    ASSERT_TRUE(root);
    // Added to the loaded tree only; the database gets it with the first export below.
    Forest::add(Forest::group(Forest::group(Forest::group(root, group(me, "Jo Bloggs").c_str()), "site.dgn, Default"),
                              "ROADS.Kerbs"),
                "Kerb2");
    // The table is made with version 0.0, so two exports give 0.1 and 0.2. The version is checked
    // in the loaded record and in the database, and the single user group after both rounds shows
    // that an export replaces the rows and doesn't append to them.
    for (const char* version : {"0.1", "0.2"})
    {
        ASSERT_EQ(0, toolsSuggestFeature_exportSuggestions(gSettings.featureForest));
        EXPECT_STREQ(version, listed(kTable)->cVersionA);
        Read read;
        readBack(read, kTable);
        EXPECT_EQ(version, read.version());
        EXPECT_EQ((std::vector<std::string>{group(me, "Jo Bloggs")}), children(read.root));
    }
}

TEST_P(SuggestionsDb, TheReviewWritesTheDecisionsToTheDatabaseAndDropsTheEmptiedTable)
{
    // Kerb2 is row 0 and Lamp follows. Accept then Reject decides both: Kerb2 joins the group,
    // nothing is left and Ann gets two messages. Accept alone leaves Lamp undecided, so the table
    // stays and she gets one.
    const struct
    {
        std::vector<Int32>       buttons;     // pressed in turn from row 0, then OK
        std::vector<std::string> kerbs;       // the destination's group in the database afterwards
        std::vector<std::string> left;        // the suggestions left in the database; empty: table dropped
        size_t                   annMessages;
    } cases[] = {
        {{SUGGEST_ITEM_Accept, SUGGEST_ITEM_Reject}, {"Kerb", "Kerb Dashed", "Kerb2"}, {}, 2},
        {{SUGGEST_ITEM_Accept}, {"Kerb", "Kerb Dashed", "Kerb2"}, {"Lamp"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.buttons.size());
        const std::wstring roadsName = shortName(L"Roads");
        Forest forest;
        FEATURE_TABLE_INFO info = record(roadsName);
        ASSERT_EQ(0, server_exportTable(&info, roads(forest, roadsName), "Ann Lee", L"Standards"));
        ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                      utf8(roadsName).c_str(), L"Standards", L"", 0, false));
        const std::string kerbs = utf8(roadsName) + ".Kerbs";
        exportSuggestions({{group(ann, "Ann Lee"), kerbs, "Kerb2"}, {group(ann, "Ann Lee"), kerbs, "Lamp"}});

        // Queued before the review opens, because openReview() returns only once the modal dialog
        // is closed. No row is selected between the presses, so the second button acts on the row
        // the review has moved to by itself.
        hostTesting::pushModalStep(SUGGEST_DIALOGID_Review, [&](MSDialog*) {
            for (Int32 button : c.buttons)
                EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, button));
            hostTesting::closeDialog(SUGGEST_DIALOGID_Review, ACTIONBUTTON_OK);
        });
        EXPECT_EQ(0, toolsSuggestFeature_openReview());

        Read destination;
        readBack(destination, roadsName);
        // Looks for the Kerbs group among the destination's top groups; if it is missing the
        // pointer ends as null and children() returns nothing.
        Feature* group = destination.root ? destination.root->pFirstChild : nullptr;
        while (group && std::strcmp(group->dialog.cNameA, "Kerbs") != 0)
            group = group->pNext;
        EXPECT_EQ(c.kerbs, children(group));
        EXPECT_EQ(!c.left.empty(), exists(std::wstring(L"Table_") + kTable));
        EXPECT_EQ(!c.left.empty(), listed(kTable) != nullptr);
        if (!c.left.empty())
        {
            Read suggestions;
            readBack(suggestions, kTable);
            std::vector<std::string> names;
            // The callback has no captures, so the vector travels through the void pointer. Groups
            // are skipped, leaving only the suggestions themselves and not the user, site and
            // location levels above them.
            featureTable_modifyFeatureList(suggestions.root, [](Feature* f, void* out) {
                if (!(f->iFlags & QXFEATURE_FLAG_Group))
                    static_cast<std::vector<std::string>*>(out)->push_back(f->dialog.cNameA);
                return 0;
            }, &names);
            EXPECT_EQ(c.left, names);
        }
        QXLIB_LINKEDLISTNODE* inbox = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
        toolsMessages_importAllMessages(inbox, ann.c_str(), TOOLS_MAILBOX_Inbox);
        EXPECT_EQ(c.annMessages, size_t(qxList_getSize(inbox)));
        qxList_destroy(&inbox);

        // TearDown runs after the whole loop, so each case clears up for the next one: the loaded
        // forest and list, then the suggestion table. After the first case that table is already
        // dropped, hence the result of the delete isn't checked.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        wchar_t error[512] = L"";
        server_deleteFeatureTable(kTable, error);
        const std::wstring annInbox = [&] {
            wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
            toolsMessages_getDBTableName(name, TOOLS_MAILBOX_Inbox, ann.c_str());
            return std::wstring(name);
        }();
        // The inbox is emptied too, as both cases write to the same login: otherwise the second
        // would count 2 + 1 = 3 messages where 1 is expected.
        qxDBWin_processSQLW((L"DELETE FROM " + sqlName(annInbox) + L";").c_str());
    }
}

// Runs every test above once for each driver in the list; SetUp reads the current one through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Drivers, SuggestionsDb, QM_SERVER_DRIVERS, qmdb::driverLabel);

} // namespace suggestionsdbtest
