// The certify command of the Report dialog, signing a drawing after the password is
// confirmed, and the check of the newest watermark after edits (directly and through the
// update-all command of instant invalidation).
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "certify.h"
#include "certifyCmd.h"
#include "dialogResources.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingFence.h"
#include "log/logFixture.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "marker.h"
#include "mathEncode.h"
#include "mdlCExpr.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxList.h"
#include "users.h"
#include "watermark.h"
#include "watermarkCommands.h"
#include "watermarkRead.h"
#include "wmwrite/wmwriteFixture.h"

// The dialog resources are defined elsewhere with C linkage. attachApplication receives them, so
// the dialogs opened in these tests are the real ones of the application.
extern "C" const MdlResourceTable mdlAppResources;

namespace certifycmdtest {

namespace fs = std::filesystem;

// The command numbers the tests look for among the queued commands. The first starts the report.
// The second is what the command leaves in the queue when a warning about the scan settings is
// cancelled.
constexpr UInt64 kReportGenerate = 0x0316010000000000ULL;
constexpr UInt64 kScanArea = 0x03180F0000000000ULL;
// The password of "ann". It is typed into the sign dialog and afterwards searched for in
// everything the run recorded, so it must be a text that would not turn up in a log by chance.
constexpr const char* kPassword = "s3cret";

using Queued = std::vector<std::pair<UInt64, std::wstring>>;

// Common ground of both suites: one attached application, known global settings, and empty host
// records. gSettings outlives a test, so whatever a test changes there has to be set again in
// SetUp or it leaks into the next one.
class CertifyCmdBase : public wmtest::Watermarks, protected qmlog::LogFolder
{
protected:
    // One pointer for both derived suites. SetUpTestSuite runs once per suite, and the null test
    // there keeps the second suite from attaching the application and publishing its symbols
    // again.
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"CERTIFYCMDTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Dialog items reach their values through C expressions, so gSettings has to be
            // published by name before a test opens a dialog.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    // Besides the framework, the case loops below call this by hand after TearDown, so it must
    // work repeatedly within one test. The base fixture goes first, and the settings are then laid
    // over what it prepared.
    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        hostTesting::setCurrentApplication(app);
        openLogFolder();
        // graphicsMode and iNonGraphical describe the same thing in opposite senses and are kept
        // in step. A case that changes one changes the other.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // A prompt switched off by an earlier test would suppress its message box and shift the
        // scripted answers to the wrong questions.
        gSettings.dialog.prompts = DICTIONARY_SETTINGS_PROMPTS{};
        std::strcpy(gSettings.login.User, "ann");
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.login.bDatabaseConnected = false;
        std::strcpy(gSettings.currentUser.cLoginA, "ann");
        // The full name, not the login name, is what the certify question shows, so the expected
        // text there contains 'Ann Lee'.
        std::strcpy(gSettings.currentUser.cFullNameA, "Ann Lee");
        // Cleared last, so that boxes or events raised during the setup are not counted as the
        // work of the command under test.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    // Undoes SetUp with the base fixture last. Leftover dialog steps and answers are dropped
    // before the queue runs, so a queued command cannot consume input meant for this test.
    void TearDown() override
    {
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::runQueue();
        hostTesting::resetFence();
        hostTesting::closeCellLibraries();
        // Signing::SetUp assigns a newly created list, so the current one has to be released here
        // or the case loops would lose one list per round.
        qxList_destroy(&gSettings.usersList);
        watermark_numActive = 0;
        closeLogFolder();
        wmtest::Watermarks::TearDown();
    }

    // Reduces the event record to the queued commands, as pairs of number and argument text in the
    // order they were queued. An empty result means the command queued nothing.
    static Queued queued()
    {
        Queued out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.emplace_back(e.number, e.text);
        return out;
    }
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> out;
        for (const auto& b : hostTesting::messageBoxes())
            out.push_back(b.text);
        return out;
    }
    std::string messageLog() const { return qmlog::readFile(folder / "Error Messages.log"); }
};

// ---- the certify command ----

class CertifyCommand : public CertifyCmdBase
{
};

