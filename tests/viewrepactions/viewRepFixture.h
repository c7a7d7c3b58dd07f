// The commands' drawing with a View Report dialog whose list holds hand-made report rows.
#pragma once
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include "featureListBox.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainUtility.h"
#include "mdlListModel.h"
#include "mdlParse.h"
#include "qxDialogMsgBox.h"
#include "scan.h"
#include "tests/common/conformRunFixture.h"
#include "toolsFeature.h"
#include "viewRep.h"
#include "viewRepActions.h"

// Declared for resources(), which copies its entries and leaves the table itself unchanged.
extern "C" const MdlResourceTable mdlAppResources;

namespace viewrepactionstest {

constexpr Int32 VIEWREP_DIALOG = 36;
constexpr Int32 VIEWREP_LIST = 36806;

// A single list box, 20 rows high, under the id that SetUp looks up. Titles and rows are not part
// of the resource; fill() supplies them at run time.
const DialogItemRsc kViewRepItems[] = {
    {RTYPE_ListBox, VIEWREP_LIST, {5, 84, 500, 20 * HOST_LIST_ROW_HEIGHT}, L"", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kViewRep = {VIEWREP_DIALOG, L"Viewing Report", 0, 0, {0, 0, 540, 300}, kViewRepItems, 1};

// the application's resources, with a dialog 36 of our own when the application has none
inline const MdlResourceTable* resources()
{
    // Static because table points into the vector's storage and the host keeps using the result.
    // Entries must not be added once table is set, since growing the vector would leave that
    // pointer dangling.
    static std::vector<MdlResourceEntry> entries;
    static MdlResourceTable             table{};
    // Filled on the first call. Afterwards the vector holds at least the dialog entry, so later
    // calls return the same table.
    if (entries.empty())
    {
        bool has = false;
        for (int i = 0; i < mdlAppResources.count; ++i)
        {
            const MdlResourceEntry& entry = mdlAppResources.entries[i];
            entries.push_back(entry);
            // Once true it stays true. The own dialog is added when no entry matched, so id 36
            // does not occur twice.
            has |= entry.type == RTYPE_DialogBox && entry.id == VIEWREP_DIALOG;
        }
        if (!has)
            entries.push_back({RTYPE_DialogBox, VIEWREP_DIALOG, &kViewRep, sizeof kViewRep});
        table = {entries.data(), int(entries.size())};
    }
    return &table;
}

using Row = std::vector<std::wstring>;

// A test calls fill(), then select(), then the code under test. The fixture opens the dialog
// before each test and closes it afterwards, and replaces the list model whenever fill() is called
// again.
class ViewRep : public conformenginetest::CommandsRun
{
public:
    MSDialog*   db = nullptr;
    RawItemHdr* box = nullptr;
    // Handed to the list box by fill(), and destroyed by the next fill() or by TearDown. Tests
    // must not free it.
    ListModel*  list = nullptr;

    static void SetUpTestSuite()
    {
        // GoogleTest runs this for each suite built on the fixture, but the application is
        // attached once and then shared, hence the guard.
        if (!app)
        {
            app = hostTesting::attachApplication(L"VIEWREPACTIONSTEST", resources());
            hostTesting::setCurrentApplication(app);
            mainHooks_publishHooks();
            ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
            ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
        }
    }

    void SetUp() override
    {
        CommandsRun::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the dialog would be opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        db = mdlDialog_open(0, VIEWREP_DIALOG);
        ASSERT_NE(nullptr, db);
        box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, VIEWREP_LIST, 0)->rawItemP;
        // gSettings is global and outlives a test, so the settings are put back here. A mouse
        // point of 0, 0 stands for no remembered point.
        gSettings.dialog.viewReport.iModifiedRows = 1;
        gSettings.dialog.viewReport.lastMousePtS[0] = gSettings.dialog.viewReport.lastMousePtS[1] = 0;
        gSettings.dialog.viewReport.cNameFilterA[0] = 0;
        // The prompts are switched on, so that commands really ask and answerPrompt() has
        // something to answer.
        gSettings.dialog.prompts.disabled.iViewReportConformTo = 0;
        gSettings.dialog.prompts.disabled.iViewReportDelete = 0;
        gSettings.dialog.prompts.disabled.iViewReportDrop = 0;
        gSettings.dialog.report.summary.error.groupBy.dErrorPerc = 0;
        // Comes last, so that whatever the set-up itself logged is not counted by a test.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        // db is null when SetUp stopped early; the base class still has to be torn down.
        if (db)
        {
            if (ListModel* old = mdlDialog_listBoxGetListModelP(box))
            {
                // The list box has to let go of the model before the model is destroyed, or it
                // would be left pointing at freed memory. fill() keeps the same order.
                mdlDialog_listBoxSetListModelP(box, nullptr, 1);
                mdlListModel_destroy(old, true);
            }
            mdlDialog_closeCommandQueue(db);
        }
        hostTesting::clearScript();
        CommandsRun::TearDown();
    }

    // the list: titles, then rows of cell texts ("" leaves the cell empty)
    void fill(const Row& titles, const std::vector<Row>& rows)
    {
        if (ListModel* old = mdlDialog_listBoxGetListModelP(box))
        {
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(old, true);
        }
        // The titles decide the number of columns, so a row must not have more cells than there
        // are titles.
        list = mdlListModel_create(int(titles.size()));
        for (const Row& cells : rows)
        {
            ListRow* row = mdlListRow_create(list);
            for (size_t c = 0; c < cells.size(); ++c)
                if (!cells[c].empty())
                    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, int(c)), cells[c].c_str(), true);
            mdlListModel_addRow(list, row);
        }
        mdlDialog_listBoxSetListModelP(box, list, int(titles.size()));
        for (size_t c = 0; c < titles.size(); ++c)
            mdlDialog_listBoxSetColumnTitle(box, int(c), titles[c].c_str());
    }
    void select(std::initializer_list<int> rows)
    {
        // Rows are selected one by one across all columns, and earlier ones stay selected: {0, 2}
        // leaves row 1 out.
        for (int r : rows)
            mdlDialog_listBoxSelectCells(box, r, r, 0, INT_MAX, true, false);
    }
    int selectedCount()
    {
        int count = 0;
        // Looks at column 0 alone, which is enough because select() marks whole rows. Each
        // selected row adds 1.
        for (int r = 0; r < mdlListModel_getRowCount(list); ++r)
            count += mdlDialog_listBoxCellIsSelected(box, r, 0);
        return count;
    }

