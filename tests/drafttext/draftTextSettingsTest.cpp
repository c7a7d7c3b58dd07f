// Bilingual text as the user meets it: its settings in the Tool Settings dialog (labels,
// copy and swap, the texts placed from the items, the text drawn while it is typed), the
// pick tool, and what a text read back gives back of its dimension and sizes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "draftHooks.h"
#include "draftText.h"
#include "host/testing.h"
#include "host/testingElmGeom.h"
#include "host/testingTool.h"
#include "../host/test_dgn_fixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlParams.h"
#include "mdlState.h"
#include "mdlStringList.h"
#include "mdlText.h"

namespace drafttextsettingstest {

// Joins the two resource tables into one, so a single attached application can serve both the
// bilingual text dialog and the main settings. The table keeps a bare pointer into the vector, so
// both are function statics: they are built once, on the first call, the vector before the table,
// and stay valid for as long as the host holds the pointer.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(draftText_resources, draftText_resources + draftText_resourceCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Drives the bilingual text commands through their real settings dialog. SetUp gives each test the
// same starting record and active sizes, and TearDown ends the command and closes the dialog. The
// helpers look the dialog and its items up afresh on each call, because a command may open or
// rebuild the dialog between two lines of a test.
class DraftTextSettings : public dgntest::DgnFixture
{
protected:
    // Shared by the whole suite, since the application is attached once; each SetUp makes it
    // current again after TearDown has cleared it.
    static inline MdlDescP app = nullptr;
    // An alias of the global record that the commands themselves read and write, not a copy. What
    // a test assigns here is what the next command sees.
    DRAFT_BILINGUAL_TEXT&  live = gSettings.dialog.tools.draftTextSettings;

    static void SetUpTestSuite()
    {
        // The suite setup can run more than once in a process, for instance when the tests are
        // repeated, and a second attach is avoided because the pointer outlives the suite.
        if (app)
            return;
        app = hostTesting::attachApplication(L"DRAFTTEXTSETTINGSTEST", resources());
        hostTesting::setCurrentApplication(app);
        mainHooks_publishHooks();
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Makes the global record known by name to the dialog manager's expressions, which is how
        // items can be bound to its fields.
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    }

    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::setCurrentApplication(app);
        // Sizes differ in width and height, so a mix-up of the two would show. The tests that read
        // sizes back count on the width of 2.
        ActiveParams::SetValue(2.0, ACTIVEPARAM_TEXTWIDTH);
        ActiveParams::SetValue(3.0, ACTIVEPARAM_TEXTHEIGHT);
        gSettings.config.cBilingualTextKeyin1A[0] = gSettings.config.cBilingualTextKeyin2A[0] = 0;
        gSettings.config.cBilingualTextInitialKeyinA[0] = 0;
        // The literal is split because a hex escape takes in all hex digits that follow it:
        // unsplit, the "a" of "ais" would become part of the escape. The single byte E7 is the c
        // with cedilla in Windows-1252.
        std::strcpy(gSettings.config.cBilingualTextLanguage1A, "Fran\xE7" "ais:");
        std::strcpy(gSettings.config.cBilingualTextLanguage2A, "English:");
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.ActiveScale = 1;
        // Zero means no points given (NumPoints) and no text picked for replacing (ulFilePos). The
        // two strings are filled in afterwards, so the order matters.
        std::memset(&live, 0, sizeof live);
        std::strcpy(live.String1, "Bonjour");
        std::strcpy(live.String2, "Hello");
        hostTesting::setCursorInView(nullptr);
    }
    void TearDown() override
    {
        // The running command is ended first, then the dialog is closed. The close is only queued,
        // so the queue has to run before the record is cleared and the application is dropped;
        // otherwise the dialog would still be open when the next test asserts that there is none.
        mdlState_startDefaultCommand();
        if (MSDialog* db = settings())
            mdlDialog_closeCommandQueue(db);
        hostTesting::runQueue();
        hostTesting::setCursorInView(nullptr);
        std::memset(&live, 0, sizeof live);
        // The key-ins set by slantLanguageTwo can leave a slant active, which would carry over
        // into the texts of later tests.
        ActiveParams::SetValue(0.0, ACTIVEPARAM_TEXTSLANT);
        gSettings.config.cBilingualTextKeyin1A[0] = gSettings.config.cBilingualTextKeyin2A[0] = 0;
        hostTesting::setCurrentApplication(nullptr);   // the other suites place without these settings
        DgnFixture::TearDown();
    }

    /* language 2 is told apart by its slant */
    void slantLanguageTwo(DRAFT_BILINGUAL_TEXT& placed)
    {
        std::strcpy(gSettings.config.cBilingualTextKeyin1A, "slant 0");
        std::strcpy(gSettings.config.cBilingualTextKeyin2A, "slant 15");
        for (QXLIB_SYMBOLOGYDIALOG* block : {&placed.featureSettings1, &placed.featureSettings2})
        {
            block->iType = QXFEATURE_TYPE_Text;
            // Switches the slant on as a checked property in both blocks; the value 15 is then set
            // for language 2 alone.
            block->checks.iTextSlant = 1;
        }
        placed.featureSettings2.required.dSlant = 15;
    }

