// The product's message boxes driven through the headless dialog manager.
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingWin.h"
#include "mdl.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

namespace {

// Namespace scope keeps this table alive for the whole process, as long as the application that is
// attached with its address.
const MdlResourceTable kResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

/* The hooks are published once per process, so the application stays attached. */
class MsgBox : public ::testing::Test
{
protected:
    // gtest calls this again on every repeat of the suite within one process; the null check keeps
    // the first attachment and skips a second.
    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"MSGBOXTEST", &kResources);
    }
    void TearDown() override
    {
        // Boxes are closed before the model below is destroyed, because a box left open by a test
        // may still refer to its rows.
        qxDialogMsgBox_closeAll();
        // A step whose box never opened is still queued here, as after the empty-model test, and
        // would otherwise wait for a box of the next test.
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        // Tests that destroy the model themselves set the pointer to null, so it is not destroyed
        // twice.
        if (model)
            mdlListModel_destroy(model, true);
        // This runs for tests without a selection too, where the pointer is still null.
        qxStringDynamic_free(&selection);
    }
    // Queues a callback for the modal dialog with this id. It has to be queued before the box is
    // opened, since the opening call returns only once the box is closed. The callback runs inside
    // that call, which is why steps can capture the test's locals by reference.
    static void step(Int32 id, std::function<void(MSDialog*)> f) { hostTesting::pushModalStep(id, std::move(f)); }
    // ASSERT_TRUE returns from this helper only, not from the step that called it, so a failed set
    // is reported and the step still goes on to press its button and end the box.
    static void set(Int32 id, UInt32 type, Int32 item, const std::wstring& value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(id, type, item, value, &error)) << error;
    }
    // In the OK/Cancel boxes item 60000 makes the call answer 3 and item 60001 makes it answer 4.
    static void press(Int32 id, Int32 item)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(id, item, &error)) << error;
    }
    // The item is looked up by type and id, but visibility is asked by index. A missing item
    // counts as not visible, the same as a hidden one.
    static bool visible(MSDialog* db, UInt32 type, Int32 item)
    {
        DialogItem* di = mdlDialog_itemGetByTypeAndId(db, type, item, 0);
        return di && mdlDialog_itemIsVisible(db, di->itemIndex);
    }
    void fillModel(std::vector<const MSWChar*> rows)
    {
        // Builds a model of one column with one row per text. The member is overwritten, so a test
        // that fills in a loop must destroy the previous model first.
        model = mdlListModel_create(1);
        for (const MSWChar* text : rows)
        {
            ListRow* row = mdlListRow_create(model);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), text, true);
            mdlListModel_addRow(model, row);
        }
    }
    std::wstring selectionText() const
    {
        // A selection that was never written reads differently from an empty one in a failure
        // message.
        if (!selection)
            return L"(null)";
        MSWChar wide[256] = L"";
        // The limit is one below the size of the zeroed buffer, which leaves room for the
        // terminator.
        qxTChar_toMSWideChar(wide, selection, 255);
        return wide;
    }
    // The arguments the tests vary are the selection address, which may be null, and allNone,
    // which decides whether the two select buttons yield a marker or the row texts. The box
    // receives the address of the fixture's model.
    int selectBox(bool allNone, TChar** sel)
    {
        return qxDialogMsgBox_listBoxSelectOKCancel(sel, nullptr, nullptr, &model, nullptr, L"Pick", L"Rows", nullptr,
                                                    L"Name", nullptr, true, allNone, nullptr, 0, 0);
    }
    // Shared by the whole suite, whereas the model and selection below start as null in every
    // test, because gtest builds a new fixture object for each.
    static inline MdlDescP app = nullptr;
    ListModel* model = nullptr;
    TChar* selection = nullptr;
};

