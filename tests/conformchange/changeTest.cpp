// Change: the selected candidate written onto the element the run stopped at.
#include "changeFixture.h"
#include "comSymbRead.h"
#include "conformByRanges.h"
#include "qxCell.h"

namespace conformchangetest {

// Sends the single-change key-in at a stopped element and checks the write, the message, the
// counter and the undo, along with the ways a change is held back: no row, a declined prompt or a
// read-only file. Tests start the run, step to the wanted element, choose a row and then send the
// key-in. Changes to a loaded feature come before the start, changes to the run's own candidate
// copy after it. Where nothing may be written, the raw record from before is compared with the one
// after.
TEST_F(Change, KerbOnTheHeavyKerbLineIsWrittenCountedAndUndoneAsOne)
{
    conform_start(model);
    ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
    // The whole record is kept, so the undo check covers every byte and not only the weight.
    const std::vector<UInt8> before = dgntest::recordAt(model, heavy);
    ASSERT_TRUE(choose(L"Kerb"));
    cmd_quillmarsh_conform_change(L"");

    EXPECT_EQ(2u, weightAt(heavy));
    // Unlike the change-all text, this one has no full stop at its end.
    EXPECT_EQ(L"Feature changed to:\n 'Kerb'\n\nPress <Next> to continue", message());
    EXPECT_EQ(1, count(SCAN_STAT_CHANGED));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(before, dgntest::recordAt(model, heavy));
}

// Two reasons to refuse, run against the same stop; in both the record and the changed count have
// to stay as they were.
TEST_F(Change, NothingIsWrittenWithoutARowOrAtASharedCellDefinition)
{
    struct Case
    {
        const char* what;
        bool        selectRow;
        bool        sharedCellDefinition;
    } cases[] = {{"no row selected", false, false}, {"a shared cell definition", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        conform_start(model);
        ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
        if (c.selectRow)
        {
            ASSERT_TRUE(choose(L"Kerb"));
        }
        else
        {
            // Row -1 clears the selection, so the command finds no candidate.
            ASSERT_TRUE(hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, -1));
        }
        // Only the type kept for the stop is overridden; the element in the file is still a line.
        // It is set after the start, which is what brings the run to its stop.
        if (c.sharedCellDefinition)
            gSettings.dialog.conform.elementSymbology.iElementType = SHAREDCELL_DEF_ELM;
        const std::vector<UInt8> before = dgntest::recordAt(model, heavy);
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(before, dgntest::recordAt(model, heavy));
        EXPECT_EQ(0, count(SCAN_STAT_CHANGED));
    }
}

// Kerb stays on offer although it no longer accepts lines, and the command asks before writing it.
// Cancel must write nothing, OK must go ahead.
TEST_F(Change, ACandidateWithoutTheElementsTypeAsksFirst)
{
    QXLIB_SYMBOLOGYFEATURE* kerbFeature = featureNamed("Kerb");
    ASSERT_NE(nullptr, kerbFeature);
    // Changed in the loaded feature before the run starts, so both the search and the candidates
    // see it.
    kerbFeature->dialog.checks.iElmTypes[LINE_ELM] = 0;
    // Cancel goes first because it leaves the drawing unchanged for the second pass.
    for (int answer : {ACTIONBUTTON_CANCEL, ACTIONBUTTON_OK})
    {
        SCOPED_TRACE(answer);
        // Cleared for each pass, so that the count of one box below belongs to this answer.
        hostTesting::clearMessageBoxes();
        conform_start(model);
        ASSERT_TRUE(choose(L"Kerb"));
        // Queued before the key-in, which waits for the answer while it runs.
        hostTesting::pushAnswer(answer);
        cmd_quillmarsh_conform_change(L"");
        const std::vector<std::wstring> asked = boxTexts(MSGBOX_OKCANCEL_112);
        ASSERT_EQ(1u, asked.size());
        EXPECT_TRUE(beginsWith(asked[0], L"WARNING: Feature 'Kerb' does not support element type '")) << asked[0];
        // the candidate no longer takes lines, so the run stops at the first KERB line
        EXPECT_EQ(answer == ACTIONBUTTON_OK, beginsWith(message(), L"Feature changed to:\n 'Kerb'")) << message();
        EXPECT_EQ(answer == ACTIONBUTTON_OK ? 1 : 0, count(SCAN_STAT_CHANGED));
    }
}

// Makes the write itself fail: the stop and the row are fine, but the file refuses the change. The
// user gets one box and the changed count stays 0.
TEST_F(Change, AReadOnlyFileIsReportedAndNothingCounted)
{
    conform_start(model);
    ASSERT_TRUE(choose(L"Kerb"));
    // Switched on only around the command and off again before the checks, so neither the start
    // nor the teardown meets a read-only file.
    hostTesting::setFileReadOnly(file, true);
    cmd_quillmarsh_conform_change(L"");
    hostTesting::setFileReadOnly(file, false);
    EXPECT_EQ(4u, weightAt(heavy));
    EXPECT_EQ(0, count(SCAN_STAT_CHANGED));
    EXPECT_EQ((std::vector<std::wstring>{L"WARNING: The element could not be rewritten. Please ensure that the "
                                         L"active design file is not opened as read-only."}),
              boxTexts(MSGBOX_OK_97));
}

// Runs the same change at level 1 and level 2; the element is written both times, but only level 2
// leaves a log.
TEST_F(Change, TheCommandLogOpensOnlyAtDebugLevelTwo)
{
    for (int level : {1, 2})
    {
        SCOPED_TRACE(level);
        // Removes any earlier log, so that its existence says something about this level.
        std::filesystem::remove(dir / "logs" / "Conform Change Cmd.log");
        gSettings.log.iDebugLevel = level;
        conform_start(model);
        // Id and position are read while the run still stands at the stop; the expected log lines
        // are built from them.
        const UInt64 id = position().unmatchedElementId;
        const UInt32 pos = position().unmatchedFilePos;
        ASSERT_TRUE(choose(L"Kerb"));
        cmd_quillmarsh_conform_change(L"");
        ASSERT_EQ(2u, weightAt(heavy));
        // Puts the line back, so that level 2 stops at it as level 1 did.
        ASSERT_EQ(SUCCESS, mdlUndo_undo());
        if (level < 2)
        {
            EXPECT_FALSE(logExists("Conform Change Cmd.log"));
            continue;
        }
        const std::string text = logText("Conform Change Cmd.log");
        const std::string lines[] = {
            "> User selected replacement feature 'Kerb' for Change.\n",
            "> Bad feature found at filepos: " + std::to_string(pos) + " with Elem ID: " + std::to_string(id) + "\n",
            "> Fixing element at filepos: " + std::to_string(pos) + ", Elem ID: " + std::to_string(id) + "\n"};
        // Each search starts behind the line found before, so the three lines must appear in this
        // order, with others allowed between them. A line that is not found leaves the start where
        // it was, and the remaining ones are still looked for.
        size_t at = 0;
        for (const std::string& line : lines)
        {
            const size_t found = text.find(line, at);
            EXPECT_NE(std::string::npos, found) << line << "in\n" << text;
            at = found == std::string::npos ? at : found + line.size();
        }
        // A change that went through leaves no warning in its log.
        EXPECT_EQ(std::string::npos, text.find("WARNING")) << text;
    }
}

// A cell stopped at through one of its components: only that component is written.
TEST_F(Change, AComponentIsFixedThroughItsHeaderAlone)
{
    // With components checked and unknown cells allowed, the cell's parts are examined one by one.
    gSettings.config.bCheckCellComponents = 1;
    gSettings.config.bAllowUnknownConformingCells = 1;
    // Both components have the heavy lines' weight 4, so the untouched one shows whether more than
    // the stopped part was written.
    const UInt32 cell = addCell(L"", kerb, {lineElm(kerb, 3, 4, 20000), lineElm(kerb, 3, 4, 30000)});
    const UInt64 first = componentId(cell, 1), second = componentId(cell, 2);
    // A full run first proves that the component is among the stops; the second run then walks up
    // to it.
    std::vector<UInt64> stops = runToEnd();
    ASSERT_NE(stops.end(), std::find(stops.begin(), stops.end(), first));
    conform_start(model);
    // An id of 0 means the run has ended, so the loop cannot go on for ever if the component is
    // not reached.
    while (position().unmatchedElementId && position().unmatchedElementId != first)
        next();
    ASSERT_EQ(first, position().unmatchedElementId);
    ASSERT_TRUE(choose(L"Kerb"));
    cmd_quillmarsh_conform_change(L"");
    // Only the stopped component goes to 2. Its neighbour and the heavy line outside the cell keep
    // 4, which sets this command apart from change all.
    EXPECT_EQ(2u, weightOf(first));
    EXPECT_EQ(4u, weightOf(second));
    EXPECT_EQ(4u, weightAt(heavy));
}

} // namespace conformchangetest

