// Design files, models and references built through the stand-in in a temporary folder.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingDgnFile.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSystem.h"
#include "modelIndexItem.h"
#include "qxDgnFile.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

// One model for writeFile to create besides the "Default" one; the cell flag goes straight to
// mdlDgnFileObj_createModel and decides whether the cell-only walks and counts see the model.
struct ModelSpec
{
    const wchar_t* name;
    bool           cell;
};

// Gives each test a folder of its own and a host with no recorded message boxes or key-ins. A test
// writes its files first, opens one as the active design file, then calls the functions under
// test, most of which read the host's active model rather than take a file.
class DgnFiles : public ::testing::Test
{
protected:
    // Must stay above dir: members are initialised in the order they are declared, and dir takes
    // its value from temp.
    qmtest::TempFolder temp;
    fs::path           dir = temp.path();

    // The host keeps its recorded boxes and key-ins outside the fixture, so tests that count them
    // need an empty record to start from.
    void SetUp() override
    {
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
    }

    // Runs before the fixture's members are destroyed, so the design file is closed while its
    // folder still exists. The library list is emptied here because it is host state too, and one
    // test fills it.
    void TearDown() override
    {
        mdlSystem_closeDesignFile();
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        hostTesting::setDgnLibraries({});
    }

    std::wstring path(const char* name) const { return (dir / name).wstring(); }

    /* a file with "Default" (id 0) and the given models, each optionally attaching files */
    void writeFile(const char* name, const std::vector<ModelSpec>& models,
                   const std::vector<std::pair<const wchar_t*, const wchar_t*>>& refs = {})
    {
        // The ASSERT_ macros return from the function they stand in, so this helper has to return
        // void. A failure ends the helper and marks the test failed, but the calling test carries
        // on with its next line.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path(name).c_str(), true));
        for (const ModelSpec& m : models)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, m.name, MODELTYPE_Normal, true, m.cell));
        }
        // References are attached to model 0, the one that is active once the file is opened, so
        // walks that start at the active model find them.
        DgnModelRefP root = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, f, 0));
        for (auto& [file, logical] : refs)
        {
            DgnModelRefP ref = nullptr;
            // Only missing.dgn is given a model name. As that file can never be loaded, "Gone" can
            // come only from the attachment itself, which the name tests rely on.
            mdlRefFile_attach(&ref, root, file, std::wstring(file) == L"missing.dgn" ? L"Gone" : nullptr, logical,
                              nullptr, 1.0, 0);
        }
        // Saving comes before the free because later steps open or attach the file by its name on
        // disk.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    /* site.dgn attaches b.dgn (logical "B") and a missing file; b.dgn attaches c.dgn */
    void openSite()
    {
        // Written from the innermost file outwards, so that each file that should be found is on
        // disk before another attaches it. Only missing.dgn is never written. In site.dgn b.dgn is
        // attached first and missing.dgn second, which gives the latter the attachment key 2 used
        // in the lookup test.
        writeFile("c.dgn", {});
        writeFile("b.dgn", {}, {{L"c.dgn", L"C"}});
        writeFile("site.dgn", {{L"Design", false}, {L"Sheet", false}}, {{L"b.dgn", L"B"}, {L"missing.dgn", L"M"}});
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path("site.dgn").c_str()));
    }

    static void setPrecision(int code)
    {
        // The whole record is read first and only the precision changed, so writing it back leaves
        // the model's other settings as they were.
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, mdlModelRef_getActive()));
        info.linearPrecision = code;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(mdlModelRef_getActive(), &info));
    }

    // Reads the stored code back directly, not through qxDgnFile_getUnitsAccuracy, so the setter
    // is checked apart from the getter. It returns a value, which rules out an ASSERT_ macro here.
    static int precision()
    {
        ModelInfo info;
        mdlModelRef_getModelInfo(&info, mdlModelRef_getActive());
        return info.linearPrecision;
    }
};

/* the name and extension of each model reference a walk visits */
int collectName(DgnModelRefP ref, va_list args)
{
    // The type must match exactly what the caller passes after the kind, since va_arg checks
    // nothing. A multiset ignores the order of the walk but still shows a reference visited twice.
    auto* names = va_arg(args, std::multiset<std::wstring>*);
    wchar_t file[QXDGNFILE_FILENAME_SIZE];
    qxDgnFile_getFileNameFromModel(file, ref);
    names->insert(std::filesystem::path(file).filename().wstring());
    // Zero lets the walk go on; any other value would end it and become its result, as stopAtFirst
    // shows.
    return 0;
}

