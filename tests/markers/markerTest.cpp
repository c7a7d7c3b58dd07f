// Marker cells: placing certify and signature markers through the tool driver, and finding
// markers and watermarks in the drawing and its references.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "cell/cellFixture.h"
#include "dialogResources.h"
#include "host/testingFence.h"
#include "host/testingTool.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "marker.h"
#include "mdlCExpr.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlOutput.h"
#include "mdlScan.h"
#include "qxStringMatchWildcards.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "users.h"
#include "watermarkRead.h"
#include "wmwrite/wmwriteFixture.h"

namespace markertest {

using namespace celltest;

/* the linkages a cell in the drawing carries */
enum class Carries { Nothing, Marker, DamagedMarker, Watermark };

// Builds the linkage bytes of a marker record through the same library calls that pack a real one,
// with a fixed user name. marker_buildUserLinkage hands back a buffer and its length, and
// wmtest::take turns these and the status into the vector, so callers hold plain bytes they may
// alter.
std::vector<UInt8> markerLinkage(const TChar* watermarkCell, int kind)
{
    // The braces zero the record first, so a field that marker_buildInfo leaves alone does not
    // carry stack contents into the linkage.
    WATERMARK_MARKER_INFO record{};
    marker_buildInfo(&record, watermarkCell, TEXT("Ann Smith"), nullptr, nullptr, kind, 0, 0);
    UInt8* data = nullptr;
    int bytes = 0;
    const int status = marker_buildUserLinkage(&record, &data, &bytes);
    return wmtest::take(status, data, bytes);
}

/* markers.cel holds MARKER, SIGMARKER, WMCELL and SIGCELL; MS_CELL is its folder. The
   user may place both kinds of marker; the cell selector confirms what it is given. */
class Markers : public CellFiles
{
protected:
    // One application serves the whole suite; SetUpTestSuite attaches it once and SetUp makes it
    // current again for each test.
    static inline MdlDescP app = nullptr;
    // GoogleTest builds a new fixture object for each test, so this copy is taken before SetUp
    // changes gSettings, and TearDown can put the settings back whatever the test did to them.
    DICTIONARY_SETTINGS    saved = gSettings;
    // The helpers below scan and write this model. A test that calls openDrawing again must fetch
    // the active model again too, or they would go on working with the previous drawing.
    DgnModelRefP           model = nullptr;

    // Work that must be done once per process: attaching the application, publishing the hooks and
    // making gSettings known to dialog expressions.
    static void SetUpTestSuite()
    {
        // With repeated runs GoogleTest calls this again in the same process; the static pointer
        // shows that the application is already attached and the hooks and the variable are
        // published.
        if (app)
            return;
        app = hostTesting::attachApplication(L"MARKERTEST", &mdlAppResources);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        // The set makes gSettings reachable by name from dialog box expressions. It refers to the
        // global itself, so settings assigned later by a test are seen without publishing again.
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }

    // Gives each test the same start: a library with the four cells, an open drawing, a logged-in
    // user with both placement rights, and no scaling. Tests change single settings from here, so
    // a new default can alter the meaning of many of them.
    void SetUp() override
    {
        // The base fixture goes first because the cells folder used for the library below comes
        // from it.
        CellFiles::SetUp();
        hostTesting::setCurrentApplication(app);
        writeLibrary(cells / "markers.cel",
                     {{L"MARKER", true}, {L"SIGMARKER", true}, {L"WMCELL", true}, {L"SIGCELL", true}});
        openDrawing();
        // Read only after openDrawing, since the active model belongs to the drawing just opened.
        model = mdlModelRef_getActive();
        gSettings.graphicsMode = true;
        gSettings.login.bDisciplineLoggedIn = true;
        // Simple wildcards let a name such as MARK* find MARKER; the search and library tests
        // depend on this.
        gSettings.config.iWildcardType = QXSTRING_WILDCARD_Simple;
        // Strict by default: a cell with the marker's name but without a readable marker record is
        // not taken for a marker. The search test switches this per row.
        gSettings.config.bWatermarksAllowInvalidMarkers = 0;
        // Markers in references count by default, which is what makes the placement command ask
        // about one in an attached file.
        gSettings.config.bCertifyCheckReferenceMarkerCells = 1;
        // Drawing scale off and a preset of 1 on each axis leave the annotation scale as the one
        // thing that can move a placed cell away from scale 1.
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.conform.chooseCell = {};
        gSettings.dialog.conform.chooseCell.presets.defaultScaleS = {1, 1, 1};
        UserProfile& u = gSettings.currentUser;
        // Clearing the whole profile before the copies leaves each name not set below empty.
        u = {};
        std::strcpy(u.cFullNameA, "Ann Smith");
        std::strcpy(u.cCertifyMarkerCellA, "MARKER");
        std::strcpy(u.cWatermarkCellA, "WMCELL");
        std::strcpy(u.cSignatureMarkerCellA, "SIGMARKER");
        std::strcpy(u.cSignatureCellA, "SIGCELL");
        std::strcpy(u.cWatermarkCellLibA, "markers.cel");
        std::strcpy(u.cSignatureCellLibA, "markers.cel");
        // Both rights are given here; tests about rights replace the mask rather than add to it.
        u.iRights = USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_PlaceSignatureMarkers;
        // Opening the drawing and the library can record events of its own; dropping them leaves
        // just those the test causes.
        hostTesting::clearEvents();
    }

