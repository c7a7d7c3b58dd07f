// Change at a model-wide stop: the fix the selected row names.
#include "changeFixture.h"
#include "host/testingCell.h"
#include "mdlCell.h"
#include "qxCell.h"
#include "qxTChar.h"
#include "conformFunc.h"
#include "mdlColor.h"

namespace conformchangetest {

namespace fs = std::filesystem;

// Takes the run to a model-wide check, picks the row that names a fix and sends the change key-in.
// The fixes covered are renaming the model or file, signature cells, border sheets, the colour
// table and elements outside the border. The configuration is filled first, since it decides which
// checks stop and which rows are offered. Looping tests set the check's flag back to 0, which lets
// the same check stop again. The derived fixtures add the cells, settings or border their checks
// need.
class ModelWide : public Change
{
public:
    // Owns the texts the configuration points to. When the outer vector grows, the inner ones are
    // moved and their buffers stay in place, so pointers handed out earlier remain valid.
    std::vector<std::vector<TChar>> texts;

    // a configuration text that lives as long as the test
    TChar* keep(const std::wstring& text)
    {
        // Room for four units per character and a terminator: "DES-01" gets 6 * 4 + 1 = 25, of
        // which 24 may be filled. The buffer starts zeroed, so an empty text is terminated too.
        texts.emplace_back(text.size() * 4 + 1);
        qxTChar_fromwcs(texts.back().data(), text.c_str(), texts.back().size() - 1);
        return texts.back().data();
    }

    // starts the run; true when it stopped at a model-wide check with the row offered
    bool stopAtRow(const std::wstring& row)
    {
        startAtModelChecks();
        // File position 0 means the stop belongs to the model and not to an element. Only then is
        // the row selected.
        if (position().unmatchedFilePos == 0 && choose(row))
            return true;
        // Lists the offered rows as failures, so a wrong or missing row name shows at once in the
        // test output.
        for (const MatchRow& r : rows())
            ADD_FAILURE() << "offered: " << hostTesting::toUtf8(r.name);
        return false;
    }
    // the start key-in's part: the checks are under way, their fix rows listed
    void startAtModelChecks()
    {
        // The start comes first because the steps below work on the run it sets up.
        conform_start(model);
        conform_clearGlobalSettings(&gSettings);
        // Marks the checks as under way before the search, which then goes through the model
        // checks that are not yet done.
        gSettings.conformRun.checkFlags[CONFORMCHECK_Started] = 1;
        conform_findNextError(gSettings.featureForest, model, &gSettings.conformRun.position, nullptr, true);
        // Comes last: the rows depend on the stop the search has just recorded.
        conform_showMatches();
    }

    // Every path below the test folder. Directory order is not fixed, so the list is sorted to
    // make two listings comparable.
    std::vector<fs::path> listing()
    {
        std::vector<fs::path> out;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
            out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::wstring modelName()
    {
        MSWChar name[512] = L"";
        mdlModelRef_getModelName(model, name, 512);
        return name;
    }

    // Key-ins in the order they were sent, since the last clearKeyins.
    static std::vector<std::wstring> keyinsSent()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::KeyinRecord& k : hostTesting::keyins())
            out.push_back(k.keyin);
        return out;
    }

    // Attaches the library, places the named cell at x with scale 1 and returns its file position;
    // the tests check that for 0.
    UInt32 placeCell(const fs::path& library, const wchar_t* name, double x)
    {
        qxCell_attachLibrary(nullptr, library.wstring().c_str(), nullptr, false, false);
        MSElementDescr* cell = nullptr;
        DPoint3d        origin{x, 0, 0}, scale{1, 1, 1};
        EXPECT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, name,
                                              nullptr));
        UInt32 pos = mdlElmdscr_addByModelRef(cell, model);
        // The descriptor is only the source for the add and is freed once the cell is in the
        // model.
        mdlElmdscr_freeAll(&cell);
        return pos;
    }
};