    static MSDialog* settings() { return mdlDialog_find(DRAFTTEXT_DIALOG_ToolSettings, nullptr); }
    static DialogItem* item(UInt32 type, Int32 id)
    {
        MSDialog* db = settings();
        return db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    }
    // Returns what the item shows, independent of the record. A missing item gives a marker text
    // instead of an empty string, so a test that expects an emptied item cannot pass because the
    // dialog is gone.
    static std::wstring text(Int32 id)
    {
        DialogItem* it = item(RTYPE_MLText, id);
        if (!it)
            return L"(no item)";
        // Must stay larger than the longest text typed in these tests, which is 5000 characters,
        // or a comparison with the full text would fail on the helper's own cut.
        std::vector<MSWChar> out(8192, 0);   // whole, whatever the record holds
        mdlDialog_itemGetValue(nullptr, nullptr, out.data(), settings(), it->itemIndex, int(out.size()));
        return out.data();
    }
    // Sets the item's value as a whole rather than sending single keys. The assertion inside only
    // leaves this helper, so the calling test goes on after a failure.
    static void type(Int32 id, const MSWChar* value)
    {
        DialogItem* it = item(RTYPE_MLText, id);
        ASSERT_NE(nullptr, it);
        mdlDialog_itemSetStringValue(settings(), it->itemIndex, value);
    }
    // A missing item counts as disabled, so a false result alone does not show that the item
    // exists.
    static bool enabled(UInt32 type, Int32 id)
    {
        DialogItem* it = item(type, id);
        return it && mdlDialog_itemGetEnabledState(settings(), it->itemIndex);
    }
    // Counts the graphic elements of the 3D model. The tests compare it before and after an action
    // to tell elements really added from those merely drawn.
    UInt32 count() { return dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC); }
    /* a message of the settings hook to one of the items shown */
    static void sendToItem(Int32 id, UInt32 type, int messageType)
    {
        DialogItem* it = item(type, id);
        ASSERT_NE(nullptr, it);
        // The message is zeroed and filled by hand, then passed straight to the hook, so a test
        // can choose the message type and the item without simulating the keyboard. Fields not set
        // here reach the hook as zero.
        DialogItemMessage message{};
        message.messageType = messageType;
        message.db = settings();
        message.dialogId = DRAFTTEXT_DIALOG_ToolSettings;
        message.dialogItemP = it;
        message.itemIndex = it->itemIndex;
        draftHooks_enterTextCombo(&message);
    }
};

TEST_F(DraftTextSettings, PlacingShowsTheSettingsWithTheLanguageNamesAndTheRecordsTexts)
{
    // Relies on the TearDown of earlier tests having closed the dialog; without this check the
    // command might only be finding an old one.
    ASSERT_EQ(nullptr, settings());
    cmd_bilingualtext_place(L"");
    ASSERT_NE(nullptr, settings());
    ASSERT_NE(nullptr, item(RTYPE_MLText, DRAFTTEXT_ITEM_Language1));
    // The label is wide text, so the configured byte E7 has to arrive as U+00E7. This checks the
    // conversion as well as the choice of name.
    EXPECT_EQ(std::wstring(L"Fran\u00E7ais:"), item(RTYPE_MLText, DRAFTTEXT_ITEM_Language1)->rawItemP->labelP);
    EXPECT_EQ(std::wstring(L"English:"), item(RTYPE_MLText, DRAFTTEXT_ITEM_Language2)->rawItemP->labelP);
    EXPECT_EQ(L"Bonjour", text(DRAFTTEXT_ITEM_Language1));
    EXPECT_EQ(L"Hello", text(DRAFTTEXT_ITEM_Language2));
    // the leader needs the dimension; replacing needs a text read back
    EXPECT_FALSE(enabled(RTYPE_ToggleButton, DRAFTTEXT_ITEM_LeaderToggle));
    EXPECT_FALSE(enabled(RTYPE_PushButton, DRAFTTEXT_ITEM_Replace));
    for (Int32 id : {DRAFTTEXT_ITEM_DimToggle, DRAFTTEXT_ITEM_PlaceOpt, DRAFTTEXT_ITEM_FrameOpt})
        EXPECT_TRUE(item(id == DRAFTTEXT_ITEM_DimToggle ? RTYPE_ToggleButton : RTYPE_OptionButton, id)) << id;

    // what the user typed survives the restart after each text
    type(DRAFTTEXT_ITEM_Language1, L"Rue");
    cmd_bilingualtext_place(L"");
    EXPECT_EQ(L"Rue", text(DRAFTTEXT_ITEM_Language1));
}