    // Undoes the test in dependency order: the running tool ends while its settings and drawing
    // still exist, then queued answers, timer, lock and flag go, then the settings, and the base
    // fixture last.
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        hostTesting::clearAnswers();
        // The timer handle lives in gSettings, so the timer has to be cancelled before the saved
        // copy overwrites the handle; afterwards nothing could stop it.
        if (gSettings.dialog.conform.iTimerHandle > 0)
            mdlSystem_cancelTimer(gSettings.dialog.conform.iTimerHandle);
        // The lock and the resume flag below are not part of gSettings, so restoring the settings
        // would not reset them and they would leak into the next test.
        mdlParams_setLock(520, false);
        marker_waitForDataPoint(0);
        gSettings = saved;
        CellFiles::TearDown();
    }

    /* the next cell selector confirms what it shows */
    static void confirmSelector()
    {
        // The step is queued before the command runs, because the modal selector does not return
        // to the test until it is closed. The step looks for the dialog first and closes it with
        // OK only if it is open.
        hostTesting::pushModalStep(DIALOGID_ChooseCell, [](MSDialog*) {
            if (mdlDialog_find(DIALOGID_ChooseCell, nullptr))
                hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_OK);
        });
    }

    /* a cell named name over one line in the model (null: the active one), carrying what
       is asked; its position */
    UInt32 addCell(const wchar_t* name, Carries carries, DgnModelRefP into = nullptr)
    {
        MSElement header, line;
        // The line runs from (0,0) to (3,1), which fixes the cell's extent. The clipping test
        // chooses its boundaries around or away from these coordinates.
        DPoint3d o{0, 0, 0}, pts[2] = {{0, 0, 0}, {3, 1, 0}};
        mdlCell_create(&header, name, &o, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
        // Appending the line does not bring the header up to date; validating recomputes what the
        // header says about its components, such as the range.
        mdlElmdscr_validate(cell, nullptr);
        std::vector<std::vector<UInt8>> linkages;
        // The damaged marker starts as a good one, so that the byte changed below is the sole
        // difference between the two cases.
        if (carries == Carries::Marker || carries == Carries::DamagedMarker)
            linkages.push_back(markerLinkage(TEXT("WMCELL"), 0));
        if (carries == Carries::DamagedMarker)
            linkages.back()[6] = 0xA6;   /* version 422: no reader accepts it */
        // A watermark is written as a list of linkages, which is why the cell takes a vector of
        // them rather than one block.
        if (carries == Carries::Watermark)
        {
            wmtest::Record w;
            wmtest::fillCertification(w.get());
            linkages = wmtest::linkagesOf(w.get());
        }
        // The attributes go on while the cell is still a descriptor in memory. The call takes the
        // address of the pointer, as growing the header may move the descriptor.
        for (const auto& l : linkages)
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(l.size()), l.data()));
        // Writes the cell to the chosen model and yields its file position, by which the tests
        // compare what a search reports. Zero means that nothing was written.
        const UInt32 pos = mdlElmdscr_addByModelRef(cell, into ? into : model);
        // The descriptor is a separate copy in memory and still belongs to this function after the
        // cell is written.
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        return pos;
    }

    /* the positions of the active model's cells, in file order */
    std::vector<UInt32> cellPositions()
    {
        // Collects the positions with a scan limited to cell headers, asking for file positions
        // instead of element contents.
        std::vector<UInt32> out;
        ScanCriteriaP criteria = mdlScanCriteria_create();
        mdlScanCriteria_setModel(criteria, model);
        mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        for (;;)
        {
            UInt32 pos = 0, at = 0;
            int got = 1;
            // The buffer has room for one position, so a found cell comes back with BUFF_FULL and
            // the loop asks for the next. Any other status ends the scan.
            const int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
            if (got > 0 && st == BUFF_FULL)
                out.push_back(pos);
            if (st != BUFF_FULL)
                break;
        }
        mdlScanCriteria_free(criteria);
        return out;
    }
    // A new element is written after the existing ones, so the last position in file order is the
    // cell just placed. The result is 0 for a model without cells.
    UInt32 lastPlaced()
    {
        const std::vector<UInt32> all = cellPositions();
        return all.empty() ? 0 : all.back();
    }

    static std::vector<hostTesting::MessageBoxRecord> boxes() { return hostTesting::messageBoxes(); }

    /* ref.dgn attached as "Survey" with a cell in its default model; the reference */
    DgnModelRefP attachWithCell(const wchar_t* name, Carries carries, UInt32* pos)
    {
        DgnFileP refFile = nullptr;
        // Creates the file in the test's folder, puts the cell into the model with id 0 and saves
        // it, so that the attachment below finds a finished file on disk.
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), true));
        DgnModelRefP refRoot = nullptr;
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
        *pos = addCell(name, carries, refRoot);
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
        // The file is saved and this handle released before attaching, so the reference opens what
        // was saved. The cell's position stays the same in the attached model, and callers compare
        // against it.
        mdlDgnFileObj_free(&refFile);
        DgnModelRefP ref = nullptr;
        EXPECT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"ref.dgn", nullptr, L"Survey", nullptr, 1.0, 0));
        return ref;
    }
};

