// Retry questions in a non-graphical run: the host answers every box at once, so each
// loop asks once and a second failure gives up with its failure and a line in the
// message log.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxFile.h"
#include "qxXMLDom.h"

namespace {

// Fixture for the retry loops: it switches the global settings to a non-graphical run and sends
// the message log to the temporary drive. Answers, recorded boxes, held files and settings live
// outside the fixture object, so what a test changes there has to be undone.
struct NonGraphicalRetry : DriveQTest
{
    void SetUp() override
    {
        // The base goes first because the log folder is made under its dir.
        DriveQTest::SetUp();
        std::filesystem::create_directories(dir / "log");
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", L"Q:/log", CFGVAR_LEVEL_User));
        gSettings.iNonGraphical = 1;
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        // The log stream stays open in the global settings once something has been logged. It is
        // closed before the base removes the drive, and set to null so that the next test does not
        // write to a closed stream.
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = nullptr;
        gSettings.iNonGraphical = 0;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        DriveQTest::TearDown();
    }
    // Makes the parent folders and a one-byte file. The hold is set last, so that it does not
    // stand in the way of writing the file.
    void makeFile(const std::string& rel, bool held)
    {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << "x";
        if (held)
            hostTesting::setFileHeld(L"Q:/" + std::wstring(rel.begin(), rel.end()), true);
    }
    // Flushes first, because a line just logged may still be in the stream's buffer and would be
    // missing from the bytes on disk.
    std::string messageLog()
    {
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return bytes("log/Error Messages.log");
    }
};

TEST_F(NonGraphicalRetry, EachLoopAsksOnceThenGivesUpAndLogs)
{
    // Used by the XML case alone, but made here so that it outlives the lambdas that capture it by
    // reference.
    XmlDomRef dom = nullptr;
    XmlNodeRef root = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
    ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&root, dom, L"Settings"));
    ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, root));

    struct Case
    {
        // arrange sets up a lasting obstacle, and failsAsItShould makes the call and checks its
        // failure value: null for the stream, 32768 for the others.
        const char*           name;
        std::function<void()> arrange;
        std::function<bool()> failsAsItShould;
        int                   box;
        const char*           logged;   // the start of the question in the log line
    } cases[] = {
        {"open for writing", [&] { makeFile("out/report.txt", true); },
         [] { return qxFile_fopenWithRetry(TEXT("Q:/out/report.txt"), TEXT("w")) == nullptr; }, -13,
         "WARNING: Couldn't write to output file:  'Q:/out/report.txt'"},
        {"copy onto a locked file", [&] { makeFile("src/a.dgn", false); makeFile("out/a.dgn", true); },
         [] { return qxFile_copy(TEXT("Q:/out/a.dgn"), TEXT("Q:/src/a.dgn"), 0, true) == 32768; }, -100,
         "WARNING: Could not copy local file:  'Q:/src/a.dgn' to this location:  'Q:/out/a.dgn'"},
        {"delete a locked file", [&] { makeFile("out/b.dgn", true); },
         [] { return qxFile_remove(TEXT("Q:/out/b.dgn"), 0, true, nullptr, nullptr) == 32768; }, -112,
         "WARNING: The file:  'Q:/out/b.dgn' could not be deleted."},
        {"save XML where no folder can be made", [&] { write("blocker", "a file where a folder should be"); },
         [&] {
             // Q:/blocker is a plain file, so no folder can be made below it and a retry fails
             // just as the first attempt did.
             return qxXMLDom_save(dom, XMLDOM_SAVE_FILE, TEXT("Q:/blocker/sub/out.xml"), nullptr, nullptr, L"UTF-8",
                                  false, true, false, TEXT("Report")) == 32768;
         },
         -112, "ERROR: Couldn't create Report folder at location:  'Q:/blocker/sub/'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        hostTesting::clearMessageBoxes();
        // what a person who always says "retry" would answer; the run must not keep asking
        for (int answer : {ACTIONBUTTON_OK, ACTIONBUTTON_OK, ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL})
            hostTesting::pushAnswer(answer);
        // The log grows from case to case, so the text added by this one is what follows the
        // earlier length.
        std::string before = messageLog();
        EXPECT_TRUE(c.failsAsItShould());
        // An assertion and not an expectation, since the next line reads the first record.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(c.box, hostTesting::messageBoxes()[0].id);
        std::string added = messageLog().substr(before.size());
        EXPECT_NE(std::string::npos, added.find(std::string("> No answer in a non-graphical run, given up: ") + c.logged))
            << added;
        // A single newline shows that the question was logged once and takes one line.
        EXPECT_EQ(1, std::count(added.begin(), added.end(), '\n')) << added;
        // One box uses one of the four answers; those left over would be taken by the next case.
        hostTesting::clearAnswers();
    }
    // Held marks belong to the host and not to the folder, so they are lifted here for the tests
    // that follow.
    for (const char* held : {"Q:/out/report.txt", "Q:/out/a.dgn", "Q:/out/b.dgn"})
        hostTesting::setFileHeld(std::wstring(held, held + std::strlen(held)), false);
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
}

TEST_F(NonGraphicalRetry, AFailureAfterTheOneQuestionIsNotAskedAgainButASuccessIsTaken)
{
    // the file is freed while the one box is shown: the retry opens it
    makeFile("out/report.txt", true);
    // Runs while the box is up, between the first failed attempt and the retry, so the second
    // attempt finds the file free.
    hostTesting::setMessageBoxObserver([](const hostTesting::MessageBoxRecord&) {
        hostTesting::setFileHeld(L"Q:/out/report.txt", false);
    });
    FILE* stream = qxFile_fopenWithRetry(TEXT("Q:/out/report.txt"), TEXT("w"));
    // Removed before the assertion, which could otherwise leave the test with the observer still
    // set.
    hostTesting::setMessageBoxObserver(nullptr);
    ASSERT_NE(nullptr, stream);
    std::fclose(stream);
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ("", messageLog());

    // a graphical run asks as long as the person says retry
    gSettings.iNonGraphical = 0;
    hostTesting::clearMessageBoxes();
    hostTesting::setFileHeld(L"Q:/out/report.txt", true);
    // The first attempt and two retries fail, each followed by a box: OK, OK, then Cancel ends the
    // loop. That makes three boxes and a null stream.
    for (int answer : {ACTIONBUTTON_OK, ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL})
        hostTesting::pushAnswer(answer);
    EXPECT_EQ(nullptr, qxFile_fopenWithRetry(TEXT("Q:/out/report.txt"), TEXT("w")));
    EXPECT_EQ(3u, hostTesting::messageBoxes().size());
    hostTesting::setFileHeld(L"Q:/out/report.txt", false);
}

} // namespace