TEST_F(DraftTextSettings, CopyAndSwapWorkOnWhatTheItemsShow)
{
    struct Case
    {
        void (*command)(const MSWChar*);
        const char *string1, *string2;
    };
    // Each row gives both strings expected after the command, starting from "Rue\nNord" in item 1
    // and "Street" in item 2. The line feed shows that a text of several lines survives the move.
    const Case cases[] = {
        {cmd_bilingualtext_copy1to2, "Rue\nNord", "Rue\nNord"},
        {cmd_bilingualtext_copy2to1, "Street", "Street"},
        {cmd_bilingualtext_swap, "Street", "Rue\nNord"},
    };
    cmd_bilingualtext_place(L"");
    for (const Case& c : cases)
    {
        // the items hold what was typed, the record something older
        type(DRAFTTEXT_ITEM_Language1, L"Rue\nNord");
        type(DRAFTTEXT_ITEM_Language2, L"Street");
        // The record is made to differ from the items only after these were typed. A command that
        // worked from the record instead of the items would yield "old 1" or "old 2" and be
        // caught.
        std::strcpy(live.String1, "old 1");
        std::strcpy(live.String2, "old 2");
        c.command(L"");
        EXPECT_STREQ(c.string1, live.String1);
        EXPECT_STREQ(c.string2, live.String2);
        std::wstring shown1(text(DRAFTTEXT_ITEM_Language1)), shown2(text(DRAFTTEXT_ITEM_Language2));
        // Widens byte by byte, which is right only because the expected strings are plain ASCII;
        // accented letters would need a real conversion.
        EXPECT_EQ(std::wstring(c.string1, c.string1 + std::strlen(c.string1)), shown1);
        EXPECT_EQ(std::wstring(c.string2, c.string2 + std::strlen(c.string2)), shown2);
    }
}

TEST_F(DraftTextSettings, TheTextsPlacedAreThoseTypedAndAResetEmptiesTheItems)
{
    cmd_bilingualtext_place(L"");
    type(DRAFTTEXT_ITEM_Language1, L"Caf\u00E9");
    type(DRAFTTEXT_ITEM_Language2, L"Coffee");
    // The end of the file is where the next element goes, so this is the position of the first
    // element the data point will add, the text of language 1.
    const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    ASSERT_TRUE(hostTesting::dataPoint({10, 20, 0}));
    EXPECT_STREQ("Caf\xE9", live.String1);   // Windows-1252 in the record
    EXPECT_STREQ("Coffee", live.String2);
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, first));
    WString placed;
    ASSERT_EQ(SUCCESS, mdlText_extract(&placed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el));
    // The same letter is checked in both forms: one byte E9 in the record, U+00E9 in the element
    // that was drawn.
    EXPECT_EQ(L"Caf\u00E9", std::wstring(placed.c_str()));
    // the items still show the texts for the next one
    EXPECT_EQ(L"Coffee", text(DRAFTTEXT_ITEM_Language2));

    // a reset without points empties the items and starts afresh
    ASSERT_TRUE(hostTesting::reset());
    // What the reset queues has to run before the items are looked at.
    hostTesting::runQueue();
    EXPECT_EQ(L"", text(DRAFTTEXT_ITEM_Language1));
    EXPECT_EQ(L"", text(DRAFTTEXT_ITEM_Language2));
}

// Sends the hook the messages that arise while typing and looks at what was displayed. Two rows
// draw, one for each language item; the others each take away one condition: the cursor in a view,
// a record not read back from the drawing, or a text item as the sender.
TEST_F(DraftTextSettings, TypingDrawsTheTextAtTheCursorInAView)
{
    struct Case
    {
        Int32  id;
        UInt32 type;
        int    message;
        bool   inView, readBack;
        int    drawMode;   // 0: nothing drawn
    };
    const Case cases[] = {
        {DRAFTTEXT_ITEM_Language1, RTYPE_MLText, DITEM_MESSAGE_KEYPRESS, true, false, 4},
        {DRAFTTEXT_ITEM_Language2, RTYPE_MLText, DITEM_MESSAGE_KEYSTROKE, true, false, 3},
        {DRAFTTEXT_ITEM_Language1, RTYPE_MLText, DITEM_MESSAGE_KEYPRESS, false, false, 0},
        {DRAFTTEXT_ITEM_Language1, RTYPE_MLText, DITEM_MESSAGE_KEYSTROKE, true, true, 0},
        {DRAFTTEXT_ITEM_DimToggle, RTYPE_ToggleButton, DITEM_MESSAGE_KEYPRESS, true, false, 0},
    };
    cmd_bilingualtext_place(L"");
    // The record's own angle is set to 0 in each round, so the 30 expected later can only have
    // come from the active angle.
    ActiveParams::SetValue(30.0, ACTIVEPARAM_ANGLE);
    type(DRAFTTEXT_ITEM_Language1, L"Nord");
    for (const Case& c : cases)
    {
        const DPoint3d cursor{40, 50, 0};
        hostTesting::setCursorInView(c.inView ? &cursor : nullptr, 0);
        // Any position other than 0 marks the record as a text read back; the value 4 is not
        // looked up in this test.
        live.ulFilePos = c.readBack ? 4 : 0;
        live.NumPoints = 0;
        live.Angle = 0;
        // Drawing while typing must not use up a graphic group, since it would do so with each
        // key. The number is kept here and compared after the message.
        const UInt32 group = mdlParams_getActiveGraphicGroup();
        const UInt32 before = count();
        // The list of displays grows over all rounds, so only the entries from this index on
        // belong to the current message.
        const size_t drawn = hostTesting::elementDisplays().size();
        sendToItem(c.id, c.type, c.message);
        const auto& displays = hostTesting::elementDisplays();
        if (!c.drawMode)
        {
            EXPECT_EQ(drawn, displays.size()) << c.id << " " << c.message;
            continue;
        }
        ASSERT_EQ(drawn + 2, displays.size()) << c.id << " " << c.message;   // the two texts
        for (size_t i = drawn; i < displays.size(); ++i)
            EXPECT_EQ(c.drawMode, displays[i].drawMode);
        EXPECT_NEAR(30, live.Angle, 1e-9);   // the active angle
        EXPECT_DOUBLE_EQ(40, live.pointsSA1.x);
        EXPECT_DOUBLE_EQ(50, live.pointsSA1.y);
        EXPECT_STREQ("Nord", live.String1);   // read from the item
        EXPECT_EQ(before, count());           // drawn, not placed
        EXPECT_EQ(group, mdlParams_getActiveGraphicGroup());
    }
    // TearDown does not reset the active angle, so the test puts it back itself; later texts would
    // otherwise be placed turned by 30 degrees.
    live.ulFilePos = 0;
    ActiveParams::SetValue(0.0, ACTIVEPARAM_ANGLE);
}

