// The 32-bit builds' host adapters: level codes through the level library's model, text
// styles by callback, dimension-style names as UTF-8, clip lists as shapes, dimension-style
// and projection names. The other builds have only the projection name, which answers none.
#include <array>
#include <cstring>
#include "host/test_dgn_fixture.h"
#include "host/testingDgnFile.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxDgnFile.h"
#include "qxLevel.h"
#include "qxListModel.h"
#if QM_HOST_V8I
#include "v8iAdapters.h"
#endif

namespace {

// Builds small drawings, libraries and list models, calls the adapters on them and compares status
// and output. The preprocessor switch picks the tests: one for the builds without these adapters,
// the rest for the 32-bit host. Library files are written and saved first and then handed over by
// path, so the adapters meet them as a host would. Attached libraries outlive the test body, so
// teardown removes them before the base fixture closes down. Several outputs start with a marker
// value, which shows whether a failing call wrote to them.
class V8iAdapters : public dgntest::DgnFixture
{
protected:
    void TearDown() override
    {
#if QM_HOST_V8I
        // The level test leaves its library attached. Without this, its levels would still be
        // found by whichever test runs next.
        mdlLevelLibrary_detachAll();
#endif
        // An empty list undoes the text style test's setting, so its library styles do not turn up
        // in later lists.
        hostTesting::setDgnLibraries({});
        DgnFixture::TearDown();
    }
};

#if !QM_HOST_V8I

TEST_F(V8iAdapters, ProjectionNameIsNoneOutsideThe32BitBuilds)
{
    // The model does have a projection here, so the error below comes from the build and not from
    // a missing coordinate system.
    ASSERT_TRUE(hostTesting::setCoordinateSystem(model3d, L"UTM 33N"));
    wchar_t name[256] = L"untouched";
    EXPECT_EQ(QX_ERROR, qxDgnFile_getProjectionName(name, model3d));
    EXPECT_STREQ(L"untouched", name);
}

#else

// Kerb exists only in the library and Walls only in the drawing, so the code that comes back (77
// or 12) tells which table answered.
TEST_F(V8iAdapters, LevelCodeOfALibraryLevelComesFromTheLibrarysTable)
{
    std::wstring libPath = dgntest::wide(dir / "levels.dgnlib");
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
    DgnModelRefP libModel = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&libModel, lib, 0));
    LevelId spare = 0, kerb = 0, walls = 0;
    // Spare is not looked up below. Its code, 76, differs from Kerb's 77, so a lookup that hit the
    // wrong library level would show.
    ASSERT_EQ(SUCCESS, mdlLevel_create(libModel, L"Spare", 76, &spare));
    ASSERT_EQ(SUCCESS, mdlLevel_create(libModel, L"Kerb", 77, &kerb));
    // The library is attached by path further down, so its levels must be on disk before this file
    // object is freed. The ids stay usable afterwards as plain numbers.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 12, &walls));
    UInt32 direct = 0;
    ASSERT_NE(SUCCESS, mdlLevel_getCode(&direct, model3d, kerb));   // the drawing itself does not know it

    // without a library the drawing is its own level table
    EXPECT_EQ(model3d, qxLevel_getLevelTableModelRef(model3d));
    unsigned code = 0;
    // The library flag is set, but nothing is attached yet, so Kerb has nowhere to be found while
    // Walls still resolves in the drawing.
    EXPECT_EQ(QX_ERROR, qxLevel_getCodeFromIdExt(&code, model3d, kerb, true, false));
    EXPECT_EQ(QX_SUCCESS, qxLevel_getCodeFromIdExt(&code, model3d, walls, true, false));
    EXPECT_EQ(12u, code);

    ASSERT_EQ(SUCCESS, mdlLevelLibrary_attach(libPath.c_str()));
    DgnModelRefP table = qxLevel_getLevelTableModelRef(model3d);
    ASSERT_NE(model3d, table);
    // Kerb answers 77 through the library and fails when the search is switched off. Walls still
    // gives 12 with the library attached, so the library does not hide the drawing's own levels.
    struct Case
    {
        unsigned id;
        bool     searchLibrary;
        int      status;
        unsigned code;
    } cases[] = {{kerb, true, QX_SUCCESS, 77}, {kerb, false, QX_ERROR, 0}, {walls, true, QX_SUCCESS, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " library " << c.searchLibrary);
        // Cleared for each case, so the expected 0 of the failing one shows that no code was
        // written.
        code = 0;
        EXPECT_EQ(c.status, qxLevel_getCodeFromIdExt(&code, model3d, c.id, c.searchLibrary, false));
        EXPECT_EQ(c.code, code);
    }
    unsigned id = 0;
    // The reverse direction, with the library still attached: code 12 leads back to the drawing's
    // Walls.
    EXPECT_EQ(QX_SUCCESS, qxLevel_getIdFromCode(&id, model3d, 12, true, false));
    EXPECT_EQ(walls, id);
}

