// Published records and access strings, the dialog manager with hooks, modal runs and
// list boxes, and the script format, over an application attached in process.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mdl.h"

namespace {

using hostTesting::HostEvent;

// Date lies at the bottom of a chain of records, so that an access string has several levels to
// walk: gSettings.dialog.conform.period.date1.iYear goes through Settings, Dialogs, Conform and
// Period to reach it.
struct Date { int iYear, iMonth, iDay; };
struct Period { Date date1, date2; };
struct Conform { Period period; double dZoom; };
// The size of cTitle matters to the tests: eight bytes leave room for seven and the terminating
// zero, and the truncation checks count on that.
struct DraftDialog { int iMenuBar; char cTitle[8]; };
struct Draft { DraftDialog dialog[4]; };
struct Dialogs { Conform conform; Draft draft; };
struct Stored { char cName[8]; };   // a record whose 8-bit text has its own code page
// The root record mixes kinds of field on purpose: a nested record, wide text, a flag, a
// two-dimensional array, a small unsigned integer and a record with its own code page. A field
// added here belongs in SETTINGS_FIELDS too, and the count in the static_assert below has to
// follow.
struct Settings
{
    Dialogs dialog;
    wchar_t wName[10];
    bool    bOn;
    Int16   grid[2][3];
    UInt8   biSmall;
    Stored  stored;
};

} // namespace

// These lines stand at global scope, which is why the unnamed namespace is closed before them and
// opened again after. The string is the name a type is asked for at run time: SetUp publishes
// gSettings with "SETTINGS".
CEXPR_RECORD_NAME(Date, "DATE");
CEXPR_RECORD_NAME(Period, "PERIOD");
CEXPR_RECORD_NAME(Conform, "CONFORM");
CEXPR_RECORD_NAME(DraftDialog, "DRAFT_DIALOG");
CEXPR_RECORD_NAME(Draft, "DRAFT");
CEXPR_RECORD_NAME(Dialogs, "DIALOGS");
CEXPR_RECORD_NAME(Settings, "SETTINGS");
CEXPR_RECORD_NAME(Stored, "STORED");
CEXPR_RECORD_CODEPAGE(Stored, CEXPR_CODEPAGE_WINDOWS1252);