TEST_F(DraftTextSettings, ThePickToolReadsATextBackIntoTheSettings)
{
    DRAFT_BILINGUAL_TEXT placed{};
    std::strcpy(placed.String1, "Nord");
    std::strcpy(placed.String2, "North");
    placed.FrameOpt = 2;
    placed.pointsSA1 = {100, 50, 0};
    placed.NumPoints = 1;
    slantLanguageTwo(placed);
    // Taken before placing, so it points at the first element of the bilingual text. The pick
    // below is aimed at that element and the record must report the same position.
    const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    ASSERT_EQ(0, draftText_placeBilingualText(&placed, 0, false));
    MSElement arc;
    const DPoint3d centre{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlArc_create(&arc, nullptr, &centre, 5, 5, nullptr, 0, 6.28));
    // Added after the text, as an element the tool can be pointed at but that carries no text.
    const UInt32 arcPos = mdlElement_add(&arc);

    cmd_bilingualtext_place(L"");   // the settings are shown
    hostTesting::clearEvents();
    cmd_bilingualtext_pick(L"");
    const hostTesting::ToolRecord tool = hostTesting::tool();
    ASSERT_EQ(hostTesting::ToolRecord::Modify, tool.kind);
    EXPECT_EQ(14, tool.commandMessage);
    EXPECT_EQ(100, tool.promptMessage);

    // an arc is no part of a text: nothing is read
    hostTesting::setCursor(arcPos, model3d);
    hostTesting::dataPoint({0, 0, 0});
    EXPECT_STREQ("Bonjour", live.String1);
    EXPECT_EQ(0, live.ulFilePos);

    // The cursor setting names the element the next data point will hit; the coordinates alone do
    // not choose it.
    hostTesting::setCursor(first, model3d);
    ASSERT_TRUE(hostTesting::dataPoint({100, 50, 0}));

    EXPECT_EQ(Int32(first), live.ulFilePos);
    EXPECT_STREQ("Nord", live.String1);
    EXPECT_STREQ("North", live.String2);
    EXPECT_EQ(2, live.FrameOpt);
    EXPECT_EQ(L"Nord", text(DRAFTTEXT_ITEM_Language1));
    EXPECT_EQ(L"North", text(DRAFTTEXT_ITEM_Language2));
    EXPECT_TRUE(enabled(RTYPE_PushButton, DRAFTTEXT_ITEM_Replace));
    // After a pick the tool queues its own command, so the user can pick another text without
    // starting it again.
    bool again = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        again |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == DRAFTTEXT_CMD_Pick;
    EXPECT_TRUE(again);
}

/* A text picked for an edit is read whole: one the record holds (1023 characters, in
   Windows-1252, a node's lines once its markers are gone) goes in byte for byte; a longer
   one is refused, not cut: the record, the items and the replace button stay as they were,
   the user is told why, and a replace then leaves the text in the drawing whole. */
