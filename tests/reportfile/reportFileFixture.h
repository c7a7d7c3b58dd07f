// The design-file list's tests: design files with models and references in a folder of the
// test, the report and configuration settings the list obeys set for the test and restored
// afterwards, a log folder for non-graphical messages, and a list the test owns.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingDgnFile.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "reportFile.h"

namespace reportfiletest {

namespace fs = std::filesystem;
// The settings store several texts as raw TChar pointers, so a test keeps the text in one of these
// and hands out data(), which is writable and lasts as long as the string does.
typedef std::basic_string<TChar> TString;

// Each char is converted by itself with no decoding, so only plain ASCII text comes through
// unchanged.
inline TString tstr(const std::string& s) { return TString(s.begin(), s.end()); }

// A model to create beside "Default". Because type has a default, {L"Plan"} alone makes a design
// model and only sheets need their type spelled out.
struct ModelSpec
{
    const wchar_t* name;
    int            type = MODELTYPE_Normal;
};

// An attachment for the default model. The file text goes to the attach call as written, and a
// null logical name is passed on as null.
struct RefSpec
{
    std::wstring file;
    const wchar_t* logical = nullptr;
};

/* One row of a list, for comparing whole lists in one assertion. */
struct Row
{
    std::wstring name;
    // master is the row number of the design file, not of the reference one level up. With b.dgn
    // under row 0 and c.dgn under b.dgn, both have master 0, and only the indents, 20 and 40, show
    // the nesting.
    Int64        kind, indent, master;
    bool operator==(const Row& o) const
    {
        return name == o.name && kind == o.kind && indent == o.indent && master == o.master;
    }
};

// Lets GoogleTest print readable rows when a comparison fails. It has to stay in the namespace of
// Row to be found there.
inline std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << hostTesting::toUtf8(r.name) << " kind " << r.kind << " indent " << r.indent << " master "
               << r.master << "}";
}

inline Row design(const std::wstring& name) { return {name, REPORTFILE_ROW_DESIGN, 0, -1}; }
inline Row reference(const std::wstring& name, Int64 indent, Int64 master)
{
    return {name, REPORTFILE_ROW_REFERENCE, indent, master};
}

const MdlResourceTable kResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