// The 7 only has to differ from 0 and QX_ERROR, so that the test can tell the callback's own value
// from a status made by the walk.
int stopAtFirst(DgnModelRefP, va_list) { return 7; }

TEST_F(DgnFiles, ReferenceWalkKindsPickTheHostIterations)
{
    openSite();
    typedef std::multiset<std::wstring> Names;
    // The tree is site.dgn with b.dgn and missing.dgn below it, and c.dgn below b.dgn. Kind 2
    // leaves out missing.dgn because it is not loaded, kind 3 leaves out c.dgn because it is
    // nested, and kind 5 is kind 6 plus the starting model. Kinds 6 and 9 give the same set for
    // this tree.
    struct Case { int kind; Names want; } cases[] = {
        {1, {L"site.dgn"}},
        {2, {L"b.dgn", L"c.dgn"}},                                  // loaded references at every depth
        {3, {L"b.dgn", L"missing.dgn"}},                            // direct attachments
        {5, {L"site.dgn", L"b.dgn", L"missing.dgn", L"c.dgn"}},
        {6, {L"b.dgn", L"missing.dgn", L"c.dgn"}},
        {9, {L"b.dgn", L"missing.dgn", L"c.dgn"}},
    };
    for (const Case& c : cases)
    {
        Names names;
        EXPECT_EQ(0, qxDgnFile_processRefModels(collectName, mdlModelRef_getActive(), c.kind, &names)) << c.kind;
        EXPECT_EQ(c.want, names) << "kind " << c.kind;
    }
    Names direct;
    // The same kind 6 reaches c.dgn in the table above; with 0 as the extra argument the walk
    // stays at the direct attachments.
    EXPECT_EQ(0, qxDgnFile_processRefModelsExt(collectName, mdlModelRef_getActive(), 6, 0u, &direct));
    EXPECT_EQ((Names{L"b.dgn", L"missing.dgn"}), direct);

    EXPECT_EQ(7, qxDgnFile_processRefModels(stopAtFirst, mdlModelRef_getActive(), 6));
    EXPECT_EQ(QX_ERROR, qxDgnFile_processRefModels(collectName, nullptr, 6, &direct));
    EXPECT_EQ(QX_ERROR, qxDgnFile_processRefModels(nullptr, mdlModelRef_getActive(), 6));
    // a walk that visits nothing
    writeFile("lone.dgn", {});
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path("lone.dgn").c_str()));
    // The file has no attachments, and kind 6 leaves out the starting model, so the callback never
    // runs. That is reported as QX_ERROR, not as a successful empty walk.
    EXPECT_EQ(QX_ERROR, qxDgnFile_processRefModels(collectName, mdlModelRef_getActive(), 6, &direct));
}