TEST_F(DraftTextSettings, APickedTextIsReadWholeOrRefused)
{
    struct Case
    {
        size_t length;   // characters read back, line feeds counted
        bool   node;     // lines of 99 letters in a text node, else one text
        bool   marker;   // the node starts with a line to translate, dropped when read
        bool   fits;
    };
    // Rows sit on both sides of the limit of 1023. The marker is not counted in the length: 1023
    // characters after "[TBT]" and its line feed make 1029 in the drawing, and these must still
    // fit, so the limit has to be applied after the marker is dropped.
    const Case cases[] = {
        {1022, false, false, true}, {1023, false, false, true}, {1024, false, false, false},
        {1022, true, false, true},  {1023, true, false, true},  {1024, true, false, false},
        {1023, true, true, true},   {1024, true, true, false},
    };
    struct Letter
    {
        MSWChar wide;
        char    cp1252;
    };
    // Four of the five letters lie outside ASCII but take one byte each in Windows-1252. The euro
    // sign (U+20AC, byte 80) and the OE ligature (U+0152, byte 8C) have bytes unrelated to their
    // Unicode numbers, so merely cutting the wide character down would give a wrong byte.
    const Letter letters[] = {{L'a', 'a'}, {L'\u00E9', '\xE9'}, {L'\u20AC', '\x80'}, {L'\u00DF', '\xDF'}, {L'\u0152', '\x8C'}};
    // Counts the errors since the events were last cleared, so the events must be cleared just
    // before the action under test.
    auto errors = [] {
        size_t n = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::Error;
        return n;
    };
    auto pickedAgain = [] {
        bool again = false;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            again |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == DRAFTTEXT_CMD_Pick;
        return again;
    };
    /* the characters of the text or node at pos, or "(gone)" */
    auto inDrawing = [&](UInt32 pos) -> std::wstring {
        MSElementDescr* dscr = nullptr;
        if (mdlElmdscr_read(&dscr, pos, model3d, false, nullptr) == 0)
            return L"(gone)";
        // The first call has no buffer and only returns the length; the second fills a buffer with
        // one more place for the terminator. A negative result is treated as length 0 when the
        // buffer is sized.
        const int n = mdlText_extractStringsFromDscr(nullptr, 0, dscr);
        std::vector<MSWChar> out(size_t(n > 0 ? n : 0) + 1, 0);
        mdlText_extractStringsFromDscr(out.data(), n, dscr);
        mdlElmdscr_freeAll(&dscr);
        return out.data();
    };

    cmd_bilingualtext_place(L"");   // the settings are shown
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << (c.node ? " in a node" : " in a text")
                                        << (c.marker ? " after a marker" : ""));
        std::wstring wide;   // as read back
        std::string  bytes;
        for (size_t i = 0; i < c.length; ++i)
        {
            // In a node, each hundredth character is a line feed. For a length of 1023 these fall
            // at 99, 199 and so on up to 999: ten line feeds and 1013 letters, the last line
            // having 23. The line feeds count towards the limit because they are stored too.
            const Letter l = c.node && i % 100 == 99 ? Letter{L'\n', '\n'} : letters[i % 5];
            wide += l.wide;
            bytes += l.cp1252;
        }
        const std::wstring drawn = (c.marker ? L"[TBT]\n" : L"") + wide;

        const DPoint3d at{300, 80, 0};
        TextSizeParam size{2, 3, 0, {}};
        TextParamWide params{};
        UInt32 pos = 0;
        if (c.node)
        {
            StringListP lines = mdlStringList_create(0, 1);
            // Splits at the line feeds. The search gives a huge value when none is left, which the
            // minimum turns into the end of the text; the start then becomes size + 1 and ends the
            // loop. Allowing the start to equal the size keeps an empty last line.
            for (size_t from = 0; from <= drawn.size();)
            {
                const size_t end = std::min(drawn.find(L'\n', from), drawn.size());
                mdlStringList_insertMember(nullptr, lines, -1, 1);
                mdlStringList_setMember(lines, mdlStringList_size(lines) - 1, drawn.substr(from, end - from).c_str(),
                                        nullptr);
                from = end + 1;
            }
            MSElementDescr* node = nullptr;
            ASSERT_EQ(SUCCESS, mdlTextNode_createWithStrings(&node, nullptr, lines, &at, nullptr, &size, &params,
                                                             nullptr, model3d));
            mdlStringList_destroy(lines);
            pos = mdlElmdscr_add(node);
            // The descriptor is only a copy in memory once the node has been added to the model,
            // and this test owns it.
            mdlElmdscr_freeAll(&node);
        }
        else
        {
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, drawn.c_str(), &at, nullptr, &size, &params, nullptr,
                                              nullptr));
            pos = mdlElement_add(&el);
        }
        ASSERT_NE(0u, pos);
        // Makes sure that the drawing itself holds the full text, so any loss found later comes
        // from the pick.
        ASSERT_EQ(drawn, inDrawing(pos));

        // A round that fits leaves its position and text behind. Record and items are both put
        // back, so that a refused text can be recognised by "Bonjour" and "Hello" being unchanged.
        live.ulFilePos = 0;
        std::strcpy(live.String1, "Bonjour");
        std::strcpy(live.String2, "Hello");
        type(DRAFTTEXT_ITEM_Language1, L"Bonjour");
        type(DRAFTTEXT_ITEM_Language2, L"Hello");
        const UInt32 before = count();
        // The button keeps its state from round to round, so a refusal is compared with the state
        // just before the pick and not with a fixed value.
        const bool replaceable = enabled(RTYPE_PushButton, DRAFTTEXT_ITEM_Replace);
        hostTesting::clearEvents();
        cmd_bilingualtext_pick(L"");
        hostTesting::setCursor(pos, model3d);
        ASSERT_TRUE(hostTesting::dataPoint(at));
        // Checked before the two outcomes part: the tool starts again after a refusal as well as
        // after a successful pick.
        EXPECT_TRUE(pickedAgain());

        if (c.fits)
        {
            EXPECT_EQ(0u, errors());
            EXPECT_EQ(Int32(pos), live.ulFilePos);
            EXPECT_STREQ(bytes.c_str(), live.String1);
            EXPECT_EQ(wide, text(DRAFTTEXT_ITEM_Language1));
            EXPECT_TRUE(enabled(RTYPE_PushButton, DRAFTTEXT_ITEM_Replace));
            continue;
        }
        EXPECT_EQ(1u, errors());
        // With no position in the record, the replace command that follows has no text to act on.
        EXPECT_EQ(0, live.ulFilePos);
        EXPECT_STREQ("Bonjour", live.String1);
        EXPECT_STREQ("Hello", live.String2);
        EXPECT_EQ(L"Bonjour", text(DRAFTTEXT_ITEM_Language1));
        EXPECT_EQ(L"Hello", text(DRAFTTEXT_ITEM_Language2));
        EXPECT_EQ(replaceable, enabled(RTYPE_PushButton, DRAFTTEXT_ITEM_Replace));
        // nothing was picked: a replace changes nothing in the drawing
        cmd_bilingualtext_replace(L"");
        hostTesting::runQueue();
        // The count alone could stay equal if a text were removed and another added, so the
        // content at the old position is compared too.
        EXPECT_EQ(before, count());
        EXPECT_EQ(drawn, inDrawing(pos));
    }
    live.ulFilePos = 0;
}