// The initial values double as the answer for a cell that cannot be read or has no marker record:
// no flags, empty texts, not locked, scale 0.
struct PlacedMarker
{
    std::wstring name;
    UInt16       flags = 0;
    std::wstring watermark, user;
    bool         locked = false;
    double       scale = 0;
};

// Reads a cell back from the file in two parts. Name, scale and lock come from the element itself;
// flags and texts come from the marker linkage and stay at their defaults if that cannot be read.
PlacedMarker readMarker(DgnModelRefP model, UInt32 pos)
{
    PlacedMarker out;
    MSElement el;
    if (mdlElement_read(&el, model, pos) != SUCCESS)
        return out;
    WChar name[512] = {};
    DPoint3d scale{};
    // Only scale and name are asked for; the null arguments leave out the other parts of the cell.
    // The x scale stands for all three, since the tests scale evenly.
    mdlCell_extract(nullptr, nullptr, nullptr, &scale, name, 512, &el);
    out.name = name;
    out.scale = scale.x;
    int locked = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr, &el);
    out.locked = locked != 0;
    WATERMARK_MARKER_INFO record{};
    // Starting from an error means the record is used only after the reader has reported success
    // for the marker part.
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    watermarkUserData_readLinkages(pos, nullptr, &record, &markerStatus, model, &hashStatus);
    if (markerStatus == QX_SUCCESS)
    {
        out.flags = record.markerFlags;
        out.watermark = wmtest::W(record.string1);
        out.user = wmtest::W(record.string2);
    }
    return out;
}

// Gets the scale of a cell as drawn during dynamics, where there is no file position to read from,
// only the recorded element bytes.
double scaleOf(const std::vector<UInt8>& record)
{
    MSElement el{};
    // The shorter of the two sizes is copied: a short record leaves the rest of the zeroed element
    // at zero, and a long one cannot run past the element.
    std::memcpy(&el, record.data(), std::min(record.size(), sizeof el));
    DPoint3d scale{};
    mdlCell_extract(nullptr, nullptr, nullptr, &scale, nullptr, 0, &el);
    return scale.x;
}

// Runs each placement command from start to data point and reads the marker back from the file, so
// the rights, the chosen cell and the stored flags are checked as one chain.
TEST_F(Markers, TheUsersRightsChooseTheMarkerAndItsRecord)
{
    struct Case
    {
        const char* what;
        void (*command)(const MSWChar*);
        UInt32      rights;
        const wchar_t* cell;
        UInt16      flags;
    };
    // The first two rows use the same command and cell but different extra rights, and the flags
    // go from 0x0011 to 0x0021. The third changes the command, and with it the cell and the flags.
    const Case cases[] = {
        {"certify marker", cmd_quillmarsh_watermark_placecertifymarker,
         USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_TransientWatermark, L"MARKER", 0x0011},
        {"certify marker at true scale", cmd_quillmarsh_watermark_placecertifymarker,
         USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_CertifyMarkerTrueScale, L"MARKER", 0x0021},
        {"signature marker", cmd_quillmarsh_watermark_placesignaturemarker,
         USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_TransientSignature | USERS_RIGHT_SignatureMarkerTrueScale,
         L"SIGMARKER", 0x0039},
    };
    for (const Case& c : cases)
    {
        gSettings.currentUser.iRights = c.rights;
        // Needed before each command: the selector opens inside the command and would otherwise
        // have nothing to close it.
        confirmSelector();
        c.command(L"");
        // Dynamics show that the selector was confirmed and the placement tool is waiting for a
        // point; without them the data point below would test nothing.
        ASSERT_TRUE(hostTesting::tool().hasDynamics) << c.what;
        ASSERT_TRUE(hostTesting::dataPoint({10, 20, 0})) << c.what;
        const PlacedMarker m = readMarker(model, lastPlaced());
        EXPECT_EQ(c.cell, m.name) << c.what;
        EXPECT_EQ(c.flags, m.flags) << c.what;
        EXPECT_EQ(L"WMCELL", m.watermark) << c.what;   // the certification cell, for both kinds
        EXPECT_EQ(L"Ann Smith", m.user) << c.what;
        EXPECT_TRUE(m.locked) << c.what;
        EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind) << c.what;   // default command
    }
}

