// What the writer's callers do after the host rewrote an element: the feature's user-data
// linkage and the element's tags brought in line with the feature.
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comSymbRead.h"
#include "comSymbWriteTags.h"
#include "common/forestFixture.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "qxCell.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include <filesystem>
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlTag.h"
#include "qxDialogMsgBox.h"

namespace applytags {

// Goes to attachApplication in SetUpTestSuite, so the message box dialogs that the scripted steps
// answer can be found by the attached application.
const MdlResourceTable kResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

// Shared tail of the messages for a wrong tag set count, a missing set and a missing tag; each
// expected text puts a blank line before it.
const wchar_t* const kClosing = L"Missing or extra tag sets need to be added or removed manually, as required.";

// One tag as it stands in the file. All fields are copies, so they stay valid after tagsOf has
// freed the descriptor chain, and pos lets a test read that tag element again.
struct Tag
{
    std::wstring set, tag;
    DgnTagValue  value{};
    bool         displayed = false;
    UInt32       pos = 0;
};

// Each test places an element, fills the element record with readRecord, runs apply and compares
// tagsOf at the position that apply returned. The record is a snapshot, so it has to be read after
// the tags are added and before apply. Members are fresh for each test because googletest builds a
// new fixture object, but gSettings and the remembered tag mode are global and have to be reset by
// hand.
class ApplyTags : public dgntest::DgnFixture
{
protected:
    static void SetUpTestSuite()
    {
        // LibraryTags inherits this function, so it runs once for each of the two suites; the
        // check on the static pointer keeps the application from being attached twice.
        if (!app)
            app = hostTesting::attachApplication(L"SYMBWRITETAGS", &kResources);
    }
    void SetUp() override
    {
        DgnFixture::SetUp();
        DgnTagDefinition door[2] = {};
        std::wcscpy(door[0].name, L"NAME");
        door[0].value.type = MS_TAGTYPE_CHAR;
        // The default value of NAME. Tags added without a value of their own carry "ABC", which
        // the tests tell apart from the library's "LIB".
        std::wcscpy(door[0].value.stringValue, L"ABC");
        std::wcscpy(door[1].name, L"NUMBER");
        door[1].value.type = MS_TAGTYPE_LINT;
        // Display is off in the definition, so a NUMBER tag that is displayed later shows that the
        // rule's display setting was applied.
        door[1].propsMask = TAG_PROP_DISPLAY_OFF;
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"DOOR", nullptr, door, 2, model3d));
        DgnTagDefinition room[1] = {};
        std::wcscpy(room[0].name, L"AREA");
        room[0].value.type = MS_TAGTYPE_DOUBLE;
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"ROOM", nullptr, room, 1, model3d));
        // The only setting whose earlier value is kept; TearDown puts it back, while the others
        // are simply set to 0 or null again.
        saved = gSettings.config.bCheckAttachedTags;
        gSettings.config.bCheckAttachedTags = 1;
        gSettings.dialog.conform.iAutoFixTagValues = 0;
        gSettings.featureForest = nullptr;
        // The remembered answer outlives a single test. 0 means that nothing has been answered
        // yet, so no test inherits a choice made in an earlier one.
        comSymbWrite_setRememberedTagMode(0);
        // A Linear feature keeps the cell tag modes out of play; tests about cells switch the type
        // to Cell themselves.
        feature->iType = QXFEATURE_TYPE_Linear;
        std::strcpy(feature->cNameA, "F");
    }
    void TearDown() override
    {
        // Boxes, unused script steps and recorded messages belong to the host and not to the
        // fixture object. A step left in the queue could otherwise answer a dialog of the next
        // test.
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        gSettings.config.bCheckAttachedTags = saved;
        gSettings.dialog.conform.iAutoFixTagValues = 0;
        gSettings.featureForest = nullptr;
        comSymbWrite_setRememberedTagMode(0);
        DgnFixture::TearDown();
    }

    // Tags refer to their target by element ID, while the tests work with file positions; addTag
    // uses this to get from one to the other.
    ElementId idAt(UInt32 pos)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
        return mdlElement_getID(&el);
    }
    // A tag is an element of its own, added to the model beside its target and tied to it by ID.
    // Leaving value null gives the tag its default from the set definition, "ABC" for DOOR NAME.
    void addTag(UInt32 target, const wchar_t* set, const wchar_t* tag, const DgnTagValue* value = nullptr)
    {
        MSElement el;
        DPoint3d  origin{1, 2, 0};
        ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, set, tag, value, idAt(target), &origin, nullptr, nullptr, nullptr,
                                         nullptr, model3d));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model3d));
    }
    /* a line tagged DOOR NAME "ABC" and NUMBER 7 */
    UInt32 taggedLine()
    {
        // The order of adding matters: tests index the result of tagsOf and expect NAME at 0 and
        // NUMBER at 1.
        UInt32 pos = addLine({0, 0, 0}, {10, 0, 0});
        DgnTagValue seven{};
        seven.type = MS_TAGTYPE_LINT;
        seven.longValue = 7;
        addTag(pos, L"DOOR", L"NAME");
        addTag(pos, L"DOOR", L"NUMBER", &seven);
        return pos;
    }
    /* a cell "DOOR" of one line with one DOOR tag */
    UInt32 taggedCell()
    {
        MSElement header, line;
        DPoint3d  origin{0, 0, 0}, pts[2] = {{0, 0, 0}, {5, 5, 0}};
        // The cell has the same name as the model in the library that LibraryTags builds, which is
        // how its library definition can be found. In the plain ApplyTags tests no library is
        // attached.
        EXPECT_EQ(SUCCESS, mdlCell_create(&header, L"DOOR", &origin, false));
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
        // Run once the line is in the cell, so the header's range covers its component before the
        // cell is written.
        mdlElmdscr_validate(cell, model3d);
        const UInt32 pos = mdlElmdscr_addByModelRef(cell, model3d);
        // Only the descriptor in memory is released; the cell in the model is reached through pos
        // from here on.
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        // The tag hangs on the cell header, whose ID exists only after the cell was added to the
        // model.
        addTag(pos, L"DOOR", L"NAME");
        return pos;
    }
    // Fills the record that apply hands on as the element's current state, such as the tag set
    // count of 1 for a tagged cell. Tests call it again for each new element or new run.
    void readRecord(UInt32 pos)
    {
        // Clearing first keeps counts and names of a previously read element out of the new
        // record.
        std::memset(element.get(), 0, sizeof *element);
        MSElementDescr* d = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        ASSERT_EQ(0, qxSymb_readFromElement(d, &d->el, pos, model3d, element.get()));
        mdlElmdscr_freeAll(&d);
    }
    // Returns the tags in the order of the host's chain, with everything copied out of the
    // descriptors. An element without tags gives an empty vector, which the deletion cases rely
    // on.
    std::vector<Tag> tagsOf(UInt32 pos)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
        MSElementDescr* chain = nullptr;
        int             n = 0;
        EXPECT_EQ(SUCCESS, mdlTag_getElementTags(&chain, &n, &el, model3d));
        std::vector<Tag> out;
        for (MSElementDescr* d = chain; d; d = d->h.next)
        {
            Tag     t;
            MSWChar set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
            EXPECT_EQ(SUCCESS, mdlTag_extract(set, tag, &t.displayed, &t.value, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, &d->el, model3d));
            t.set = set, t.tag = tag;
            // The tag's own position, not that of the tagged element. Tests use it to check that a
            // replaced tag is gone or to read its colour.
            t.pos = elementRef_getFilePos(d->h.elementRef);
            out.push_back(t);
        }
        mdlElmdscr_freeAll(&chain);
        return out;
    }
    // Returns where the element is afterwards. This can differ from pos when the element was
    // rewritten, so callers look up tags at the returned position. The flag cancelled is reset
    // here, but message is not: it starts as "stale", so a test expecting an empty text also
    // proves that the call cleared it.
    UInt32 apply(UInt32 pos, bool quiet = false, bool interactive = false)
    {
        cancelled = false;
        return comSymbWrite_applyTagsToHeader(pos, model3d, feature.get(), element.get(), &cancelled, quiet,
                                              interactive, message);
    }
    // Queues f for the next modal dialog with this id. Steps must be queued before apply, since
    // apply returns only after the box was closed; press and set are then used inside the step
    // while the box is open.
    static void step(Int32 id, std::function<void(MSDialog*)> f) { hostTesting::pushModalStep(id, std::move(f)); }
    static void press(Int32 id, Int32 item)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(id, item, &error)) << error;
    }
    static void set(Int32 id, UInt32 type, Int32 item, const std::wstring& value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(id, type, item, value, &error)) << error;
    }

    static inline MdlDescP                  app = nullptr;
    UInt8                                   saved = 0;
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // Deliberately not empty, so that a call which leaves the buffer untouched fails the checks
    // for an empty message.
    wchar_t                                 message[1024] = L"stale";
    bool                                    cancelled = false;
};