// Walks the decisions of the command in order: both rights, the question, then the fence warning.
// A stop at a given step must leave the later boxes unshown and the certify settings unset.
TEST_F(CertifyCommand, ChecksTheRightAsksWarnsAndQueuesTheReportStart)
{
    const std::wstring question = L"This will certify all chosen design files as being approved by user: 'Ann Lee', "
                                  L"where no errors are encountered.\n\nDo you wish to continue?";
    const std::wstring fenceWarning = L"WARNING: The Fence Scan Boundary toggle is turned ON.\n\nThis option is "
                                      L"disabled during certification, since unmatched elements are not allowed in any "
                                      L"part of a certified design file. Press 'OK' to continue.";
    const std::wstring privilege = L"WARNING: You do not currently have the required 'Certify' privilege.\n\nContact "
                                   L"your Quillmarsh Server Administrator to be granted this privilege.";
    // One row is one run. Answers are consumed in the order the boxes appear, so they pair up with
    // the texts in boxes. The privilege rows script no answer.
    const struct
    {
        const char*               name;
        UInt32                    rights;
        bool                      graphical, silent, fence;
        std::vector<int>          answers;
        std::vector<std::wstring> boxes;
        Queued                    queued;
        // True when the run is expected to end with both iCertify and iWaterMarks at 1. It also
        // selects which fence and selection settings are checked.
        bool                      certifying;
        // An empty note means the log is not looked at. Otherwise it is enough that the log
        // contains this text somewhere.
        std::string               note;   // in the message log
    } cases[] = {
        {"certify marker right alone", USERS_RIGHT_PlaceCertifyMarkers, true, false, false, {}, {privilege}, {}, false,
         ""},
        {"certify right alone", USERS_RIGHT_Certify, true, false, false, {}, {privilege}, {}, false, ""},
        {"silent asks nothing", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true, true, true, {}, {},
         {{kReportGenerate, L"SILENT"}}, true, ""},
        {"interactive, OK", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true, false, false,
         {ACTIONBUTTON_OK}, {question}, {{kReportGenerate, L""}}, true, ""},
        {"interactive, Cancel", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true, false, false,
         {ACTIONBUTTON_CANCEL}, {question}, {}, false, ""},
        {"fence warning cancelled", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true, false, true,
         {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL}, {question, fenceWarning}, {{kScanArea, L""}}, false, ""},
        {"fence warning accepted", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true, false, true,
         {ACTIONBUTTON_OK, ACTIONBUTTON_OK}, {question, fenceWarning}, {{kReportGenerate, L""}}, true, ""},
        {"non-graphical notes the fence", USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, false, false, true,
         {}, {}, {{kReportGenerate, L""}}, true, "Note: Disabling defined scan boundary."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework sets up once for the whole test, so each row tears down the state before
        // it and sets up its own. The last row's state is left to the framework's TearDown.
        TearDown();
        SetUp();
        gSettings.currentUser.iRights = c.rights;
        gSettings.graphicsMode = c.graphical;
        gSettings.iNonGraphical = !c.graphical;
        DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
        conform.scanType = DICTIONARY_SETTINGS_SCANTYPE{};
        // All nine scan types are on, since a missing one would bring up the scan type warning and
        // add a box the rows do not expect. That warning has its own test below.
        conform.scanType.iLinear = conform.scanType.iShape = conform.scanType.iText = conform.scanType.iCells = 1;
        conform.scanType.iDim = conform.scanType.iTags = conform.scanType.iHatch = conform.scanType.iLeader = 1;
        conform.scanType.iSolid = 1;
        // Starts at 1 so that the check for 0 after a successful run proves the command cleared
        // it.
        conform.iSelectionSet = 1;
        conform.iClipFence = c.fence;
        conform.biClipFenceCleared = false;
        gSettings.dialog.report.iCertify = gSettings.dialog.report.iWaterMarks = 0;
        // Off, so that the warning about updating existing watermarks stays out of the expected
        // boxes.
        gSettings.dialog.report.watermarkOpts.iReplaceWaterMark = 0;
        if (c.fence)
        {
            MSElement shape;
            // A square of side 10. The fifth point repeats the first to close the shape, which
            // then becomes the fence that the toggle refers to.
            DPoint3d  points[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
            ASSERT_EQ(SUCCESS, mdlShape_create(&shape, nullptr, points, 5, -1));
            ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
        }
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);

        // The expected result follows from the queue: success goes with a queued report start. A
        // cancelled fence warning queues kScanArea, so QX_ERROR is expected although the queue is
        // not empty. The empty test comes first and guards the access to element 0.
        EXPECT_EQ(c.queued.empty() || c.queued[0].first != kReportGenerate ? QX_ERROR : QX_SUCCESS,
                  certify_cmd(c.silent));
        EXPECT_EQ(c.boxes, boxTexts());
        // The title is checked where the question is the first box. The privilege rows have
        // another first box, and the silent and non-graphical rows have none.
        if (!c.boxes.empty() && c.boxes[0] == question)
        {
            EXPECT_EQ(L"Continue?", hostTesting::messageBoxes()[0].title);
        }
        EXPECT_EQ(c.queued, queued());
        EXPECT_EQ(c.certifying, gSettings.dialog.report.iCertify == 1);
        EXPECT_EQ(c.certifying, gSettings.dialog.report.iWaterMarks == 1);
        if (c.certifying)
        {
            // everything is scanned; the fence comes back after the run
            EXPECT_EQ(0, conform.iClipFence);
            EXPECT_EQ(c.fence, conform.biClipFenceCleared);
            EXPECT_EQ(0, conform.iSelectionSet);
        }
        else
        {
            EXPECT_EQ(c.fence, conform.iClipFence != 0) << "nothing changes when the command stops";
        }
        if (!c.note.empty())
        {
            EXPECT_NE(std::string::npos, messageLog().find(c.note));
        }
    }
}

// Runs the command twice on the same settings: first the scan type warning is cancelled and
// nothing may change, then it is accepted and all nine types must be on.
TEST_F(CertifyCommand, EveryScanTypeIsTurnedOnAfterItsWarning)
{
    gSettings.currentUser.iRights = USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify;
    // A reference, so the checks below see what the command writes into the settings.
    DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
    t = DICTIONARY_SETTINGS_SCANTYPE{};
    // Two of the nine types are on, which is enough to bring up the warning that some are off.
    t.iLinear = t.iText = 1;
    gSettings.dialog.conform.iClipFence = 0;
    gSettings.dialog.report.watermarkOpts.iReplaceWaterMark = 1;
    gSettings.dialog.prompts.disabled.iBatchCommandPrompt = 1;   // the first question was switched off

    // With the first question switched off, OK answers the update warning and Cancel answers the
    // scan type warning.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QX_ERROR, certify_cmd(false));
    std::vector<std::wstring> boxes = boxTexts();
    ASSERT_EQ(2u, boxes.size()) << "the update warning, then the scan types";
    // A find result of 0 means the box begins with this text. The rest of the wording is left
    // open.
    EXPECT_EQ(0u, boxes[0].find(L"WARNING: The 'Update Existing Watermarks' toggle is turned ON."));
    EXPECT_EQ(0u, boxes[1].find(L"WARNING: Some of the Scan Feature Types are turned OFF."));
    EXPECT_EQ((Queued{{kScanArea, L""}}), queued());
    EXPECT_EQ(0, t.iShape) << "a cancelled warning leaves the scan types";

    // Without this the kScanArea command of the cancelled run would still be among the events and
    // the last comparison would fail.
    hostTesting::clearEvents();
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(QX_SUCCESS, certify_cmd(false));
    for (Int32 on : {t.iLinear, t.iShape, t.iText, t.iCells, t.iDim, t.iTags, t.iHatch, t.iLeader, t.iSolid})
        EXPECT_EQ(1, on);
    EXPECT_EQ((Queued{{kReportGenerate, L""}}), queued());
}

// ---- signing ----

/* A drawing of ten lines with a signature marker "SIGMARK"; the library holds the marker
   cell and the signature cell "SIGCELL"; "ann" is logged in with the password "s3cret". */
class Signing : public CertifyCmdBase
{
protected:
    // File positions returned by addLine. A test hands one to moveLine to change the drawing after
    // it was signed.
    std::vector<UInt32> lines;

    // Builds what a signing needs in order: the cell library on disk, the user with both rights,
    // the users list with the password hashes, the watermark configuration, and last the drawing
    // with its marker.
    void SetUp() override
    {
        CertifyCmdBase::SetUp();
        const fs::path lib = dir / "sign.cel";
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, lib.wstring().c_str(), true));
        // A cell in the library is a model of that name, so each name gets a model holding a
        // single line.
        for (const wchar_t* name : {L"SIGMARK", L"SIGCELL"})
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            addLine({0, 0, 0}, {10, 5, 0}, LEVEL_DEFAULT_LEVEL_ID, ref);
        }
        // The file is saved before its object is freed, because the library is later found on disk
        // by its name.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);

        UserProfile& user = gSettings.currentUser;
        // Signing needs both rights together. The refusal cases below take away one at a time.
        user.iRights = USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign;
        std::strcpy(user.cSignatureMarkerCellA, "SIGMARK");
        std::strcpy(user.cSignatureCellA, "SIGCELL");
        // The profile names the library as a bare file name, "sign.cel". MS_CELL supplies the
        // folder in which it is looked for.
        hostTesting::defineCfgVar(L"MS_CELL", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        std::strcpy(user.cSignatureCellLibA, "sign.cel");
        // the login dialog cleared the hash of a password the profile may not store: the
        // users file's profile holds it
        user.iPasswordHash = 0;
        user.ulPasswordLength = 0;
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        for (const char* login : {"ann", "bob"})
        {
            // Starts from the current user's profile and changes the login, hash and length. Thus
            // "ann" gets the hash of "s3cret" with length 6, and "bob" that of "other" with length
            // 5.
            UserProfile u = user;
            std::strcpy(u.cLoginA, login);
            u.iPasswordHash = qxMath_encodeAString(login[0] == 'a' ? kPassword : "other");
            u.ulPasswordLength = std::strlen(login[0] == 'a' ? kPassword : "other");
            qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &u);
        }
        // the configuration reader leaves these lists empty, never null
        static TChar none[1] = {0};
        gSettings.config.cWatermarkLevelExclusionsP = gSettings.config.cCheckIgnoredLevelsP = none;
        gSettings.config.cReportIgnoredRefFilesP = gSettings.config.cWatermarkCellExclusionsP = none;
        gSettings.config.iClearByAttribCount = 0;
        gSettings.config.bWatermarksCheckFontNums = gSettings.config.bWatermarksCheckFontNames = 0;
        // Off by default, so an edit is not checked through the update command unless a test turns
        // this on.
        gSettings.config.bWatermarksInstantInvalidate = 0;
        gSettings.dialog.report.watermarkOpts = DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS{};
        // A recognizable content for the login's password buffer. The tests compare it after
        // signing to see that the buffer was given back unchanged.
        std::strcpy(gSettings.login.Password, "atlogin");
        std::strcpy(gSettings.watermarkCommentA, "");
        // Ten lines of length 1 at x = 0 to 9, well away from the marker at (50, 50).
        for (int i = 0; i < 10; ++i)
            lines.push_back(addLine({double(i), 0, 0}, {double(i), 1, 0}));
        addMarker();
        // A block left by an earlier run would otherwise carry over, since it is not part of the
        // settings reset above.
        certify_unblockWatermarks();
    }

    /* a cell of one line carrying the linkages */
    static UInt32 addCell(const wchar_t* name, DPoint3d at, const std::vector<std::vector<UInt8>>& linkages,
                          bool locked = false)
    {
        MSElement header;
        mdlCell_create(&header, name, nullptr, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        MSElement line;
        DPoint3d  points[2] = {at, {at.x + 1, at.y + 2, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
        // Brings the header of the cell up to date with the line just appended, before the
        // linkages go on.
        mdlElmdscr_validate(cell, nullptr);
        for (const auto& l : linkages)
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(l.size()), l.data()));
        // The properties are passed by pointer and a null leaves one as it is, so the lock needs a
        // variable of its own.
        int on = locked;
        mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &on, nullptr, nullptr, nullptr, nullptr);
        // Adding writes the cell to the drawing but leaves the descriptor with the caller, who
        // frees it next. A position of 0 means the write failed.
        UInt32 pos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        return pos;
    }
    static void addMarker(DPoint3d at = {50, 50, 0})
    {
        // The marker's linkage names the signature cell and the user it belongs to. SIGMARK is
        // just the cell that carries it.
        WATERMARK_MARKER_INFO marker{};
        marker_buildInfo(&marker, TEXT("SIGCELL"), TEXT("Ann Lee"), nullptr, nullptr, 1, 0, 0);
        UInt8* data = nullptr;
        int    bytes = 0;
        ASSERT_EQ(0, marker_buildUserLinkage(&marker, &data, &bytes));
        addCell(L"SIGMARK", at, {wmtest::take(0, data, bytes)});
    }
    /* A signature of the drawing as it is now, its record made as a signing run makes it and
       its cell placed by hand away from the marker. */
    UInt32 signByHand()
    {
        // A run built by hand with the values a signing would use. Its walk over the models yields
        // the counts and checksums that a later check must find again in an unchanged drawing.
        auto walk = std::make_unique<CERTIFY_RUN>();
        walk->root = mdlModelRef_getActive();
        walk->certifiedFile = path;
        walk->watermarkCell = L"SIGCELL";
        walk->markerCell = L"SIGMARK";
        walk->options.digitalSignature = true;
        watermark_setCurrentChecksumOptions(&walk->checksum);
        /* counted as a check counts: the marker stays beside the hand-placed cell */
        walk->place = false;
        qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
        std::vector<Int32>  counts;
        std::vector<UInt32> sums;
        // Counts and checksums are copied out slot by slot, and the options below too, because
        // certify_freeRun ends the run before the record is built from them.
        for (int i = 0; i < walk->slots; ++i)
        {
            counts.push_back(walk->slot[i].count);
            sums.push_back(walk->slot[i].checksumA);
        }
        const QXLIB_CHECKSUMOPTIONS checksum = walk->checksum;
        WATERMARK_CERTIFY_OPTIONS   options = walk->options;
        // Set on the copy after the walk, so it goes into the record without affecting how the
        // elements were counted.
        options.countOrphanCellComps = true;
        certify_freeRun(walk.get());
        wmtest::Record r;
        // The record is filled in steps: counts and texts first, then the extra data, the options,
        // and the attributes to clear. Its linkages are read once all four have returned 0.
        EXPECT_EQ(0, waterMarkInfo_build1(r.get(), counts.data(), sums.data(), TEXT("Ann Lee"), TEXT("signed"),
                                          TEXT(""), TEXT(""), int(counts.size()), 1));
        EXPECT_EQ(0, waterMarkInfo_buildExtraInfo(r.get(), 0, 0, nullptr, -1));
        EXPECT_EQ(0, waterMarkInfo_build2(r.get(), &options, checksum.flags));
        EXPECT_EQ(0, waterMarkInfo_buildClearModifyAttribs(r.get(), checksum.attributeIds, int(checksum.idCount)));
        // Placed at (100, 100), apart from the marker at (50, 50), and locked.
        return addCell(L"SIGCELL", {100, 100, 0}, wmtest::linkagesOf(r.get()), true);
    }

    /* the next password dialog: the password and reason typed, then OK or Cancel */
    static void typeInDialog(const wchar_t* password, const wchar_t* reason = L"", bool ok = true,
                             std::vector<std::wstring>* shown = nullptr)
    {
        // The step runs when the dialog opens, after this function has returned, so it captures by
        // value. The texts and shown are held as pointers and must live until then; string
        // literals and a local vector of the test do.
        hostTesting::pushModalStep(SIGNDIALOG_ID, [=](MSDialog*) {
            // With shown given, three values are collected: the user and password fields as the
            // dialog opened, then the password field after typing.
            if (shown)
                for (Int32 item : {SIGNDIALOG_ITEM_User, SIGNDIALOG_ITEM_Password})
                {
                    std::wstring value;
                    hostTesting::getItemValue(&value, SIGNDIALOG_ID, RTYPE_Text, item);
                    shown->push_back(value);
                }
            hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Password, password);
            hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Comment, reason);
            if (shown)
            {
                std::wstring value;
                hostTesting::getItemValue(&value, SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Password);
                shown->push_back(value);
            }
            hostTesting::pressButton(SIGNDIALOG_ID, ok ? ITEMID_OK : ITEMID_Cancel);
        });
    }

    struct Placed
    {
        UInt32       filePos;
        // The tests read 1 as a valid watermark and 2 as one crossed out because the drawing
        // changed.
        Int16        state;
        UInt16       optionWord;
        UInt32       checksumOptionWord;
        std::wstring text;
    };
    /* the watermarks of the active model in file order */
    static std::vector<Placed> watermarks()
    {
        WATERMARK_INFO* records = nullptr;
        int count = 0;
        watermarkRead_array(&records, &count, mdlModelRef_getActive(), 0);
        std::vector<Placed> out;
        // Records without a file position are left out, so the size of the result is the number of
        // watermarks found in the file.
        for (int i = 0; i < count; ++i)
            if (records[i].filePos)
                out.push_back({records[i].filePos, records[i].state, records[i].optionWord,
                               records[i].checksumOptionWord, wmtest::W(records[i].featureTables)});
        // The texts were copied into the result above, so the records can be freed before
        // returning.
        watermarkRead_freeArray(records, count);
        return out;
    }
    static int dialogsOpened(Int32 id)
    {
        int n = 0;
        for (const auto& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::DialogOpened && Int32(e.number) == id;
        return n;
    }
    /* every text the run left behind: log files, boxes and recorded events */
    std::string everythingRecorded() const
    {
        std::string all;
        // The directory iterator throws on a missing folder, and a run that logged nothing may not
        // have created one.
        if (fs::exists(folder))
            for (const auto& e : fs::recursive_directory_iterator(folder))
                if (e.is_regular_file())
                    all += qmlog::readFile(e.path());
        for (const auto& e : hostTesting::events())
            all += hostTesting::toUtf8(e.text) + hostTesting::toUtf8(e.detail) + hostTesting::describe(e);
        return all;
    }
    // Replaces the line at pos by another line. The number of elements stays the same, so the
    // change has to show in the checksum and not in the count.
    void moveLine(UInt32 pos)
    {
        MSElement el;
        DPoint3d  points[2] = {{7, 7, 0}, {8, 9, 0}};
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, points));
        ASSERT_NE(0u, mdlElement_rewriteByModelRef(&el, pos, mdlModelRef_getActive()));
    }
};