TEST_F(ModelWide, ModelRename)
{
    // The expected name doubles as the verdict: "Default" means the rename did not happen. The
    // long names probe the limit of 511: "DES-" and 252 more characters make 256, 4 + 507 = 511 is
    // still taken, and 4 + 508 = 512 is refused.
    struct Case
    {
        const char*  what;
        int          wildcards;
        std::wstring templ, typed;   // typed: the prompt's answer ("" when none is expected)
        bool         cancel;
        std::wstring name;           // the model's name after
        std::wstring box;            // the error box, if any
    } cases[] = {
        {"a plain template renames without a prompt", 1, L"DES-01", L"", false, L"DES-01", L""},
        {"regular expressions always prompt", 4, L"DES-0.", L"DES-07", false, L"DES-07", L""},
        {"a wildcard template prompts", 1, L"DES-*", L"DES-99", false, L"DES-99", L""},
        {"Cancel keeps the name", 1, L"DES-*", L"", true, L"Default", L""},
        {"an invalid model name", 1, L"A/B", L"", false, L"Default",
         L"ERROR: Could not rename the model to:\n 'A/B'.\n\nThis is not a valid model name."},
        {"a name another model has", 1, L"Plan", L"", false, L"Default",
         L"ERROR: Could not rename the model to:\n 'Plan'.\n\nCommand aborted."},
        // the prompt takes the 511 characters a model name holds, whole
        {"a typed name of 256 characters", 1, L"DES-*", L"DES-" + std::wstring(252, L'x'), false,
         L"DES-" + std::wstring(252, L'x'), L""},
        {"a typed name of 511 characters", 1, L"DES-*", L"DES-" + std::wstring(507, L'x'), false,
         L"DES-" + std::wstring(507, L'x'), L""},
        {"a typed name of 512 characters is asked for again", 1, L"DES-*", L"DES-" + std::wstring(508, L'x'), false,
         L"Default", L"Input Error: The string is longer than the 511 characters allowed here.\n\nPlease enter a shorter "
                     L"string."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts from the name "Default", whatever the case before has set.
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(model, L"Default"));
        hostTesting::clearMessageBoxes();
        // An earlier successful case set this flag, and the check would not stop again with it.
        gSettings.conformRun.checkFlags[CONFORMCHECK_ModelName] = 0;
        gSettings.config.iWildcardType = 1;   // the level the fix works at is read when it runs
        gSettings.config.bConventionModelnamePrompt = 1;
        gSettings.config.cConventionModelnameP = keep(c.templ);
        ASSERT_TRUE(stopAtRow(c.templ)) << message();
        // Changed only after the stop, so the row is still offered under level 1 and just the fix
        // works at the case's level.
        gSettings.config.iWildcardType = c.wildcards;
        // An answer is queued only when the prompt is expected; a leftover step would wait for the
        // next prompt.
        if (!c.typed.empty() || c.cancel)
            typeIntoPrompt(c.typed, !c.cancel);
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(c.name, modelName());
        const bool renamed = c.name != L"Default";
        // The check counts as done only after a real rename; a refused or cancelled one leaves it
        // open.
        EXPECT_EQ(renamed, gSettings.conformRun.checkFlags[CONFORMCHECK_ModelName] != 0);
        if (renamed)
        {
            EXPECT_EQ(L"Active model name successfully changed to '" + c.name + L"'.\n\nPress <Next> to continue.",
                      message());
        }
        // An empty list is expected when the case names no box, so an unexpected error box fails
        // as well.
        EXPECT_EQ(c.box.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.box},
                  boxTexts(MSGBOX_OK_119));
    }
}