// Every case runs on the same line, which carries two tags of the one set DOOR and therefore
// counts as 1 tag set. A failed check only fills message: the position and both tags stay, and no
// message box appears even though the call is interactive.
TEST_F(ApplyTags, FailingChecksLeaveTheirReasonAndThePosition)
{
    struct Case
    {
        const char*          name;
        std::function<void(QXLIB_SYMBOLOGYDIALOG&)> setUp;
        std::wstring         expected;
    };
    const Case cases[] = {
        {"count >= 2", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTagCount = 1;
             f.required.iTagSetCountOperator = QXMATH_LOGIC_GreaterOrEqual;
             f.required.dTagSetCount = 2;
         },
         std::wstring(L"This feature requires: >= 2 tag set(s).\nThere are 1 tag set(s) currently attached to this "
                      L"element.\n\n") + kClosing},
        {"count = 2 leaves the operator out", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTagCount = 1;
             f.required.iTagSetCountOperator = QXMATH_LOGIC_Equal;
             // The fraction does not reach the text, 2.2 is shown as 2. With Equal no operator is
             // printed, which leaves the two spaces in "requires:  2".
             f.required.dTagSetCount = 2.2;
         },
         std::wstring(L"This feature requires:  2 tag set(s).\nThere are 1 tag set(s) currently attached to this "
                      L"element.\n\n") + kClosing},
        {"count <= 1 passes", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTagCount = 1;
             f.required.iTagSetCountOperator = QXMATH_LOGIC_LessThanOrEqual;
             // The boundary case: 1 <= 1 holds, so the message stays empty.
             f.required.dTagSetCount = 1;
         },
         L""},
        {"a missing set", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTagSets = 1;
             // DOOR is on the element, so only ROOM is reported, whatever the order of the list.
             std::strcpy(f.required.cTagSetsA, "ROOM,DOOR");
         },
         std::wstring(L"This feature is missing the following required tag sets:\n'ROOM'.\n\n") + kClosing},
        {"<NONE> passes", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTags = 1;
             std::strcpy(f.required.cTagSetsA, "DOOR,ROOM");
             std::strcpy(f.required.cTagNamesA, "<NONE>");
         },
         L""},
        {"<ALL> lists every tag of the sets the element lacks", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTags = 1;
             std::strcpy(f.required.cTagSetsA, "DOOR,ROOM");
             // Expands to the tags defined in the listed sets. DOOR NAME and DOOR NUMBER are on
             // the line, which leaves ROOM AREA as the one missing.
             std::strcpy(f.required.cTagNamesA, "<ALL>");
         },
         std::wstring(L"This feature is missing the following required tags:\n'Set: 'ROOM', Tag: 'AREA''.\n\n") +
             kClosing},
        {"pairs", [](QXLIB_SYMBOLOGYDIALOG& f) {
             f.checks.biTags = 1;
             // Without a set list the names are read as set and tag in turn: DOOR/NAME,
             // DOOR/WIDTH, ROOM/AREA. NAME is present and the other two are reported, WIDTH even
             // though the set DOOR does not define it. One pair of quotes encloses the whole list,
             // hence the doubled quote at its end.
             std::strcpy(f.required.cTagNamesA, "DOOR,NAME,DOOR,WIDTH,ROOM,AREA");
         },
         std::wstring(L"This feature is missing the following required tags:\n'Set: 'DOOR', Tag: 'WIDTH'\nSet: "
                      L"'ROOM', Tag: 'AREA''.\n\n") + kClosing},
    };
    const UInt32 pos = taggedLine();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new feature for each case, so that no check switched on by an earlier case is still
        // active.
        feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        feature->iType = QXFEATURE_TYPE_Linear;
        c.setUp(*feature);
        readRecord(pos);
        EXPECT_EQ(pos, apply(pos, false, true));
        EXPECT_EQ(c.expected, std::wstring(message));
        EXPECT_EQ(2u, tagsOf(pos).size());
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
    }
}