/* The texts typed are taken whole: one the record holds (1023 characters, in Windows-1252)
   goes in byte for byte; a longer one is refused, not cut, by every command that reads the
   items: the placement places nothing and says why, copy and swap leave both items and the
   record as they were, the text drawn while typing shows nothing. */
TEST_F(DraftTextSettings, ATypedTextIsTakenWholeOrRefused)
{
    struct Case
    {
        size_t length;
        bool   accented;   // letters outside ASCII that Windows-1252 has
        bool   fits;
    };
    // The rows lie on either side of the limit, plain and accented. With accented letters 1023
    // must still fit, which shows that characters are counted as single Windows-1252 bytes. The
    // 5000 lies far beyond the limit, not just one character past it.
    const Case cases[] = {
        {1023, false, true}, {1024, false, false}, {1023, true, true}, {1024, true, false}, {5000, false, false},
    };
    // The values index actionNames, so both lists must keep the same order.
    enum Action { Place, Replace, Copy, Swap, Draw };
    const char* const actionNames[] = {"place", "replace", "copy", "swap", "draw"};
    struct Letter
    {
        MSWChar wide;
        char    cp1252;
    };
    const Letter plain[] = {{L'a', 'a'}, {L'b', 'b'}, {L'c', 'c'}};
    const Letter accented[] = {{L'\u00E9', '\xE9'}, {L'\u20AC', '\x80'}, {L'\u00DF', '\xDF'}, {L'\u0152', '\x8C'}};
    auto errors = [] {
        size_t n = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::Error;
        return n;
    };
    auto exists = [&](UInt32 pos) {
        MSElement el;
        return mdlElement_read(&el, model3d, pos) == SUCCESS;
    };

    cmd_bilingualtext_place(L"");
    const DPoint3d cursor{40, 50, 0};
    for (const Case& c : cases)
        for (Int32 holder : {DRAFTTEXT_ITEM_Language1, DRAFTTEXT_ITEM_Language2})
            for (Action action : {Place, Replace, Copy, Swap, Draw})
            {
                // lines of 99 letters, short enough for the builder's lines
                std::wstring wide;
                std::string bytes;
                for (size_t i = 0; i < c.length; ++i)
                {
                    const Letter l = i % 100 == 99 ? Letter{L'\n', '\n'}
                                   : c.accented    ? accented[i % 4]
                                                   : plain[i % 3];
                    wide += l.wide;
                    bytes += l.cp1252;
                }
                const bool one = holder == DRAFTTEXT_ITEM_Language1;
                const Int32 other = one ? DRAFTTEXT_ITEM_Language2 : DRAFTTEXT_ITEM_Language1;
                // References to the arrays themselves, so the checks can speak of the string under
                // test and the other one whichever item holds the long text. Such a reference
                // binds only to an array of exactly this size, so a change of either field's size
                // stops the build here.
                char(&held)[DRAFTTEXT_CAPACITY] = one ? live.String1 : live.String2;
                char(&otherHeld)[DRAFTTEXT_CAPACITY] = one ? live.String2 : live.String1;
                SCOPED_TRACE(testing::Message() << c.length << (c.accented ? " accented" : "") << " in item "
                                                << holder << ", " << actionNames[action]);

                UInt32 oldPos = 0;
                // A replace needs a text in the drawing and its position in the record. A short
                // text is placed and read back into the live record, which sets ulFilePos and one
                // point. The long text is typed only afterwards, since reading back overwrites the
                // record's strings.
                if (action == Replace)
                {
                    // a text picked for replacing: the settings hold its texts and points
                    DRAFT_BILINGUAL_TEXT old{};
                    std::strcpy(old.String1, "Nord");
                    std::strcpy(old.String2, "North");
                    old.pointsSA1 = {100, 50, 0};
                    old.NumPoints = 1;
                    oldPos = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
                    ASSERT_EQ(0, draftText_placeBilingualText(&old, 0, false));
                    ASSERT_EQ(0, draftText_readAllElms(&live, oldPos, model3d));
                    ASSERT_EQ(1, live.NumPoints);
                }
                else
                    live.NumPoints = 0;
                type(holder, wide.c_str());
                type(other, L"Court");
                // Written after the items are set, so the record differs from both items at the
                // moment of the command. Strings still reading "old 1" and "old 2" then prove that
                // nothing was taken, not even the short text of the other item.
                std::strcpy(live.String1, "old 1");
                std::strcpy(live.String2, "old 2");
                // Taken after the old text has been placed, so a replace is measured against a
                // drawing that already holds it.
                const UInt32 before = count();
                const size_t drawn = hostTesting::elementDisplays().size();
                hostTesting::clearEvents();

                switch (action)
                {
                case Place: ASSERT_TRUE(hostTesting::dataPoint({10, 20, 0})); break;
                case Replace: cmd_bilingualtext_replace(L""); break;
                // The direction follows the item that holds the long text, so the copy always goes
                // from that item to the other.
                case Copy: (one ? cmd_bilingualtext_copy1to2 : cmd_bilingualtext_copy2to1)(L""); break;
                case Swap: cmd_bilingualtext_swap(L""); break;
                case Draw:
                    hostTesting::setCursorInView(&cursor, 0);
                    sendToItem(holder, RTYPE_MLText, DITEM_MESSAGE_KEYPRESS);
                    // The cursor is taken out of the view again at once, so later rounds do not
                    // draw by accident.
                    hostTesting::setCursorInView(nullptr);
                    break;
                }
                hostTesting::runQueue();

                if (!c.fits)
                {
                    // nothing cut, nothing taken: the items and the record as they were
                    EXPECT_EQ(wide, text(holder));
                    EXPECT_EQ(L"Court", text(other));
                    EXPECT_STREQ("old 1", live.String1);
                    EXPECT_STREQ("old 2", live.String2);
                    EXPECT_EQ(before, count());
                    // For the drawing action this is the main check: an oversized text gives no
                    // display at all, not even of the short text in the other item.
                    EXPECT_EQ(drawn, hostTesting::elementDisplays().size());
                    // a command the user gave says why; drawing while typing stays quiet
                    EXPECT_EQ(action == Draw ? 0u : 1u, errors());
                    if (action == Replace)
                    {
                        EXPECT_TRUE(exists(oldPos));
                        EXPECT_EQ(Int32(oldPos), live.ulFilePos);   // picked still, for another try
                        EXPECT_EQ(1, live.NumPoints);
                        // Forgets the picked text, so the next round does not start in the state
                        // of a pending replace.
                        live.ulFilePos = 0;
                    }
                    else
                        EXPECT_EQ(0, live.NumPoints);
                    continue;
                }
                EXPECT_EQ(0u, errors());
                // byte for byte in the record (swapped into the other string by a swap)
                EXPECT_STREQ(bytes.c_str(), action == Swap ? otherHeld : held);
                switch (action)
                {
                // Only growth is required, because the number of elements a text is made of is not
                // the point here.
                case Place: EXPECT_LT(before, count()); break;
                case Replace:
                    EXPECT_FALSE(exists(oldPos));
                    // An equal count shows that the old text went with all its elements; one left
                    // behind would make the total higher.
                    EXPECT_EQ(before, count());   // the new text for the old
                    break;
                case Copy:
                    EXPECT_STREQ(bytes.c_str(), otherHeld);
                    EXPECT_EQ(wide, text(other));
                    break;
                case Swap:
                    EXPECT_STREQ("Court", held);
                    EXPECT_EQ(wide, text(other));
                    EXPECT_EQ(L"Court", text(holder));
                    break;
                case Draw: EXPECT_EQ(drawn + 2, hostTesting::elementDisplays().size()); break;
                }
            }
}