TEST_F(DgnFiles, ReferenceNamesNestingAndLookup)
{
    openSite();
    // A display name is matched part by part without regard to case: this text finds the
    // attachment whose own name is "B, b.dgn, Default".
    DgnModelRefP b = qxDgnFile_findModel(nullptr, L"b, B.DGN, default", 0);
    ASSERT_NE(nullptr, b);
    // c.dgn is attached to b.dgn, not to the active model, so this succeeds only if the search
    // goes below the first level.
    DgnModelRefP c = qxDgnFile_findModel(nullptr, L"C, c.dgn, Default", 0);
    ASSERT_NE(nullptr, c);
    // Without a name the number alone decides; 2 is the attachment key of missing.dgn, as the
    // check near the end of this test confirms. With neither name nor key there is nothing to
    // search for and the result is null.
    DgnModelRefP missing = qxDgnFile_findModel(nullptr, nullptr, 2);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(nullptr, qxDgnFile_findModel(nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, qxDgnFile_findModel(nullptr, L"C, c.dgn, Default", 2));   // both must hold
    EXPECT_EQ(nullptr, qxDgnFile_findModel(nullptr, L"nothing", 0));

    // The active model and its direct references both give 0, so the level cannot tell them apart.
    // Counting starts at the first reference below another reference: c.dgn under b.dgn gives 1.
    EXPECT_EQ(0, qxRefFile_getNestLevel(mdlModelRef_getActive()));
    EXPECT_EQ(0, qxRefFile_getNestLevel(b));
    EXPECT_EQ(1, qxRefFile_getNestLevel(c));

    // The extra 32 characters hold the words qxDgnFile_getModelNameBySlot puts around a display
    // name: "reference model '" and the closing quote take 18.
    wchar_t out[QXDGNFILE_DISPLAYNAME_SIZE + 32];
    EXPECT_EQ(0, qxDgnFile_getDisplayName(out, b, false, true));
    EXPECT_STREQ(L"B, b.dgn, Default", out);
    EXPECT_EQ(0, qxDgnFile_getDisplayName(out, b, false, false));
    EXPECT_STREQ(L"b.dgn, Default", out);
    // The last argument asks for the logical name in front, but the active model is no attachment
    // and has none, so the name starts with the file.
    EXPECT_EQ(0, qxDgnFile_getDisplayName(out, mdlModelRef_getActive(), false, true));
    EXPECT_STREQ(L"site.dgn, Default", out);
    EXPECT_EQ(0, qxDgnFile_getModelNameBySlot(out, b));
    EXPECT_STREQ(L"reference model 'B, b.dgn, Default'", out);
    EXPECT_EQ(0, qxDgnFile_getModelNameBySlot(out, mdlModelRef_getActive()));
    EXPECT_STREQ(L"the master model", out);
    EXPECT_EQ(QX_ERROR, qxDgnFile_getModelNameBySlot(out, nullptr));

    // a reference whose file is not found names the attachment's file and model
    wchar_t file[QXDGNFILE_FILENAME_SIZE], model[QXDGNFILE_MODELNAME_SIZE];
    EXPECT_EQ(0, qxDgnFile_getFileNameAndModelName(file, model, missing));
    EXPECT_STREQ(L"missing.dgn", file);
    EXPECT_STREQ(L"Gone", model);

    // an attachment that names no file: its model is named but the call fails
    DgnModelRefP nameless = nullptr;
    // The result is not checked by status but by the pointer, as the following calls need only the
    // reference itself.
    mdlRefFile_attach(&nameless, mdlModelRef_getActive(), L"", L"Lost", nullptr, nullptr, 1.0, 0);
    ASSERT_NE(nullptr, nameless);
    EXPECT_EQ(QX_ERROR, qxDgnFile_getFileNameAndModelName(file, model, nameless));
    EXPECT_STREQ(L"", file);
    EXPECT_STREQ(L"Lost", model);
    // The model buffer may be left out; the missing file name still makes the call fail.
    EXPECT_EQ(QX_ERROR, qxDgnFile_getFileNameAndModelName(file, nullptr, nameless));

    wchar_t text[64] = L"";
    // These values are stored with the attachment, so they can be read although the file of this
    // reference was never found.
    EXPECT_EQ(SUCCESS, qxRefFile_getStringParams(text, 64, REFERENCE_LOGICAL, missing));
    EXPECT_STREQ(L"M", text);
    EXPECT_EQ(SUCCESS, qxRefFile_getCMTStringParams(text, 64, REFERENCE_MODELNAME, missing));
    EXPECT_STREQ(L"Gone", text);
    int key = 0;
    EXPECT_EQ(SUCCESS, qxRefFile_getIntegerParams(&key, REFERENCE_ATTACHKEY, missing));
    EXPECT_EQ(2, key);
    EXPECT_EQ(0, qxDgnFile_getRefAttachmentMethod(mdlModelRef_getActive()));
}

// Collects names in walk order and returns 5 once stopAfter of them are held. The count is at
// least 1 when compared, so a stopAfter of 0 never stops the walk.
int collectModel(const ModelIndexItem* item, DgnModelRefP model, va_list args)
{
    auto* names = va_arg(args, std::vector<std::wstring>*);
    int stopAfter = va_arg(args, int);
    wchar_t name[QXDGNFILE_MODELNAME_SIZE];
    mdlModelItem_getName(name, QXDGNFILE_MODELNAME_SIZE, item);
    // The walk hands over an index item and a model reference separately; this checks at each step
    // that both mean the same model.
    EXPECT_EQ(mdlModelItem_getModelID(item), mdlModelRef_getModelID(model));
    names->push_back(name);
    return int(names->size()) == stopAfter ? 5 : 0;
}

// Puts the index in front of the name, so that one comparison checks both the order of the walk
// and its numbering.
int collectIndexed(const ModelIndexItem* item, int index, va_list args)
{
    auto* names = va_arg(args, std::vector<std::wstring>*);
    wchar_t name[QXDGNFILE_MODELNAME_SIZE];
    mdlModelItem_getName(name, QXDGNFILE_MODELNAME_SIZE, item);
    names->push_back(std::to_wstring(index) + L":" + name);
    return 0;
}

TEST_F(DgnFiles, ModelWalksAndTheDefaultModel)
{
    // lib.dgn is never made the active file; it serves only the lookup by path at the end of the
    // test.
    writeFile("lib.dgn", {{L"Door", true}, {L"Plan", false}});
    openSite();
    std::vector<std::wstring> names;
    EXPECT_EQ(0, qxDgnFile_processModels(collectModel, mdlModelRef_getActive(), &names, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Design", L"Sheet"}), names);
    names.clear();
    // The callback returns 5 at the second of three models. The walk must hand that value back and
    // not visit "Sheet".
    EXPECT_EQ(5, qxDgnFile_processModels(collectModel, mdlModelRef_getActive(), &names, 2));
    EXPECT_EQ(2u, names.size());
    EXPECT_EQ(QX_ERROR, qxDgnFile_processModels(collectModel, nullptr, &names, 0));

    names.clear();
    EXPECT_EQ(0, qxDgnFile_processModelsByActiveDgn(collectIndexed, false, &names));
    EXPECT_EQ((std::vector<std::wstring>{L"0:Default", L"1:Design", L"2:Sheet"}), names);
    names.clear();
    EXPECT_EQ(QX_ERROR, qxDgnFile_processModelsByActiveDgn(collectIndexed, true, &names));   // no cells here
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(qxDgnFile_isDefaultModel(mdlModelRef_getActive()));
    EXPECT_EQ(0, qxDgnFile_activateModelByName(L"Design"));
    EXPECT_TRUE(qxDgnFile_isModelActive(L"Design"));
    // Here the case of the model name counts, unlike in qxDgnFile_isActive, which takes "default"
    // for "Default".
    EXPECT_FALSE(qxDgnFile_isModelActive(L"design"));
    EXPECT_FALSE(qxDgnFile_isDefaultModel(mdlModelRef_getActive()));
    // "Design" is active at this point, so the default model must be found by its id 0 and not
    // taken from the active one.
    DgnModelRefP def = qxDgnFile_getDefaultModel(mdlModelRef_getActive());
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(0, qxDgnFile_getModelID(def));
    EXPECT_NE(0, qxDgnFile_activateModelByName(L"Nowhere"));

    wchar_t name[QXDGNFILE_MODELNAME_SIZE] = L"x";
    EXPECT_EQ(0, qxDgnFile_getDefaultModelName(path("lib.dgn").c_str(), name));
    EXPECT_STREQ(L"Default", name);
    // A file that does not exist still gives status 0, with the name emptied. Callers have to look
    // at the name, not the status, to learn whether a default model was found.
    EXPECT_EQ(0, qxDgnFile_getDefaultModelName(path("nofile.dgn").c_str(), name));
    EXPECT_STREQ(L"", name);
}

TEST_F(DgnFiles, ActiveFileAndModelNames)
{
    openSite();
    wchar_t name[MAXFILELENGTH];
    EXPECT_EQ(0, qxDgnFile_getActiveDgnName(name, false));
    EXPECT_STREQ(L"site.dgn", name);
    EXPECT_EQ(0, qxDgnFile_getActiveDgnName(name, true));
    const std::wstring full = name;
    EXPECT_EQ(QX_ERROR, qxDgnFile_getActiveDgnName(nullptr, true));

    // An upper-case copy of the full path shows that whole paths are compared without regard to
    // case. A bare file name matches too, but "other/site.dgn" does not: once a folder is given it
    // has to agree.
    std::wstring upper = full;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    struct Case { std::wstring file; const wchar_t* model; bool want; } cases[] = {
        {full, nullptr, true}, {upper, L"", true}, {L"SITE.DGN", L"default", true}, {L"site.dgn", L"Design", false},
        {L"b.dgn", nullptr, false}, {L"other/site.dgn", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, qxDgnFile_isActive(c.file.c_str(), c.model)) << c.file;
}

// One after another: each row starts where the one before left the host.
TEST_F(DgnFiles, OpeningAFileActivatesTheNamedModelEvenWhenTheFileIsOpen)
{
    openSite();
    // The table below keeps pointers into these strings, so they must outlive it.
    const std::wstring site = path("site.dgn"), b = path("b.dgn");
    struct Case
    {
        const wchar_t* file;
        const wchar_t* model;
        bool           succeeds;
        const wchar_t* activeFile;
        const wchar_t* activeModel;
    } cases[] = {
        {L"site.dgn", L"Design", true, L"site.dgn", L"Design"},   // already open: the model still changes
        {site.c_str(), nullptr, true, L"site.dgn", L"Design"},     // no model named: it stays
        {site.c_str(), L"", true, L"site.dgn", L"Design"},
        {site.c_str(), L"Missing", false, L"site.dgn", L"Design"},
        {b.c_str(), nullptr, true, L"b.dgn", L"Default"},
        {site.c_str(), L"Sheet", true, L"site.dgn", L"Sheet"},
        {site.c_str(), L"Sheet", true, L"site.dgn", L"Sheet"},
    };
    // The order of rows matters. Row 3 fails and must leave "Design" active, row 4 moves to b.dgn,
    // row 5 has to change file and model together, and row 6 asks for what is already active. A
    // failure in one row can therefore cause others after it.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        const int st = qxDgnFile_openDesignAndModel(c.file, c.model);
        EXPECT_EQ(c.succeeds, st == 0) << st;
        wchar_t name[MAXFILELENGTH];
        EXPECT_EQ(0, qxDgnFile_getActiveDgnName(name, false));
        EXPECT_STREQ(c.activeFile, name);
        EXPECT_TRUE(qxDgnFile_isModelActive(c.activeModel));
    }
    EXPECT_EQ(QX_ERROR, qxDgnFile_openDesignAndModel(nullptr, L"Design"));
}

// A model name one past the longest a model can have is refused whole: cut, it named the
// model of the 511-character name and opened that one.
TEST_F(DgnFiles, AModelNameLongerThanAnyModelsOpensNothing)
{
    // The file's only added model has the 511-character name. The name with "X" added differs from
    // it in the last character alone, so any cut to 511 would find a model and open it.
    const std::wstring longest(511, L'M');
    const std::wstring oneOver = longest + L"X";
    writeFile("long.dgn", {{longest.c_str(), false}});
    const std::wstring file = path("long.dgn");
    struct Case
    {
        std::wstring model;
        bool         succeeds;
        const wchar_t* activeFile;
    } cases[] = {
        {longest, true, L"long.dgn"},
        {oneOver, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model.size());
        // Without this the second row would still see long.dgn open from the first, and a refused
        // open could not be told from a successful one.
        mdlSystem_closeDesignFile();
        EXPECT_EQ(c.succeeds, qxDgnFile_openDesignAndModel(file.c_str(), c.model.c_str()) == 0);
        wchar_t name[MAXFILELENGTH] = L"";
        if (c.activeFile)
        {
            EXPECT_EQ(0, qxDgnFile_getActiveDgnName(name, false));
            EXPECT_STREQ(c.activeFile, name);
            EXPECT_TRUE(qxDgnFile_isModelActive(longest.c_str()));
        }
        else
            EXPECT_NE(0, qxDgnFile_getActiveDgnName(name, false)) << name;
    }
}

TEST_F(DgnFiles, UnitsAccuracyFromTheLinearPrecisionCode)
{
    openSite();
    // Codes 100 to 199 give what is left above 100, so 104 is 4 places and 199 is 99. In the next
    // two ranges 203 gives 3 and 308 gives 8. The codes 309, 400 and 99 fall back to 4.
    struct Case { int code, places; } cases[] = {
        {100, 0}, {104, 4}, {199, 99}, {203, 3}, {308, 8}, {309, 4}, {400, 4}, {99, 4}};
    for (const Case& c : cases)
    {
        setPrecision(c.code);
        EXPECT_EQ(c.places, qxDgnFile_getUnitsAccuracy()) << c.code;
    }
    // Starting from 203 makes a wrongly accepted value visible: any write by the setter would
    // replace it with a code of the 100 range.
    setPrecision(203);
    for (int bad : {8, -1})
    {
        qxDgnFile_setUnitsAccuracy(bad);
        EXPECT_EQ(203, precision()) << bad;
    }
    // 7 is the largest number of places accepted, as 8 was refused above. The setter stores 100
    // plus the places, so the earlier 200 range is not kept.
    qxDgnFile_setUnitsAccuracy(7);
    EXPECT_EQ(107, precision());
    qxDgnFile_setUnitsAccuracy(0);
    EXPECT_EQ(100, precision());
    mdlSystem_closeDesignFile();
    // With no design file open there is no precision to read, and the same fallback of 4 applies.
    EXPECT_EQ(4, qxDgnFile_getUnitsAccuracy());
}

TEST_F(DgnFiles, UorsAndMasterUnitsWithTheGlobalOrigin)
{
    openSite();
    ModelInfo info;
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, mdlModelRef_getActive()));
    // 10 units per sub-unit times 100 sub-units per master unit makes 1000 per master unit. The
    // origin is then added: x is 2 * 1000 + 500 = 2500, y is 3 * 1000 - 500 = 2500 and z is 4 *
    // 1000 = 4000. Opposite signs in x and y would show an origin applied the wrong way round.
    info.uorPerSub = 10;
    info.subPerMaster = 100;
    info.globalOrigin = {500, -500, 0};
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(mdlModelRef_getActive(), &info));
    DPoint3d master{2, 3, 4}, uor, back;
    EXPECT_EQ(0, qxDgnFile_masterToUORPoint(&uor, &master));
    EXPECT_DOUBLE_EQ(2500, uor.x);
    EXPECT_DOUBLE_EQ(2500, uor.y);
    EXPECT_DOUBLE_EQ(4000, uor.z);
    EXPECT_EQ(0, qxDgnFile_UORToMasterPoint(&back, &uor));
    EXPECT_DOUBLE_EQ(2, back.x);
    EXPECT_DOUBLE_EQ(3, back.y);
    EXPECT_DOUBLE_EQ(4, back.z);
    // This is the plain scale of 1000, without the global origin; a null model gives 0, so a
    // caller must check before dividing by it.
    EXPECT_DOUBLE_EQ(1000, qxDgnFile_getUorsByModelRef(mdlModelRef_getActive()));
    EXPECT_DOUBLE_EQ(0, qxDgnFile_getUorsByModelRef(nullptr));
    EXPECT_EQ(QX_ERROR, qxDgnFile_getGlobalOrigin(nullptr, mdlModelRef_getActive()));
}