// The mode sits in bits 6 and 7 of iCellFlags: 0x40 >> 6 = 1, 0x80 >> 6 = 2 and 0xC0 >> 6 = 3.
// Mode 0 falls back on the remembered answer and keeps the tags if there is none. The last case
// shows that iCellTags = 1 removes the tags although mode 2 would keep them.
TEST_F(ApplyTags, CellTagModesWithoutAQuestion)
{
    struct Case
    {
        const char* name;
        Int32       flags;
        Int32       cellTags;
        int         remembered;
        size_t      tagsAfter;
    };
    const Case cases[] = {
        {"mode 0 before any answer keeps everything", 0, 0, 0, 1},
        {"mode 0 takes the remembered delete", 0, 0, 3, 0},
        {"mode 2 keeps the instance's tags", 0x80, 0, 0, 1},
        {"mode 3 deletes them", 0xC0, 0, 0, 0},
        {"mode 1 without library tags leaves none", 0x40, 0, 0, 0},
        {"a cell that must carry no tags", 0x80, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const UInt32 pos = taggedCell();
        readRecord(pos);
        // Guards the setup: if the tag were not in the record, the cases that expect no tags would
        // pass without proving anything.
        ASSERT_EQ(1.0, element->dTagSetCount);
        feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        feature->iType = QXFEATURE_TYPE_Cell;
        feature->required.iCellFlags = c.flags;
        feature->checks.iCellTags = c.cellTags;
        // Set for every case, including back to 0, because the value would otherwise carry over
        // from the case before.
        comSymbWrite_setRememberedTagMode(c.remembered);
        const UInt32 after = apply(pos);
        EXPECT_NE(0u, after);
        EXPECT_EQ(c.tagsAfter, tagsOf(after).size());
        // A run that asks nothing may use the remembered mode but must not change it.
        EXPECT_EQ(c.remembered, comSymbWrite_getRememberedTagMode());
        EXPECT_STREQ(L"", message);
    }
    // only Cell features are handled this way
    const UInt32 pos = taggedCell();
    // Same cell and the delete mode 0xC0, but a Linear feature: position and tag must both stay.
    readRecord(pos);
    feature->iType = QXFEATURE_TYPE_Linear;
    feature->required.iCellFlags = 0xC0;
    EXPECT_EQ(pos, apply(pos));
    EXPECT_EQ(1u, tagsOf(pos).size());
}

// With tags on the instance only, the box offers two choices: the first button stands for mode 2
// (retain) and the second for mode 3 (delete). The choice is stored even if the box is cancelled,
// while the cell itself is then left alone.
TEST_F(ApplyTags, TagOptionsChoiceIsRememberedAlsoWhenCancelled)
{
    feature->iType = QXFEATURE_TYPE_Cell;
    const UInt32 pos = taggedCell();
    readRecord(pos);
    std::wstring title, text;
    step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        // The texts are copied while the box is open, for checking after apply has returned.
        title = QXLIB_DIALOG_msgBoxState.title;
        text = QXLIB_DIALOG_msgBoxState.message ? QXLIB_DIALOG_msgBoxState.message : L"";
        set(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 1, L"1");   // "Delete existing tags"
        press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel);
    });
    // iCellFlags is still 0, so the mode is open and the interactive call has to ask.
    EXPECT_EQ(pos, apply(pos, false, true));
    EXPECT_EQ(L"Tag Options", title);
    EXPECT_EQ(L"There are tags attached to the existing cell to replace. Do you wish to retain these tags for the "
              L"replaced cell?",
              text);
    EXPECT_STREQ(L"Updating of the tags on the current cell was cancelled.", message);
    EXPECT_EQ(1u, tagsOf(pos).size());
    EXPECT_EQ(3, comSymbWrite_getRememberedTagMode());

    // a later run that may not ask takes the remembered answer
    const UInt32 after = apply(pos);
    // Not interactive, so no box: the 3 stored by the cancelled run now deletes the tag.
    EXPECT_EQ(0u, tagsOf(after).size());

    // OK with "Retain existing cell instance tags"
    const UInt32 other = taggedCell();
    // A second cell is needed because the first one has just lost its tag.
    readRecord(other);
    step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        set(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 1, L"0");   // was the remembered 3
        set(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1, L"1");
        press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    apply(other, false, true);
    EXPECT_STREQ(L"", message);
    EXPECT_EQ(1u, tagsOf(other).size());
    EXPECT_EQ(2, comSymbWrite_getRememberedTagMode());
}

