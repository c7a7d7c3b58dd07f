// The Batch Process command of the Report dialog's pages: the checks and the confirmation
// that end it before any design file is touched, and a Commands run over the list that
// leaves the file active before, closes its undo group, writes its information row and
// unloads the custom VBA projects.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "batchProcess.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingVba.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "reportDialog.h"
#include "reportFile.h"
#include "reports/reportFixture.h"
#include "users.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with a global gSettings prepared so that the command would be allowed to run, a
// list holding three design files without models, and start.dgn with its model Sheet active. A
// test then changes the command settings, pushes the answer for the confirmation if one is
// expected, and calls batch_process_command. The outcome is read from what the host's test hooks
// recorded, from the message log and from the report folder. Since the settings and the hooks
// outlive a test, SetUp clears or overwrites them and TearDown puts the saved settings back.
class BatchCommand : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, so the folder must come before dir
    // and report, which are built from it. It is also destroyed after them.
    qmtest::TempFolder                 temp;
    fs::path                           dir = temp.path();
    reporttest::ReportSettings         report{dir / "reports"};
    // The saved values are taken after report is constructed and before SetUp changes anything, so
    // TearDown returns to the state report left behind.
    DICTIONARY_SETTINGS_BATCHPROCESS   savedBatch = gSettings.dialog.batchProcess;
    UInt32                             savedRights = gSettings.currentUser.iRights;
    TChar*                             savedMvba = gSettings.config.cReportCustomMvbaP;
    FILE*                              savedLog = gSettings.log.pMessageLog;
    FILE*                              log = nullptr;
    // This is a member rather than a local because gSettings.config points into it until TearDown
    // restores the old pointer.
    std::vector<TChar>                 projects = std::vector<TChar>(16, 0);

    void SetUp() override
    {
        // The w+ mode starts with an empty file, so text found in it was written during this test.
        log = std::fopen((dir / "messages.log").string().c_str(), "w+");
        gSettings.log.pMessageLog = log;
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        gSettings.config.cReportCustomMvbaP = nullptr;
        gSettings.dialog.batchProcess = DICTIONARY_SETTINGS_BATCHPROCESS{};
        gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Batch;
        std::strcpy(gSettings.dialog.report.cReportNameA, "7");
        std::strcpy(gSettings.dialog.report.cUserReportNameA, "Roads");
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearVbaProjectCalls();
        for (const char* name : {"a.dgn", "b.dgn", "c.dgn"})
            writeFile(name, {});
        writeFile("start.dgn", {L"Sheet"});
        // A failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFileAndModel(path("start.dgn").c_str(), L"Sheet"));
        StringListP list = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
        for (const char* name : {"a.dgn", "b.dgn", "c.dgn"})
        {
            // A file takes two neighbouring members, its path and then the model entry, so the
            // three files make six members with the paths at 0, 2 and 4. The info field is set on
            // the path member only.
            long row = 0;
            mdlStringList_insertMember(&row, list, -1, 2);
            mdlStringList_setMember(list, row, path(name).c_str(), nullptr);
            mdlStringList_setMember(list, row + 1, L"<ALL>", nullptr);
            mdlStringList_setInfoFieldInt64(list, row, 4, -1);
        }
        // From here the list is reached through reportFile, and TearDown ends it with
        // reportFile_destroyList, so it must not be destroyed here as well.
        reportFile_setList(list);
    }

    void TearDown() override
    {
        // The list and the design file are let go while the test's settings and log are still in
        // place. The log is closed last, after gSettings has stopped pointing at it.
        reportFile_destroyList();
        mdlSystem_closeDesignFile();
        hostTesting::clearAnswers();
        hostTesting::clearVbaProjectCalls();
        gSettings.dialog.batchProcess = savedBatch;
        gSettings.currentUser.iRights = savedRights;
        gSettings.config.cReportCustomMvbaP = savedMvba;
        gSettings.log.pMessageLog = savedLog;
        if (log)
            std::fclose(log);
    }

    std::wstring path(const char* name) const { return (dir / name).wstring(); }

    // An ASSERT that fails returns from this helper only. The caller carries on, though the
    // failure is recorded against the test.
    void writeFile(const char* name, const std::vector<const wchar_t*>& models)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path(name).c_str(), true));
        for (const wchar_t* m : models)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, m, MODELTYPE_Normal, true, false));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    std::string messageLog() const
    {
        // The command writes through this same buffered stream while readFile opens the file by
        // path, so unflushed text would be missed.
        std::fflush(log);
        return reporttest::readFile(dir / "messages.log");
    }

    // the report files the run wrote (none when nothing ran)
    std::vector<fs::path> reportFiles() const
    {
        // Folders are skipped, so an empty report folder counts as no report. The iterator throws
        // if the reports folder itself does not exist.
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir / "reports"))
            if (e.is_regular_file())
                out.push_back(e.path());
        return out;
    }

    // Gives the file name without its folder, then a comma and the model, as in "start.dgn,Sheet",
    // so the expected value does not depend on the temporary path.
    static std::wstring activeFile()
    {
        wchar_t file[MAXFILELENGTH] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
        qxDgnFile_getFileNameAndModelName(file, model, mdlModelRef_getActive());
        return fs::path(file).filename().wstring() + L"," + model;
    }
};