namespace {

// Each list takes a macro X and the record R and applies X to one field after another, so one list
// can feed both CEXPR_RECORD_TYPE and COUNT_FIELD. With COUNT_FIELD, SETTINGS_FIELDS becomes 0 +1
// +1 +1 +1 +1 +1, which is 6.
#define DATE_FIELDS(X, R) X(R, iYear) X(R, iMonth) X(R, iDay)
#define PERIOD_FIELDS(X, R) X(R, date1) X(R, date2)
#define CONFORM_FIELDS(X, R) X(R, period) X(R, dZoom)
#define DRAFT_DIALOG_FIELDS(X, R) X(R, iMenuBar) X(R, cTitle)
#define DRAFT_FIELDS(X, R) X(R, dialog)
#define DIALOGS_FIELDS(X, R) X(R, conform) X(R, draft)
#define SETTINGS_FIELDS(X, R) X(R, dialog) X(R, wName) X(R, bOn) X(R, grid) X(R, biSmall) X(R, stored)
#define STORED_FIELDS(X, R) X(R, cName)
// The order goes from the inside out: a record's type comes after the types of the records it
// holds, with Settings last. Keep to it when a nested record is added.
CEXPR_RECORD_TYPE(Stored, STORED_FIELDS)
CEXPR_RECORD_TYPE(Date, DATE_FIELDS)
CEXPR_RECORD_TYPE(Period, PERIOD_FIELDS)
CEXPR_RECORD_TYPE(Conform, CONFORM_FIELDS)
CEXPR_RECORD_TYPE(DraftDialog, DRAFT_DIALOG_FIELDS)
CEXPR_RECORD_TYPE(Draft, DRAFT_FIELDS)
CEXPR_RECORD_TYPE(Dialogs, DIALOGS_FIELDS)
CEXPR_RECORD_TYPE(Settings, SETTINGS_FIELDS)

/* The same field list drives anything else that needs every field: here, their count. */
#define COUNT_FIELD(R, m) +1
static_assert(0 SETTINGS_FIELDS(COUNT_FIELD, Settings) == 6);

// SetUp publishes this object by address, so access strings and dialog items work on the very
// memory the tests inspect. It needs static storage, and SetUp clears it so that no test sees
// another's values.
Settings gSettings;
// Serves two purposes: it is the index inside the access strings of items 18 and 19, and the value
// behind the tab page list, item 30. Choosing a tab therefore also changes which DraftDialog those
// two items are bound to.
int iDialogNum;
// Published as "main_markerScale", so the name in an access string need not be that of the C++
// variable. SetUp does not reset it; a test has to write it before reading it.
double markerScale;

/* ---- the dialog of the tests ---- */
std::vector<std::pair<int, int>> heard;   /* (item id or 0 for the dialog, message) */
// Set when the list box is created and nulled when it is destroyed. TearDown checks for null,
// which proves that the destroy message arrived and the model was released.
ListModel* listModel;
// Arms the branch of itemHook that closes the dialog from inside the hook of button 17. SetUp
// turns it off, so that a press of 17 is harmless unless a test asks for the close.
bool closeFromHook;
// Filled by itemHook. SetUp does not clear it, so a test that compares the whole list has to empty
// it first.
std::vector<std::tuple<int, int, UInt32>> balloonRequests;   /* (row, pt.y, time) */

void dialogHook(void* msg)
{
    auto* m = static_cast<DialogMessage*>(msg);
    heard.push_back({0, m->messageType});
    // Create, init and destroy keep the understood flag they came with; for other messages the
    // hook reports that it did not handle them. The message is already logged by then, so heard
    // holds those as well.
    if (m->messageType != DIALOG_MESSAGE_CREATE && m->messageType != DIALOG_MESSAGE_INIT &&
        m->messageType != DIALOG_MESSAGE_DESTROY)
        m->msgUnderstood = false;
}

// Serves the items that name hook 21, that is items 10 to 17. The message is logged before it is
// acted on, so whatever the action sets off stands later in heard than its cause.
void itemHook(void* msg)
{
    auto* m = static_cast<DialogItemMessage*>(msg);
    heard.push_back({m->dialogItemP->id, m->messageType});
    RawItemHdr* raw = m->dialogItemP->rawItemP;
    if (m->messageType == DITEM_MESSAGE_BALLOON)
    {
        // The row, point and time are copied out here because they belong to the message. The
        // early return keeps balloon requests away from the list box and button branches below.
        balloonRequests.push_back({m->u.balloon.row, m->u.balloon.pt.y, m->u.balloon.time});
        mdlWindow_balloonShow(m->db, &m->u.balloon.pt, L"Tip");
        return;
    }
    // The list box builds its model on create and gives it up on destroy. A double click, seen as
    // clicked == 2, presses the dialog's OK action, which is how the "double" case of the modal
    // test ends with ACTIONBUTTON_OK.
    if (m->dialogItemP->type == RTYPE_ListBox)
    {
        if (m->messageType == DITEM_MESSAGE_CREATE)
        {
            // Two columns mean that a row has two cells, though only cell 0 gets a text below. The
            // selection test relies on this: selecting row 2 yields the cells (2, 0) and (2, 1).
            listModel = mdlListModel_create(2);
            for (const wchar_t* name : {L"Roads", L"Rivers", L"Rails"})
            {
                ListRow* row = mdlListRow_create(listModel);
                mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
                mdlListModel_addRow(listModel, row);
            }
            mdlDialog_listBoxSetListModelP(raw, listModel, 2);
        }
        else if (m->messageType == DITEM_MESSAGE_DESTROY)
        {
            mdlListModel_destroy(mdlDialog_listBoxGetListModelP(raw), true);   // the item does not own it
            // Clearing the pointer keeps a later test from using a destroyed model and satisfies
            // the check in TearDown.
            listModel = nullptr;
        }
        else if (m->messageType == DITEM_MESSAGE_BUTTON && m->u.button.clicked == 2)
            mdlDialog_actionButtonPress(m->db, ACTIONBUTTON_OK);
    }
    if (m->dialogItemP->id == 17 && m->messageType == DITEM_MESSAGE_BUTTON && closeFromHook)
    {
        // The action has to be set before the close is queued, for it is what the modal run
        // answers: the "hook" case expects 7 from mdlDialog_openModal.
        mdlDialog_lastActionTypeSet(m->db, 7);
        // The close is queued rather than carried out on the spot, because the host is still
        // inside this hook with the item in hand. The entry logged next is not a message: its
        // second number is 1 if the dialog is still valid here and 0 if not.
        mdlDialog_closeCommandQueue(m->db);
        heard.push_back({17, mdlWindow_isValid(m->db) ? 1 : 0});   // still open inside the hook
    }
}

// Hook of dialog 201. It logs under -1, so that its entries cannot be mistaken for those of
// dialogHook (0) or of an item.
void refusingHook(void* msg)
{
    auto* m = static_cast<DialogMessage*>(msg);
    heard.push_back({-1, m->messageType});
    // The refusal is a flag in the message, not a return value. The opening test expects
    // mdlDialog_open to answer null and this create message to be the single entry in heard.
    if (m->messageType == DIALOG_MESSAGE_CREATE)
        m->u.create.createFailed = true;
}

// The null pointer ends the list, and the position of a text is the value stored for it: choosing
// "ft" writes 1.
const MSWChar* const kUnits[] = {L"m", L"ft", L"in", nullptr};
// After the access string comes the id of the item's hook, 21 or 0 for none, so items 18 to 32
// leave no trace in heard. Two numbers on is the item's own value: the month a radio button stands
// for (1 or 2) or the action of a push button. The last number ties tab pages 31 and 32 to their
// list, item 30. Items 12 and 13 share one variable, which makes them a group.
const DialogItemRsc kItems[] = {
    {RTYPE_Text, 10, {5, 5, 80, 12}, L"Zoom", "gSettings.dialog.conform.dZoom", 21, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 11, {5, 20, 80, 12}, L"On", "gSettings.bOn", 21, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, 12, {5, 35, 80, 12}, L"Jan", "gSettings.dialog.conform.period.date1.iMonth", 21, 0, 1, nullptr, 0},
    {RTYPE_RadioButton, 13, {5, 50, 80, 12}, L"Feb", "gSettings.dialog.conform.period.date1.iMonth", 21, 0, 2, nullptr, 0},
    {RTYPE_ListBox, 14, {5, 65, 120, 60}, L"Layers", nullptr, 21, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 15, {5, 130, 40, 14}, L"OK", nullptr, 21, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, 16, {50, 130, 40, 14}, L"Cancel", nullptr, 21, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
    {RTYPE_PushButton, 17, {95, 130, 40, 14}, L"Other", nullptr, 21, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, 18, {5, 150, 40, 14}, L"Units", "gSettings.dialog.draft.dialog[iDialogNum].iMenuBar", 0, 0, 0, kUnits, 0},
    {RTYPE_Text, 19, {5, 165, 80, 12}, L"Title", "gSettings.dialog.draft.dialog[iDialogNum].cTitle", 0, 0, 0, nullptr, 0},
    {RTYPE_TabPageList, 30, {150, 5, 140, 100}, nullptr, "iDialogNum", 0, 0, 0, nullptr, 0},
    {RTYPE_TabPage, 31, {150, 20, 140, 80}, L"General", nullptr, 0, 0, 0, nullptr, 30},
    {RTYPE_TabPage, 32, {150, 20, 140, 80}, L"Advanced", nullptr, 0, 0, 0, nullptr, 30},
};
// Both dialogs below use the same items and this count, so an item added to the table reaches both
// without further change.
const int kNumItems = static_cast<int>(sizeof kItems / sizeof kItems[0]);
const DialogBoxRsc kDialog = {200, L"Options", 20, 0, {0, 0, 300, 200}, kItems, kNumItems};
// Differs from kDialog in id, title and hook. Since hook 22 refuses creation, the items it shares
// with dialog 200 must not hear of an attempt to open this one.
const DialogBoxRsc kRefused = {201, L"Refused", 22, 0, {0, 0, 300, 200}, kItems, kNumItems};
const MessageListEntry kMessages[] = {{1, L"Select element"}, {2, L"Accept"}};
const MessageListRsc kMessageList = {kMessages, 2};
const int kPref = 42;

const MdlResourceEntry kEntries[] = {
    {RTYPE_CExprType, 1, &Date_cexprType, 0},        {RTYPE_CExprType, 2, &Period_cexprType, 0},
    {RTYPE_CExprType, 3, &Conform_cexprType, 0},     {RTYPE_CExprType, 4, &DraftDialog_cexprType, 0},
    {RTYPE_CExprType, 5, &Draft_cexprType, 0},       {RTYPE_CExprType, 6, &Dialogs_cexprType, 0},
    {RTYPE_CExprType, 7, &Settings_cexprType, 0},    {RTYPE_DialogBox, 200, &kDialog, sizeof kDialog}, {RTYPE_DialogBox, 201, &kRefused, sizeof kRefused},
    {RTYPE_MessageList, 5, &kMessageList, sizeof kMessageList}, {RTYPE_Integer, 9, &kPref, sizeof kPref},
    {RTYPE_CExprType, 8, &Stored_cexprType, 0},
};
// The count is written by hand and must match kEntries: eight record types, two dialogs, one
// message list and one integer make 12.
const MdlResourceTable kResources = {kEntries, 12};
// The numbers link hooks to resources: 20 and 22 are named by the two dialogs, 21 by the items.
// SetUp publishes the table with its length, 3, which has to grow with it.
const DialogHookInfo kHooks[] = {{20, dialogHook}, {21, itemHook}, {22, refusingHook}};

// Attaches a fresh application for each test, publishes the variables and hooks its resources
// refer to, and unloads it again. A test may leave dialogs open, since the unloading closes them.
class Ui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the bytes is allowed because Settings is plain data throughout. A member with a
        // constructor, such as a std::string, would be ruined by it.
        std::memset(&gSettings, 0, sizeof gSettings);
        // The starting values are part of what the tests expect: 2.5 is the text of item 10, month
        // 1 turns on radio button 12, and iDialogNum 2 makes items 18 and 19 write to dialog[2].
        gSettings.dialog.conform.dZoom = 2.5;
        gSettings.dialog.conform.period.date1.iMonth = 1;
        iDialogNum = 2;
        heard.clear();
        closeFromHook = false;
        hostTesting::clearEvents();
        app = hostTesting::attachApplication(L"UITEST", &kResources);
        SymbolSet* set = mdlCExpression_initializeSet(7, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "SETTINGS", "gSettings", &gSettings));
        ASSERT_EQ(SUCCESS, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_INT, "iDialogNum", &iDialogNum));
        ASSERT_EQ(SUCCESS, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_DOUBLE, "main_markerScale", &markerScale));
        // Two refusals are checked along the way: a name already published in the set, and a
        // record type that no resource provides. Neither may disturb what was published before,
        // which the tests then go on to use.
        EXPECT_EQ(MDLERR_BADARG, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_INT, "iDialogNum", &iDialogNum));
        EXPECT_EQ(MDLERR_NOTFOUND, mdlDialog_publishComplexVariable(set, "NO_SUCH_TYPE", "x", &gSettings));
        ASSERT_EQ(SUCCESS, mdlDialog_hookPublish(3, kHooks));
    }
    void TearDown() override
    {
        // Unloading sends the destroy messages of dialogs still open, so the check of listModel
        // has to come after it. Googletest runs TearDown after a failed ASSERT in the test body as
        // well, so the cleaning up does not depend on how far a test got.
        hostTesting::unloadApplication(app, 0);   // closes its dialogs
        EXPECT_EQ(nullptr, listModel);
        hostTesting::clearScript();
        hostTesting::clearEvents();
    }
    // Uses EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and
    // so cannot stand in a function that returns one. On failure the expression is reported and
    // the caller gets whatever v holds.
    std::wstring read(const char* expr)
    {
        std::wstring v;
        EXPECT_EQ(SUCCESS, hostTesting::readAccessString(&v, expr)) << expr;
        return v;
    }
    MdlDescP app = nullptr;
};