// The element already carries a linkage with the same id but other contents. The refused cases
// must leave the stored record as it is; the accepted one must replace that linkage and not add a
// second.
TEST_F(ApplyTags, UserDataLinkageIsReplacedOrTheReasonGiven)
{
    const UInt16 id = 0x1234;
    const std::vector<UInt8> old = dgntest::userLinkage(id, 2, 0xEE);
    MSElement el;
    DPoint3d  pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    // Attached in memory before the element is added, so the old linkage is part of the stored
    // record.
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(old.size()), old.data()));
    const UInt32 pos = mdlElement_addByModelRef(&el, model3d);
    ASSERT_NE(0u, pos);

    feature->required.iAttributeId = id;
    feature->required.iUserDataLength = 5;
    std::memcpy(feature->required.cUserData, "ABCDE", 5);
    struct Case { Int32 userData, contents, matchMode; const wchar_t* expected; };
    // In order: the check is switched off, which is no error and gives no text; the check is on
    // but no contents are defined; contents are defined but match mode 2 does not describe the
    // linkage fully.
    const Case refused[] = {
        {0, 1, 0, L""},
        {1, 0, 0, L"ERROR: Can't add element linkage, no user data defined.\n\nQuillmarsh can not fix this element, "
                  L"you will need to use the original tool to place it again."},
        {1, 1, 2, L"ERROR: Can't add element linkage, this feature does not have the linkage fully defined.\n\n"
                  L"Quillmarsh can not fix this element, you will need to use the original tool to place it again."},
    };
    for (const Case& c : refused)
    {
        feature->checks.iUserData = c.userData;
        feature->checks.iUserDataContents = c.contents;
        feature->required.iUserDataMatchMode = c.matchMode;
        bool changed = false;
        EXPECT_EQ(pos, comSymb_writeApplyAttribsToHeader(pos, model3d, feature.get(), &changed, message));
        EXPECT_STREQ(c.expected, message);
        EXPECT_FALSE(changed);
        // Byte for byte, so even a rewrite with a slightly different linkage would be noticed.
        EXPECT_EQ(dgntest::bytesOf(el), dgntest::recordAt(model3d, pos));
    }

    feature->checks.iUserData = 1;
    feature->checks.iUserDataContents = 1;
    feature->required.iUserDataMatchMode = 0;
    bool         changed = false;
    const UInt32 after = comSymb_writeApplyAttribsToHeader(pos, model3d, feature.get(), &changed, message);
    ASSERT_NE(0u, after);
    EXPECT_TRUE(changed);
    EXPECT_STREQ(L"", message);
    MSElement written;
    ASSERT_EQ(SUCCESS, mdlElement_read(&written, model3d, after));
    const LinkageHeader* h = mdlLinkage_find(&written, id);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(LINKAGE_USER_BIT, h->wtf & 0xF000);
    // Five data bytes and the four-byte linkage header make 9, padded to 10 bytes, which are 5
    // words of 16 bits.
    EXPECT_EQ((5 + 5) / 2, mdlLinkage_getWords(h));
    EXPECT_EQ(0, std::memcmp(h + 1, "ABCDE", 5));
    // The return value is the number of linkages removed; 1 means that the new one was the only
    // one with this id.
    EXPECT_EQ(1, mdlLinkage_deleteFromElement(&written, id));   // the old one is gone

    EXPECT_EQ(0x8000, comSymb_writeAttribsToElmDSP(feature.get(), nullptr, true));
}