/* A check that refuses: its box (or, without the right, the log line) and nothing run. */
struct Refusal
{
    const char*                 name;
    std::function<void()>       setUp;
    int                         boxId;      // 0: the message goes to the log
    // A box must match this text exactly, while the log only has to contain it. For the log it is
    // narrowed character by character, which suits plain ASCII text only.
    std::wstring                text;
    int                         answer = 0; // an answer to push first; 0: none
};

TEST_F(BatchCommand, AFailedCheckOrAnAnswerOtherThanOkEndsTheCommandBeforeAnyFileIsOpened)
{
    // A reference into gSettings stays valid when the loop assigns a fresh batchProcess, so the
    // lambdas below always write to the live settings.
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    const fs::path quoted = dir / "k\"x.txt";
    std::ofstream(quoted) << "co=3\n";
    // Kept as a named string because the case's lambda takes its c_str() later, when the loop runs
    // it.
    const std::string quotedName = quoted.string();
    const std::wstring vbaFormat =
        L"You must enter a valid VBA macro in the text-field. The correct format for a macro is:\n\n "
        L"[ProjectName]ModuleName.MacroName Arguments\n\nwhere 'ProjectName', 'ModuleName' and 'Arguments' are all "
        L"optional. Examples include:\n\nMyMacro\n[MyProject]MyModule.MyMacro";
    const auto replacePage = [] { gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Replace; };
    const auto command = [&](int type, const char* text) {
        c.iCommandType = type;
        std::strcpy(c.cCommandFileA, text);
    };

    // Cases with box -119 fail a check and need no answer. Cases with -112 pass the checks and
    // reach the confirmation, so they push Cancel. The lambdas run only inside the loop, after the
    // settings are reset, and so state just what differs from the defaults.
    const Refusal cases[] = {
        {"no right", [] { gSettings.currentUser.iRights = 0; }, 0,
         L"WARNING: You do not currently have the required 'Create Reports' privilege."},
        {"nothing to do", replacePage, -119,
         L"Operation Aborted: There is nothing to do!\n\nYou need to specify either a change in symbology or "
         L"text/cell substitutions."},
        {"substitutions without rows",
         [&] {
             replacePage();
             c.iSubstitutions = 1;
         },
         -119, L"Operation Aborted: The 'Substitutions' toggle is ON, but no substitutions have been defined."},
        {"import without a file",
         [&] {
             // These two values select the import. The file name stays empty from the reset, which
             // is what gets refused; the later import case sets the same values with a name and
             // reaches the confirmation.
             replacePage();
             c.iSearchForAction = 6;
             c.iReplaceWithMatch = 1;
         },
         -119, L"Operation Aborted: No input file has been defined."},
        {"scale not a number", [&] { command(0, "abc"); }, -119,
         L"You must enter a valid number greater than zero in the Drawing Scale text-field."},
        {"scale zero", [&] { command(0, "0"); }, -119,
         L"You must enter a valid number greater than zero in the Drawing Scale text-field."},
        {"no multi-scale", [&] { command(2, ""); }, -119,
         L"You must enter one or more numbers greater than zero in the Multi-scale text-field."},
        {"no key-in", [&] { command(6, ""); }, -119, L"You must enter a valid key-in in the text-field."},
        {"missing key-in file", [&] { command(7, "\"/no/such/k.txt\""); }, -119,
         L"You must enter a valid key-in file in the text-field."},
        // the name cannot be quoted for the host's key-in, though the file exists
        {"key-in file holding a quote", [&] { command(7, quotedName.c_str()); }, -119,
         L"You must enter a valid key-in file in the text-field."},
        {"macro without its bracket", [&] { command(8, "[P"); }, -119, vbaFormat},
        {"key-in not confirmed", [&] { command(6, "co=3"); }, -112,
         L"This will execute a key-in on every design file in the list-box. The key-in to execute is:\n\n 'co=3'",
         ACTIONBUTTON_CANCEL},
        {"scale not confirmed", [&] { command(0, "50"); }, -112,
         L"This will set the active drawing scale of all design files in the list-box with the scale: '50'",
         ACTIONBUTTON_CANCEL},
        {"import not confirmed",
         [&] {
             replacePage();
             c.iSearchForAction = 6;
             c.iReplaceWithMatch = 1;
             std::strcpy(c.cInputFileA, "in.csv");
         },
         -112,
         L"This will import Bilingual Text from the existing file named:\n\n'in.csv'.\n\nDo you wish to continue?",
         ACTIONBUTTON_CANCEL},
        {"export not confirmed",
         [&] {
             replacePage();
             c.iReplaceWithAction = 7;
             std::strcpy(c.cOutputFileA, "out.csv");
         },
         -112,
         L"This will search for text (Type 17) and text nodes (Type 7) matching all elements and output the "
         L"Bilingual Text to a new file named:\n\n'out.csv'.\n\nDo you wish to continue?",
         ACTIONBUTTON_CANCEL},
#if defined(QM_HOST_V8I)
        {"BASIC macro not found", [&] { command(9, "C:\\no\\such.bas"); }, -119,
         L"You must enter a valid MicroStation BASIC macro in the text-field. The correct format for a BASIC macro "
         L"is:\n\n MacroName\nor\n DriveName:\\DirectoryName\\FileName.BAS"},
#endif
    };
    for (const Refusal& r : cases)
    {
        SCOPED_TRACE(r.name);
        // Undoes the first case, which takes the right away; otherwise the later cases would stop
        // at the privilege check too.
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        gSettings.dialog.batchProcess = DICTIONARY_SETTINGS_BATCHPROCESS{};
        gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Batch;
        hostTesting::clearMessageBoxes();
        // The log grows over all the cases, so the search below starts at this offset and cannot
        // match an earlier case's message.
        const size_t logBefore = messageLog().size();
        r.setUp();
        if (r.answer)
            hostTesting::pushAnswer(r.answer);

        // A refusal or a Cancel also returns 0, so the result alone does not show that nothing
        // ran; the checks below do.
        EXPECT_EQ(0, batch_process_command());

        if (r.boxId)
        {
            // Exactly one box means that a failed check is not followed by a confirmation. The
            // ASSERT also guards the index below, and it ends the whole test, not just this case.
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(r.boxId, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(r.text, hostTesting::messageBoxes()[0].text);
        }
        else
        {
            const std::string text(r.text.begin(), r.text.end());
            EXPECT_NE(std::string::npos, messageLog().find(text, logBefore));
        }
        EXPECT_EQ(L"start.dgn,Sheet", activeFile());
        EXPECT_TRUE(reportFiles().empty());
        EXPECT_EQ(ERROR, mdlUndo_endGroup());   // no group was opened
    }
}

// A report folder that cannot be written to: the run says that its report was not created
// and why, fails, and touches no design file.
TEST_F(BatchCommand, ACommandsRunWhoseReportCannotBeCreatedSaysSoAndRunsNothing)
{
    fs::remove_all(dir / "reports" / "Rep");
    // A plain file takes the place of the Rep folder, so nothing can be created beneath it.
    reporttest::writeFile(dir / "reports" / "Rep", "not a folder");
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    c.iCommandType = 6;
    std::strcpy(c.cCommandFileA, "co=3");
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // SetUp does not clear the recorded key-ins, and the check for none below would otherwise see
    // those of an earlier test.
    hostTesting::clearKeyins();

    // Unlike a refusal, a run that was confirmed and then failed returns a nonzero value.
    EXPECT_NE(0, batch_process_command());

    const std::string log = messageLog();
    // The name and number come from SetUp, which stores "Roads" as the user's report name and "7"
    // as the report name.
    EXPECT_NE(std::string::npos, log.find("ERROR: The report 'Roads' (7) was not created: its information file "
                                          "'Report_Inf_7' could not be written."))
        << log;
    EXPECT_TRUE(hostTesting::keyins().empty());
    EXPECT_EQ("not a folder", reporttest::readFile(dir / "reports" / "Rep"));
}

TEST_F(BatchCommand, ACommandsRunEndsInTheFileActiveBeforeWithItsGroupClosedItsInfoRowAndProjectsUnloaded)
{
    // sizeof counts the terminating zero and the width of TChar, and the rest of the buffer is
    // already zero.
    std::memcpy(projects.data(), TEXT("P1"), sizeof(TEXT("P1")));
    gSettings.config.cReportCustomMvbaP = projects.data();
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    c.iCommandType = 6;
    std::strcpy(c.cCommandFileA, "co=3");
    hostTesting::pushAnswer(ACTIONBUTTON_OK);

    EXPECT_EQ(0, batch_process_command());

    // Only the first box is checked, as the confirmation; further boxes during the run are
    // allowed.
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"start.dgn,Sheet", activeFile());
    EXPECT_EQ(ERROR, mdlUndo_endGroup());   // the run's group is closed

    // the information row of the run
    std::string info;
    // If no file name matches, info stays empty and both checks below fail.
    for (const fs::path& p : reportFiles())
        if (p.filename().string().find("Report_Inf_7") != std::string::npos)
            info = reporttest::readFile(p);
    EXPECT_NE(std::string::npos, info.find("<Action>Created</Action>")) << info;
    EXPECT_NE(std::string::npos, info.find("<Num_Errors>0</Num_Errors>")) << info;

    // loaded for the rows, unloaded last
    const auto& calls = hostTesting::vbaProjectCalls();
    ASSERT_FALSE(calls.empty());
    // The first recorded call must be an unload as well as the last, so a sequence such as unload,
    // load, unload passes.
    EXPECT_TRUE(calls.front().load == false && calls.back().load == false);
    EXPECT_EQ(L"P1", calls.back().project);
    // With unloads at both ends, any load found here lies between them, so the projects were
    // loaded during the run and not left loaded.
    bool loaded = false;
    for (const auto& r : calls)
        loaded = loaded || r.load;
    EXPECT_TRUE(loaded);
}

} // namespace
