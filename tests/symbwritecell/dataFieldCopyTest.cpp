// Enter-data fields carried over to a replacement cell, asked for when they do not meet the
// feature, dropped as separate texts, and the text prompt they are asked in.
#include "cellWriteFixture.h"

namespace datafieldcopy {

using cellwrite::CellSpec;
using cellwrite::CellWrite;

// Gives each test an old cell with filled fields in the drawing, while the attached library offers
// the replacements TITLE, PAIR and PLAIN.
class Fields : public CellWrite
{
protected:
    void SetUp() override
    {
        CellWrite::SetUp();
        /* the old cell's values: 042, 100 and "Jo" */
        writeLibrary(cells / "old.cel",
                     {{L"FILLED", nullptr,
                       {{L"No. 042 of 100", {{5, 3, 0}, {12, 3, 0}}, {0, 0, 0}},
                        {L"By: Jo  ", {{5, 4, 0}}, {0, -2, 0}}}}});
        // old.cel is attached only long enough to place FILLED. Then lib.cel is attached again,
        // because the replacement cells are looked up there.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "old.cel").wstring().c_str(), nullptr, false, false));
        placeOld(L"FILLED", {0, 0, 0});
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "lib.cel").wstring().c_str(), nullptr, false, false));
    }

    // Replaces the old cell without a level and at its own scale, so the tests see the handling of
    // the fields alone. The status goes back unchecked, as some tests expect a failure.
    int replace(const wchar_t* name)
    {
        mdlElmdscr_freeAll(&made);
        return comSymbWrite_replaceCell(&made, oldCell, &request, name, nullptr, &element, &element.scale, nullptr,
                                        false, model, false, 0, 0, 3);
    }

    // Fills both lists for a direct call of copyDataFields. The test owns them and frees them with
    // comSymbWrite_freeDataFieldList.
    void collect(MSElementDescr* cell, QXLIB_LINKEDLISTNODE** newFields, QXLIB_LINKEDLISTNODE** oldFields)
    {
        ASSERT_EQ(0, comSymbWrite_collectDataFields(cell, model, newFields));
        ASSERT_EQ(0, comSymbWrite_collectDataFields(oldCell, model, oldFields));
    }

    size_t textsInFile()
    {
        size_t n = 0;
        // Reads positions from 1 upwards until a read fails, so the count covers the whole model.
        for (UInt32 pos = 1;; ++pos)
        {
            MSElement el;
            if (mdlElement_read(&el, model, pos) != SUCCESS)
                return n;
            // Adds 1 for a text element whose byte 3 has bit 0x40 clear, and 0 for anything else.
            n += mdlElement_getType(&el) == TEXT_ELM && !(el.bytes[3] & 0x40);
        }
    }
};

TEST_F(Fields, ValuesAreCarriedInOrderCutToTheNewLengthsAroundTheOtherText)
{
    /* TITLE's fields are 3, 3 and 4 long: "No. ___ of ___", "By: ____" */
    ASSERT_EQ(0, replace(L"TITLE"));
    EXPECT_EQ((std::vector<std::wstring>{L"No. 042 of 100", L"By: Jo  "}), texts(made));

    ASSERT_EQ(0, replace(L"PAIR")) << "2 of 3 fields, not interactive: copy as many as possible";
    // PAIR's fields hold two characters each, so 042 is cut to 04 and 100 to 10. The third value,
    // Jo, finds no field and is left out; "A=" and " B=" come from the new cell.
    EXPECT_EQ((std::vector<std::wstring>{L"A=04 B=10"}), texts(made));
}