TEST_F(Signing, ALoggedInSignerWithTheRightPasswordPlacesASignatureWithTheReason)
{
    gSettings.log.iDebugLevel = 2;
    std::vector<std::wstring> shown;
    typeInDialog(L"s3cret", L"Approved for tender", true, &shown);
    EXPECT_EQ(QX_SUCCESS, certify_signDrawing());

    // The user field is already filled with "ann", the password field opens empty, and the six
    // typed characters read back as six asterisks.
    EXPECT_EQ((std::vector<std::wstring>{L"ann", L"", L"******"}), shown) << "the password is never shown";
    EXPECT_EQ(0, dialogsOpened(LOGINDIALOG_ID)) << "a logged-in user is not asked to log in";
    std::vector<Placed> placed = watermarks();
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(1, placed[0].state);
    // The shift binds tighter than the mask, so this tests bit 3, value 8. The bit tests below
    // work the same way.
    EXPECT_TRUE(placed[0].optionWord & 1u << 3) << "a digital signature";
    EXPECT_EQ(L"Approved for tender", placed[0].text);
    // the current options without a valid watermark: archive bits cleared, font names unchecked
    EXPECT_TRUE(placed[0].optionWord & 1u << 12);
    EXPECT_FALSE(placed[0].checksumOptionWord & 1u << 1);
    EXPECT_NE(std::string::npos, qmlog::readFile(general()).find("CERTIFIED"));
    EXPECT_EQ(1, watermark_numActive) << "the valid watermarks are read again";

    EXPECT_STREQ("atlogin", gSettings.login.Password) << "the login's password buffer is given back";
    EXPECT_EQ(std::string::npos, everythingRecorded().find(kPassword));
}