// Covers the refusals that come before any tool starts. No selector step or answer is queued, as
// the command should stop at its message.
TEST_F(Markers, ACommandThatCannotPlaceSaysWhyAndStartsNoTool)
{
    struct Case
    {
        const char* what;
        void (*command)(const MSWChar*);
        UInt32      rights;
        const char* markerCell;
        int         box;
        std::wstring text;
    };
    // The first two rows grant the right for the other kind of marker, and the second a signing
    // right as well, which proves that neither stands in for the missing one. The third has the
    // right but names a cell that the library lacks.
    const Case cases[] = {
        {"no right to certify markers", cmd_quillmarsh_watermark_placecertifymarker, USERS_RIGHT_PlaceSignatureMarkers,
         "MARKER", -119,
         L"WARNING: You do not currently have the required 'Place Marker Cells' privilege.\n\nContact your "
         L"Quillmarsh Server Administrator to be granted this privilege."},
        {"no right to signature markers", cmd_quillmarsh_watermark_placesignaturemarker,
         USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Sign, "MARKER", -119,
         L"WARNING: You do not currently have the required 'Place Signature Marker Cells' privilege.\n\nContact "
         L"your Quillmarsh Server Administrator to be granted this privilege."},
        {"marker cell in no library", cmd_quillmarsh_watermark_placecertifymarker, USERS_RIGHT_PlaceCertifyMarkers,
         "NOSUCH", -97,
         L"WARNING: The marker cell 'NOSUCH' could not be found in any of the cell libraries defined by "
         L"'MS_CELLLIST'."},
    };
    for (const Case& c : cases)
    {
        // Boxes pile up over the rows, so the count of one below holds only if the list is emptied
        // first.
        hostTesting::clearMessageBoxes();
        gSettings.currentUser.iRights = c.rights;
        std::strcpy(gSettings.currentUser.cCertifyMarkerCellA, c.markerCell);
        c.command(L"");
        const auto shown = boxes();
        ASSERT_EQ(1u, shown.size()) << c.what;
        EXPECT_EQ(c.box, shown[0].id) << c.what;
        EXPECT_EQ(c.text, shown[0].text) << c.what;
        EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind) << c.what;
    }
}

// Goes through three placements with the same marker in a reference: the user cancels, the user
// agrees, and reference checking is off.
TEST_F(Markers, AMarkerInAReferenceIsNamedAndShownOnCancel)
{
    UInt32 existing = 0;
    DgnModelRefP ref = attachWithCell(L"MARKER", Carries::Marker, &existing);
    ASSERT_NE(nullptr, ref);
    gSettings.currentUser.iRights = USERS_RIGHT_PlaceCertifyMarkers;
    // Selecting is switched on so that cancelling leaves the found cell selected, which the check
    // on existing below relies on.
    gSettings.dialog.conform.bSelect = true;

    // The answer waits in a queue before the command starts, because the question is asked and
    // answered inside the call.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_watermark_placecertifymarker(L"");
    auto shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(-112, shown[0].id);
    // Finding the text at index 0 means that the message begins with it. The model's description
    // is checked only for the attachment name, and the closing question separately.
    EXPECT_EQ(0u, shown[0].text.find(L"A Certify Marker cell 'MARKER' already exists in reference model '"))
        << shown[0].text;
    EXPECT_NE(std::wstring::npos, shown[0].text.find(L"Survey")) << shown[0].text;
    EXPECT_NE(std::wstring::npos,
              shown[0].text.find(L".\n\nAre you sure you wish to place another Certify Marker cell?"));
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    EXPECT_TRUE(mdlSelect_isElementSelected(existing, ref));   // shown the conform dialog's way

    /* OK places another; without reference checking nothing is asked */
    hostTesting::clearMessageBoxes();
    // This time both are needed: OK to the question, then a confirmed selector, after which the
    // tool is left running.
    confirmSelector();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_watermark_placecertifymarker(L"");
    EXPECT_EQ(1u, boxes().size());
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
    // Ends the tool just started, so that the Primitive check at the end can only be met by the
    // third command.
    mdlState_startDefaultCommand();

    hostTesting::clearMessageBoxes();
    // No answer is queued for this round, since no question should come up although the reference
    // is still attached.
    gSettings.config.bCertifyCheckReferenceMarkerCells = 0;
    confirmSelector();
    cmd_quillmarsh_watermark_placecertifymarker(L"");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
}