TEST_F(MsgBox, FormattedTextUsesTheFixedBufferUpTo511Characters)
{
    // Both lengths are tried with and without a heap limit, 0 meaning none. A text of 512 needs
    // 513 wide characters with its terminator; even at two bytes each that is 1026 bytes, just
    // above the limit of 1024, so no box appears and the answer is 0.
    struct Case { int length; size_t heapLimit; int answer; bool shown; } cases[] = {
        {511, 0, 3, true}, {512, 0, 3, true},
        {511, 1024, 3, true},   // no heap needed
        {512, 1024, 0, false},  // needs (512 + 1) wide characters from the heap
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::failAllocationsAbove(c.heapLimit);
        // The format adds the two angle brackets, so a length of 511 takes 509 fill characters.
        std::wstring fill(size_t(c.length - 2), L'x');
        int answer = qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, L"<%ls>", fill.c_str());
        // The limit is lifted before the checks, so a failed assertion cannot leave it in force
        // for later tests.
        hostTesting::failAllocationsAbove(0);
        EXPECT_EQ(c.answer, answer) << c.length << " " << c.heapLimit;
        // This has to be an assertion, because the first box is read below.
        ASSERT_EQ(c.shown ? 1u : 0u, hostTesting::messageBoxes().size());
        if (c.shown)
        {
            EXPECT_EQ(size_t(c.length), hostTesting::messageBoxes()[0].text.size());
            // The closing bracket is the last character of the text, so finding it shows that the
            // end was not cut off.
            EXPECT_EQ(L'>', hostTesting::messageBoxes()[0].text.back());
            EXPECT_EQ(MSGBOX_ICON_WARNING, hostTesting::messageBoxes()[0].icon);
        }
    }
    // A null format answers 0 and opens nothing. The list is already empty here, since the last
    // case above showed no box.
    EXPECT_EQ(0, qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, nullptr));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(MsgBox, RadioBoxReturnsTheRadioLeftOn)
{
    // The result counts radios from 0 in the order of their items: 59401 belongs to label 2, so
    // switching on 59402 gives 2.
    struct Case { Int32 initial; std::vector<std::pair<Int32, const wchar_t*>> sets; Int32 button; int answer; Int32 result; } cases[] = {
        {0, {{59402, L"1"}}, 60000, 3, 2},
        {3, {{59403, L"0"}}, 60000, 3, 3},   // none on: the caller's value stays
        {1, {{59402, L"1"}}, 60001, 4, 1},   // Cancel: unchanged
    };
    for (const Case& c : cases)
    {
        step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog* db) {
            EXPECT_FALSE(visible(db, RTYPE_RadioButton, 59401)) << "empty label 2 hides its radio";
            for (auto& [item, value] : c.sets)
                set(59001, RTYPE_RadioButton, item, value);
            press(59001, c.button);
        });
        // No step touches the toggle, so it must come back as the 1 it went in with, whatever the
        // button.
        Int32 radio = c.initial, toggle = 1;
        EXPECT_EQ(c.answer, qxDialogMsgBox_radioOKCancel(&radio, &toggle, L"Pick", L"Which one?", L"A", nullptr, L"C",
                                                         L"D", L"Remember", 0));
        EXPECT_EQ(c.result, radio) << c.initial;
        EXPECT_EQ(1, toggle);
    }
}

TEST_F(MsgBox, ToggleBoxReturnsFourToggles)
{
    // The step sets each toggle to the opposite of its starting value, so a toggle that is not
    // written on OK, or is written on Cancel, shows up by its number.
    struct Case { Int32 button; int answer; Int32 expected[4]; } cases[] = {
        {60001, 4, {1, 0, 1, 0}},
        {60000, 3, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        step(QXLIB_DIALOGID_MsgBoxToggles, [&](MSDialog*) {
            set(59005, RTYPE_ToggleButton, 59600, L"0");
            set(59005, RTYPE_ToggleButton, 59601, L"1");
            set(59005, RTYPE_ToggleButton, 59602, L"0");
            set(59005, RTYPE_ToggleButton, 59603, L"1");
            press(59005, c.button);
        });
        Int32 t[4] = {1, 0, 1, 0};
        EXPECT_EQ(c.answer, qxDialogMsgBox_toggleOKCancel(&t[0], &t[1], &t[2], &t[3], L"T", L"Set", L"a", L"b", L"c",
                                                          L"d", 0));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.expected[k], t[k]) << "toggle " << k + 1 << " after " << c.button;
    }
    bool shown[4] = {};
    // This step only records what is visible; the checks follow after the box has closed, and its
    // answer is not looked at.
    step(QXLIB_DIALOGID_MsgBoxToggles, [&](MSDialog* db) {
        for (int k = 0; k < 4; ++k)
            shown[k] = visible(db, RTYPE_ToggleButton, 59600 + k);
    });
    Int32 t1 = 0;
    // Only the first toggle gets both a variable and a label. The third has a label but no
    // variable and stays hidden, like the second and fourth, which have neither.
    qxDialogMsgBox_toggleOKCancel(&t1, nullptr, nullptr, nullptr, L"T", L"Set", L"one", nullptr, L"three", nullptr, 0);
    EXPECT_TRUE(shown[0]);
    EXPECT_FALSE(shown[1]);
    EXPECT_FALSE(shown[2]);
    EXPECT_FALSE(shown[3]);
}