// GoogleTest builds a new object for each test, so the member initialisers below run before SetUp
// and catch the settings as they were before the test changed them.
class ReportFileTest : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    // Shared by the whole suite: attached once and made current again in SetUp before each test.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp;
    // Initialised from temp, so it must stay declared after it.
    fs::path           dir = temp.path();
    StringListP        list = nullptr;

    DICTIONARY_SETTINGS_REPORT  savedReport = gSettings.dialog.report;
    DICTIONARY_SETTINGS_CONFORM savedConform = gSettings.dialog.conform;
    DICTIONARY_SETTINGS_CONFIG  savedConfig = gSettings.config;
    bool                        savedGraphics = gSettings.graphicsMode;
    Int32                       savedNonGraphical = gSettings.iNonGraphical;
    TString                     ignored, border;

    static void SetUpTestSuite()
    {
        // The check keeps the application already attached if the suite is set up a second time in
        // one process, as with repeated runs.
        if (!app)
            app = hostTesting::attachApplication(L"REPORTFILETEST", &kResources);
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        openLogFolder();
        // Clears the whole block first, so the fields set next are the only ones that differ from
        // their defaults.
        gSettings.dialog.report = DICTIONARY_SETTINGS_REPORT{};
        gSettings.dialog.report.iAddAllModels = REPORTFILE_MODELS_AS_NAMED;
        gSettings.dialog.conform.iDefaultLevelMode = 2;   // the text as given
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, "<ALL>");
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        // No depth limit, no ignored files and no border sheets, with automatic finding switched
        // off. A test that needs one of these sets it itself.
        c.iReportRefsNestLevel = -1;
        c.cReportIgnoredRefFilesP = nullptr;
        c.cBorderSheetsP = nullptr;
        c.bReportAutoGetRefs = 0;
        c.iReportAutoGetModels = 0;
        c.iWildcardType = 3;
        // A graphical run is the starting point, so warnings arrive as recorded message boxes.
        // Tests of batch behaviour set iNonGraphical to 1.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
        list = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
    }

    void TearDown() override
    {
        // Commands still queued run first, while the design file, the lists and the test's
        // settings are all still there. Only then are the file closed, the lists destroyed and the
        // saved settings put back.
        hostTesting::runQueue();
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        mdlSystem_closeDesignFile();
        mdlStringList_destroy(list);
        // This is the module's own list, which reportHooks_initModelStringList can make; it is
        // separate from the list member destroyed just before.
        reportFile_destroyList();
        gSettings.dialog.report = savedReport;
        gSettings.dialog.conform = savedConform;
        gSettings.config = savedConfig;
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        hostTesting::clearMessageBoxes();
        closeLogFolder();
    }

    std::wstring path(const std::string& name) const { return (dir / name).wstring(); }

    /* a design file with "Default" (a design model), the given models and the default
       model's attachments */
    void writeDgn(const std::string& name, const std::vector<ModelSpec>& models = {},
                  const std::vector<RefSpec>& refs = {})
    {
        // Names may contain sub-folders, such as "tree/sub/a.dgn".
        fs::create_directories((dir / name).parent_path());
        DgnFileP f = nullptr;
        // A failing ASSERT here leaves only this function, not the calling test, which goes on
        // without the file.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path(name).c_str(), true));
        for (const ModelSpec& m : models)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, m.name, m.type, true, false));
        }
        DgnModelRefP root = nullptr;
        // Id 0 is the default model, so every attachment lands there and the models created above
        // stay without references.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, f, 0));
        for (const RefSpec& r : refs)
            ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, root, r.file.c_str(), nullptr, r.logical, nullptr, 1.0, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    void open(const std::string& name) { ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path(name).c_str())); }

    /* site.dgn attaches b.dgn (logical "B") and a missing file; b.dgn attaches c.dgn */
    void writeSite()
    {
        // missing.dgn is never written, so the attachment exists while its file cannot be found.
        writeDgn("c.dgn");
        writeDgn("b.dgn", {}, {{L"c.dgn", L"C"}});
        writeDgn("site.dgn", {}, {{L"b.dgn", L"B"}, {L"missing.dgn", L"M"}});
    }

    // A display name is the full file path, a comma and a space, then the model name.
    std::wstring site() const { return path("site.dgn") + L", Default"; }

    /* the active model's direct reference to that file name */
    static DgnModelRefP directRef(const wchar_t* file)
    {
        ModelRefIteratorP it = nullptr;
        mdlModelRefIterator_create(&it, mdlModelRef_getActive(), MRITERATE_PrimaryChildRefs, 0);
        DgnModelRefP found = nullptr;
        // Stops at the first match and returns null if there is none. The comparison is exact,
        // against the name stored in the attachment, so callers pass L"b.dgn" and not a full path.
        for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref && !found; ref = mdlModelRefIterator_getNext(it))
        {
            MSWChar name[1024] = L"";
            mdlRefFile_getStringParameters(name, 1024, REFERENCE_FILENAME, ref);
            if (std::wstring(name) == file)
                found = ref;
        }
        mdlModelRefIterator_free(&it);
        return found;
    }

    static std::vector<Row> rows(StringListP of)
    {
        std::vector<Row> out;
        for (int r = 0; r < reportFile_numRows(of); ++r)
        {
            const MSWChar* name = nullptr;
            Int64 kind = 0, master = 0, indent = 0;
            reportFile_getRow(of, r, &name, nullptr, &kind, &master, nullptr);
            // A row takes two list members, and its fields are read from the first one, so row 3
            // starts at member 6.
            mdlStringList_getInfoFieldInt64(&indent, of, 2L * r, REPORTFILE_FIELD_INDENT);
            // The name is copied into the Row, so the result stays valid after the list is changed
            // or destroyed.
            out.push_back({name, kind, indent, master});
        }
        return out;
    }

    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            out.push_back(box.text);
        return out;
    }

    std::string messageLog() const { return qmlog::readFile(folder / "Error Messages.log"); }
};

} // namespace reportfiletest