// Auto-fix supplies the required value, so a quiet run corrects NUMBER from 7 to 5 without opening
// the edit box, although the call is interactive.
TEST_F(ApplyTags, AutoFixedValuesAreWrittenWithoutAskingWhenQuiet)
{
    gSettings.dialog.conform.iAutoFixTagValues = 1;
    feature->checks.biTagValues = 1;
    std::strcpy(feature->required.cTagSetsA, "DOOR");
    std::strcpy(feature->required.cTagNamesA, "<ALL>");
    // Entries end with a semicolon and their fields are split by backticks: tag index, required
    // value, display. Here tag 1, NUMBER, must be 5 and displayed, while tag 0, NAME, has no
    // required value and keeps "ABC".
    std::strcpy(feature->required.cTagValuesA, "0``2;1`5`1;");
    const UInt32 pos = taggedLine();
    readRecord(pos);
    // Taken before apply because the old position of NUMBER is needed to show that its element is
    // gone.
    const std::vector<Tag> before = tagsOf(pos);
    // Drops what the setup recorded, so the loop below sees only events raised by apply.
    hostTesting::clearEvents();

    const UInt32 after = apply(pos, true, true);
    ASSERT_NE(0u, after);
    EXPECT_STREQ(L"", message);
    EXPECT_FALSE(cancelled);
    for (const auto& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::DialogOpened && e.number == QXLIB_DIALOGID_MsgBoxListSelect);
    const std::vector<Tag> now = tagsOf(after);
    ASSERT_EQ(2u, now.size());
    EXPECT_EQ(L"ABC", std::wstring(now[0].value.stringValue));
    EXPECT_EQ(MS_TAGTYPE_LINT, now[1].value.type);
    EXPECT_EQ(5, now[1].value.longValue);
    EXPECT_TRUE(now[1].displayed);   // the required display "1" was taken over
    MSElement gone;
    // A changed tag is written as a new element and the old one deleted, so reading at the old
    // position has to fail.
    EXPECT_NE(SUCCESS, mdlElement_read(&gone, model3d, before[1].pos)) << "the old tag was deleted";
}