TEST_F(Fields, AValueThatDoesNotMeetTheFeatureIsAskedFor)
{
    feature.checks.iDataFields = 1;
    // Patterns are given by field number. The value 042 meets 0* and passes without a question,
    // 100 does not meet X* and is asked for, and field 3 has no pattern.
    std::strcpy(feature.required.cCellDataFieldsA, "1=0*,2=X*");
    request.bInteractive = 1;
    std::wstring title, start;
    step(DIALOGID_TextPrompt, [&](MSDialog* db) {
        wchar_t t[128] = L"";
        mdlWindow_titleGet(t, 128, db);
        title = t;
        // Read before the new text is set, so it shows what the prompt offered: the old value that
        // failed.
        start = gSettings.dialog.textPrompt.cText;
        set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, L"X9");
        press(DIALOGID_TextPrompt, ITEMID_OK);
    });
    ASSERT_EQ(0, replace(L"TITLE"));
    EXPECT_EQ(L"Enter String for Data Field: 2", title);
    EXPECT_EQ(L"100", start);
    // X9 is shorter than its field of 3, so it is filled up with a blank. The other values are
    // carried over as usual.
    EXPECT_EQ((std::vector<std::wstring>{L"No. 042 of X9 ", L"By: Jo  "}), texts(made));

    // The first step was used up by the first replace, so the second prompt needs its own.
    step(DIALOGID_TextPrompt, [](MSDialog*) { press(DIALOGID_TextPrompt, ITEMID_Cancel); });
    EXPECT_EQ(1, replace(L"TITLE")) << "a cancelled prompt abandons the copy";
}

// X1234 meets the pattern but has five characters for a field of three. It gives one warning and a
// second prompt that offers X1234 again, and X12 then fits exactly.
TEST_F(Fields, AnAnswerLongerThanItsFieldIsAskedForAgainNotCut)
{
    feature.checks.iDataFields = 1;
    std::strcpy(feature.required.cCellDataFieldsA, "2=X*");
    request.bInteractive = 1;
    std::vector<std::wstring> offered;
    // Two steps, one for each opening. The typed text is captured by value because the loop
    // variable has moved on by the time the step runs.
    for (const wchar_t* typed : {L"X1234", L"X12"})   /* the field holds 3 */
        step(DIALOGID_TextPrompt, [&offered, typed](MSDialog*) {
            offered.push_back(gSettings.dialog.textPrompt.cText);
            set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, typed);
            press(DIALOGID_TextPrompt, ITEMID_OK);
        });
    hostTesting::clearEvents();
    ASSERT_EQ(0, replace(L"TITLE"));
    // Drops a step that was not used. If the prompt had opened only once, the comparison of the
    // offered texts below would show it.
    hostTesting::clearScript();
    EXPECT_EQ((std::vector<std::wstring>{L"100", L"X1234"}), offered);
    EXPECT_EQ(1u, boxes().size());
    EXPECT_EQ((std::vector<std::wstring>{L"No. 042 of X12", L"By: Jo  "}), texts(made));
}

TEST_F(Fields, ACellWithoutFieldsOffersOnlyDropAndIgnore)
{
    request.bInteractive = 1;
    // Starts as true, so the test fails if the dialog never opens and the step does not run.
    bool thirdShown = true;
    std::wstring first;
    step(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog* db) {
        DialogItem* di = mdlDialog_itemGetByTypeAndId(db, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 2, 0);
        // The third choice may be absent or just hidden; both count as not shown.
        thirdShown = di && mdlDialog_itemIsVisible(db, di->itemIndex);
        std::wstring value;
        first = QXLIB_DIALOG_msgBoxState.radioLabel[0];
        press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);   /* the first: drop */
    });
    size_t before = textsInFile();
    ASSERT_EQ(0, replace(L"PLAIN"));
    EXPECT_FALSE(thirdShown);
    EXPECT_EQ(L"Drop the existing Enter Data Fields", first);
    // Choosing to drop does not touch the file yet. The texts hang in the request until the
    // element is written, and here TearDown frees them.
    EXPECT_EQ(before, textsInFile()) << "dropped texts wait for the write";
    int pending = 0;
    for (MSElementDescr* d = request.pPendingDataFieldTexts; d; d = d->h.next, ++pending)
        EXPECT_FALSE(qxElm_getComplexFlag(&d->el));
    // One for each text of FILLED that has fields, not one for each of its three fields.
    EXPECT_EQ(2, pending);
    for (const auto& b : boxes())
        EXPECT_EQ(std::wstring::npos, b.text.find(L"NOTE:")) << "the new cell has no fields to paste into";
}