/* ---- reading back ---- */

TEST_F(DraftTextSettings, ATextPlacedBesideWithADimensionGivesBackItsThreePoints)
{
    DRAFT_BILINGUAL_TEXT placed{};
    std::strcpy(placed.String1, "Nord");
    std::strcpy(placed.String2, "North");
    placed.DimToggle = 1;
    placed.FrameOpt = 2;
    placed.PlaceOpt = 1;
    // Three different points, so that each can be recognised when read back. Language 2 is set at
    // the same height as the text's origin, which leaves only x to tell these two apart.
    placed.pointsSA1 = {0, 0, 0};      // where the dimension starts
    placed.pointsSA2 = {20, 30, 0};    // the text's origin
    placed.pointsSA3 = {200, 30, 0};   // language 2 beside, far to the right
    placed.NumPoints = 3;
    slantLanguageTwo(placed);
    const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    ASSERT_EQ(0, draftText_placeBilingualText(&placed, 0, false));

    DRAFT_BILINGUAL_TEXT back{};
    // Only the position of the first element is given; the reader has to find the rest of the text
    // from there. The record starts zeroed, so each value checked below was filled in by the
    // reader.
    ASSERT_EQ(0, draftText_readAllElms(&back, first, model3d));
    EXPECT_EQ(1, back.DimToggle);
    EXPECT_EQ(2, back.FrameOpt);
    EXPECT_EQ(1, back.PlaceOpt);
    // Two, although three points were given when placing: the third point is still filled in, but
    // it is not counted.
    EXPECT_EQ(2, back.NumPoints);
    EXPECT_DOUBLE_EQ(0, back.pointsSA1.x);
    EXPECT_DOUBLE_EQ(0, back.pointsSA1.y);
    EXPECT_DOUBLE_EQ(20, back.pointsSA2.x);
    EXPECT_DOUBLE_EQ(30, back.pointsSA2.y);
    EXPECT_NEAR(200, back.pointsSA3.x, 1e-9);
    EXPECT_NEAR(30, back.pointsSA3.y, 1e-9);
    EXPECT_STREQ("Nord", back.String1);
    EXPECT_STREQ("North", back.String2);
}