    // a command by its number, as the host runs it from a key-in
    void sendCommand(UInt64 number)
    {
        // Queueing does not run the command; runQueue() does, so its effects are there when this
        // returns.
        ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(true, number, nullptr, nullptr));
        hostTesting::runQueue();
    }

    static std::vector<std::wstring> messageCentre()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                out.push_back(e.text);
        return out;
    }
    // the next titled OK/Cancel prompt: its text into *text (may be null), then OK or Cancel
    static void answerPrompt(bool ok, std::wstring* text = nullptr)
    {
        // The step waits for the next prompt, so it must be pushed before the command that opens
        // it. The lambda keeps the text pointer, and the string behind it has to live until the
        // prompt has been answered.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [ok, text](MSDialog*) {
            if (text)
                *text = QXLIB_DIALOG_msgBoxState.message ? QXLIB_DIALOG_msgBoxState.message : L"";
            std::string error;
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio,
                                                 ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel, &error))
                << error;
        });
    }
    // how often a titled box of that title was opened
    static int openedTitled(const std::wstring& title)
    {
        int n = 0;
        // Counts from the last clearing of the events, normally the one in SetUp, and compares the
        // whole title.
        for (const hostTesting::HostEvent& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::DialogOpened && e.text == title;
        return n;
    }
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& r : hostTesting::messageBoxes())
            out.push_back(r.text);
        return out;
    }
    bool exists(UInt32 pos)
    {
        MSElement el;
        return mdlElement_read(&el, model, pos) == SUCCESS;
    }
    UInt32 weightAt(UInt32 pos)
    {
        MSElement el;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        UInt32 weight = 0;
        mdlElement_getSymbology(nullptr, &weight, nullptr, &el);
        return weight;
    }
};

} // namespace viewrepactionstest