// Auto-fix is off here, so a wrong value needs the user. The first run is quiet and still opens
// the box, and Cancel leaves 7 in place; the second accepts a typed value that lies within the
// required range.
TEST_F(ApplyTags, EditTagValuesBoxEditsOrCancels)
{
    feature->checks.biTagValues = 1;
    std::strcpy(feature->required.cTagSetsA, "DOOR");
    std::strcpy(feature->required.cTagNamesA, "<ALL>");
    std::strcpy(feature->required.cTagValuesA, "0``2;1`5`2;");
    const UInt32 pos = taggedLine();

    // quiet with a value only the user can give: the box comes, Cancel aborts
    readRecord(pos);
    std::wstring text;
    step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) {
        text = QXLIB_DIALOG_msgBoxState.message ? QXLIB_DIALOG_msgBoxState.message : L"";
        EXPECT_STREQ(L"Edit Tag Values", QXLIB_DIALOG_msgBoxState.title);
        press(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxCancel);
    });
    EXPECT_EQ(pos, apply(pos, true, true));
    EXPECT_TRUE(cancelled);
    EXPECT_STREQ(L"Tag modification aborted.", message);
    EXPECT_NE(std::wstring::npos, text.find(L"Green fields represent fields that were automatically changed to the "
                                            L"template value.\n\nThe first error is shown below:\n\nTag Set: DOOR\n"
                                            L"Tag: NUMBER\nRequired Value: 5\nActual Value: 7"))
        << std::string(text.begin(), text.end());
    EXPECT_EQ(7, tagsOf(pos)[1].value.longValue);

    // not quiet: the user's entry is written once it meets the rule
    readRecord(pos);
    // The value is now a range: the stored 7 lies outside 5-6, so the box opens, and 6 will
    // satisfy it.
    std::strcpy(feature->required.cTagValuesA, "0``2;1`5-6`2;");
    step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog* db) {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
        ASSERT_NE(nullptr, item);
        ListModel* list = mdlDialog_listBoxGetListModelP(item->rawItemP);
        ASSERT_EQ(2, mdlListModel_getRowCount(list));
        // Rows and columns count from 0: row 1 is NUMBER, the second tag, and column 3 holds the
        // value the user edits.
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, 1), 3), L"6", true);
        press(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
    });
    // A trap that should stay unused. If 6 were refused and the box came back, this step would
    // record the failure and cancel, so the test ends and does not wait for an answer. TearDown
    // clears it from the queue.
    step(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) {
        ADD_FAILURE() << "asked again although 6 meets 5-6";
        press(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxCancel);
    });
    const UInt32 after = apply(pos, false, true);
    EXPECT_FALSE(cancelled);
    EXPECT_STREQ(L"", message);
    ASSERT_EQ(2u, tagsOf(after).size());
    EXPECT_EQ(6, tagsOf(after)[1].value.longValue);
}