// Each command looks for two cells, its marker and the cell that the marker stands for, and the
// question must name the one actually found.
TEST_F(Markers, TheQuestionNamesTheCellFoundInTheMasterModel)
{
    struct Case
    {
        void (*command)(const MSWChar*);
        const wchar_t* cell;
        Carries        carries;
        std::wstring   question;
    };
    // The marker rows carry a marker record, without which the strict setting would ignore them.
    // WMCELL and SIGCELL carry nothing and are recognised by name alone.
    const Case cases[] = {
        {cmd_quillmarsh_watermark_placecertifymarker, L"MARKER", Carries::Marker,
         L"A Certify Marker cell 'MARKER' already exists in the master model.\n\nAre you sure you wish to place "
         L"another Certify Marker cell?"},
        {cmd_quillmarsh_watermark_placecertifymarker, L"WMCELL", Carries::Nothing,
         L"A Certification Watermark cell 'WMCELL' already exists in the master model.\n\nAre you sure you wish to "
         L"place another Certify Marker cell?"},
        {cmd_quillmarsh_watermark_placesignaturemarker, L"SIGMARKER", Carries::Marker,
         L"A Signature Marker cell 'SIGMARKER' already exists in the master model.\n\nAre you sure you wish to "
         L"place another Signature Marker cell?"},
        {cmd_quillmarsh_watermark_placesignaturemarker, L"SIGCELL", Carries::Nothing,
         L"A Signature cell 'SIGCELL' already exists in the master model.\n\nAre you sure you wish to place "
         L"another Signature Marker cell?"},
    };
    for (const Case& c : cases)
    {
        // A fresh drawing for each row keeps the cell of the row before from being found first and
        // named in the question.
        openDrawing();
        model = mdlModelRef_getActive();
        addCell(c.cell, c.carries);
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
        c.command(L"");
        const auto shown = boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(c.question, shown[0].text);
        EXPECT_EQ(MSGBOX_ICON_QUESTION, shown[0].icon);
        EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    }
}

// Calls the search directly with references included and varies only the boundary and the clipping
// setting.
TEST_F(Markers, WithReferenceClippingAMarkerOutsideTheClipIsNotFound)
{
    UInt32 pos = 0;
    DgnModelRefP ref = attachWithCell(L"MARKER", Carries::Marker, &pos);
    ASSERT_NE(nullptr, ref);
    // The cell covers (0,0) to (3,1). This square from -5 to 10 encloses it, while the next one,
    // from 100 to 110, does not touch it.
    const std::vector<DPoint3d> around = {{-5, -5, 0}, {10, -5, 0}, {10, 10, 0}, {-5, 10, 0}};
    const std::vector<DPoint3d> away = {{100, 100, 0}, {110, 100, 0}, {110, 110, 0}, {100, 110, 0}};
    struct Case
    {
        bool                         clipping;
        const std::vector<DPoint3d>* boundary;
        bool                         found;
    };
    // The third row repeats the far boundary of the first with clipping switched off, and the
    // marker is found again: the boundary matters only together with the setting.
    for (const Case& c : {Case{true, &away, false}, Case{true, &around, true}, Case{false, &away, true}})
    {
        hostTesting::setRefBoundary(ref, *c.boundary);
        gSettings.dialog.report.iClipReference = c.clipping;
        UInt32 markerPos = 0;
        DgnModelRefP in = nullptr;
        // The watermark name and its outputs are null, so the search is for the marker alone. The
        // final true takes in the references.
        EXPECT_EQ(c.found, marker_checkForMarkerCell(TEXT("MARKER"), nullptr, &markerPos, &in, nullptr, nullptr, true))
            << c.clipping << (c.boundary == &away);
        // A failed search leaves the position at the zero it was given.
        EXPECT_EQ(c.found ? pos : 0u, markerPos);
    }
    hostTesting::setRefBoundary(ref, {});
}