// The rename prompt opens the configured help document, and a template is one pattern
// even when it holds the prompt's own separator.
TEST_F(ModelWide, TheRenamePromptTakesTheHelpFileAndTheTemplateWhole)
{
    // "A`B-7" fits "A`B-*" taken whole. "B-7" would fit only if the template were cut at the
    // backquote into "A" and "B-*", so OK must stay disabled for it.
    struct Case
    {
        const char*  what;
        std::wstring typed;
        bool         accepted;
    } cases[] = {
        {"the whole template", L"A`B-7", true},
        {"what follows the backquote alone", L"B-7", false},
    };
    std::strcpy(gSettings.config.cConventionModelnameHelpFileA, "help\\naming.pdf");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(model, L"Default"));
        hostTesting::clearMessageBoxes();
        // Cleared for each case, so the help file found afterwards was set by this prompt and not
        // the one before.
        std::wmemset(gSettings.dialog.textPrompt.cHelpFile, 0, 256);
        gSettings.conformRun.checkFlags[CONFORMCHECK_ModelName] = 0;
        gSettings.config.iWildcardType = 1;
        gSettings.config.bConventionModelnamePrompt = 1;
        gSettings.config.cConventionModelnameP = keep(L"A`B-*");
        ASSERT_TRUE(stopAtRow(L"A`B-*")) << message();
        bool okOffered = false;
        // Written out here and not through typeIntoPrompt, since it has to look at the OK button
        // between typing and pressing.
        hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog* db) {
            std::string error;
            EXPECT_TRUE(hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, c.typed,
                                                  &error))
                << error;
            DialogItem* ok = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, ITEMID_OK, 0);
            // Read after the text is in, because the typed text decides whether OK is enabled.
            okOffered = ok && mdlDialog_itemGetEnabledState(db, ok->itemIndex);
            // a text that meets no template leaves OK disabled: the user can only cancel
            EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, okOffered ? ITEMID_OK : ITEMID_Cancel, &error))
                << error;
        });
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(c.accepted, okOffered);
        EXPECT_EQ(std::wstring(L"help\\naming.pdf"), gSettings.dialog.textPrompt.cHelpFile);
        // A cancelled prompt leaves the model's name alone.
        EXPECT_EQ(c.accepted ? c.typed : L"Default", modelName());
        EXPECT_TRUE(boxTexts(MSGBOX_OK_119).empty());
    }
}

// The typed design-file name is saved beside the current file: a name that would lead
// elsewhere is refused and nothing is written.
TEST_F(ModelWide, FileRenameKeepsToTheCurrentFolder)
{
    // The typed text is empty where no prompt is expected; the template is then the new name
    // itself.
    struct Case
    {
        const char*  what;
        int          wildcards;
        std::wstring templ, typed;
        bool         saved;
    } cases[] = {
        // refused names first: they leave the file as it is
        {"a parent folder", 1, L"*zq*", L"../zq", false},
        {"a slash", 1, L"*zq*", L"sub/zq.dgn", false},
        {"a backslash", 1, L"*zq*", L"sub\\zq.dgn", false},
        {"a device", 1, L"*zq*", L"c:zq.dgn", false},
        {"a wildcard template prompts", 1, L"*zq*", L"zq.dgn", true},
        {"a plain template", 1, L"NEW.dgn", L"", true},
        {"no wildcard at a regular-expression level", 4, L"NEW2", L"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        gSettings.conformRun.checkFlags[CONFORMCHECK_FileName] = 0;
        gSettings.config.iWildcardType = 1;
        gSettings.config.bConventionFilenamePrompt = 1;
        // The current file name must not fit the template, as the check would otherwise not stop.
        gSettings.config.cConventionFilenameP = keep(c.templ);
        ASSERT_TRUE(stopAtRow(c.templ)) << message();
        // Level 4 applies to the fix alone, as the stop was reached at level 1.
        gSettings.config.iWildcardType = c.wildcards;
        if (!c.typed.empty())
            typeIntoPrompt(c.typed);
        // The name the file should get: what was typed, or the template when nothing was.
        const std::wstring name = c.typed.empty() ? c.templ : c.typed;
        // Taken after the stop and right before the command, so a difference can only come from
        // the command.
        const auto before = listing();
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(c.saved, gSettings.conformRun.checkFlags[CONFORMCHECK_FileName] != 0);
        if (c.saved)
        {
            EXPECT_TRUE(fs::exists(dir / name));
            EXPECT_EQ(L"Active design file name successfully changed to '" + name + L"'.\n\nPress <Next> to continue.",
                      message());
            EXPECT_TRUE(boxTexts(MSGBOX_OK_119).empty());
        }
        else
        {
            // The recursive listing also shows a file that landed in a subfolder of the test
            // directory.
            EXPECT_EQ(before, listing());
            // "../zq" would end up beside the test folder, where the listing does not look.
            EXPECT_FALSE(fs::exists(dir.parent_path() / "zq"));
            EXPECT_EQ((std::vector<std::wstring>{L"ERROR: Could not create design file named:\n '" + name +
                                                 L"'.\n\nCommand aborted."}),
                      boxTexts(MSGBOX_OK_119));
        }
    }
}

// Provides a library "sig" with three cells, found through the cell search path, and a check that
// asks for SIG1. Tests replace the list of cell names before they go to the stop.
class SignatureCells : public ModelWide
{
public:
    // Set up with the fixture object, from the test directory the base class already holds by
    // then.
    fs::path cells = dir / "cells";

    void SetUp() override
    {
        ModelWide::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(cells);
        // Two ordinary names for the ordered searches, and "A;B", whose semicolon would split a
        // key-in.
        writeLibrary(cells / "sig.CEL", {L"SIG1", L"SIG2", L"A;B"});
        // With the folder on the search path, the configuration can name the library just "sig".
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.bCheckSignatureCell = 1;
        c.bSignatureCellAllowOne = 1;
        c.cSignatureCellCellLibsP = keep(L"sig");
        c.cSignatureCellCellsP = keep(L"SIG1");
        // Leaves only the key-ins of the test itself to be looked at.
        hostTesting::clearKeyins();
    }
};

// The command only starts the placing and leaves the position to the user, so a key-in is sent, a
// prompt text shown and nothing counted as changed.
TEST_F(SignatureCells, AddSendsThePlaceKeyinOfASafeName)
{
    ASSERT_TRUE(stopAtRow(L"Add cell 'SIG1'")) << message();
    cmd_quillmarsh_conform_change(L"");
    const std::vector<std::wstring> sent = keyinsSent();
    // The semicolon separates two commands: the first makes SIG1 the active cell, the second
    // places it.
    EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), L"ac=SIG1;place cell icon"));
    EXPECT_EQ(L"Place the signature cell in the model.\n\nPress <Next> to continue.", message());
    EXPECT_EQ(0, count(SCAN_STAT_CHANGED));
}