// STD is defined in both the drawing and the library but must be listed once. The drawing's styles
// come first, so the full list reads STD, Notes, Titles.
TEST_F(V8iAdapters, TextStylesOfTheSameNameFromTwoSourcesGiveOneRow)
{
    std::wstring libPath = dgntest::wide(dir / "styles.dgnlib");
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(lib, DGNTABLE_TextStyle, 1, L"STD", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(lib, DGNTABLE_TextStyle, 2, L"Titles", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
    hostTesting::setDgnLibraries({libPath});
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"STD", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 5, L"Notes", nullptr, 0));

    // The first case asks for library styles too and passes a dialog, and its cells carry an icon.
    // The second leaves out both, so Titles is missing and the icon stays 0. The dialog is just
    // the fixture's address, a non-null pointer with no real dialog behind it.
    struct Case
    {
        bool                      all;
        MSDialog*                 dialog;
        std::vector<std::wstring> rows;
        Int32                     icon;
    } cases[] = {{true, reinterpret_cast<MSDialog*>(this), {L"STD", L"Notes", L"Titles"}, -6306},
                 {false, nullptr, {L"STD", L"Notes"}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.all);
        ListModel* list = mdlListModel_create(1);
        ASSERT_EQ(QX_SUCCESS, qxListModel_getTextStyles(list, model3d, c.all, c.dialog));
        std::vector<std::wstring> rows;
        for (int i = 0; i < mdlListModel_getRowCount(list); ++i)
        {
            ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
            rows.push_back(mdlListCell_getDisplayText(cell));
            UInt32 type = 0;
            Int32 icon = 0;
            mdlListCell_getIcon(cell, &type, &icon);
            EXPECT_EQ(c.icon, icon) << rows.back();
            if (c.icon)
            {
                EXPECT_EQ(UInt32(RTYPE_Icon), type);
            }
        }
        EXPECT_EQ(c.rows, rows);
        mdlListModel_destroy(list, true);
    }

    // what the host may hand the callback
    ListModel* list = mdlListModel_create(1);
    // The callback is called directly from here on, with a context built by hand. The three calls
    // with a null argument must fail and leave the list empty.
    QXLISTMODEL_TextStylesContext context{list, nullptr};
    MdlTextStyle* style = nullptr;
    ASSERT_EQ(SUCCESS, mdlTextStyle_getByName(&style, nullptr, L"Notes", model3d, false));
    EXPECT_EQ(QX_ERROR, qxListModel_getTextStylesFunc(nullptr, 5, L"Notes", &context));
    EXPECT_EQ(QX_ERROR, qxListModel_getTextStylesFunc(style, 5, nullptr, &context));
    EXPECT_EQ(QX_ERROR, qxListModel_getTextStylesFunc(style, 5, L"Notes", nullptr));
    EXPECT_EQ(0, mdlListModel_getRowCount(list));
    // a name beyond 63 characters is cut, and the cut name counts as the same
    std::wstring longName(80, L'x');
    // 80 and 81 characters both shrink to the same 63. The second call has another id and still
    // succeeds without adding a row, so the name decides what is a duplicate, and a duplicate is
    // no error.
    EXPECT_EQ(QX_SUCCESS, qxListModel_getTextStylesFunc(style, 5, longName.c_str(), &context));
    EXPECT_EQ(QX_SUCCESS, qxListModel_getTextStylesFunc(style, 6, (longName + L"y").c_str(), &context));
    ASSERT_EQ(1, mdlListModel_getRowCount(list));
    EXPECT_EQ(std::wstring(63, L'x'), mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(
                                          mdlListModel_getRowAtIndex(list, 0), 0)));
    mdlTextStyle_free(style);
    mdlListModel_destroy(list, true);
}