TEST_F(DgnFiles, AnnotationScaleAndItsLock)
{
    openSite();
    DgnModelRefP model = mdlModelRef_getActive();
    EXPECT_DOUBLE_EQ(0, qxDgnFile_getAnnotationScale(nullptr, false));
    // With the second argument false the 50 is set but not in force, and the getter answers 1.
    // Only a null model gives 0.
    ASSERT_TRUE(hostTesting::setAnnotationScale(model, false, 50));
    EXPECT_DOUBLE_EQ(1, qxDgnFile_getAnnotationScale(model, false));
    ASSERT_TRUE(hostTesting::setAnnotationScale(model, true, 50));
    // All four pairs are tried because reading the scale must give 50 and leave lock 520 as it
    // found it, whether the lock was on or off and whichever flag is passed.
    for (bool lockBefore : {false, true})
        for (bool keepLock : {false, true})
        {
            mdlParams_setLock(520, lockBefore);
            EXPECT_DOUBLE_EQ(50, qxDgnFile_getAnnotationScale(model, keepLock));
            EXPECT_EQ(lockBefore, mdlParams_getLock(520)) << lockBefore << keepLock;
        }
    // TearDown does not touch locks, so the test puts this one back itself.
    mdlParams_setLock(520, false);

    hostTesting::clearKeyins();
    // Setting a scale sends two key-ins, "add" and then "change", each with six decimals. With the
    // single "remove" from the next call that makes the three expected below.
    EXPECT_EQ(0, qxDgnFile_setAnnotationScale(model, 50));
    EXPECT_EQ(0, qxDgnFile_removeAnnotationScale(nullptr));
    const auto& sent = hostTesting::keyins();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(L"annotationscale add 50.000000", sent[0].keyin);
    EXPECT_EQ(L"annotationscale change 50.000000", sent[1].keyin);
    EXPECT_EQ(L"annotationscale remove", sent[2].keyin);
    for (const auto& k : sent)
    {
        EXPECT_EQ(0, k.literal);
        EXPECT_EQ(-1, k.position);
        EXPECT_EQ(L"", k.taskId);
    }
}