TEST_F(Ui, AccessStringsReadAndWritePublishedFieldsIncludingIndexedOnes)
{
    gSettings.dialog.conform.period.date1.iYear = 2024;
    EXPECT_EQ(L"2024", read("gSettings.dialog.conform.period.date1.iYear"));

    CExprValue v{CEXPR_VALUE_LONG, {}};
    v.val.valLong = 7;
    // The index is an expression of its own, and blanks around it are allowed. With iDialogNum at
    // 2 the value lands in dialog[2].
    ASSERT_EQ(SUCCESS, mdlCExpression_setValue(&v, "gSettings.dialog.draft.dialog [ iDialogNum ].iMenuBar", 7));
    EXPECT_EQ(7, gSettings.dialog.draft.dialog[2].iMenuBar);
    // The index is worked out at each access from the variable as it is then: 3 - 2 picks
    // dialog[1], with nothing published anew.
    iDialogNum = 3;
    ASSERT_EQ(SUCCESS, mdlCExpression_setValue(&v, "gSettings.dialog.draft.dialog[iDialogNum - 2].iMenuBar", 7));
    EXPECT_EQ(7, gSettings.dialog.draft.dialog[1].iMenuBar);

    // texts are cut to their field, never inside a character
    EXPECT_EQ(SUCCESS, hostTesting::writeAccessString("gSettings.dialog.draft.dialog[0].cTitle", L"abcdefghijk"));
    // Of eleven characters seven fit beside the terminating zero.
    EXPECT_STREQ("abcdefg", gSettings.dialog.draft.dialog[0].cTitle);
    // In the field's UTF-8 the last character takes two bytes. Six letters and two bytes make
    // eight, which leaves no place for the zero, so the character is dropped whole rather than cut
    // in half.
    EXPECT_EQ(SUCCESS, hostTesting::writeAccessString("gSettings.dialog.draft.dialog[0].cTitle", L"abcdef\u00e9"));
    EXPECT_STREQ("abcdef", gSettings.dialog.draft.dialog[0].cTitle);
    EXPECT_EQ(SUCCESS, hostTesting::writeAccessString("gSettings.wName", L"N\u00e9"));
    EXPECT_EQ(L"N\u00e9", read("gSettings.wName"));
    // The last element of the 2 by 3 array, with both indices at their upper limit. The text is
    // turned into the field's number type, sign included.
    EXPECT_EQ(SUCCESS, hostTesting::writeAccessString("gSettings.grid[1][2]", L"-5"));
    EXPECT_EQ(-5, gSettings.grid[1][2]);
    EXPECT_EQ(SUCCESS, hostTesting::writeAccessString("main_markerScale", L"0.25"));
    EXPECT_EQ(0.25, markerScale);

    CExprValue got{};
    CExprResult where{};
    // An access string may calculate: 2.5 * 2 gives the double 5.0.
    ASSERT_EQ(SUCCESS, mdlCExpression_getValue(&got, &where, "gSettings.dialog.conform.dZoom * 2", 7));
    EXPECT_EQ(CEXPR_VALUE_DOUBLE, got.type);
    EXPECT_EQ(5.0, got.val.valDouble);
    ASSERT_EQ(SUCCESS, mdlCExpression_getValue(&got, &where, "gSettings.wName", 7));
    EXPECT_EQ(CEXPR_VALUE_STRINGW, got.type);
    // For an expression that names a field, the result also tells where the field lies and how
    // many elements it has. The count is 10 wide characters, not their size in bytes.
    EXPECT_EQ(gSettings.wName, where.address);
    EXPECT_EQ(10u, where.count);

    // The errors are told apart by cause: a name not known, an index outside 0 to 3, a malformed
    // expression, and a record used as if it were a value. The loop passes null for the place,
    // which a caller may do when it wants no address.
    struct Bad { const char* expr; StatusInt status; } bad[] = {
        {"gSettings.dialog.nothing", CEXPR_ERR_UNKNOWN},
        {"nobody.iYear", CEXPR_ERR_UNKNOWN},
        {"gSettings.dialog.draft.dialog[4].iMenuBar", CEXPR_ERR_INDEX},
        {"gSettings.dialog.draft.dialog[-1].iMenuBar", CEXPR_ERR_INDEX},
        {"gSettings..dialog", CEXPR_ERR_SYNTAX},
        {"gSettings.dialog.draft.dialog[0.iMenuBar", CEXPR_ERR_SYNTAX},
        {"gSettings.dialog", CEXPR_ERR_TYPE},   // a record has no value
    };
    for (const Bad& b : bad)
        EXPECT_EQ(b.status, mdlCExpression_getValue(&got, nullptr, b.expr, 7)) << b.expr;
    // Text that is no number is refused for an integer variable.
    EXPECT_EQ(CEXPR_ERR_TYPE, hostTesting::writeAccessString("iDialogNum", L"two"));
}