// Called directly, dropDataFields adds the texts to the file at once, unlike the pending list of a
// replacement. A text is added whole if it has a field with a value, so FILLED adds two.
TEST_F(Fields, DroppingAddsOnlyTextsWithNonBlankFields)
{
    size_t before = textsInFile();
    MSElementDescr* blank = build(L"TITLE");
    EXPECT_EQ(0, comSymbWrite_dropDataFields(blank, model));
    EXPECT_EQ(before, textsInFile()) << "TITLE's fields are all blank";
    EXPECT_EQ(0, comSymbWrite_dropDataFields(oldCell, model));
    EXPECT_EQ(before + 2, textsInFile());
    EXPECT_EQ(QX_ERROR, comSymbWrite_dropDataFields(nullptr, model));
    mdlElmdscr_freeAll(&blank);
}

// Copying exchanges the text components for new ones inside the chain. The test checks that the
// line is untouched and that the links between the components still hold.
TEST_F(Fields, CopiedTextsReplaceTheirComponentsInPlace)
{
    MSElementDescr* cell = build(L"TITLE");
    ASSERT_NE(nullptr, cell);
    QXLIB_LINKEDLISTNODE *newFields = nullptr, *oldFields = nullptr;
    collect(cell, &newFields, &oldFields);
    // Kept to compare addresses afterwards: the same pointer means that the line was neither
    // copied nor replaced.
    const MSElementDescr* line = cell->h.firstElem;
    EXPECT_EQ(0, comSymbWrite_copyDataFields(&cell, model, newFields, oldFields, nullptr, 3));
    EXPECT_EQ(line, cell->h.firstElem) << "the line is no text";
    EXPECT_EQ((std::vector<std::wstring>{L"No. 042 of 100", L"By: Jo  "}), texts(cell));
    int n = 0;
    for (const MSElementDescr* c = cell->h.firstElem; c; c = c->h.next, ++n)
    {
        // A replaced component has to point to the cell as its header and be linked in both
        // directions. A one-sided link would pass the texts check above, which only follows next.
        EXPECT_EQ(cell, c->h.myHeader);
        if (c->h.next)
        {
            EXPECT_EQ(c, c->h.next->h.previous);
        }
    }
    EXPECT_EQ(3, n);
    EXPECT_EQ(QX_ERROR, comSymbWrite_copyDataFields(nullptr, model, newFields, oldFields, nullptr, 3));
    EXPECT_EQ(QX_ERROR, comSymbWrite_copyDataFields(&cell, model, nullptr, oldFields, nullptr, 3));
    comSymbWrite_freeDataFieldList(&newFields);
    comSymbWrite_freeDataFieldList(&oldFields);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(Fields, ALongerCarriedValueEnlargingTheTextIsKept)
{
    MSElementDescr* cell = build(L"TITLE");
    ASSERT_NE(nullptr, cell);
    QXLIB_LINKEDLISTNODE *newFields = nullptr, *oldFields = nullptr;
    collect(cell, &newFields, &oldFields);
    /* "By: ____" given a field of 8 that runs past its text, and an old value of 9 */
    auto* wide = static_cast<COMSYMB_DATAFIELD_RECORD*>(qxList_getMemberByIndex(newFields, 2));
    // The text has 8 characters. A field of 8 starting at the fifth ends at the twelfth, so the
    // text has to grow to hold it.
    wide->fields[0].len = 8;
    auto* old = static_cast<COMSYMB_DATAFIELD_RECORD*>(qxList_getMemberByIndex(oldFields, 2));
    // The list frees this text later, so the new one has to come from the same mdl heap. Its 14
    // characters are the 13 of "By: Johnathan" and the terminator.
    dlmSystem_mdlFree(old->text);
    old->text = static_cast<WChar*>(dlmSystem_mdlMalloc(14 * sizeof(WChar)));
    std::wcscpy(old->text, L"By: Johnathan");
    old->fields[0] = TextEDField{5, 9, 0};
    const MSElementDescr* before = cell->h.firstElem->h.next->h.next;
    // Taken before the copy, because the old component may be gone once it has been replaced.
    UInt32 size = mdlElement_size(&before->el);
    EXPECT_EQ(0, comSymbWrite_copyDataFields(&cell, model, newFields, oldFields, nullptr, 3));
    // Walked again from the cell header: line, first text, second text. The pointer saved above
    // must not be used after the copy.
    const MSElementDescr* after = cell->h.firstElem->h.next->h.next;
    ASSERT_NE(nullptr, after);
    EXPECT_GT(mdlElement_size(&after->el), size);
    // The value has nine characters and the field eight, so Johnathan is cut to Johnatha.
    EXPECT_EQ((std::vector<std::wstring>{L"No. 042 of 100", L"By: Johnatha"}), texts(cell));
    comSymbWrite_freeDataFieldList(&newFields);
    comSymbWrite_freeDataFieldList(&oldFields);
    mdlElmdscr_freeAll(&cell);
}

/* ---- the text prompt ---- */

class TextPrompt : public CellWrite
{
protected:
    // Holds 63 characters and a terminator, which is why the tests pass 63 as the length.
    wchar_t text[64] = L"start";
    DIALOG_TEXTPROMPT prompt{};
    static bool okEnabled(MSDialog* db)
    {
        DialogItem* ok = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, ITEMID_OK, 0);
        // A missing button counts as disabled, so the null is never followed.
        return ok && mdlDialog_itemGetEnabledState(db, ok->itemIndex);
    }
    void entries(std::vector<std::wstring> values)
    {
        for (const std::wstring& v : values)
            step(DIALOGID_TextPrompt, [v](MSDialog*) {
                if (v == L"<cancel>")
                    return press(DIALOGID_TextPrompt, ITEMID_Cancel);
                set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, v);
                press(DIALOGID_TextPrompt, ITEMID_OK);
            });
    }
};