TEST_F(DraftTextSettings, ADimensionOfNoBilingualTextStillGivesItsPoints)
{
    MSElement dim;
    // The third point is there to be left out: x = 9 must not show up in pointsSA3, which stays at
    // the 0 it was initialised with.
    const DPoint3d points[3] = {{1, 2, 0}, {5, 6, 0}, {9, 9, 0}};
    ASSERT_EQ(SUCCESS, mdlDim_create(&dim, nullptr, 1, 0, 0, points, 3));
    const UInt32 pos = mdlElement_add(&dim);
    DRAFT_BILINGUAL_TEXT back{};
    ASSERT_EQ(0, draftText_readAllElms(&back, pos, model3d));
    EXPECT_EQ(1, back.DimToggle);   // no linkage tells otherwise
    EXPECT_EQ(2, back.NumPoints);   // two points at most
    EXPECT_DOUBLE_EQ(1, back.pointsSA1.x);
    EXPECT_DOUBLE_EQ(6, back.pointsSA2.y);
    EXPECT_DOUBLE_EQ(0, back.pointsSA3.x);
}

TEST_F(DraftTextSettings, ReadingBackAtADrawingScaleKeepsTheSizesOfTheText)
{
    struct Case
    {
        bool   useScale;
        double scale;
    };
    // The row without a scale has to come first, because it supplies the width the other rows are
    // measured against. It still sets the scale to 50, which shows that the value is ignored while
    // its switch is off.
    const Case cases[] = {{false, 50}, {true, 50}, {true, 1}};
    double atScaleOne = 0;   // the width read without a drawing scale
    for (const Case& c : cases)
    {
        // a text drawn 2 wide and 3 high
        ActiveParams::SetValue(2.0, ACTIVEPARAM_TEXTWIDTH);
        ActiveParams::SetValue(3.0, ACTIVEPARAM_TEXTHEIGHT);
        DRAFT_BILINGUAL_TEXT placed{};
        std::strcpy(placed.String1, "Nord");
        placed.pointsSA1 = {0, 0, 0};
        placed.NumPoints = 1;
        // The text is placed while no drawing scale is in use, so it is the same size in each
        // round; the scale is switched on only for reading.
        const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        ASSERT_EQ(0, draftText_placeBilingualText(&placed, 0, false));

        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.dialog.tools.drawingScale.ActiveScale = c.scale;
        DRAFT_BILINGUAL_TEXT back{};
        ASSERT_EQ(0, draftText_readAllElms(&back, first, model3d));
        // If the unscaled reading gives a width w, a scale of 50 must give w / 50 and a scale of 1
        // must give w again. The test does not fix w itself, only these ratios.
        const double width = back.featureSettings1.required.dTextWidth;
        if (!c.useScale)
            atScaleOne = width;
        // With a width of 0 the ratio check would hold for any scale and prove nothing.
        ASSERT_GT(atScaleOne, 0);
        // the settings hold the size at scale 1 ...
        EXPECT_NEAR(atScaleOne / (c.useScale ? c.scale : 1), width, 1e-12) << c.useScale << c.scale;
        // ... and, made active again at the scale, give the text's own size
        double active = 0;
        // Reading back also sets the active width. Scaling it up again by 50 undoes the division,
        // so the active value returns to the 2 the text was drawn with.
        ActiveParams::GetValue(active, ACTIVEPARAM_TEXTWIDTH);
        EXPECT_NEAR(2, active, 1e-9) << c.useScale << c.scale;
        // Switched off before the next round places its text, which would otherwise be drawn under
        // the drawing scale.
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.ActiveScale = 1;
    }
}

} // namespace drafttextsettingstest