/* a reason longer than a signature holds is refused with the dialog kept open and its text
   kept; a shortened one is signed whole */
TEST_F(Signing, AReasonTooLongToSignIsRefusedAndTheDialogKeepsIt)
{
    // One character over the limit and exactly at it, so the pair pins the boundary at 255.
    const std::wstring tooLong(256, L'r'), longest(255, L'q');
    bool keptOpen = false;
    std::wstring kept;
    // Capturing by reference works here because the step runs inside certify_signDrawing, while
    // these locals are still alive.
    hostTesting::pushModalStep(SIGNDIALOG_ID, [&](MSDialog*) {
        hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Password, L"s3cret");
        hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Comment, tooLong);
        hostTesting::pressButton(SIGNDIALOG_ID, ITEMID_OK);
        // Looked up right after OK and within the same step: a refused reason must leave this very
        // dialog open, not open a new one.
        keptOpen = mdlDialog_find(SIGNDIALOG_ID, nullptr) != nullptr;
        hostTesting::getItemValue(&kept, SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Comment);
        hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Comment, longest);
        hostTesting::pressButton(SIGNDIALOG_ID, ITEMID_OK);
    });
    EXPECT_EQ(QX_SUCCESS, certify_signDrawing());
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(tooLong, kept);
    bool said = false;
    for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
        said = said || b.text.find(L"longer than 255 characters") != std::wstring::npos;
    EXPECT_TRUE(said);
    std::vector<Placed> placed = watermarks();
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(longest, placed[0].text);
}