TEST_F(Ui, EightBitTextIsReadAndWrittenInItsFieldsCodePage)
{
    struct Case
    {
        const char*  access;
        std::wstring text;
        // Some literals are split, as in "Stra\\xdf" "e", because a hexadecimal escape takes in
        // every hex digit that follows. Written in one piece, the letter e would become part of
        // the escape.
        const char*  bytes;    // as stored in the field
        std::wstring back;     // as read back
    } cases[] = {
        {"gSettings.stored.cName", L"Stra\u00dfe", "Stra\xdf" "e", L"Stra\u00dfe"},
        {"gSettings.stored.cName", L"\u00d8", "\xd8", L"\u00d8"},
        {"gSettings.stored.cName", L"\u20ac \u201cx\u201d", "\x80 \x93x\x94", L"\u20ac \u201cx\u201d"},
        {"gSettings.stored.cName", L"\u03a9 ok", "? ok", L"? ok"},                 // outside the code page
        {"gSettings.stored.cName", L"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00d8x", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf",
         L"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df"},                        // one byte a character
        {"gSettings.dialog.draft.dialog[0].cTitle", L"Stra\u00dfe", "Stra\xc3\x9f" "e", L"Stra\u00dfe"},   // the host's
    };
    for (const Case& c : cases)
    {
        // Names the row of the table in a failure message, since the checks below look the same
        // for each of them.
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(SUCCESS, hostTesting::writeAccessString(c.access, c.text));
        CExprValue got{};
        CExprResult where{};
        ASSERT_EQ(SUCCESS, mdlCExpression_getValue(&got, &where, c.access, 7));
        EXPECT_STREQ(c.bytes, got.val.valStringA);
        EXPECT_EQ(c.back, read(c.access));
        // an 8-bit value given to the field is its own bytes, as getValue gives them
        std::string bytes = c.bytes;
        // Clears the field, so that the last check sees what setValue wrote and not what the first
        // write left there. The count serves as a byte count because the elements of these fields
        // are single chars.
        std::memset(where.address, 0, where.count);
        CExprValue value{CEXPR_VALUE_STRINGA, {}};
        value.val.valStringA = bytes.c_str();
        ASSERT_EQ(SUCCESS, mdlCExpression_setValue(&value, c.access, 7));
        EXPECT_STREQ(c.bytes, static_cast<const char*>(where.address));
    }
}

TEST_F(Ui, ADialogOpensFromItsResourceAndItsItemsFollowTheirVariables)
{
    // a dialog hook may refuse creation: nothing opens and no item hears of it
    EXPECT_EQ(nullptr, mdlDialog_open(0, 201));
    EXPECT_EQ(nullptr, mdlDialog_find(201, nullptr));
    // The one entry proves that neither the items nor a destroy message were reached after the
    // refusal.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{-1, DIALOG_MESSAGE_CREATE}}), heard);
    heard.clear();

    MSDialog* db = mdlDialog_open(0, 200);
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(db, mdlDialog_find(200, nullptr));
    EXPECT_EQ(db, mdlDialog_open(0, 200));   // an open dialog is not opened twice
    // the dialog hears create first and init last; every item hears create, synchronise and init in between
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ((std::pair<int, int>{0, DIALOG_MESSAGE_CREATE}), heard.front());
    // Gives the position of the first such entry, or heard.size() if there is none, so that two
    // messages can be compared by when they arrived.
    auto at = [&](int id, int msg) { return std::find(heard.begin(), heard.end(), std::pair<int, int>{id, msg}) - heard.begin(); };
    EXPECT_LT(at(10, DITEM_MESSAGE_CREATE), at(10, DITEM_MESSAGE_INIT));
    // Item 17 is the last one in the table with a hook. Its create before the synchronise of item
    // 10 shows that the items are created in one pass before the values are filled in by the next.
    EXPECT_LT(at(17, DITEM_MESSAGE_CREATE), at(10, DITEM_MESSAGE_SYNCHRONIZE));
    EXPECT_LT(at(17, DITEM_MESSAGE_INIT), at(0, DIALOG_MESSAGE_INIT));
    // A missing entry would give heard.size(), so this shows that the dialog's init message really
    // came. The line before relies on it.
    EXPECT_LT(at(0, DIALOG_MESSAGE_INIT), static_cast<long>(heard.size()));

    std::wstring value;
    ASSERT_TRUE(hostTesting::getItemValue(&value, 200, RTYPE_Text, 10));
    EXPECT_EQ(L"2.5", value);
    // Month 1 equals the value of button 12, so the button reads as on. A radio button's value in
    // these calls is its on or off state, not the number it stands for.
    hostTesting::getItemValue(&value, 200, RTYPE_RadioButton, 12);
    EXPECT_EQ(L"1", value);

    // the user's change reaches the variable, and the item hook hears it
    heard.clear();
    ASSERT_TRUE(hostTesting::setItemValue(200, RTYPE_Text, 10, L"7.25"));
    EXPECT_EQ(7.25, gSettings.dialog.conform.dZoom);
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), std::pair<int, int>{10, DITEM_MESSAGE_STATECHANGED}));
    // The "1" switches button 13 on; what reaches the variable is the button's own value, 2.
    ASSERT_TRUE(hostTesting::setItemValue(200, RTYPE_RadioButton, 13, L"1"));
    EXPECT_EQ(2, gSettings.dialog.conform.period.date1.iMonth);
    hostTesting::getItemValue(&value, 200, RTYPE_RadioButton, 12);
    EXPECT_EQ(L"0", value);   // the other radio of the variable follows
    // The text is looked up in kUnits and its position, 1, is stored. With iDialogNum at 2 the
    // access string leads to dialog[2].
    ASSERT_TRUE(hostTesting::setItemValue(200, RTYPE_OptionButton, 18, L"ft"));
    EXPECT_EQ(1, gSettings.dialog.draft.dialog[2].iMenuBar);
    ASSERT_TRUE(hostTesting::setItemValue(200, RTYPE_Text, 19, L"Roads"));
    EXPECT_STREQ("Roads", gSettings.dialog.draft.dialog[2].cTitle);

    // a change of the variable shows after a synchronisation
    gSettings.bOn = true;
    // Tests name an item by type and id, but synchronising, reading and enabling take its index in
    // the dialog, so the index is fetched once here.
    int index = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, 11, 0)->itemIndex;
    mdlDialog_itemSynch(db, index);
    MSValueDescr vd{};
    ASSERT_EQ(SUCCESS, mdlDialog_itemGetValue(nullptr, &vd, nullptr, db, index, 0));
    EXPECT_EQ(1, vd.value.lVal);

    std::string why;
    // A step that cannot be done answers false and explains itself in why. The checks look for a
    // part of the text, which leaves its wording free to change elsewhere.
    EXPECT_FALSE(hostTesting::setItemValue(200, RTYPE_Text, 99, L"x", &why));
    EXPECT_NE(std::string::npos, why.find("no item 99"));
    mdlDialog_itemSetEnabledState(db, index, false, true);
    EXPECT_FALSE(hostTesting::setItemValue(200, RTYPE_ToggleButton, 11, L"0", &why));
    EXPECT_NE(std::string::npos, why.find("disabled"));
    // "yards" is not among the texts of kUnits, so there is no position to store.
    EXPECT_FALSE(hostTesting::setItemValue(200, RTYPE_OptionButton, 18, L"yards", &why));

    // the OK button starts as the default; the default moves when set
    RawItemHdr* ok = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 15, 0)->rawItemP;
    RawItemHdr* other = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 17, 0)->rawItemP;
    EXPECT_TRUE(hostTesting::pushButtonIsDefault(ok));
    EXPECT_FALSE(hostTesting::pushButtonIsDefault(other));
    // The test clears the old default itself before setting the new one and does not rely on the
    // second call to do so.
    mdlDialog_pushButtonSetDefault(ok, false);
    mdlDialog_pushButtonSetDefault(other, true);
    EXPECT_FALSE(hostTesting::pushButtonIsDefault(ok));
    EXPECT_TRUE(hostTesting::pushButtonIsDefault(other));
    // Asking an item that is not a push button is allowed and answers false.
    EXPECT_FALSE(hostTesting::pushButtonIsDefault(mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 10, 0)->rawItemP));

    heard.clear();
    // After the close, db serves only for the validity check and must not be used for anything
    // else. The items hear destroy before the dialog does, so the dialog's own message is the last
    // in heard.
    EXPECT_EQ(SUCCESS, mdlWindow_close(db, 2));
    EXPECT_FALSE(mdlWindow_isValid(db));
    EXPECT_EQ(nullptr, mdlDialog_find(200, nullptr));
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), std::pair<int, int>{14, DITEM_MESSAGE_DESTROY}));
    EXPECT_EQ((std::pair<int, int>{0, DIALOG_MESSAGE_DESTROY}), heard.back());
}