// A cell name holding ";" would send a key-in of its own: nothing is sent, the action is not
// finished.
TEST_F(SignatureCells, ACellNameWithASemicolonSendsNothing)
{
    // The refusal is recorded in the command log, which needs level 2.
    gSettings.log.iDebugLevel = 2;
    gSettings.config.cSignatureCellCellsP = keep(L"A*");   // finds the library's cell "A;B"
    ASSERT_TRUE(stopAtRow(L"Add cell 'A*'")) << message();
    const std::wstring stopped = message();
    cmd_quillmarsh_conform_change(L"");
    for (const std::wstring& k : keyinsSent())
        EXPECT_EQ(std::wstring::npos, k.find(L"ac=")) << hostTesting::toUtf8(k);
    // The message still shows the stop, and the fix is not marked as applied, so the user can
    // choose another row.
    EXPECT_EQ(stopped, message());
    EXPECT_EQ(0, gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied]);
    EXPECT_NE(std::string::npos, logText("Conform Change Cmd.log").find("no key-in sent for the name 'A;B'"));
}

// Instances of the cells in the order of their names: with one of each, the second of
// neither is there; a second instance of the next name is found after the first name's none.
TEST_F(SignatureCells, SelectAndDeleteInstances)
{
    // The semicolon separates the names, and their order here is the order in which they are
    // searched.
    gSettings.config.cSignatureCellCellsP = keep(L"SIG1;SIG2");
    ASSERT_NE(0u, placeCell(cells / "sig.CEL", L"SIG1", 0));
    ASSERT_NE(0u, placeCell(cells / "sig.CEL", L"SIG2", 500));
    // The cases build on each other. The third cell stays in the model for the later ones, and the
    // case that deletes comes last.
    struct Case
    {
        const char*  what;
        bool         thirdCell;   // a second SIG2 is placed first
        std::wstring row, text;
        // The expected value of the deleted counter after the case.
        int          deleted;
    } cases[] = {
        {"no second instance of any name", false, L"Select 2nd Signature cell", L"0 elements selected.", 0},
        {"the next name has a second", true, L"Select 2nd Signature cell", L"One element selected.", 0},
        {"select the first", false, L"Select 1st Signature cell", L"One element selected.", 0},
        {"delete the first", false, L"Delete 1st Signature cell", L"One element deleted.", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.thirdCell)
        {
            // Now SIG1 still has one instance and SIG2 has two, so "2nd" has to pass over SIG1 and
            // take the SIG2 cell at 1000.
            ASSERT_NE(0u, placeCell(cells / "sig.CEL", L"SIG2", 1000));
        }
        // A selection left by the previous case would otherwise still be there for this one.
        hostTesting::clearSelection();
        gSettings.conformRun.checkFlags[CONFORMCHECK_SignatureCell] = 0;
        ASSERT_TRUE(stopAtRow(c.row)) << message();
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(c.text + L"\n\nPress <Next> to continue.", message());
        EXPECT_EQ(c.deleted, count(SCAN_STAT_DELETED));
    }
}