// Each row stops the signing in a different way. In all of them the result is an error, no
// watermark is placed and the password is recorded nowhere.
TEST_F(Signing, RefusalsPlaceNothing)
{
    const std::wstring privilege = L"WARNING: You do not currently have the required 'Sign Drawing' privilege.\n\n"
                                   L"Contact your Quillmarsh Server Administrator to be granted this privilege.";
    const std::wstring wrong = L"ERROR: The password for user 'ann' is incorrect.";
    const struct
    {
        const char*               name;
        // Run after the fresh SetUp of the row, which would otherwise overwrite the rights and
        // drop the scripted dialog steps.
        std::function<void()>     arrange;
        std::vector<std::wstring> boxes;
        // How often each dialog is expected to open. A wrong password opens the sign dialog again,
        // so two wrong entries and a cancel make three.
        int                       loginDialogs, passwordDialogs;
        bool                      loginRan = false;   // the login's own boxes and buffers are its business
    } cases[] = {
        {"not logged in, the login is cancelled",
         [] {
             gSettings.login.bDisciplineLoggedIn = false;
             hostTesting::pushModalStep(LOGINDIALOG_ID,
                                        [](MSDialog*) { hostTesting::closeDialog(LOGINDIALOG_ID, ACTIONBUTTON_CANCEL); });
         },
         {}, 1, 0, true},
        {"sign right alone", [] { gSettings.currentUser.iRights = USERS_RIGHT_Sign; }, {privilege}, 0, 0},
        {"signature marker right alone", [] { gSettings.currentUser.iRights = USERS_RIGHT_PlaceSignatureMarkers; },
         {privilege}, 0, 0},
        {"cancelled", [] { typeInDialog(L"s3cret", L"why", false); }, {}, 0, 1},
        {"wrong twice, then cancelled",
         [] {
             // A beginning of the right password and the password of "bob" are both refused for
             // "ann". The cancel at the end is needed to leave the repeated dialog.
             typeInDialog(L"s3cre");
             typeInDialog(L"other");
             typeInDialog(L"", L"", false);
         },
         {wrong, wrong}, 0, 3},
        {"another user's name and password",
         [] {
             // Name and password match a real user, "bob", yet the refusal still names 'ann':
             // typing another name does not change who signs.
             hostTesting::pushModalStep(SIGNDIALOG_ID, [](MSDialog*) {
                 hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_User, L"bob");
                 hostTesting::setItemValue(SIGNDIALOG_ID, RTYPE_Text, SIGNDIALOG_ITEM_Password, L"other");
                 hostTesting::pressButton(SIGNDIALOG_ID, ITEMID_OK);
             });
             typeInDialog(L"", L"", false);
         },
         {wrong}, 0, 2},
        {"an empty password", [] {
             // An empty password counts as a wrong one and brings the dialog back. It is not taken
             // as a cancel.
             typeInDialog(L"");
             typeInDialog(L"", L"", false);
         }, {wrong}, 0, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_EQ(QX_ERROR, certify_signDrawing());
        if (!c.loginRan)
        {
            EXPECT_EQ(c.boxes, boxTexts());
            EXPECT_STREQ("atlogin", gSettings.login.Password);
            EXPECT_STREQ("ann", gSettings.login.User);
        }
        EXPECT_EQ(c.loginDialogs, dialogsOpened(LOGINDIALOG_ID));
        EXPECT_EQ(c.passwordDialogs, dialogsOpened(SIGNDIALOG_ID));
        EXPECT_TRUE(watermarks().empty());
        EXPECT_EQ(std::string::npos, everythingRecorded().find(kPassword));
    }
}