// Compares the scale drawn at the cursor with the scale stored in the file, for a model with
// annotation scale 2.
TEST_F(Markers, TheAnnotationScaleShrinksThePlacedCellButNotTheDynamics)
{
    ModelInfo info{};
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model));
    info.annotationScaleFlag = true;
    info.annotationScale = 2;
    // The changed information has to be written back to the model before the commands run; info is
    // only a local copy.
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model, &info));
    struct Case
    {
        bool   lock;
        double placed;
    };
    // With the lock on, the placed scale is 1 / 2 = 0.5; with it off, the model's annotation scale
    // is ignored and the cell stays at 1.
    for (const Case& c : {Case{true, 0.5}, Case{false, 1.0}})
    {
        mdlParams_setLock(520, c.lock);
        confirmSelector();
        cmd_quillmarsh_watermark_placecertifymarker(L"");
        const auto drawn = hostTesting::moveCursor({4, 4, 0});
        ASSERT_EQ(1u, drawn.size());
        EXPECT_EQ(DRAW_MODE_TempDraw, drawn[0].drawMode);
        // Holds for both rows: the cell at the cursor is drawn at scale 1 even when the placed one
        // will be halved.
        EXPECT_DOUBLE_EQ(1.0, scaleOf(drawn[0].record));
        ASSERT_TRUE(hostTesting::dataPoint({4, 4, 0}));
        EXPECT_DOUBLE_EQ(c.placed, readMarker(model, lastPlaced()).scale) << c.lock;
    }
}

// Makes the placement fail after the tool has started, which no check at the start of the command
// can catch.
TEST_F(Markers, APlacementWithoutPositionIsReportedInTheMessageCentre)
{
    confirmSelector();
    cmd_quillmarsh_watermark_placecertifymarker(L"");
    ASSERT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
    const size_t before = cellPositions().size();
    hostTesting::closeCellLibraries();   // the cell can no longer be built
    // Emptied after the libraries are closed, so the message searched for below must come from the
    // data point.
    hostTesting::clearEvents();
    ASSERT_TRUE(hostTesting::dataPoint({1, 1, 0}));
    // Other events may be recorded as well. One single event has to match in kind, text, priority
    // and alert for the report to count.
    bool reported = false;
    for (const auto& e : hostTesting::events())
        reported |= e.kind == hostTesting::HostEvent::MessageCentre && e.text == L"ERROR: Can't place marker cell." &&
                    e.number == OUTPUTMESSAGE_PRIORITY_Error && e.value == OUTPUTMESSAGE_ALERT_Balloon;
    EXPECT_TRUE(reported);
    // The failed placement must not leave a partial cell in the model.
    EXPECT_EQ(before, cellPositions().size());
}

// A marker stores the user's full name whole or is not placed: a name of 63 characters is
// stored, one of 64 places no cell and says why.
TEST_F(Markers, AUserNameTheMarkerCannotHoldPlacesNoMarker)
{
    const std::string saved = gSettings.currentUser.cFullNameA;
    for (size_t length : {size_t(63), size_t(64)})
    {
        SCOPED_TRACE(length);
        const std::string name(length, 'a');
        // The settings field is larger than the marker's: it takes both names whole, so the limit
        // under test is the marker's own.
        std::strcpy(gSettings.currentUser.cFullNameA, name.c_str());
        confirmSelector();
        cmd_quillmarsh_watermark_placecertifymarker(L"");
        ASSERT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
        const size_t before = cellPositions().size();
        hostTesting::clearEvents();
        ASSERT_TRUE(hostTesting::dataPoint({1, 1, 0}));
        bool refused = false;
        for (const auto& e : hostTesting::events())
            refused |= e.kind == hostTesting::HostEvent::MessageCentre &&
                       e.text.rfind(L"ERROR: Can't place marker cell: the watermark cell name or the user's name", 0) ==
                           0;
        if (length == 63)
        {
            EXPECT_FALSE(refused);
            // Stops here if no cell was added; otherwise the next line would read an older cell or
            // none.
            ASSERT_EQ(before + 1, cellPositions().size());
            // The name comes back at its full 63 characters. Widening it character by character is
            // enough because it holds only the letter a.
            EXPECT_EQ(std::wstring(name.begin(), name.end()), readMarker(model, lastPlaced()).user);
        }
        else
        {
            EXPECT_TRUE(refused);
            EXPECT_EQ(before, cellPositions().size());
        }
        EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);   // the placement ended
    }
    std::strcpy(gSettings.currentUser.cFullNameA, saved.c_str());
}

