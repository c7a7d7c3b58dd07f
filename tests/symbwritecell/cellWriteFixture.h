// Cell libraries and a drawing written through the stand-in, the Choose Cell and text
// prompt dialogs registered with a test application, and the settings record published
// under "gSettings".
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "comSymbWriteCell.h"
#include "comSymbWriteDataFields.h"
#include "dialogResources.h"
#include "dialogText.h"
#include "featureRecord.h"
#include "mainHooks.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdl.h"
#include "mdlCExpr.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlText.h"
#include "qxCell.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxMSWChar.h"
#include "common/tempFolder.h"

namespace cellwrite {

namespace fs = std::filesystem;

// Joins the message box, dialog and settings resource tables into one, because SetUpTestSuite
// hands a single table to the test application.
inline const MdlResourceTable* resources()
{
    // The lambda runs once, on the first call. The table below keeps a raw pointer into this
    // vector, so the vector must stay static and must not be changed after it is filled.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), dialogResources_entries, dialogResources_entries + dialogResources_entryCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

/* one text of a cell: its characters and fields (start, length) */
struct CellText
{
    std::wstring             chars;
    // Starts count from 1. In "No. ___ of ___" the first blank is the fifth character, so its
    // field is {5, 3, 0}, and the second is {12, 3, 0}.
    std::vector<TextEDField> fields;
    DPoint3d                 origin{0, 0, 0};
};

/* one cell model of a library: a line string on a level, then its texts */
struct CellSpec
{
    const wchar_t*        name;
    const wchar_t*        level;   /* the line string's level (made in the library), null: Default */
    std::vector<CellText> texts;
    // The tests tell cells apart by this length: a far vertex at 10 means DOOR, at 4 WINDOW, at 7
    // GHOST. Changing a width changes the expected points in the tests.
    double                width = 10;   /* the line string's length */
};

class CellWrite : public ::testing::Test
{
protected:
    // Static in the base class, so all fixtures derived from CellWrite see the same application
    // and the guard in SetUpTestSuite works across them.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp;
    // Members are initialised in the order they are declared, so temp has to stand above dir,
    // which is taken from its path.
    fs::path      dir = temp.path(), cells;
    DgnFileP      file = nullptr;
    DgnModelRefP  model = nullptr;
    LevelId       doors = 0, walls = 0;
    QXLIB_ELEMENTSYMBOLOGY element{};
    QXLIB_SYMBOLOGYWRITE   request{};
    QXLIB_SYMBOLOGYDIALOG  feature{};
    // Owned by the fixture, like made below. TearDown frees whatever the last call left in them.
    MSElementDescr*        oldCell = nullptr;
    MSElementDescr*        made = nullptr;

    // Runs once for each test suite that uses this fixture or one derived from it. The early
    // return keeps a second suite from attaching the application and publishing the variable
    // again.
    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"SYMBWRITECELLTEST", resources());
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }

    void SetUp() override
    {
        cells = dir / "cells";
        fs::create_directories(cells);
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // gSettings is a global that outlives a test, so the values the tests depend on are set
        // again here. Otherwise a cell or library chosen in one test would be the starting choice
        // of the next.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.config.iWildcardType = 3;
        gSettings.config.bCopyDataFields = 1;
        std::memset(&gSettings.dialog.conform.chooseCell, 0, sizeof gSettings.dialog.conform.chooseCell);
        gSettings.dialog.conform.display.iPromptCellSettings = 0;
        std::memset(&gSettings.dialog.tools.drawingScale, 0, sizeof gSettings.dialog.tools.drawingScale);
        // Has to follow the memset, which clears the whole drawingScale record and would leave the
        // active scale at 0.
        gSettings.dialog.tools.drawingScale.ActiveScale = 1.0;
        // TITLE has three fields in two texts, PAIR two short fields in one text, and PLAIN a text
        // without fields. The data field tests choose among them by how many old values can find a
        // place.
        writeLibrary(cells / "lib.cel",
                     {{L"DOOR", L"LibA", {}},
                      {L"WINDOW", nullptr, {}, 4},
                      {L"TITLE", nullptr,
                       {{L"No. ___ of ___", {{5, 3, 0}, {12, 3, 0}}, {0, 0, 0}},
                        {L"By: ____", {{5, 4, 0}}, {0, -2, 0}}}},
                      {L"PAIR", nullptr, {{L"A=__ B=__", {{3, 2, 0}, {8, 2, 0}}}}},
                      {L"PLAIN", nullptr, {{L"plain", {}}}}});
        openDrawing();
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "lib.cel").wstring().c_str(), nullptr, false, false));
        // The request points at the fixture's own members, so a test changes feature or element in
        // place, even by assigning a whole new value, and the request sees it.
        request.pFeature = &feature;
        request.pElementSymbology = &element;
        // Starts at 1 so that a test can see a failed or cancelled write put it to 0.
        request.bWritten = 1;
    }

    // Descriptors, including the texts still pending in the request, are freed while the drawing
    // is open. Clearing the script keeps steps and answers that a failed test never used away from
    // the next test.
    void TearDown() override
    {
        mdlElmdscr_freeAll(&oldCell);
        mdlElmdscr_freeAll(&made);
        mdlElmdscr_freeAll(&request.pPendingDataFieldTexts);
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        hostTesting::closeCellLibraries();
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
    }

    // Makes one model per spec and adds the line string before the texts, so the line is the first
    // component of the built cell. A failed ASSERT leaves this helper only; the calling test runs
    // on.
    static void writeLibrary(const fs::path& path, const std::vector<CellSpec>& specs)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const CellSpec& s : specs)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, s.name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            LevelId level = LEVEL_DEFAULT_LEVEL_ID;
            // A null name keeps the default level. A named level is created only when the lookup
            // fails, so two cells of one library can name the same level.
            if (s.level && mdlLevel_getIdFromName(&level, ref, LEVEL_NULL_ID, s.level) != SUCCESS)
            {
                // Reads the fourth character of the name, so "LibA" gets number 5 and other names
                // 7. A level name needs at least three characters to keep this index inside the
                // string.
                ASSERT_EQ(SUCCESS, mdlLevel_create(ref, s.level, s.level[3] == L'A' ? 5 : 7, &level));
            }
            // The second vertex, (width, 0, 0), is the one the tests measure. It shows origin and
            // scale together: width 10 at scale 3 from x = 5 gives x = 35.
            DPoint3d pts[3] = {{0, 0, 0}, {s.width, 0, 0}, {s.width, 5, 0}};
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
            for (const CellText& t : s.texts)
                ASSERT_NE(0u, mdlElement_addByModelRef(textElement(&el, t), ref));
        }
        // The models exist in the open file object only, so it is saved before it is freed; the
        // library is attached later by its path.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    static MSElement* textElement(MSElement* el, const CellText& t)
    {
        TextSizeParam size{1, 1, 0, {}};
        TextParamWide params{};
        params.font = 1;
        // The field parameter takes a pointer to non-const data, so the fields are copied out of
        // the const spec. A text without fields passes null instead of an empty list.
        std::vector<TextEDField> f = t.fields;
        TextEDParam ed{int(f.size()), f.data()};
        EXPECT_EQ(SUCCESS, mdlText_create(el, nullptr, t.chars.c_str(), &t.origin, nullptr, &size, &params,
                                          f.empty() ? nullptr : &ed, nullptr));
        return el;
    }

    // Creates the file, frees that handle, and opens the drawing again by path as the active
    // design file. The member file is then taken from the active model, so it does not keep the
    // freed handle.
    void openDrawing()
    {
        const std::wstring path = (dir / "drawing.dgn").wstring();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
        mdlDgnFileObj_free(&file);
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
        model = mdlModelRef_getActive();
        file = mdlModelRef_getDgnFile(model);
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Doors", 20, &doors));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Walls", 21, &walls));
    }

    /* a library cell built at 0,0,0 (not placed), owned by the caller */
    static MSElementDescr* build(const wchar_t* name)
    {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure
        // the caller has to be ready for null.
        MSElementDescr* cell = nullptr;
        DPoint3d origin{0, 0, 0}, scale{1, 1, 1};
        EXPECT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, name,
                                              nullptr));
        return cell;
    }

    /* a library cell placed in the drawing and read back as the element to change */
    void placeOld(const wchar_t* name, DPoint3d origin, DPoint3d scale = {1, 1, 1})
    {
        // oldCell must be null on entry, since the read below stores a new descriptor over it. A
        // test that places a second cell frees the first one beforehand.
        MSElementDescr* cell = nullptr;
        ASSERT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, name,
                                              nullptr));
        UInt32 pos = mdlElmdscr_add(cell);
        // Freed before the position is checked, so a failed add does not leak the descriptor.
        mdlElmdscr_freeAll(&cell);
        ASSERT_NE(0u, pos);
        ASSERT_NE(0u, mdlElmdscr_read(&oldCell, pos, model, 0, nullptr));
        request.iFilePos = pos;
        // Fills element from the placed cell. A test that wants another scale, name or flag in the
        // record has to set it after placeOld, or this read overwrites it.
        ASSERT_EQ(0, qxSymb_readFromElement(oldCell, &oldCell->el, pos, model, &element));
    }

    /* the feature's cell, or none */
    void cellFeature(const char* name, const char* level = nullptr)
    {
        // Only switches checks on and never off. A loop that reuses the feature first assigns {}
        // to it, or the checks of the previous case stay in force.
        feature.iType = QXFEATURE_TYPE_Cell;
        feature.checks.iElmTypes[2] = 1;
        if (name)
        {
            feature.checks.iCellName = 1;
            std::strcpy(feature.required.cCellNameA, name);
        }
        if (level)
        {
            feature.checks.iLevel = 1;
            std::strcpy(feature.required.cLevelNameA, level);
        }
    }

    int writeCell(bool writeLevel, bool scaleDiffers, bool nameDiffers, bool checksumDiffers, bool* descriptor = nullptr)
    {
        bool d = false;
        // Frees the result of an earlier call and leaves made null, so a null afterwards shows
        // that this call built nothing.
        mdlElmdscr_freeAll(&made);
        int st = comSymbWrite_writeCell(&oldCell->el, oldCell, &made, &d, &feature, model, &request, writeLevel,
                                        scaleDiffers, nameDiffers, checksumDiffers);
        if (descriptor)
            *descriptor = d;
        return st;
    }

    // Gives an empty name for a null descriptor, so a missing cell shows up as a failed comparison
    // and not as a crash.
    static std::wstring cellName(const MSElementDescr* d)
    {
        WChar name[QXCELL_NAME_SIZE] = L"";
        if (d)
            qxCell_extractName(name, &d->el);
        return name;
    }

    /* the second vertex of the first line string among the components: (width, 0, 0) placed */
    static bool farVertex(DPoint3d* p, const MSElementDescr* d)
    {
        for (const MSElementDescr* c = d ? d->h.firstElem : nullptr; c; c = c->h.next)
            if (mdlElement_getType(&c->el) == LINE_STRING_ELM)
            {
                DPoint3d pts[8];
                int n = 8;
                // The point is stored only if the extraction succeeds. The search ends at the
                // first line string either way.
                return mdlLinear_extract(pts, &n, &c->el, nullptr) == SUCCESS && (*p = pts[1], true);
            }
        return false;
    }

    // Lists the direct components in their order, so one comparison checks the number, order and
    // characters of the texts.
    static std::vector<std::wstring> texts(const MSElementDescr* d)
    {
        std::vector<std::wstring> out;
        for (const MSElementDescr* c = d ? d->h.firstElem : nullptr; c; c = c->h.next)
            if (mdlElement_getType(&c->el) == TEXT_ELM)
            {
                WString s;
                mdlText_extract(&s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &c->el);
                out.push_back(s.c_str());
            }
        return out;
    }

    // Events pile up until clearEvents, so the count covers everything since SetUp or since the
    // test's own clear.
    static std::vector<hostTesting::HostEvent> boxes()
    {
        std::vector<hostTesting::HostEvent> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageBox)
                out.push_back(e);
        return out;
    }

    // Queues what to do inside a modal dialog, so it has to be called before the code that opens
    // the dialog. One step serves one opening; a dialog that is asked twice needs two.
    static void step(Int32 id, std::function<void(MSDialog*)> f) { hostTesting::pushModalStep(id, std::move(f)); }
    // A failed ASSERT here returns from set only, so the rest of the calling step, such as
    // pressing OK, still runs.
    static void set(Int32 id, UInt32 type, Int32 item, const std::wstring& value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(id, type, item, value, &error)) << error;
    }
    static void press(Int32 id, Int32 item)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(id, item, &error)) << error;
    }
};

} // namespace cellwrite