// A typed text longer than the value holds is not taken cut: OK warns and answers Cancel,
// the value as it was.
TEST_F(MsgBox, TextBoxReturnsTheTypedValueOnOK)
{
    // The value buffer below holds 512 characters including the terminator, so 511 is the longest
    // text that fits. The cases try 511, 512 and 600.
    const std::wstring longest(511, L'z');
    struct Case { std::wstring typed; Int32 button; int answer; std::wstring result; bool warned; } cases[] = {
        {L"Roads and rails", 60000, 3, L"Roads and rails", false},
        {L"Ignored", 60001, 4, L"start", false},
        {longest, 60000, 3, longest, false},
        {longest + L"z", 60000, 4, L"start", true},
        {std::wstring(600, L'z'), 60000, 4, L"start", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed.size());
        hostTesting::clearMessageBoxes();
        step(QXLIB_DIALOGID_MsgBoxText, [&](MSDialog*) {
            std::wstring shown;
            // The box opens with the caller's text, which is read before it is overwritten.
            EXPECT_TRUE(hostTesting::getItemValue(&shown, 59002, RTYPE_Text, 59700));
            EXPECT_EQ(L"start", shown);
            set(59002, RTYPE_Text, 59700, c.typed);
            press(59002, c.button);
        });
        // Each case starts from a fresh buffer, so a result of "start" means that the box left it
        // alone.
        MSWChar value[512] = L"start";
        EXPECT_EQ(c.answer, qxDialogMsgBox_textOKCancel(value, nullptr, L"Name", L"Enter a name", L"Name:", nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(c.result, value);
        ASSERT_EQ(c.warned ? 1u : 0u, hostTesting::messageBoxes().size());
        if (c.warned)
            EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"longer than 511 characters"));
    }
}

TEST_F(MsgBox, ListBoxesOverAnEmptyModelOpenNothing)
{
    bool opened = false;
    // A step is queued for both list dialogs, so the flag is raised if either of them opens.
    for (Int32 id : {QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_DIALOGID_MsgBoxListModifyOK})
        step(id, [&](MSDialog*) { opened = true; });
    model = mdlListModel_create(1);
    // With no rows the select box answers 4 like Cancel, while the modify box answers 3 like OK.
    EXPECT_EQ(4, selectBox(false, &selection));
    EXPECT_EQ(3, qxDialogMsgBox_listBoxModifyOKCancel(&selection, nullptr, nullptr, &model, nullptr, L"m", L"t", nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      false, false, nullptr, 0, 0));
    // A null model is treated as an empty one, even with the other pointers null.
    ListModel* none = nullptr;
    EXPECT_EQ(4, qxDialogMsgBox_listBoxSelectOKCancel(nullptr, nullptr, nullptr, &none, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, false, false, nullptr, 0, 0));
    EXPECT_FALSE(opened);

    // A non-modal box is opened first so that the last check means something: the modify call
    // returns null for the empty model, yet the earlier box is gone afterwards.
    ASSERT_NE(nullptr, qxDialogMsgBox_nonModal(L"Note", L"Open", nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, qxDialogMsgBox_listBoxModify(nullptr, nullptr, nullptr, model, L"m", L"t", nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, false, false, nullptr,
                                                    0, 0));
    EXPECT_EQ(nullptr, qxDialogMsgBox_findNonModal());
}

TEST_F(MsgBox, SelectionIsWrittenOnEveryClose)
{
    // A press of 0 skips the select button and a row of -2 skips the row choice. With allNone the
    // buttons give the markers <ALL> and <NONE>; without it, selecting all writes the row texts
    // joined by commas.
    struct Case { bool allNone; Int32 press; int row; Int32 close; int answer; const wchar_t* selection; } cases[] = {
        {true, QXLIB_ITEMID_MsgBoxSelectAll, -2, 60000, 3, L"<ALL>"},
        {true, QXLIB_ITEMID_MsgBoxSelectNone, -2, 60000, 3, L"<NONE>"},
        {false, QXLIB_ITEMID_MsgBoxSelectAll, -2, 60000, 3, L"a,b,c"},
        {false, 0, 2, 60001, 4, L"c"},   // Cancel still writes it
    };
    for (const Case& c : cases)
    {
        fillModel({L"a", L"b", L"c"});
        step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog* db) {
            EXPECT_TRUE(visible(db, RTYPE_PushButton, QXLIB_ITEMID_MsgBoxSelectAll));
            if (c.press)
                press(59003, c.press);
            if (c.row >= 0)
            {
                ASSERT_TRUE(hostTesting::selectRow(59003, RTYPE_ListBox, 59800, c.row));
            }
            press(59003, c.close);
        });
        EXPECT_EQ(c.answer, selectBox(c.allNone, &selection));
        EXPECT_EQ(std::wstring(c.selection), selectionText());
        // The box was given the model's address, so the pointer is checked before its rows are
        // counted; all three must still be there.
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(3, mdlListModel_getRowCount(model));
        mdlListModel_destroy(model, true);
        // Nulling the pointer keeps TearDown from destroying this model again after the last
        // round.
        model = nullptr;
        qxStringDynamic_free(&selection);
    }
}