TEST_F(TextPrompt, EntriesAreCheckedAgainstThePatterns)
{
    prompt.title = L"Name";
    // A backtick separates the patterns; the dialog shows them as "X*; Y*". With case sensitivity
    // on, y1 meets neither of them.
    prompt.patterns = L"X*`Y*";
    prompt.wildcardLevel = 1;
    prompt.caseSensitive = true;
    prompt.validate = true;
    std::vector<bool> offered;
    step(DIALOGID_TextPrompt, [&](MSDialog* db) {
        // All three texts are typed in one opening, so OK must be enabled or disabled anew after
        // each change.
        for (const wchar_t* typed : {L"abc", L"y1", L"Y1"})
        {
            set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, typed);
            offered.push_back(okEnabled(db));
        }
        press(DIALOGID_TextPrompt, ITEMID_OK);
    });
    EXPECT_EQ(0, dialog_getTextModal(text, 63, &prompt));
    EXPECT_EQ((std::vector<bool>{false, false, true}), offered);   // OK only for a text that meets one
    EXPECT_EQ(std::wstring(L"Y1"), text);
    EXPECT_EQ(std::wstring(L"X*; Y*"), gSettings.dialog.textPrompt.cPatterns);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TextPrompt, OnePatternInvalidPatternsAndCancel)
{
    prompt.patterns = L"A*";
    prompt.wildcardLevel = 1;
    prompt.validate = true;
    bool offered = true;
    step(DIALOGID_TextPrompt, [&](MSDialog* db) {
        set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, L"b");
        offered = okEnabled(db);
        press(DIALOGID_TextPrompt, ITEMID_Cancel);
    });
    EXPECT_EQ(0x8000, dialog_getTextModal(text, 63, &prompt));
    EXPECT_FALSE(offered);
    EXPECT_EQ(std::wstring(L"start"), text) << "a cancel leaves the caller's text";
    EXPECT_TRUE(boxes().empty());

    hostTesting::clearEvents();
    // At level 4 the pattern is taken as a regular expression, and a lone bracket is not a valid
    // one.
    prompt.patterns = L"(";
    prompt.wildcardLevel = 4;
    // Pressing OK on x does not end the prompt, so a second step is needed to cancel it. There is
    // still just one warning.
    entries({L"x", L"<cancel>"});
    EXPECT_EQ(0x8000, dialog_getTextModal(text, 63, &prompt));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-119, Int64(boxes()[0].number));
    EXPECT_EQ(L"WARNING: Invalid regular expression '(' detected on line: 1 of template:\n'('\n\nThis needs to be "
              L"corrected in the CAD Standards by the CAD administrator.",
              boxes()[0].text);

    // A null text gives the same status as a cancel, and no step is queued for it.
    EXPECT_EQ(0x8000, dialog_getTextModal(nullptr, 8, &prompt));
}