// "Delete 2nd" takes one cell a command: the second instance of the first name that has
// one; a name without a second instance gives way to the next.
TEST_F(SignatureCells, DeleteSecondTakesOneCellACommand)
{
    gSettings.config.cSignatureCellCellsP = keep(L"SIG1;SIG2");
    const fs::path library = cells / "sig.CEL";
    // Two instances of each name, placed in order, so the "b" cell is the second one of its name.
    const UInt32   sig1a = placeCell(library, L"SIG1", 0), sig1b = placeCell(library, L"SIG1", 500);
    const UInt32   sig2a = placeCell(library, L"SIG2", 1000), sig2b = placeCell(library, L"SIG2", 1500);
    ASSERT_TRUE(sig1a && sig1b && sig2a && sig2b);
    // A cell counts as present while an element can be read at its file position.
    auto exists = [this](UInt32 pos) {
        MSElement el;
        return mdlElement_read(&el, model, pos) == SUCCESS;
    };
    // The steps share one model: the first removes sig1b, and the second finds no second SIG1 any
    // more and removes sig2b.
    struct Step
    {
        const char* what;
        bool        sig1b, sig2b;   // still there after
    } steps[] = {
        {"both names have a second: the first name's goes", false, true},
        {"the first name has none left: the next name's goes", false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        gSettings.conformRun.checkFlags[CONFORMCHECK_SignatureCell] = 0;
        ASSERT_TRUE(stopAtRow(L"Delete 2nd Signature cell")) << message();
        // Compared as a difference, so the check does not rely on where the counter stood before
        // the command.
        const Int32 before = count(SCAN_STAT_DELETED);
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(L"One element deleted.\n\nPress <Next> to continue.", message());
        EXPECT_EQ(before + 1, count(SCAN_STAT_DELETED));
        // The first instance of each name is never the one taken.
        EXPECT_TRUE(exists(sig1a) && exists(sig2a));
        EXPECT_EQ(s.sig1b, exists(sig1b));
        EXPECT_EQ(s.sig2b, exists(sig2b));
    }
}

// The wanted cell is in none of the libraries. The message then names the libraries and cells that
// were tried, and no "Press <Next>" follows.
TEST_F(SignatureCells, NoCellInAnyLibrary)
{
    gSettings.config.cSignatureCellCellsP = keep(L"NOPE");
    ASSERT_TRUE(stopAtRow(L"Add cell 'NOPE'")) << message();
    cmd_quillmarsh_conform_change(L"");
    EXPECT_EQ(L"None of the required Signature Cells could be found.\n\nThe following cell libraries were "
              L"searched:\n'sig'\n\nThe following cells were looked for: 'NOPE'",
              message());
    // The command still marks the fix as applied, unlike the refused name with a semicolon.
    EXPECT_EQ(1, gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied]);
}

// Turns on the border sheet check with one wanted file, "b.dgn", which the drawing does not have
// attached.
class BorderSheets : public ModelWide
{
public:
    void SetUp() override
    {
        ModelWide::SetUp();
        if (HasFatalFailure())
            return;
        gSettings.config.bCheckBorderSheets = 1;
        gSettings.config.cBorderSheetsP = keep(L"b.dgn");
    }
};