// SetUp left the feature forest null, so "TAGS.Red Tag" cannot be resolved. The message names the
// feature being applied, 'F', and not the tag feature that was looked for.
TEST_F(ApplyTags, TagSymbologyNeedsItsFeatureInTheLoadedTables)
{
    feature->checks.biTagSymbology = 1;
    std::strcpy(feature->required.cTagSymbologyA, "TAGS.Red Tag");
    const UInt32 pos = taggedLine();
    readRecord(pos);
    EXPECT_EQ(pos, apply(pos, false, true));
    EXPECT_STREQ(L"Cannot conform tags to match symbology of feature:\n 'F'.\n\nThe feature could not be found in the "
                 L"currently loaded feature tables.",
                 message);
}

// With the feature loaded, the reference "TAGS.Red Tag" is resolved as table name, dot, feature
// name. Both tags then take its colour 3 without a question, and the tagged line keeps its
// position.
TEST_F(ApplyTags, DifferingTagsTakeTheTagFeaturesSymbology)
{
    foresttest::Forest forest;
    forest.table("TAGS");
    QXLIB_SYMBOLOGYFEATURE* red = foresttest::Forest::add(forest.head, "Red Tag", 0, QXFEATURE_TYPE_Text);
    red->dialog.checks.iColour = 1;
    red->dialog.required.iColour = 3;
    for (int t : {7, 17, 37})
        red->dialog.checks.iElmTypes[t] = 1;
    forest.renumber();
    gSettings.featureForest = forest.head;

    feature->checks.biTagSymbology = 1;
    std::strcpy(feature->required.cTagSymbologyA, "TAGS.Red Tag");
    const UInt32 pos = taggedLine();
    readRecord(pos);
    EXPECT_EQ(pos, apply(pos, false, false));
    EXPECT_STREQ(L"", message);
    for (const Tag& t : tagsOf(pos))
    {
        MSElement el;
        // Read through the tag's own position, since it is the tag elements that are recoloured
        // and not the line.
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, t.pos));
        UInt32 colour = 0;
        mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
        EXPECT_EQ(3u, colour) << std::string(t.tag.begin(), t.tag.end());
    }
    // The forest is local to this test and is destroyed before TearDown runs, so the global
    // pointer to it is cleared here.
    gSettings.featureForest = nullptr;
}

} // namespace applytags

