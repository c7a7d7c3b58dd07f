// The first-run choice offered for a standard without disciplines.
#include "disciplineFileFixture.h"
#include "mdlModelRef.h"

namespace disciplinefiletest {

// Points the server, definition and standards settings at the temporary tree and scripts the radio
// boxes of the first-run choice. A test queues one choice per expected box, in order, before
// making the call that opens them.
class FirstDiscipline : public DisciplineFiles
{
protected:
    // These are only paths; a test that needs the folders has to create them itself.
    fs::path server = temp / "server";
    fs::path def = temp / "def";

    void SetUp() override
    {
        // The base SetUp runs first, so that nothing it sets up can undo the values given below.
        DisciplineFiles::SetUp();
        define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
        define(L"MS_DEF", def.wstring() + L"/");
        const std::wstring standards = (temp / "Standards").wstring();
        std::wcsncpy(gSettings.config.cStandardsDirW, standards.c_str(), 255);
    }
    /* the next radio box: the choice (and the toggle, when given) set, then OK */
    static void choose(int choice, int toggle = -1)
    {
        // Both values are captured by copy because the step runs later, inside the dialog, when
        // this function has long returned.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [choice, toggle](MSDialog*) {
            // A negative choice or toggle leaves that control as the dialog proposes it.
            if (choice >= 0)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                          QXLIB_ITEMID_MsgBoxRadio1 + choice, L"1");
            if (toggle >= 0)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                          toggle ? L"1" : L"0");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
    }
    static int radioBoxesOpened()
    {
        int opened = 0;
        // The comparison yields 0 or 1, so adding it counts the matching events.
        for (const auto& event : hostTesting::events())
            opened += event.kind == hostTesting::HostEvent::DialogOpened && event.number == QXLIB_DIALOGID_MsgBoxRadio;
        return opened;
    }
};

TEST_F(FirstDiscipline, NoQuestionWithoutTheStandardsFolder)
{
    std::strcpy(gSettings.login.cStandardA, "Elsewhere");
    disciplineFile_promptForFirstDiscipline(L"1");
    // This path does lead to the existing folder, yet no question is asked: the standard has to be
    // a plain folder name, not a path.
    std::strcpy(gSettings.login.cStandardA, "../Standards/Main");
    disciplineFile_promptForFirstDiscipline(L"1");
    EXPECT_EQ(0, radioBoxesOpened());
    EXPECT_TRUE(boxes().empty()) << boxList();
}

TEST_F(FirstDiscipline, DemoIsCopiedAndNotOpenedWithTheToggleOff)
{
    writeFile(server / "Samples" / "Standards" / "Olvenna Software" / "Disciplines" / "Quillmarsh Demo" / "Demo.DICT",
              "demo");
    writeFile(server / "Samples" / "Quillmarsh Demo.dgn", "drawing");
    // The definition folder must exist to receive the example drawing.
    fs::create_directories(def);
    // The login starts without a discipline, so the name found in it afterwards was put there by
    // the call.
    gSettings.login.Discipline[0] = 0;
    choose(1);
    choose(-1, 0);   // the example dataset's box: "Open the example design file" off
    disciplineFile_promptForFirstDiscipline(L"1");
    EXPECT_EQ("demo", readFile(disciplines / "Quillmarsh Demo" / "Demo.DICT"));
    EXPECT_EQ("drawing", readFile(def / "Quillmarsh Demo.dgn"));
    EXPECT_STREQ("Quillmarsh Demo", gSettings.login.Discipline);
    // Opening the drawing would leave its name in the host's events or make it the active model;
    // both are checked because a model may be active for other reasons.
    for (const auto& event : hostTesting::events())
        EXPECT_EQ(std::wstring::npos, event.text.find(L"Quillmarsh Demo.dgn")) << hostTesting::describe(event);
    if (DgnModelRefP active = mdlModelRef_getActive())
    {
        MSWChar file[MAXFILELENGTH] = L"";
        mdlModelRef_getFileName(active, file, MAXFILELENGTH);
        EXPECT_NE((def / "Quillmarsh Demo.dgn").wstring(), file);
    }
}

TEST_F(FirstDiscipline, OlderFileDsnsUpgradedBecomeTheNativeLogin)
{
    writeFile(server / "File DSN" / "Feature Tables" / "Harbour.dsn", "[ODBC]\nDRIVER=none\n");
    // The login starts on the database "Harbour", so the checks below can show it move to the
    // native discipline of that name, with the database name cleared.
    std::strcpy(gSettings.login.cDatabaseNameA, "Harbour");
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    choose(2);
    choose(0, 1);   // File DSNs, upgraded
    hostTesting::pushFileListAnswer({(server / "File DSN" / "Feature Tables" / "Harbour.dsn").wstring()});
    disciplineFile_promptForFirstDiscipline(L"1");
    EXPECT_EQ(L"Import existing File DSNs (*.dsn)", hostTesting::lastFileChooser().title);
    EXPECT_EQ((server / "File DSN" / "Feature Tables").wstring() + L"/", hostTesting::lastFileChooser().defaultDir);
    EXPECT_STREQ("Harbour", gSettings.login.Discipline);
    EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.login.Type);
    EXPECT_STREQ("", gSettings.login.cDatabaseNameA);
    EXPECT_TRUE(shown(-97, L"Quillmarsh did not import anything.")) << boxList();   // no such driver here
}

TEST_F(FirstDiscipline, LaterFolderInsideTheStandardsIsRefused)
{
    writeFile(temp / "old" / "Canals" / "Locks.DICT", "locks");
    writeFile(temp / "old" / "Canals.cfg", "CANALS\n");
    choose(3);
    // The first folder already lies inside the standards and is refused; the second is still
    // imported, so one bad pick does not end the run.
    hostTesting::pushFileListAnswer({(disciplines / "Rail").wstring(), (temp / "old" / "Canals").wstring()});
    disciplineFile_promptForFirstDiscipline(L"1");
    EXPECT_TRUE(shown(-112, L"ERROR: Cannot import Discipline from:\n '" + (disciplines / "Rail").wstring()))
        << boxList();
    EXPECT_EQ("locks", readFile(disciplines / "Canals" / "Locks.DICT"));
    // The configuration file was not picked; it is found beside the chosen folder under the same
    // name and copied along.
    EXPECT_EQ("CANALS\n", readFile(disciplines / "Canals.cfg"));
    EXPECT_TRUE(shown(-119, L"Quillmarsh successfully imported discipline:\n 'Canals'.\n\nImported dictionary files: 1\n"
                            L"Imported configuration files: 1"))
        << boxList();
}

} // namespace disciplinefiletest