TEST_F(Ui, AModalDialogAnswersTheActionThatClosedIt)
{
    // "none" queues no step and shows that a modal run with nothing to do ends as cancelled.
    // "double" reaches OK through itemHook, and "hook" gets the 7 set there. Keep "hook" last: the
    // check after the loop needs its messages.
    struct Case { const char* how; int expected; } cases[] = {{"ok", ACTIONBUTTON_OK}, {"cancel", ACTIONBUTTON_CANCEL},
                                                              {"none", ACTIONBUTTON_CANCEL}, {"double", ACTIONBUTTON_OK},
                                                              {"hook", 7}};
    for (const Case& c : cases)
    {
        // A std::string, because == between two char pointers would compare addresses and not
        // texts. The step below captures its own copy.
        std::string how = c.how;
        // The step has to be queued beforehand, for mdlDialog_openModal does not return until the
        // dialog has closed.
        if (how != "none")
            hostTesting::pushModalStep(200, [how](MSDialog*) {
                if (how == "ok")
                    EXPECT_TRUE(hostTesting::pressButton(200, 15));
                else if (how == "cancel")
                    EXPECT_TRUE(hostTesting::pressButton(200, 16));
                else if (how == "double")
                    EXPECT_TRUE(hostTesting::selectRow(200, RTYPE_ListBox, 14, 1, true));
                else
                {
                    closeFromHook = true;
                    EXPECT_TRUE(hostTesting::pressButton(200, 17));
                }
            });
        // Emptied in each round, so after the loop heard holds the messages of the last case
        // alone. The entry {17, 1} looked for there comes from that case.
        heard.clear();
        int action = 0;
        ASSERT_EQ(SUCCESS, mdlDialog_openModal(&action, 0, 200)) << how;
        EXPECT_EQ(c.expected, action) << how;
        EXPECT_EQ(nullptr, mdlDialog_find(200, nullptr)) << how;
    }
    // closing from inside the item's own hook waits until the hook has returned
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), std::pair<int, int>{17, 1}));
    int action = 0;
    // No resource has the id 999, so there is no dialog to run and the call fails at once.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlDialog_openModal(&action, 0, 999));
}

TEST_F(Ui, ListBoxSelectionWalksTheSelectedCells)
{
    MSDialog* db = mdlDialog_open(0, 200);
    ASSERT_NE(nullptr, db);
    RawItemHdr* raw = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 14, 0)->rawItemP;
    ASSERT_TRUE(hostTesting::selectRow(200, RTYPE_ListBox, 14, 2));
    // Adds the single cell (0, 0) to the selection; row 2, chosen before, stays selected, as the
    // expected list shows.
    mdlDialog_listBoxSelectCells(raw, 0, 0, 0, 0, true, false);
    std::vector<std::pair<int, int>> cells;
    bool found = true;
    // Row and column go both ways: each call goes on from the cell they hold and writes the next
    // one, and -1 for both starts before the first. The walk ends when found turns false, and the
    // cells come row by row.
    int row = -1, col = -1;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, raw) == SUCCESS && found)
        cells.push_back({row, col});
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 1}}), cells);
    std::string why;
    // The model has the rows 0 to 2, so 3 is the first index past the end.
    EXPECT_FALSE(hostTesting::selectRow(200, RTYPE_ListBox, 14, 3, false, &why));
    EXPECT_NE(std::string::npos, why.find("no row 3"));
    // The row is taken from the model, and the list box is then told that the number of rows has
    // changed. After that the old selection of row 2 must not linger.
    mdlListModel_removeRowAtIndex(listModel, 2);
    mdlDialog_listBoxNRowsChangedRedraw(raw, true);
    EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(raw, 2, 0));
}

TEST_F(Ui, BalloonRequestsNameTheRowUnderTheMouseAndTheTime)
{
    MSDialog* db = mdlDialog_open(0, 200);
    ASSERT_NE(nullptr, db);
    balloonRequests.clear();
    hostTesting::clearBalloonsAndFills();
    // The row height is given in dialog units while the mouse position is in pixels, hence the
    // conversion.
    const int row = mdlDialog_toPixels(db, HOST_LIST_ROW_HEIGHT);
    // The positions test both sides of a row's edge. If a row were 16 pixels high, y would be 0,
    // 15, 16, 32 and 48, giving the rows 0, 0, 1, 2 and -1. Adding y to the time makes each
    // request recognisable in the results.
    for (int y : {0, row - 1, row, 2 * row, 3 * row})
        ASSERT_TRUE(hostTesting::requestBalloon(200, RTYPE_ListBox, 14, {7, y}, 1000 + y));
    const std::vector<std::tuple<int, int, UInt32>> expected = {{0, 0, 1000},
                                                                {0, row - 1, 1000 + row - 1},
                                                                {1, row, 1000 + row},
                                                                {2, 2 * row, 1000 + 2 * row},
                                                                {-1, 3 * row, 1000 + 3 * row}};   // past the rows
    EXPECT_EQ(expected, balloonRequests);
    // Five balloons for five requests: itemHook shows one for the position past the rows as well,
    // since it does not look at the row.
    ASSERT_EQ(5u, hostTesting::balloons().size());
    EXPECT_EQ(L"Tip", hostTesting::balloons()[0].text);
    EXPECT_EQ(200, hostTesting::balloons()[0].dialogId);
    EXPECT_EQ(7, hostTesting::balloons()[0].pt.x);

    std::string why;
    EXPECT_FALSE(hostTesting::requestBalloon(200, RTYPE_ListBox, 99, {0, 0}, 0, &why));
    EXPECT_FALSE(why.empty());

    // a click reaches any item's hook, with no command of its own
    heard.clear();
    ASSERT_TRUE(hostTesting::clickItem(200, RTYPE_Text, 10));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{10, DITEM_MESSAGE_BUTTON}}), heard);
    // Item 10 exists but is a text item. An item is found by type and id together, so the wrong
    // type counts as no item.
    EXPECT_FALSE(hostTesting::clickItem(200, RTYPE_Generic, 10, &why));

    // The first pair is the origin and the second the corner, so corner.y is 40.
    const BSIRect rect{{1, 2}, {30, 40}};
    ASSERT_EQ(SUCCESS, mdlWindow_rectFill(db, &rect, WINDOW_COLOR_BACKGROUND));
    ASSERT_EQ(1u, hostTesting::rectFills().size());
    EXPECT_EQ(WINDOW_COLOR_BACKGROUND, hostTesting::rectFills()[0].colour);
    EXPECT_EQ(40, hostTesting::rectFills()[0].rect.corner.y);
}