namespace applytags {

/* A cell library "lib.cel" whose cell DOOR carries the tag DOOR NAME "LIB", attached for
   the test's length. */
class LibraryTags : public ApplyTags
{
protected:
    void SetUp() override
    {
        // Must come first: the steps below use the directory, the feature and the settings that
        // the base fixture prepares.
        ApplyTags::SetUp();
        const std::filesystem::path cells = dir / "cells";
        std::filesystem::create_directories(cells);
        // The trailing slash marks a directory. The variable has to be set before the library is
        // attached, because that call gives only the bare file name.
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (cells / "lib.cel").wstring().c_str(), true));
        ModelId id = 0;
        // In the library a cell is a model of its own; the name DOOR matches the cell that
        // taggedCell places.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, L"DOOR", MODELTYPE_Normal, true, true));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
        DgnTagDefinition door[2] = {};   // the drawing's set, defined first in both files
        std::wcscpy(door[0].name, L"NAME");
        door[0].value.type = MS_TAGTYPE_CHAR;
        std::wcscpy(door[1].name, L"NUMBER");
        door[1].value.type = MS_TAGTYPE_LINT;
        // The set has to exist in the library file as well before mdlTag_create can refer to it by
        // name.
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"DOOR", nullptr, door, 2, ref));
        DPoint3d  pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, origin{0, 0, 0};
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        DgnTagValue lib{};
        lib.type = MS_TAGTYPE_CHAR;
        std::wcscpy(lib.stringValue, L"LIB");
        // The target ID is 0, so unlike the tags from addTag this one is not bound to an element
        // and belongs to the cell definition as a whole.
        ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, L"DOOR", L"NAME", &lib, 0, &origin, nullptr, nullptr, nullptr,
                                         nullptr, ref));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        // Saved and closed before the attach below, which opens the library again by its file
        // name.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"lib.cel", nullptr, false, false));
        feature->iType = QXFEATURE_TYPE_Cell;
    }
    void TearDown() override
    {
        // Undone in reverse: the library is closed before the variable that located it is reset
        // and the base fixture is taken down.
        hostTesting::closeCellLibraries();
        hostTesting::resetCfgVars();
        ApplyTags::TearDown();
    }
};

TEST_F(LibraryTags, ModeOneTakesTheLibraryDefinitionsTags)
{
    const UInt32 pos = taggedCell();
    readRecord(pos);
    // Mode 1, the library's tags. The result is exactly one tag with "LIB", so the instance's
    // "ABC" was replaced and not joined by a second tag.
    feature->required.iCellFlags = 0x40;
    const UInt32 after = apply(pos);
    ASSERT_NE(0u, after);
    const std::vector<Tag> now = tagsOf(after);
    ASSERT_EQ(1u, now.size());
    EXPECT_EQ(L"LIB", std::wstring(now[0].value.stringValue));
}

TEST_F(LibraryTags, BothKindsOfTagsOfferThreeChoices)
{
    const UInt32 pos = taggedCell();
    readRecord(pos);
    std::wstring text;
    std::vector<std::wstring> labels;
    step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        text = QXLIB_DIALOG_msgBoxState.message ? QXLIB_DIALOG_msgBoxState.message : L"";
        // The label array has a fourth slot that stays empty, which is why the expected list ends
        // with an empty string.
        for (const auto& label : QXLIB_DIALOG_msgBoxState.radioLabel)
            labels.push_back(label);
        // OK without touching a button: with nothing remembered, the first choice is already
        // selected.
        press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);   // the first: the library's tags
    });
    const UInt32 after = apply(pos, false, true);
    EXPECT_EQ(L"There are tags attached to both the instance of the cell to replace and also the original cell "
              L"library definition. Which tags do you wish to retain for the replaced cell?",
              text);
    std::vector<std::wstring> expected = {L"Retain original cell library tags", L"Retain existing cell instance tags",
                                          L"Delete existing tags", L""};
    EXPECT_EQ(expected, labels);
    // The first button stores 1 here but 2 in the two-choice box, so the remembered number names
    // the choice and not the button's place.
    EXPECT_EQ(1, comSymbWrite_getRememberedTagMode());
    const std::vector<Tag> now = tagsOf(after);
    ASSERT_EQ(1u, now.size());
    EXPECT_EQ(L"LIB", std::wstring(now[0].value.stringValue));
}

} // namespace applytags