// The row names the file the key-in attaches: a plain one is sent, one holding ";" or a
// control character is refused and the fix is not finished.
TEST_F(BorderSheets, AttachSendsTheKeyinOfASafeFileOnly)
{
    // An empty key-in means that the row must be refused and nothing sent.
    struct Case
    {
        std::wstring row, keyin;
    } cases[] = {{L"Attach Ref: 'b.dgn'", L"reference attach b.dgn"},
                 {L"Attach Ref: 'c;d.dgn'", L""},
                 {L"Attach Ref: 'e\x01.dgn'", L""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.row));
        hostTesting::clearKeyins();
        gSettings.conformRun.checkFlags[CONFORMCHECK_BorderSheet] = 0;
        // Reset by hand, or the flag from the accepted first case would still be set in the
        // refused ones.
        gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 0;
        // Used in place of stopAtRow because two of the rows are not offered by the check and are
        // added below.
        startAtModelChecks();
        ASSERT_EQ(0u, position().unmatchedFilePos) << message();
        if (rowOf(c.row) < 0)
        {
            // rows are built from a ";" list, so a name holding one is put in as it would arrive
            ListModel* list = nullptr;
            conformDialog_getMatchesPtrs(nullptr, nullptr, &list);
            ASSERT_EQ(0, conformFunc_copyOneStringToListModel(list, 0, keep(c.row), TEXT(""), nullptr));
        }
        ASSERT_TRUE(choose(c.row));
        cmd_quillmarsh_conform_change(L"");
        std::vector<std::wstring> attaches;
        // Finding the prefix at position 0 keeps only key-ins that begin with it, so others sent
        // along the way do not matter.
        for (const std::wstring& k : keyinsSent())
            if (k.rfind(L"reference attach", 0) == 0)
                attaches.push_back(k);
        EXPECT_EQ(c.keyin.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.keyin}, attaches);
        EXPECT_EQ(!c.keyin.empty(), gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] != 0);
        if (!c.keyin.empty())
        {
            // The message repeats the row's text without its leading "Attach ".
            EXPECT_EQ(L"Reference file 'Ref: 'b.dgn'' attached\n\nPress <Next> to continue.", message());
        }
    }
}

} // namespace conformchangetest

namespace conformchangetest {

// The row names a standard table: attached (colours kept), the summary shown, the check done.
TEST_F(ModelWide, ColourTableRowAttachesTheStandardTable)
{
    // The standard table is made from the model's own, so that it differs in exactly one known
    // entry.
    RgbColorDef table[256] = {};
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model));
    // Flipping all eight bits gives a different value whatever the old one was, so entry 5 is sure
    // to differ.
    table[5].red = UInt8(table[5].red ^ 0xff);
    const fs::path standard = dir / "red5.tbl";
    {
        // The block closes the stream, so the whole table is on disk before the check reads it.
        std::ofstream out(standard, std::ios::binary);
        out.write(reinterpret_cast<const char*>(table), sizeof table);
    }
    gSettings.config.cColourTablesP = keep(standard.wstring());
    // Switches the remap question off, so the command runs through without a prompt.
    gSettings.config.iPromptColourTableRemap = 0;
    ASSERT_TRUE(stopAtRow(standard.wstring())) << message();
    cmd_quillmarsh_conform_change(L"");
    EXPECT_TRUE(beginsWith(message(), L"Only one colour differs between the old colour table and the new one."))
        << message();
    EXPECT_TRUE(conformenginetest::endsWith(message(), L"\n\nPress <Next> to continue.")) << message();
    EXPECT_EQ(1, gSettings.conformRun.checkFlags[CONFORMCHECK_ColourTable]);
    EXPECT_EQ(1, count(SCAN_STAT_CHANGED));
    // Read back from the model, to see that the table was attached and not only reported.
    RgbColorDef now[256] = {};
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(now, model));
    EXPECT_EQ(table[5].red, now[5].red);
}

} // namespace conformchangetest

namespace conformchangetest {

// A scan border on level "Border" (plot shape Std.Plot) around the whole drawing, one line
// inside it and two outside; elements outside are disallowed.
class OutsideBorder : public ModelWide
{
public:
    // Belongs to the fixture and is only linked into the loaded features, so it has to be taken
    // out again before those are freed.
    foresttest::Forest      plotTable;
    // Stays null until the link is made, which tells the teardown whether there is something to
    // undo.
    QXLIB_SYMBOLOGYFEATURE* lastTable = nullptr;
    LevelId                 borderLevel = 0;
    UInt32                  inside = 0, outside1 = 0, outside2 = 0;