// Font name checking is on for the first signature and off in the configuration for the second.
// The second must still carry it, which shows that its options came from the valid watermark.
TEST_F(Signing, ASecondSignatureTakesTheNewestWatermarksOptions)
{
    gSettings.config.bWatermarksCheckFontNames = 1;
    typeInDialog(L"s3cret", L"first");
    EXPECT_EQ(QX_SUCCESS, certify_signDrawing());
    gSettings.config.bWatermarksCheckFontNames = 0;
    // Gives the second run a marker at a place of its own.
    addMarker({80, 80, 0});
    typeInDialog(L"s3cret", L"second");
    EXPECT_EQ(QX_SUCCESS, certify_signDrawing());

    std::vector<Placed> placed = watermarks();
    ASSERT_EQ(2u, placed.size());
    // The list is in file order, so the later signature is the second entry.
    EXPECT_EQ(L"second", placed[1].text);
    EXPECT_TRUE(placed[1].checksumOptionWord & 1u << 1) << "font names checked as the first signature was";
    EXPECT_EQ(1, placed[0].state);
}

// ---- Check File Modified ----

TEST_F(Signing, CheckFileModifiedCrossesTheNewestWatermarkOnceTheDrawingChanged)
{
    WChar active[512] = L"";
    mdlModelRef_getFileName(mdlModelRef_getActive(), active, 512);

    // no valid watermark: nothing is verified
    EXPECT_EQ(QX_ERROR, certify_checkFileModified(active));
    EXPECT_EQ(std::string::npos, qmlog::readFile(general()).find("Check File Modified"));

    signByHand();
    // The call returns QX_ERROR in all three situations of this test, so the outcome is read from
    // the watermark's state, the active count and the log.
    EXPECT_EQ(QX_ERROR, certify_checkFileModified(active));
    ASSERT_EQ(1u, watermarks().size());
    EXPECT_EQ(1, watermarks()[0].state) << "an unchanged drawing keeps its watermark";
    EXPECT_EQ(1, watermark_numActive);

    // One changed line out of ten is enough to cross the watermark.
    moveLine(lines[4]);
    EXPECT_EQ(QX_ERROR, certify_checkFileModified(active));
    ASSERT_EQ(1u, watermarks().size());
    EXPECT_EQ(2, watermarks()[0].state);
    EXPECT_EQ(0, watermark_numActive) << "the table was read again";
    EXPECT_FALSE(certify_isWatermarkBlocked());
    EXPECT_NE(std::string::npos, qmlog::readFile(general()).find("Check File Modified"));
}