/* The 8-bit value of a cell, or "(none)". */
std::string monoValue(ListModel* list, int row)
{
    MSValueDescr value{};
    ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0);
    // The format is tested before the pointer is read as char text, since a value of another
    // format would be misread.
    if (mdlListCell_getValue(cell, &value) != SUCCESS || value.formatType != FMT_STRING)
        return "(none)";
    return static_cast<const char*>(value.value.pVal);
}

TEST_F(V8iAdapters, DimensionStyleNamesBecomeUtf8)
{
    ASSERT_EQ(SUCCESS, DimensionStyle::Create(L"Cotes \u00e9", file)->Add());
    ASSERT_EQ(SUCCESS, DimensionStyle::Create(L"Axes", file)->Add());
    ListModel* list = mdlListModel_create(1);
    // The list goes in by address, so the adapter can replace it; the null check comes before any
    // use.
    ASSERT_EQ(QX_SUCCESS, qxListModel_getDimStyles(&list, model3d, false, nullptr));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, mdlListModel_getRowCount(list));
    // Axes was added second and stands first.
    EXPECT_EQ("Axes", monoValue(list, 0));   // sorted
    EXPECT_EQ("Cotes \xc3\xa9", monoValue(list, 1));
    Int32 id = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, 1), 0), 0, &id));
    EXPECT_NE(0, id);
    mdlListModel_destroy(list, true);

    // only the rows asked for, and only wide strings
    list = mdlListModel_create(1);
    // Three one-letter names whose UTF-8 forms differ in the last byte: c3 a0, c3 a8 and c3 ac. A
    // conversion of the wrong row would therefore be noticed.
    for (const wchar_t* name : {L"\u00e0", L"\u00e8", L"\u00ec"})
    {
        ListRow* row = mdlListRow_create(list);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
        mdlListModel_addRow(list, row);
    }
    ListRow* number = mdlListRow_create(list);
    mdlListCell_setLongValue(mdlListRow_getCellAtIndex(number, 0), 7);
    mdlListModel_addRow(list, number);
    // Column 0, from row 1 up to but not including row 2, so just the middle name is converted.
    EXPECT_EQ(QX_SUCCESS, qxListModel_wideCharToMono(list, 0, 1, 2));
    EXPECT_EQ("(none)", monoValue(list, 0));
    EXPECT_EQ("\xc3\xa8", monoValue(list, 1));
    EXPECT_EQ("(none)", monoValue(list, 2));
    // An end of -1 runs through the last row. That takes in the numeric row, which must neither
    // fail the call nor lose its 7.
    EXPECT_EQ(QX_SUCCESS, qxListModel_wideCharToMono(list, 0, 0, -1));
    EXPECT_EQ("\xc3\xa0", monoValue(list, 0));
    EXPECT_EQ("\xc3\xac", monoValue(list, 2));
    long seven = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(mdlListRow_getCellAtIndex(number, 0), &seven));
    EXPECT_EQ(7, seven);
    EXPECT_EQ(QX_ERROR, qxListModel_wideCharToMono(nullptr, 0, 0, -1));
    mdlListModel_destroy(list, true);
}

/* The points of each shape of the chain. */
std::vector<std::vector<DPoint3d>> shapesOf(MSElementDescr* chain, DgnModelRefP model)
{
    std::vector<std::vector<DPoint3d>> shapes;
    for (MSElementDescr* d = chain; d; d = d->h.next)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(SHAPE_ELM, mdlElement_getType(&d->el));
        DPoint3d points[16];
        // Goes in as the room in the array and comes back as the number of points extracted.
        int count = 16;
        EXPECT_EQ(SUCCESS, mdlLinear_extract(points, &count, &d->el, model));
        shapes.emplace_back(points, points + count);
    }
    return shapes;
}