// Ends the placement once by a reset and once by starting another primitive command, and checks
// that neither leaves drawing or data points behind.
TEST_F(Markers, AResetOrAnotherCommandEndsThePlacement)
{
    for (bool viaReset : {true, false})
    {
        confirmSelector();
        cmd_quillmarsh_watermark_placecertifymarker(L"");
        // The cleanup function is the tool's means of hearing that another command has taken over,
        // so the second round depends on it.
        ASSERT_TRUE(hostTesting::tool().hasCleanup);
        const size_t before = cellPositions().size();
        if (viaReset)
            hostTesting::reset();
        else
            mdlState_startPrimitive([](DPoint3d*, int) {}, nullptr, 0, 0);
        // Nothing is drawn at the cursor any more, even in the second round, where a different
        // primitive is active.
        EXPECT_TRUE(hostTesting::moveCursor({1, 1, 0}).empty()) << viaReset;
        // Removes the primitive from the second round, which would otherwise take the next data
        // point itself.
        mdlState_startDefaultCommand();
        EXPECT_FALSE(hostTesting::dataPoint({1, 1, 0}));
        EXPECT_EQ(before, cellPositions().size()) << viaReset;
    }
}

// Checks what follows a placement for both ways of ending it, with the resume flag on and off.
TEST_F(Markers, WithTheResumeFlagTheInterruptedCommandResumes)
{
    struct Case
    {
        bool resume, viaReset;
        int  resumes;
        bool defaultCommand;
    };
    // With the flag on, a data point only resumes the interrupted command, while a reset resumes
    // it and starts the default command too. With the flag off, both ways lead to the default
    // command and resume nothing.
    const Case cases[] = {
        {true, false, 1, false}, {true, true, 1, true}, {false, false, 0, true}, {false, true, 0, true}};
    for (const Case& c : cases)
    {
        // Set before the command starts, so that the flag holds for the whole placement.
        marker_waitForDataPoint(c.resume ? 1 : 0);
        confirmSelector();
        cmd_quillmarsh_watermark_placecertifymarker(L"");
        // Clearing after the command has started leaves only the key-ins and events that come from
        // ending it.
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        if (c.viaReset)
            hostTesting::reset();
        else
            hostTesting::dataPoint({2, 2, 0});
        int resumes = 0;
        for (const auto& k : hostTesting::keyins())
            resumes += k.kind == hostTesting::KeyinRecord::Resume && k.position == -1;
        // The start of the default command is recognised by its key-in, as the tool state alone
        // would not tell it from a resumed command.
        bool defaultCommand = false;
        for (const auto& e : hostTesting::events())
            defaultCommand |= e.kind == hostTesting::HostEvent::KeyinHost && e.text == L"choose element";
        EXPECT_EQ(c.resumes, resumes) << c.resume << c.viaReset;
        EXPECT_EQ(c.defaultCommand, defaultCommand) << c.resume << c.viaReset;
        mdlState_startDefaultCommand();
    }
}

// Both functions set a flag and return its value. Any number other than 0 or 1 works as a query:
// after 1, the calls with -1 and 2 still give true, and after 0 a call with -1 gives false. The
// last calls leave both flags off for later tests.
TEST_F(Markers, TheFlagsChangeOnlyOnZeroOrOne)
{
    for (bool (*flag)(int) : {marker_testForMarkerCell, marker_waitForDataPoint})
    {
        EXPECT_TRUE(flag(1));
        EXPECT_TRUE(flag(-1));
        EXPECT_TRUE(flag(2));
        EXPECT_FALSE(flag(0));
        EXPECT_FALSE(flag(-1));
    }
}