TEST_F(DgnFiles, NotACellLibraryShowsOneBox)
{
    // The stream is a temporary, destroyed at the end of this statement, so the text is written
    // out and the file closed before anything reads it.
    std::ofstream(dir / "notes.cel") << "not a design file\n";
    for (const char* name : {"notes.cel", "absent.cel"})
    {
        // Cleared for each file, so that the count of one box below belongs to this file alone.
        hostTesting::clearMessageBoxes();
        unsigned count = 9;
        EXPECT_EQ(QX_ERROR, qxDgnFile_countCells(&count, path(name).c_str(), false)) << name;
        EXPECT_TRUE(hostTesting::messageBoxes().empty()) << name;   // counting never asks
        // The callback has no captures and so converts to the plain function pointer the walk
        // takes. Its 0 would let a walk succeed, so the QX_ERROR comes from the file and not from
        // the callback.
        EXPECT_EQ(QX_ERROR, qxDgnFile_processCells([](const wchar_t*, DgnFileP, const ModelIndexItem*, int, va_list)
                                                       { return 0; },
                                                   path(name).c_str(), true, false))
            << name;
        const auto& boxes = hostTesting::messageBoxes();
        // Must be an ASSERT: with no box recorded, the reads of boxes[0] below would go past the
        // end.
        ASSERT_EQ(1u, boxes.size()) << name;
        EXPECT_EQ(-97, boxes[0].id);
        EXPECT_EQ(3, boxes[0].icon);
        EXPECT_EQ(L"This file is not a valid MicroStation v8 cell library:\n\n '" + path(name) + L"'", boxes[0].text);
    }
}