TEST_F(Ui, ListBoxColumnsKeepTheirHeadingsAndWidths)
{
    MSDialog* db = mdlDialog_open(0, 200);
    ASSERT_NE(nullptr, db);
    RawItemHdr* raw = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 14, 0)->rawItemP;
    // The model made in itemHook has two columns, so 0 and 1 must be valid; the checks at the end
    // use the count itself as the first invalid index.
    const int columns = mdlDialog_listBoxGetNumColumns(raw);
    ASSERT_GE(columns, 2);
    // A column without a title answers null, not an empty text.
    EXPECT_EQ(nullptr, mdlDialog_listBoxGetColumnTitle(raw, 1));
    ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetColumnTitle(raw, 1, L"Name"));
    EXPECT_STREQ(L"Name", mdlDialog_listBoxGetColumnTitle(raw, 1));
    EXPECT_EQ(0, mdlDialog_listBoxGetColumnWidth(raw, 0));
    ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetColumnWidth(raw, 1, 75));
    EXPECT_EQ(75, mdlDialog_listBoxGetColumnWidth(raw, 1));
    // One past the last column: setting a width is refused, and reading one gives -1, which
    // differs from the 0 of a column whose width was not set.
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_listBoxSetColumnWidth(raw, columns, 10));
    EXPECT_EQ(-1, mdlDialog_listBoxGetColumnWidth(raw, columns));
}

TEST_F(Ui, TabPagesAndMenus)
{
    MSDialog* db = mdlDialog_open(0, 200);
    ASSERT_NE(nullptr, db);
    RawItemHdr* tabs = mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, 30, 0)->rawItemP;
    // The pages are the items that name list 30 as their owner, here 31 and 32. Valid indices are
    // 0 and 1, so 2 answers null.
    EXPECT_EQ(2, mdlDialog_tabPageListGetPageCount(tabs));
    EXPECT_EQ(nullptr, mdlDialog_tabPageListGetPageByIndex(tabs, 2));
    // the active page is the list's value (iDialogNum is 2 here, one too many; choosing fixes it)
    ASSERT_TRUE(hostTesting::setItemValue(200, RTYPE_TabPageList, 30, L"1"));
    EXPECT_EQ(1, iDialogNum);
    MSValueDescr vd{};
    mdlDialog_itemGetValue(nullptr, &vd, nullptr, db, mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, 30, 0)->itemIndex, 0);
    // Index 1 is the second page, whose item id is 32. The value of the list is such an index and
    // not an id.
    EXPECT_EQ(32, mdlDialog_tabPageListGetPageByIndex(tabs, vd.value.lVal)->id);

    // a product menu in the command window's menu bar queues its items' numbers
    const MenuItemRsc items[] = {{1, L"Conform", 0x0318000000000000ULL}, {2, L"Auto-login", 0x0314090000000000ULL}};
    const PulldownMenuRsc menu = {33525, L"Quillmarsh", items, 2};
    RawItemHdr* bar = mdlDialog_menuBarGetCmdWinMenuBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &menu, -1));
    // The same menu id cannot stand in the bar twice.
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_menuBarInsertMenu(bar, &menu, -1));
    MenuRef* m = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, 33525);
    ASSERT_NE(nullptr, m);
    // Turns the item's number, 2, into its index, which the mark and enable calls take;
    // chooseMenuItem further down takes the numbers instead. An unknown number gives -1.
    int autoLogin = mdlDialog_menuBarFindItem(m, 2);
    EXPECT_EQ(SUCCESS, mdlDialog_textPDMItemSetMark(m, autoLogin, 2));
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(m, autoLogin));
    EXPECT_EQ(-1, mdlDialog_menuBarFindItem(m, 3));
    EXPECT_TRUE(hostTesting::menuItemIsEnabled(m, autoLogin));
    // a disabled menu disables its items as the user sees them
    mdlDialog_menuSetEnabled(m, false);
    EXPECT_FALSE(hostTesting::menuIsEnabled(m));
    EXPECT_FALSE(hostTesting::menuItemIsEnabled(m, mdlDialog_menuBarFindItem(m, 1)));
    mdlDialog_menuSetEnabled(m, true);
    EXPECT_TRUE(hostTesting::menuItemIsEnabled(m, mdlDialog_menuBarFindItem(m, 1)));
    // An index past the last item counts as not enabled.
    EXPECT_FALSE(hostTesting::menuItemIsEnabled(m, 7));
    mdlDialog_textPDMItemSetEnabled(m, autoLogin, false);
    EXPECT_FALSE(hostTesting::menuItemIsEnabled(m, autoLogin));
    std::string why;
    EXPECT_FALSE(hostTesting::chooseMenuItem(33525, 2, &why));
    EXPECT_NE(std::string::npos, why.find("disabled"));
    // Drops what was recorded so far, so that the queued command is the first event and can be
    // checked at index 0.
    hostTesting::clearEvents();
    EXPECT_TRUE(hostTesting::chooseMenuItem(33525, 1));
    ASSERT_FALSE(hostTesting::events().empty());
    EXPECT_EQ(HostEvent::CommandQueued, hostTesting::events()[0].kind);
    EXPECT_EQ(0x0318000000000000ULL, hostTesting::events()[0].number);
    EXPECT_EQ(L"UITEST", hostTesting::events()[0].detail);
    EXPECT_EQ(SUCCESS, mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, 33525));
    EXPECT_FALSE(hostTesting::chooseMenuItem(33525, 1));
}