namespace conformchangetest {

// With the drawing scale in use the candidate's sizes are written at that scale.
TEST_F(Change, TheDrawingScaleMultipliesTheWrittenSizes)
{
    // The text has to exist before the start so that the run can stop at it.
    const UInt32 other = addText(L"Side St", foo);
    const UInt64 otherId = idAt(other);
    conform_start(model);
    while (position().unmatchedElementId && position().unmatchedElementId != otherId)
        next();
    ASSERT_EQ(otherId, position().unmatchedElementId);
    // Changed after the stop, in the run's copy: the text height becomes one of the sizes to
    // write.
    QXLIB_SYMBOLOGYDIALOG& label = candidateNamed("Label");
    label.checks.iTextHeight = 1;
    label.required.dTextHeight = 2;
    gSettings.dialog.tools.drawingScale.UseScale = true;
    // A required height of 2 at scale 100 has to arrive in the drawing as 2 * 100 = 200.
    gSettings.dialog.tools.drawingScale.ActiveScale = 100;
    ASSERT_TRUE(choose(L"Label"));
    cmd_quillmarsh_conform_change(L"");
    ASSERT_TRUE(beginsWith(message(), L"Feature changed to:\n 'Label'")) << message();
    // Found again by id, since the rewritten text need not be at its old position.
    ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), otherId);
    ASSERT_NE(nullptr, ref);
    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, elementRef_getFilePos(ref), model, 0, nullptr));
    auto written = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // Reads the symbology back from the element in the file, so the check sees the written height
    // and not the candidate's.
    qxSymb_readFromElement(d, &d->el, elementRef_getFilePos(ref), model, written.get());
    mdlElmdscr_freeAll(&d);
    EXPECT_NEAR(200.0, written->dTextHeight, 1e-6);
}

} // namespace conformchangetest