// Searches for a marker pattern and a watermark name in one call and checks which of the two
// outputs is filled.
TEST_F(Markers, TheSearchTellsMarkersFromWatermarks)
{
    struct Case
    {
        const char*    what;
        const wchar_t* name;
        Carries        carries;
        bool           allowInvalid;
        bool           marker, watermark;
    };
    // A marker needs a matching name and, unless invalid ones are allowed, a readable record. A
    // cell with a watermark is not a marker even then, and a marker record does not help a cell
    // named DOOR. The spellings Marker and wmcell show that case is ignored.
    const Case cases[] = {
        {"marker with its record", L"MARKER", Carries::Marker, false, true, false},
        {"pattern cell carrying a watermark", L"MARKER", Carries::Watermark, true, false, false},
        {"damaged marker record", L"MARKER", Carries::DamagedMarker, false, false, false},
        {"damaged record, invalid markers allowed", L"MARKER", Carries::DamagedMarker, true, true, false},
        {"no record, invalid markers allowed", L"Marker", Carries::Nothing, true, true, false},
        {"the watermark cell by name", L"wmcell", Carries::Nothing, false, false, true},
        {"another cell", L"DOOR", Carries::Marker, false, false, false},
    };
    for (const Case& c : cases)
    {
        openDrawing();
        model = mdlModelRef_getActive();
        const UInt32 pos = addCell(c.name, c.carries);
        gSettings.config.bWatermarksAllowInvalidMarkers = c.allowInvalid;
        UInt32 markerPos = 0, watermarkPos = 0;
        DgnModelRefP markerModel = nullptr, watermarkModel = nullptr;
        // The final false keeps the search to the active model, so the position found can be
        // compared with the one just added.
        const bool found = marker_checkForMarkerCell(TEXT("MARK*"), TEXT("WMCELL"), &markerPos, &markerModel,
                                                     &watermarkPos, &watermarkModel, false);
        EXPECT_EQ(c.marker || c.watermark, found) << c.what;
        EXPECT_EQ(c.marker ? pos : 0u, markerPos) << c.what;
        EXPECT_EQ(c.watermark ? pos : 0u, watermarkPos) << c.what;
        if (found)
        {
            // No row expects both kinds, so the model to compare is that of the kind expected; the
            // other pointer would still be null.
            EXPECT_TRUE(mdlModelRef_areSame(model, c.marker ? markerModel : watermarkModel)) << c.what;
        }
    }
}

// Places two watermarks with a marker before them and a plain cell between them; both of these
// have to be passed over.
TEST_F(Markers, FindAnyWatermarkStepsFromOneToTheNext)
{
    addCell(L"MARKER", Carries::Marker);
    const UInt32 first = addCell(L"W1", Carries::Watermark);
    addCell(L"DOOR", Carries::Nothing);
    const UInt32 second = addCell(L"W2", Carries::Watermark);
    std::vector<UInt32> found;
    UInt32 after = 0, pos = 0, last = 0;
    DgnModelRefP in = nullptr;
    // The position found becomes the starting point of the next search, beginning at 0. The limit
    // of five ends the loop if a search should return the same cell again and again.
    while (marker_findAnyWatermark(after, nullptr, false, &pos, &in, &last, false) == QX_SUCCESS && found.size() < 5)
    {
        EXPECT_TRUE(mdlModelRef_areSame(model, in));
        found.push_back(pos);
        after = pos;
    }
    // Equality checks order and number together: W1 before W2, and nothing else.
    EXPECT_EQ((std::vector<UInt32>{first, second}), found);

    WATERMARK_INFO* records = nullptr;
    int count = 0;
    // Reads the watermarks by a second route, which has to agree on the count of two. The array is
    // allocated by the call and freed with its own function and count.
    ASSERT_EQ(QX_SUCCESS, watermarkRead_array(&records, &count, model, 0));
    EXPECT_EQ(2, count);
    watermarkRead_freeArray(records, count);
}

// Checks the library lookup by itself, with its result and its warning box treated separately.
TEST_F(Markers, LibraryLookupNeedsTheMarkerAndTheNamedWatermarkCell)
{
    struct Case
    {
        const TChar* marker;
        const TChar* watermark;
        bool         warn, result;
        int          box;   /* 0: none */
        std::wstring text;
    };
    // A null watermark name asks only for the marker, but a null marker name fails without a box
    // even when warnings are on. The last two rows differ only in the warning flag: the result is
    // the same and just the box disappears.
    const Case cases[] = {
        {TEXT("MARK*"), nullptr, true, true, 0, L""},
        {TEXT("MARKER"), TEXT("WMCELL"), true, true, 0, L""},
        {nullptr, TEXT("WMCELL"), true, false, 0, L""},
        {TEXT("NOSUCH"), TEXT("WMCELL"), false, false, 0, L""},
        {TEXT("MARKER"), TEXT("NOCELL"), true, false, -119,
         L"WARNING: The watermark cell 'NOCELL' could not be found in any of the cell libraries defined by "
         L"'MS_CELLLIST'.\n\nNo watermark will be placed."},
        {TEXT("MARKER"), TEXT("NOCELL"), false, false, 0, L""},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(c.result, marker_findLibCells(c.marker, c.watermark, TEXT("markers.cel"), c.warn))
            << (c.marker ? "marker" : "-");
        const auto shown = boxes();
        // Stops before shown[0] is read if the expected box is missing.
        ASSERT_EQ(c.box ? 1u : 0u, shown.size());
        if (c.box)
        {
            EXPECT_EQ(c.box, shown[0].id);
            EXPECT_EQ(c.text, shown[0].text);
        }
    }
}

} // namespace markertest