TEST_F(Ui, ScriptsDriveDialogsAndReportTheirLine)
{
    std::string error;
    // Running the script only stores what stands between modal and end. Those steps are carried
    // out when the dialog is opened by mdlDialog_openModal below, and the press of button 15 ends
    // it.
    ASSERT_TRUE(hostTesting::runScriptText("# a modal dialog answered by the script\n"
                                           "modal 200\n"
                                           "  set 200 dTxt 10 3.5\n"
                                           "  set 200 tBtn 11 on\n"
                                           "  press 200 15\n"
                                           "end\n",
                                           "s1", &error)) << error;
    int action = 0;
    mdlDialog_openModal(&action, 0, 200);
    EXPECT_EQ(ACTIONBUTTON_OK, action);
    // Values are compared as text. The toggle set to "on" has left a true flag, which reads as 1.
    EXPECT_TRUE(hostTesting::runScriptText("expect gSettings.dialog.conform.dZoom 3.5\nexpect gSettings.bOn 1\n", "s2", &error)) << error;

    struct Bad { const char* script; const char* error; } bad[] = {
        {"open 200\nfrobnicate\n", "s:2: unknown step 'frobnicate'"},
        {"open 201\n", "s:1: dialog 201 cannot be opened"},
        {"modal 200\npress 200 15\n", "s: 'modal' without 'end'"},
        {"answer maybe\n", "s:1: unknown answer 'maybe'"},
        {"open 200\n\nset 200 dTxt 10 1\nexpect gSettings.dialog.conform.dZoom 2\n", "s:4: gSettings.dialog.conform.dZoom is '1', expected '2'"},
        {"open 200\nselect 200 lBox 14 9\n", "s:2: item 14 has no row 9"},
    };
    for (const Bad& b : bad)
    {
        error.clear();
        EXPECT_FALSE(hostTesting::runScriptText(b.script, "s", &error)) << b.script;
        // Only the beginning is compared, so a message may go on with further detail.
        EXPECT_EQ(b.error, error.substr(0, strlen(b.error))) << b.script;
        // Several of the scripts fail with dialog 200 open. Closing it lets the next script open
        // it afresh and not find the one left behind.
        hostTesting::closeDialog(200, ACTIONBUTTON_CANCEL);
    }
    // a file chooser takes the scripted path; without one it cancels
    hostTesting::pushFileAnswer(L"/data/site.dgn");
    MSWChar path[MAXFILELENGTH];
    FileOpenParams params{FILEOPEN_REMEMBER_FOLDER, nullptr, L"*.dgn", nullptr, nullptr, L"Open", 0};
    EXPECT_EQ(SUCCESS, mdlDialog_fileOpenExt(path, &params));
    EXPECT_STREQ(L"/data/site.dgn", path);
    // The one scripted path was used up by the call before, so this one counts as cancelled, which
    // is answered with 1.
    EXPECT_EQ(1, mdlDialog_fileOpenExt(path, &params));
}

TEST_F(Ui, FileListAndFolderPickersKeepTheirIdsAndAnswerFromTheScript)
{
    hostTesting::pushFileListAnswer({L"/d/a.dict", L"/d/b.dict"});
    StringListP files = nullptr;
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_fileListOpen(&files, 287, L"Import", L"Dictionary Files", L"*.dict", L"/d"));
    ASSERT_NE(nullptr, files);
    ASSERT_EQ(2, mdlStringList_size(files));
    MSWChar* member = nullptr;
    mdlStringList_getMember(&member, nullptr, files, 1);
    EXPECT_STREQ(L"/d/b.dict", member);
    // The list belongs to the caller once the call has succeeded, and the caller has to destroy
    // it.
    mdlStringList_destroy(files);
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(287, chooser.dialogId);
    EXPECT_EQ(L"Import", chooser.title);
    EXPECT_EQ(L"Dictionary Files", chooser.filterName);
    EXPECT_EQ(L"*.dict", chooser.defaultFilter);
    EXPECT_EQ(L"/d", chooser.defaultDir);
    // without an answer, or with an empty list, it cancels
    hostTesting::pushFileListAnswer({});
    // The first round uses up the empty list, the second finds no answer at all. Both have to end
    // alike.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(ACTIONBUTTON_CANCEL, mdlDialog_fileListOpen(&files, 287, L"Import", nullptr, L"*.dict", nullptr));
        // files still held the address of the destroyed list, so null here shows that a cancelled
        // call writes the pointer too.
        EXPECT_EQ(nullptr, files);
    }

    MSWChar folder[MAXFILELENGTH];
    hostTesting::pushFileAnswer(L"/out");
    // The id is negative and must come back unchanged in the record.
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_folderOpenExt(folder, -28012, L"/start", L"Export"));
    EXPECT_STREQ(L"/out", folder);
    EXPECT_EQ(-28012, hostTesting::lastFileChooser().dialogId);
    EXPECT_EQ(L"/start", hostTesting::lastFileChooser().defaultDir);
    EXPECT_EQ(ACTIONBUTTON_CANCEL, mdlDialog_folderOpenExt(folder, -28012, L"/start", L"Export"));
}

TEST_F(Ui, TimersFollowTheManualClock)
{
    // Static, because the callback must not capture anything: it can still reach objects of static
    // storage by name. Being static, the list outlives the test and is cleared before use.
    static std::vector<std::pair<int, UInt32>> fired;
    fired.clear();
    hostTesting::setTicks(1000);
    int repeating = 0, once = 0;
    auto note = [](void* arg, int handle) {
        fired.push_back({*static_cast<int*>(arg), mdlSystem_getTicks()});
        // Timer 3 is a repeating one, so it would fire again at 1010 if it did not cancel itself
        // with the handle it is given.
        if (*static_cast<int*>(arg) == 3)
            mdlSystem_cancelTimer(handle);   // a timer may end itself
    };
    static int r = 1, o = 2, self = 3;
    ASSERT_EQ(SUCCESS, mdlSystem_setTimerFunction(&repeating, 10, note, &r, true));
    ASSERT_EQ(SUCCESS, mdlSystem_setTimerFunction(&once, 25, note, &o, false));
    int selfHandle = 0;
    ASSERT_EQ(SUCCESS, mdlSystem_setTimerFunction(&selfHandle, 5, note, &self, true));
    EXPECT_EQ(MDLERR_BADARG, mdlSystem_setTimerFunction(nullptr, 0, note, &r, true));
    // From 1000 to 1035 the timers fire in order of their due time: 3 at 1005, 1 at 1010, 1020 and
    // 1030, and 2 at 1025. During each callback the clock shows the time that timer was due and
    // not the end of the step.
    hostTesting::advanceClock(35);
    EXPECT_EQ((std::vector<std::pair<int, UInt32>>{{3, 1005}, {1, 1010}, {1, 1020}, {2, 1025}, {1, 1030}}), fired);
    EXPECT_EQ(1035u, mdlSystem_getTicks());
    EXPECT_EQ(SUCCESS, mdlSystem_cancelTimer(repeating));
    // A timer that does not repeat is gone once it has fired, so its handle is no longer known.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlSystem_cancelTimer(once));
    // Both remaining ways to end, a cancelled timer and one already fired, are covered by this
    // step: nothing may be added to the five entries.
    hostTesting::advanceClock(100);
    EXPECT_EQ(5u, fired.size());
    hostTesting::useRealClock();
}