/* What the caller asks for comes back whole, at 255 as at 1023 characters, or not at all: a
   start text longer than the caller takes is not offered, and a longer entry is refused and
   asked for again as typed. */
TEST_F(TextPrompt, TextsAreTakenWholeOrRefusedAtTheCallersLength)
{
    auto of = [](size_t n) { return std::wstring(n, L'k'); };
    struct Case
    {
        const char*               what;
        // Counts characters without the terminator; the caller's buffer has to be one longer.
        int                       maxLength;
        std::wstring              start;
        std::vector<std::wstring> typed;     // at each opening; "<ok>" keeps the field
        // 0 stands for an accepted text and 0x8000 for a cancelled or refused one. In the second
        // case the caller's text stays as it was.
        int                       status;
        std::wstring              result;    // the caller's text afterwards
        // An empty list means that the prompt must not open at all, as with a start text that is
        // too long or a length of 1024.
        std::vector<std::wstring> offered;   // the field at each opening
        size_t                    warnings;
    } cases[] = {
        {"255 of 255", 255, L"s", {of(255)}, 0, of(255), {L"s"}, 0},
        {"256 of 255, then 255", 255, L"s", {of(256), of(255)}, 0, of(255), {L"s", of(256)}, 1},
        {"a short length", 8, L"s", {L"anything at all", L"anything"}, 0, L"anything", {L"s", L"anything at all"}, 1},
        {"1023 of 1023", 1023, L"s", {of(1023)}, 0, of(1023), {L"s"}, 0},
        {"1024 of 1023, then cancelled", 1023, L"s", {of(1024), L"<cancel>"}, 0x8000, L"s", {L"s", of(1024)}, 1},
        {"a start of 255 for 255", 255, of(255), {L"<ok>"}, 0, of(255), {of(255)}, 0},
        {"a start of 1023 for 1023", 1023, of(1023), {L"<ok>"}, 0, of(1023), {of(1023)}, 0},
        {"a start of 256 for 255", 255, of(256), {}, 0x8000, of(256), {}, 1},
        {"a start of 1024 for 1023", 1023, of(1024), {}, 0x8000, of(1024), {}, 1},
        {"more than the prompt takes", 1024, L"s", {}, 0x8000, L"s", {}, 0},
    };
    prompt.title = L"Name";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearEvents();
        std::vector<std::wstring> offered;
        for (const std::wstring& v : c.typed)
            step(DIALOGID_TextPrompt, [v, &offered](MSDialog*) {
                std::wstring field;
                // Reads the field itself before typing, so a start text that was cut short would
                // be noticed.
                hostTesting::getItemValue(&field, DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text);
                offered.push_back(field);
                if (v == L"<cancel>")
                    return press(DIALOGID_TextPrompt, ITEMID_Cancel);
                if (v != L"<ok>")
                    set(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, v);
                press(DIALOGID_TextPrompt, ITEMID_OK);
            });
        // Sized for the longer of the two lengths: a start of 256 for a length of 255 needs 257.
        // The zero fill supplies the terminator, which copy does not write.
        std::vector<wchar_t> buffer(std::max<size_t>(size_t(c.maxLength), c.start.size()) + 1, 0);
        c.start.copy(buffer.data(), c.start.size());
        EXPECT_EQ(c.status, dialog_getTextModal(buffer.data(), c.maxLength, &prompt));
        // Removes steps that were not used, so a case that opens too few prompts cannot disturb
        // the next one.
        hostTesting::clearScript();
        EXPECT_EQ(c.result, buffer.data());
        EXPECT_EQ(c.offered, offered);
        EXPECT_EQ(c.warnings, boxes().size());
    }
}

} // namespace datafieldcopy