TEST_F(MsgBox, PreselectionComesFromTheCallersText)
{
    fillModel({L"a", L"b", L"c"});
    qxStringDynamic_free(&selection);
    // The text is allocated from the dialog manager's heap because qxStringDynamic_free releases
    // it later. Four characters are ample for one letter and its terminator.
    selection = static_cast<TChar*>(dlmSystem_mdlMalloc(4 * sizeof(TChar)));
    qxTChar_strcpy(selection, TEXT("b"));
    // The step chooses no row itself, so the "b" that comes back goes back to the caller's text.
    step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) { press(59003, 60000); });
    EXPECT_EQ(3, selectBox(false, &selection));
    EXPECT_EQ(L"b", selectionText());
}

TEST_F(MsgBox, DoubleClickPressesOKOnlyWithASelectionArgument)
{
    for (bool withSelection : {true, false})
    {
        fillModel({L"a", L"b", L"c"});
        step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) {
            // The final argument makes this a double click on row 1, the "b". No button is
            // pressed, so an answer of 3 can only come from the double click; without a selection
            // argument the box ends with 4.
            ASSERT_TRUE(hostTesting::selectRow(59003, RTYPE_ListBox, 59800, 1, true));
        });
        int answer = selectBox(false, withSelection ? &selection : nullptr);
        EXPECT_EQ(withSelection ? 3 : 4, answer) << withSelection;
        if (withSelection)
        {
            EXPECT_EQ(L"b", selectionText());
        }
        mdlListModel_destroy(model, true);
        model = nullptr;
        qxStringDynamic_free(&selection);
    }
}

// The callback is a plain function and cannot capture a test's locals, so it counts in a global
// that the test resets first.
int activations = 0;
void countActivation(DialogItemMessage*) { ++activations; }

TEST_F(MsgBox, CustomButtonCallsItsCallbackAndTheBoxStaysOpen)
{
    QXLIB_DIALOG_PushButton first{}, second{};
    qxDialogMsgBox_initPushButton(&first, L"Zoom", 0, countActivation, 0, 0, 0, nullptr);
    qxDialogMsgBox_initPushButton(&second, L"", 0, countActivation, 0, 0, 0, nullptr);
    activations = 0;
    // Both flags start opposite to the expected outcome, so a step that never ran fails the
    // checks.
    bool openAfter = false, secondShown = true;
    step(QXLIB_DIALOGID_MsgBoxPushButtonsModal, [&](MSDialog* db) {
        press(59009, QXLIB_ITEMID_MsgBoxButton1);
        // Finding the same dialog again after the press shows that the custom button did not close
        // it.
        openAfter = mdlDialog_find(59009, nullptr) == db;
        // Button ids are consecutive, so the second button is the first id plus one.
        secondShown = visible(db, RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + 1);
        press(59009, QXLIB_ITEMID_MsgBoxCancel);
    });
    // Cancel answers 0 in this box, not 4 as in the OK/Cancel boxes.
    EXPECT_EQ(0, qxDialogMsgBox_pushButtonModal(L"Go", L"Where to?", &first, &second, nullptr, nullptr, 0));
    EXPECT_EQ(1, activations);
    EXPECT_TRUE(openAfter);
    EXPECT_FALSE(secondShown) << "an empty label hides its button";
}