// The update command crosses a watermark when both conditions hold: instant invalidation is on and
// the drawing was changed. The rows leave out one condition at a time and then meet both.
TEST_F(Signing, UpdateAllChecksTheDrawingOnlyWithInstantInvalidation)
{
    const struct
    {
        UInt8 instant;
        bool  moved;
        Int16 state;
    } cases[] = {{0, true, 1}, {1, false, 1}, {1, true, 2}};
    for (const auto& c : cases)
    {
        // Labels the rows 1, 10 and 11: the tens digit is the setting, the ones digit tells
        // whether a line was moved.
        SCOPED_TRACE(int(c.instant) * 10 + c.moved);
        TearDown();
        SetUp();
        signByHand();
        // The signature was placed by hand, so the table of valid watermarks is read here before
        // the command runs.
        watermarkRead_findValidWatermarks();
        gSettings.config.bWatermarksInstantInvalidate = c.instant;
        if (c.moved)
            moveLine(lines[2]);
        cmd_quillmarsh_watermark_updateall(L"");
        ASSERT_EQ(1u, watermarks().size());
        EXPECT_EQ(c.state, watermarks()[0].state);
        // A watermark still in state 1 is counted as active. A crossed one must have left the
        // table, which makes the count 0.
        EXPECT_EQ(c.state == 1 ? 1 : 0, watermark_numActive);
    }
}

} // namespace certifycmdtest