// The entries are declared back to front, so that each can point to the next: range, then the
// unknown kind 7, then polygon. Three entries give two shapes, in list order, with the unknown one
// passed over.
TEST_F(V8iAdapters, ClipListBecomesShapes)
{
    DPoint2d triangle[] = {{0, 0}, {4, 0}, {2, 3}};
    ClipListEntry polygon{CLIPLIST_POLYGON, {}, 3, triangle, nullptr};
    ClipListEntry other{7, {}, 0, nullptr, &polygon};
    ClipListEntry range{CLIPLIST_RANGE, {{1, 2, 5}, {6, 8, 9}}, 0, nullptr, &other};

    // Starts as a non-null marker, so the null expected in the failing cases below proves that the
    // adapter cleared it.
    MSElementDescr* out = reinterpret_cast<MSElementDescr*>(this);
    EXPECT_EQ(SUCCESS, qxClip_toElement(&out, &range));
    std::vector<std::vector<DPoint3d>> shapes = shapesOf(out, model3d);
    ASSERT_EQ(2u, shapes.size());
    std::vector<std::array<double, 3>> box, tri;
    for (const DPoint3d& p : shapes[0])
        box.push_back({p.x, p.y, p.z});
    for (const DPoint3d& p : shapes[1])
        tri.push_back({p.x, p.y, p.z});
    // The corners (1,2,5) and (6,8,9) become a rectangle at z 0 that repeats its first point, five
    // points in all. The polygon's three points come back as given, with no closing point.
    EXPECT_EQ((std::vector<std::array<double, 3>>{{1, 2, 0}, {6, 2, 0}, {6, 8, 0}, {1, 8, 0}, {1, 2, 0}}), box);
    EXPECT_EQ((std::vector<std::array<double, 3>>{{0, 0, 0}, {4, 0, 0}, {2, 3, 0}}), tri);
    mdlElmdscr_freeAll(&out);

    // nothing to make: an empty list, or only entries that are no clip area
    ClipListEntry bare{CLIPLIST_POLYGON, {}, 3, nullptr, nullptr};
    const ClipListEntry* nothing[] = {nullptr, &bare};
    for (const ClipListEntry* clips : nothing)
    {
        out = reinterpret_cast<MSElementDescr*>(this);
        EXPECT_EQ(QX_ERROR, qxClip_toElement(&out, clips));
        EXPECT_EQ(nullptr, out);
    }
    EXPECT_EQ(QX_ERROR, qxClip_toElement(nullptr, &range));
}

TEST_F(V8iAdapters, DimensionStyleName)
{
    // The style is never added to the file, so the name has to come from the object itself.
    DimensionStylePtr roads = DimensionStyle::Create(L"Roads", file);
    char name[512] = "untouched";
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getName(name, roads.get()));
    EXPECT_STREQ("Roads", name);
    EXPECT_EQ(QX_ERROR, qxDimStyle_getName(nullptr, roads.get()));
    // The successful call above replaced the marker, so it is put back before the null style is
    // tried.
    strcpy(name, "untouched");
    EXPECT_EQ(QX_ERROR, qxDimStyle_getName(name, nullptr));
    EXPECT_STREQ("untouched", name);
}

// Both entry points must fail and leave the buffer alone while the model has no coordinate system,
// whichever way the flag is set. Once there is one, a null buffer is still an error.
TEST_F(V8iAdapters, ProjectionNameOfTheModelsCoordinateSystem)
{
    char name[256] = "untouched";
    EXPECT_EQ(QX_ERROR, qxDgnFile_getProjectionName(name, model3d, true));
    EXPECT_EQ(QX_ERROR, msapiDgnFile_getProjectionName(name, model3d, false));
    EXPECT_STREQ("untouched", name);

    ASSERT_TRUE(hostTesting::setCoordinateSystem(model3d, L"UTM 33N"));
    EXPECT_EQ(QX_SUCCESS, qxDgnFile_getProjectionName(name, model3d, true));
    EXPECT_STREQ("UTM 33N", name);
    EXPECT_EQ(QX_ERROR, qxDgnFile_getProjectionName(nullptr, model3d, true));
    EXPECT_EQ(QX_ERROR, msapiDgnFile_getProjectionName(nullptr, model3d, true));

    // a long name is cut to 255 characters
    ASSERT_TRUE(hostTesting::setCoordinateSystem(model2d, std::wstring(300, L'n')));
    char longName[300] = "";
    EXPECT_EQ(QX_SUCCESS, msapiDgnFile_getProjectionName(longName, model2d, true));
    // With the terminator that makes 256 bytes, the size of the name buffer above.
    EXPECT_EQ(255u, strlen(longName));
}

#endif

} // namespace