TEST_F(MsgBox, CloseAllModalsMakesTheCallerSeeCancel)
{
    bool closed = false;
    step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        set(59001, RTYPE_RadioButton, 59402, L"1");
        // A radio is switched on just before the closing, so the caller's 0 staying put shows that
        // the change was dropped.
        closed = qxDialogMsgBox_closeAllModals();
    });
    Int32 radio = 0;
    EXPECT_EQ(4, qxDialogMsgBox_radioOKCancel(&radio, nullptr, L"t", L"m", L"a", L"b", L"c", nullptr, nullptr, 0));
    EXPECT_TRUE(closed);
    EXPECT_EQ(0, radio);
    // With no modal box left, the same call reports false.
    EXPECT_FALSE(qxDialogMsgBox_closeAllModals());
}

/* A list button's callback asks a question in a box of its own. */
void askInner(DialogItemMessage* message)
{
    // The callback acts only on a press of the first custom button. Any other message would open a
    // further inner box, and the item pointer is tested before its id is read.
    if (message->messageType != DITEM_MESSAGE_BUTTON || !message->dialogItemP ||
        message->dialogItemP->id != QXLIB_ITEMID_MsgBoxButton1)
        return;
    Int32 t[4] = {0, 0, 0, 0};
    qxDialogMsgBox_toggleOKCancel(&t[0], &t[1], &t[2], &t[3], L"Inner", L"Inner box", L"x", L"y", nullptr, nullptr, 0);
}

TEST_F(MsgBox, ABoxOpenedFromAnotherLeavesTheOuterValuesIntact)
{
    fillModel({L"a", L"b"});
    QXLIB_DIALOG_PushButton ask{};
    // The button has no callback of its own; askInner is handed to the list box call instead.
    qxDialogMsgBox_initPushButton(&ask, L"Ask", 0, nullptr, 0, 0, 0, nullptr);
    std::wstring titleAfter;
    // The step for the inner box is queued beforehand, because that box opens while the outer
    // box's step is still running.
    step(QXLIB_DIALOGID_MsgBoxToggles, [&](MSDialog*) {
        set(59005, RTYPE_ToggleButton, 59600, L"1");
        press(59005, 60000);
    });
    step(QXLIB_DIALOGID_MsgBoxListModifyOK, [&](MSDialog*) {
        ASSERT_TRUE(hostTesting::selectRow(59007, RTYPE_ListBox, 59800, 1));
        press(59007, QXLIB_ITEMID_MsgBoxButton1);
        // The title sits in state shared by the boxes. Reading it after the inner box has closed
        // shows whether the outer box's title is back in place.
        titleAfter = QXLIB_DIALOG_msgBoxState.title;
        press(59007, 60001);
    });
    Int32 toggle = 1;
    EXPECT_EQ(4, qxDialogMsgBox_listBoxModifyOKCancel(&selection, nullptr, nullptr, &model, &toggle, L"m", L"Outer", &ask,
                                                      nullptr, nullptr, nullptr, askInner, nullptr, L"Name", L"Keep",
                                                      false, false, nullptr, 0, 0));
    EXPECT_EQ(L"Outer", titleAfter);
    EXPECT_EQ(1, toggle) << "Cancel hands back the caller's own toggle";
    // Row 1 was selected before the inner box opened, and Cancel still writes the selection.
    EXPECT_EQ(L"b", selectionText());
    EXPECT_EQ(2, mdlListModel_getRowCount(model));
}

} // namespace