    void SetUp() override
    {
        ModelWide::SetUp();
        if (HasFatalFailure())
            return;
        // the stand-in's 2-D copy, which the inside test of a 3-D model needs, has no text layout
        ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(label, model));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Border", 20, &borderLevel));
        // Half the side of the border square: 100 of the model's units, converted by the factor
        // the model gives.
        const double reach = 100 * qxDgnFile_getUnitsByModel(model);
        MSElement    el;
        // Five points, the last equal to the first, close the square from -reach to reach on both
        // axes.
        DPoint3d pts[5] = {{-reach, -reach, 0}, {reach, -reach, 0}, {reach, reach, 0}, {-reach, reach, 0},
                           {-reach, -reach, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &borderLevel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
        inside = addLine(cl, 0, 0, 2000);
        // At x = 2 * reach and -3 * reach the two lines lie clear of the square on either side,
        // while x = 2000 is meant to lie within it.
        outside1 = addLine(cl, 0, 0, 2 * reach);
        outside2 = addLine(kerb, 3, 2, -3 * reach);
        ASSERT_TRUE(inside && outside1 && outside2);

        // the plot shape's table after the loaded ones, unlinked again before they are freed
        QXLIB_SYMBOLOGYFEATURE* plot =
            foresttest::Forest::add(plotTable.table("Std"), "Plot", 0, QXFEATURE_TYPE_Shape);
        // The plot feature takes shapes on the level "Border", which is how the square drawn above
        // is recognised as the border.
        plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        plot->dialog.checks.iLevel = 1;
        std::strcpy(plot->dialog.required.cLevelNameA, "Border");
        lastTable = feature_getLastSibling(gSettings.featureForest);
        // Both directions of the sibling list are joined, so walking it forwards or backwards
        // meets the added table.
        lastTable->pNext = plotTable.head;
        plotTable.head->pPrevious = lastTable;
        // Numbers the features again now that the added table is part of the list.
        featureTable_addListIds(gSettings.featureForest);
        gSettings.config.cBorderSheetsPlotShapeP = keep(L"Std.Plot");
        gSettings.config.bBorderSheetsDisallowOutside = 1;
        // Comes last: border areas worked out earlier would not know the new shape and settings.
        conform_dropBorderAreas();
    }

    // Undoes the two links of the setup before the base teardown. The null checks cover a setup
    // that returned before linking.
    void TearDown() override
    {
        if (lastTable)
            lastTable->pNext = nullptr;
        if (plotTable.head)
            plotTable.head->pPrevious = nullptr;
        ModelWide::TearDown();
    }

    bool exists(UInt32 pos)
    {
        MSElement el;
        return mdlElement_read(&el, model, pos) == SUCCESS;
    }
};

// Runs both fixes on the same drawing. Selecting comes first because it leaves the elements in
// place for the case that deletes them.
TEST_F(OutsideBorder, SelectOrDeleteOnlyTheElementsOutside)
{
    struct Case
    {
        std::wstring row, text;
        bool         select;
    } cases[] = {
        {L"Select elements outside border", L"2 elements selected.", true},
        {L"Delete elements outside border", L"2 elements deleted.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.row));
        hostTesting::clearSelection();
        gSettings.conformRun.checkFlags[CONFORMCHECK_OutsideElements] = 0;
        ASSERT_TRUE(stopAtRow(c.row)) << message();
        // The counter is compared with its value at the stop: unchanged after selecting, 2 higher
        // after deleting.
        const Int32 deletedBefore = count(SCAN_STAT_DELETED);
        cmd_quillmarsh_conform_change(L"");
        EXPECT_EQ(c.text + L"\n\nPress <Next> to continue.", message());
        EXPECT_EQ(1, gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied]);
        EXPECT_TRUE(exists(inside));
        if (c.select)
        {
            using Selected = std::vector<std::pair<DgnModelRefP, UInt32>>;
            // Compares model and file position of each selected element, in the order the two
            // lines were added, so a selected border or inner line would fail.
            EXPECT_EQ((Selected{{model, outside1}, {model, outside2}}), hostTesting::selection());
            EXPECT_TRUE(exists(outside1) && exists(outside2));
            EXPECT_EQ(deletedBefore, count(SCAN_STAT_DELETED));
        }
        else
        {
            EXPECT_FALSE(exists(outside1));
            EXPECT_FALSE(exists(outside2));
            EXPECT_EQ(deletedBefore + 2, count(SCAN_STAT_DELETED));
        }
    }
}

} // namespace conformchangetest