TEST_F(Ui, OutputMessageCentreAndCompletionBarAreRecorded)
{
    mdlOutput_printf(MSG_FIELD_STATUS, L"Scanning %ls: %d%%", L"model", 40);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, L"Drafting of feature 'A' cancelled", L"details", OUTPUTMESSAGE_ALERT_Balloon);
    MSDialog* bar = mdlDialog_completionBarOpen(L"Checking");
    ASSERT_NE(nullptr, bar);
    mdlDialog_completionBarUpdate(bar, L"half", 50);
    mdlDialog_completionBarClose(bar);
    // Events are compared as complete text lines and looked up by content, so the checks do not
    // depend on their order or on other events in between.
    std::vector<std::string> lines;
    for (const HostEvent& e : hostTesting::events())
        lines.push_back(hostTesting::describe(e));
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("status \"Scanning model: 40%\""));
    EXPECT_TRUE(has("message centre (priority 11, alert 2) \"Drafting of feature 'A' cancelled\" / \"details\""));
    EXPECT_TRUE(has("completion bar opened \"Checking\""));
    EXPECT_TRUE(has("completion bar 50% \"half\""));
    EXPECT_TRUE(has("completion bar closed"));
}

} // namespace

namespace toolsettingstest {

/* ---- tool settings whose items a hook replaces while the host walks them ---- */
int tsValue;
int tsReloadsLeft;   /* synchronise messages that load the settings again */
std::vector<std::pair<int, int>> tsHeard;   /* (item id, message) */
// The id under which the item list is stored as a resource and by which it is loaded, both by the
// fixture and from inside the hook.
const Int32 kTsList = 300;

void tsItemHook(void* msg)
{
    auto* m = static_cast<DialogItemMessage*>(msg);
    tsHeard.push_back({m->dialogItemP->id, m->messageType});
    if (m->messageType == DITEM_MESSAGE_SYNCHRONIZE && tsReloadsLeft > 0)
    {
        // Counted down before the load, because loading synchronises the new items and so enters
        // this hook again before the call returns. Otherwise the loads would nest without end.
        // After the load the item that m points to may be gone, so nothing here uses m any more.
        --tsReloadsLeft;   // a restarted command loads its settings again
        EXPECT_EQ(SUCCESS, mdlDialog_toolSettingsLoad(kTsList));
    }
}

// Both items are bound to tsValue, so a change made through one has to be carried over to the
// other. That gives the third case of the test its walk over the items.
const DialogItemRsc kTsItems[] = {
    {RTYPE_Text, 40, {5, 5, 80, 12}, L"Width", "tsValue", 23, 0, 0, nullptr, 0},
    {RTYPE_Text, 41, {5, 20, 80, 12}, L"Width again", "tsValue", 23, 0, 0, nullptr, 0},
};
const DialogItemListRsc kTsItemList = {kTsItems, 2};
const MdlResourceEntry kTsEntries[] = {{RTYPE_DItemList, kTsList, &kTsItemList, sizeof kTsItemList}};
const MdlResourceTable kTsResources = {kTsEntries, 1};
const DialogHookInfo kTsHooks[] = {{23, tsItemHook}};

class ToolSettingsItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tsValue = 5;
        tsReloadsLeft = 0;
        app = hostTesting::attachApplication(L"TSTEST", &kTsResources);
        SymbolSet* set = mdlCExpression_initializeSet(7, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_INT, "tsValue", &tsValue));
        ASSERT_EQ(SUCCESS, mdlDialog_hookPublish(1, kTsHooks));
        // Comes after the variable and the hook are published, since the items refer to both. With
        // tsReloadsLeft at 0 the hook only listens during this first load.
        ASSERT_EQ(SUCCESS, mdlDialog_toolSettingsLoad(kTsList));
        db = mdlDialog_find(DIALOGID_ToolSettings, nullptr);
        ASSERT_NE(nullptr, db);
        // Forgets the messages of the first load, so that a test sees those it causes itself.
        tsHeard.clear();
    }
    void TearDown() override { hostTesting::unloadApplication(app, 0); }
    MdlDescP  app = nullptr;
    MSDialog* db = nullptr;
};

// Every walk over a dialog's items that runs hooks goes on over the items the dialog has
// after a hook replaced them, and never touches the replaced ones once they are gone.
TEST_F(ToolSettingsItems, AHookReplacingTheItemsDuringAWalkLeavesTheNewItemsInPlace)
{
    struct Case
    {
        const char*                    name;
        std::function<StatusInt(MSDialog*)> walk;
    } cases[] = {
        {"all items synchronised", [](MSDialog* d) { return mdlDialog_itemsSynch(d); }},
        {"one item synchronised", [](MSDialog* d) { return mdlDialog_itemSynch(d, 0); }},
        {"a change the items bound alike follow",
         [](MSDialog* d) {
             EXPECT_EQ(SUCCESS, mdlDialog_itemSetStringValue(d, 0, L"7"));
             // Carries the text set above through to the variable. Item 41 follows it, and the
             // synchronise message of that step is where the hook replaces the items.
             return mdlDialog_itemSetState(nullptr, d, 0);
         }},
        {"the settings loaded", [](MSDialog*) { return mdlDialog_toolSettingsLoad(kTsList); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Allows exactly one reload in each round. The check for 0 after the walk shows that it
        // took place; without it the rest would prove nothing about replaced items.
        tsReloadsLeft = 1;
        tsHeard.clear();
        EXPECT_EQ(SUCCESS, c.walk(db));
        EXPECT_EQ(0, tsReloadsLeft);
        // the later load stands whole: its items once each, nothing of the replaced list added
        ASSERT_EQ(2, mdlDialog_itemGetCount(db));
        for (int i = 0; i < 2; ++i)
        {
            DialogItem* item = mdlDialog_itemGetByIndex(db, i);
            ASSERT_NE(nullptr, item);
            // The ids come in the order of kTsItems and the indices start at 0 again, which they
            // would not if the new items had been added behind old ones.
            EXPECT_EQ(kTsItems[i].id, item->id);
            EXPECT_EQ(i, item->itemIndex);
            MSWChar text[32] = {};
            EXPECT_EQ(SUCCESS, mdlDialog_itemGetValue(nullptr, nullptr, text, db, i, 32));
            // Compared with tsValue and not with a fixed number, because the third case is there
            // to change it from the 5 set by the fixture.
            EXPECT_EQ(std::to_wstring(tsValue), std::wstring(text));
        }
        // the new items were made, synchronised and initialised
        for (Int32 id : {40, 41})
            for (int message : {DITEM_MESSAGE_CREATE, DITEM_MESSAGE_SYNCHRONIZE, DITEM_MESSAGE_INIT})
                EXPECT_NE(tsHeard.end(), std::find(tsHeard.begin(), tsHeard.end(), std::make_pair(int(id), message)))
                    << id << " " << message;
    }
}

} // namespace toolsettingstest