namespace conformchangetest {

// A candidate drafted by ranges asks for the values first; Cancel writes nothing.
TEST_F(Change, CancelOfTheRangesPromptWritesNothing)
{
    conform_start(model);
    ASSERT_TRUE(choose(L"Kerb"));
    QXLIB_SYMBOLOGYDIALOG& kerbFeature = candidateNamed("Kerb");
    // The prompt needs a candidate with a range and both switches below. The range is put into the
    // run's copy after the stop, so the stop itself does not depend on it.
    kerbFeature.checks.iWeightRange = 1;
    std::strcpy(kerbFeature.cWeightRangeA, "1-3");
    gSettings.config.bDraftByRanges = 1;
    gSettings.dialog.conform.scanType.iAllowRanges = 1;
    bool asked = false;
    // The step refers to the local flag, which outlives the command. The flag shows that the
    // dialog really opened; otherwise an unchanged record would prove little.
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges, [&asked](MSDialog*) {
        asked = true;
        std::string error;
        EXPECT_TRUE(hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_Cancel, &error)) << error;
    });
    const std::vector<UInt8> before = dgntest::recordAt(model, heavy);
    cmd_quillmarsh_conform_change(L"");
    EXPECT_TRUE(asked);
    EXPECT_EQ(before, dgntest::recordAt(model, heavy));
    EXPECT_EQ(0, count(SCAN_STAT_CHANGED));
}

} // namespace conformchangetest

namespace conformchangetest {

// A cell feature whose drawing-scale mode leaves the choice to the user (2), written with
// the drawing scale on: change and change all write the same cell scale.
TEST_F(Change, ChangeAndChangeAllScaleACellAlike)
{
    // The door's cell must be in an attached library, as the scaled cell is written from its
    // definition.
    writeLibrary(dir / "doors.cel", {L"door_1"});
    ASSERT_EQ(QX_SUCCESS, qxCell_attachLibrary(nullptr, (dir / "doors.cel").wstring().c_str(), nullptr, false, false));
    QXLIB_SYMBOLOGYDIALOG& doorFeature = featureNamed("Door")->dialog;
    // Name and annotation checks are off and the three scale checks on, so the door is stopped at
    // for its scale.
    doorFeature.checks.iCellName = 0;
    doorFeature.checks.iAnnotationCell = 0;
    doorFeature.checks.iCellXScale = doorFeature.checks.iCellYScale = doorFeature.checks.iCellZScale = 1;
    doorFeature.required.scale = {1, 1, 1};
    doorFeature.required.iDraftScaleMode = 2;
    doorFeature.required.iCellScaleMode = 0;
    gSettings.dialog.tools.drawingScale.UseScale = true;
    // Required scale 1 times drawing scale 10 gives 10, the value both commands have to write.
    gSettings.dialog.tools.drawingScale.ActiveScale = 10;
    const UInt64 doorId = idAt(door);
    for (bool all : {false, true})
    {
        SCOPED_TRACE(all ? "change all" : "change");
        conform_start(model);
        // Walks to the door by id; the loop also ends when the run has no further stop.
        while (position().unmatchedElementId && position().unmatchedElementId != doorId)
            next();
        ASSERT_EQ(doorId, position().unmatchedElementId);
        ASSERT_TRUE(choose(L"Door"));
        if (all)
            cmd_quillmarsh_conform_changeall(L"");
        else
            cmd_quillmarsh_conform_change(L"");
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), doorId);
        ASSERT_NE(nullptr, ref) << hostTesting::toUtf8(message());
        // The cell is read back as a whole descriptor, and its scale is taken from there.
        MSElementDescr* d = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&d, elementRef_getFilePos(ref), model, 0, nullptr));
        auto written = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        qxSymb_readFromElement(d, &d->el, elementRef_getFilePos(ref), model, written.get());
        mdlElmdscr_freeAll(&d);
        EXPECT_NEAR(10.0, written->scale.x, 1e-9) << hostTesting::toUtf8(message());
        // Back to the unscaled door, or change all would find nothing to do in the second pass.
        ASSERT_EQ(SUCCESS, mdlUndo_undo());
    }
}

} // namespace conformchangetest