TEST_F(DgnFiles, CountCellsCountsNamedCellModelsAboveIdZero)
{
    writeFile("parts.cel", {{L"Box", true}, {L"Door", true}, {L"Plan", false}});
    // mark the default model (id 0) as a cell too: it still does not count
    DgnFileP f = nullptr;
    // The change has to be saved and the file freed first, because the count opens parts.cel by
    // its path and would not see a flag set only in memory.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&f, path("parts.cel").c_str(), false));
    DgnModelRefP root = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, f, 0));
    ModelInfo info;
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, root));
    info.isCell = true;
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(root, &info));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);

    // Of four models "Plan" is no cell and the default has id 0, which leaves "Box" and "Door".
    // The flag makes no difference to that count.
    for (bool cellsOnly : {false, true})
    {
        // A starting value that is neither 0 nor the right answer shows that the count is really
        // written.
        unsigned count = 9;
        EXPECT_EQ(0, qxDgnFile_countCells(&count, path("parts.cel").c_str(), cellsOnly));
        EXPECT_EQ(2u, count) << cellsOnly;
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(QX_ERROR, qxDgnFile_countCells(nullptr, path("parts.cel").c_str(), false));
    unsigned count = 0;
    EXPECT_EQ(QX_ERROR, qxDgnFile_countCells(&count, nullptr, false));
}

TEST_F(DgnFiles, DgnLibrariesByExactNameAndExtension)
{
    // Neither path needs to exist: the lookup compares names with this list. Only name and
    // extension count, so styles.dgnlib is found under another folder, while "levels.dgnlib" fails
    // on case and "Levels.dgn" on its extension.
    hostTesting::setDgnLibraries({L"/cfg/std/Levels.dgnlib", L"/cfg/std/styles.dgnlib"});
    struct Case { const wchar_t* file; bool want; } cases[] = {
        {L"Levels.dgnlib", true}, {L"/elsewhere/styles.dgnlib", true}, {L"levels.dgnlib", false},
        {L"Levels.dgn", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.want, qxDgnFile_dgnLibExists(c.file)) << (c.file ? c.file : L"null");
}

} // namespace
