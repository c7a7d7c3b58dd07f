// The colour-table check: passing a standard table, attaching one with the element colour
// indexes kept or remapped in every model, the questions on the way and the summary.
#include <array>
#include <fstream>
#include <string>
#include <vector>
#include "colourTable.h"
#include "common/tempFolder.h"
#include "conformChangeCriteria.h"
#include "dialogResources.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlColorTable.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxListBox.h"
#include "qxTChar.h"

namespace colourfixtest {

namespace fs = std::filesystem;
using Table = std::array<unsigned char, 768>;
typedef std::basic_string<TChar> TString;

// Joins three resource arrays, the program's dialogs, the criteria dialog's and the message
// boxes', into one table for attachApplication. Both statics are filled on the first call and live
// until the program ends. The table holds a pointer into the storage of entries, so nothing may be
// added to the vector once the table is built.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(dialogResources_entries, dialogResources_entries + dialogResources_entryCount);
        all.insert(all.end(), conformChangeCriteria_resources,
                   conformChangeCriteria_resources + conformChangeCriteria_resourceCount);
        all.insert(all.end(), QXLIB_DIALOG_msgBoxResources,
                   QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Allows four units for each wide character plus one for the end: a path of 10 characters gets a
// buffer of 41 and a limit of 40. The vector starts zeroed and the last unit lies beyond the
// limit, so the text handed back is terminated even when the conversion fills its whole limit.
TString toT(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

// Entry i is the grey (i, i, i), three bytes each, which makes 768 bytes for 256 entries.
// Neighbouring greys are one step apart in every channel, so each grey between the ends has two
// equally near neighbours.
Table ramp()
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = static_cast<unsigned char>(i);
    return t;
}

/* the ramp with the entries made red */
Table redAt(std::initializer_list<int> entries)
{
    // Entry i takes up bytes 3i to 3i + 2, so entry 5 becomes 250, 0, 0 in bytes 15 to 17. The
    // entries have to lie in 0 to 255. The other entries stay as in the ramp, so two tables differ
    // exactly where their lists do.
    Table t = ramp();
    for (int i : entries)
    {
        t[3 * i] = 250;
        t[3 * i + 1] = t[3 * i + 2] = 0;
    }
    return t;
}

// The two colour indexes read back from one element. Both start at 0, which is also what a line,
// having no fill, is expected to give for fill.
struct Colours
{
    UInt32 colour = 0, fill = 0;
    bool   operator==(const Colours&) const = default;
};
// Lets the test framework print both indexes when a comparison fails, in place of the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const Colours& c)
{
    return out << "colour " << c.colour << " fill " << c.fill;
}

// Holds one value for each activation reported, in order. It lives outside the fixture because the
// callback is a plain function with no pointer to the test; a test that uses it has to clear it
// first.
std::vector<bool> s_switchingSeen;

// Reads the switching flag at the moment the host reports the change. Reading it after the attach
// would be too late, since the flag is down again by then. Other kinds of model change are
// ignored.
void recordModelChange(DgnModelRefP, int changeType)
{
    if (changeType == MODEL_CHANGE_ACTIVE)
        s_switchingSeen.push_back(colourTable_isSwitchingModel());
}

/* plan.dgn: design models Default, Second and Third and a sheet model, each design model
   with a line of colour 5, a line of colour 7 and a shape of colour 3 filled with 5; the
   ramp as the active table; the tables std.tbl (the ramp) and red5.tbl (entry 5 red). */
class ColourFix : public ::testing::Test
{
protected:
    // Shared by all tests of the suite and attached once; each SetUp makes it the current
    // application again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    // Initialised from temp, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path               dir = temp.path();
    DgnFileP               file = nullptr;
    // Model ids, with index 0 for the default model. The first index of positions follows the same
    // order, which is how coloursAt pairs the two.
    std::vector<ModelId>   designs;
    ModelId                sheet = 0;
    /* per design model: the line of 5, the line of 7, the shape */
    std::vector<std::array<UInt32, 3>> positions;
    // Owns the characters that the cColourTablesP setting points to after configure(), so the text
    // has to stay in place for as long as the setting is read.
    TString                configured;
    // The saved values are taken while the test object is constructed, which is before SetUp
    // changes the settings.
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    bool                   savedGraphics = gSettings.graphicsMode;
    Int32                  savedPrompt = gSettings.dialog.prompts.enabled.iColourTableChanged;

    static void SetUpTestSuite()
    {
        // The suite can be set up more than once in a process, for instance when the tests are
        // repeated. The application attached the first time is then kept.
        if (app)
            return;
        app = hostTesting::attachApplication(L"COLOURFIXTEST", resources());
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "plan.dgn").wstring().c_str(), false));
        // The default model comes with the new file and has id 0. Only the other two design models
        // and the sheet are created, each call writing its id into its slot.
        designs = {0, 0, 0};
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&designs[1], file, L"Second", MODELTYPE_Normal, false, false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&designs[2], file, L"Third", MODELTYPE_Normal, false, false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&sheet, file, L"Sheet", MODELTYPE_Sheet, false, false));
        // Each model is made active before it is filled, because addLine and addFilledShape write
        // to whichever model is active. The braces evaluate from left to right, so the positions
        // come out as line, line, shape.
        for (ModelId id : designs)
        {
            activate(id);
            positions.push_back({addLine(5), addLine(7), addFilledShape(3, 5)});
        }
        // Tests start in the default model; without this the last one filled, Third, would stay
        // active.
        activate(0);
        Table start = ramp();
        ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(start.data()), L"start"));
        writeTable("std.tbl", ramp());
        writeTable("red5.tbl", redAt({5}));
        writeTable("wide.tbl", redAt({5, 252, 253, 254}));
        hostTesting::defineCfgVar(L"_USTN_PROJECTDATA", (dir.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        c.bAllowAnyColourTable = 0;
        // The tests use three values: 0 keeps the indexes, 1 remaps them without asking, and 2
        // puts the choice to the user in a radio dialog. A test that sets nothing therefore
        // remaps.
        c.iPromptColourTableRemap = 1;
        // With graphics off, a successful attach shows no message box, which is why most tests can
        // expect an empty list of boxes. The test of the attached prompt turns it on.
        gSettings.graphicsMode = false;
        gSettings.dialog.prompts.enabled.iColourTableChanged = 1;
        configure({"red5.tbl"});
    }

    void TearDown() override
    {
        // The callback and the switching flag are global, so both are reset here even when a test
        // stopped halfway through a switch.
        SystemCallback::SetModelChangeFunction(nullptr);
        colourTable_setSwitchingModel(false);
        qxDialogMsgBox_closeAll();
        // Puts back the old table list pointer while configured still exists; the member is
        // destroyed only after TearDown, so the setting never outlives its text.
        gSettings.config = savedConfig;
        gSettings.graphicsMode = savedGraphics;
        gSettings.dialog.prompts.enabled.iColourTableChanged = savedPrompt;
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
        hostTesting::clearAnswers();
    }

    // A failed assertion leaves only this function, not the test that called it, so the test
    // carries on with the model that was active before.
    void activate(ModelId id) { ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, id)); }

    // A table file is just the 768 bytes, with no header. Binary mode matters: grey 10 is made of
    // bytes of value 10, which text mode would expand to two bytes each on Windows and so shift
    // every later entry. The stream closes at the end of the function, so the file is complete
    // before it is read.
    void writeTable(const char* name, const Table& t)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(t.data()), t.size());
    }

    /* the configured list: the files' full paths */
    void configure(std::initializer_list<const char*> names)
    {
        std::wstring list;
        // The separator goes before each path except the first, so one name gives a bare path and
        // two give "first;second" with no empty item at either end.
        for (const char* n : names)
            list += (list.empty() ? L"" : L";") + (dir / n).wstring();
        // The text is replaced first and the setting pointed at it afterwards, since the
        // assignment may move the characters.
        configured = toT(list);
        gSettings.config.cColourTablesP = configured.data();
    }

    // The colour also sets the height of the line's end, so the lines of 5 and 7 run to (10, 5)
    // and (10, 7) and do not coincide. The result is the element's position in the model, which
    // coloursAt later reads from.
    UInt32 addLine(UInt32 colour)
    {
        MSElement el;
        DPoint3d  pts[2] = {{0, 0, 0}, {10, double(colour), 0}};
        mdlLine_create(&el, nullptr, pts);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, mdlModelRef_getActive());
    }

    // The fill is added to a descriptor, not to the plain element, so the shape is wrapped in one
    // first. The descriptor belongs to this function and is freed after the add; only the position
    // is handed back.
    UInt32 addFilledShape(UInt32 colour, UInt32 fill)
    {
        MSElement el;
        DPoint3d  pts[5] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}, {0, 0, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        MSElementDescr* dscr = nullptr;
        mdlElmdscr_new(&dscr, nullptr, &el);
        mdlElmdscr_addFill(&dscr, &fill);
        UInt32 pos = mdlElmdscr_addByModelRef(dscr, mdlModelRef_getActive());
        mdlElmdscr_freeAll(&dscr);
        return pos;
    }

    // Reads through the active model, so it switches to the wanted one and returns to the earlier
    // one afterwards. A failed read leaves both indexes at 0, which matches no element of the
    // fixture and so fails the comparison.
    Colours coloursAt(int model, int which)
    {
        const ModelId was = mdlModelRef_getModelID(mdlModelRef_getActive());
        activate(designs[size_t(model)]);
        MSElement el;
        Colours   c;
        if (mdlElement_read(&el, mdlModelRef_getActive(), positions[size_t(model)][size_t(which)]) == SUCCESS)
        {
            mdlElement_getSymbology(&c.colour, nullptr, nullptr, &el);
            mdlElement_getFillColor(&c.fill, &el);
        }
        activate(was);
        return c;
    }

    // Copies the active model's table into the byte array, which lets a test compare all 256
    // entries at once, including those the program leaves out of its own count.
    static Table activeTable()
    {
        Table t{};
        mdlColor_getColorTable(reinterpret_cast<RgbColorDef*>(t.data()), mdlModelRef_getActive());
        return t;
    }
};

// The ramp is active and equals the second table in the list. The first, red5.tbl, differs in
// entry 5, so the check passes only if it goes on after a mismatch.
TEST_F(ColourFix, AStandardActiveTablePassesWithoutAQuestion)
{
    configure({"red5.tbl", "std.tbl"});
    bool done = false;
    EXPECT_EQ(QX_SUCCESS, colourTable_checkActive(&done));
    EXPECT_TRUE(done);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(nullptr, mdlDialog_find(QXLIB_DIALOGID_MsgBoxListSelect, nullptr));
}

TEST_F(ColourFix, RefusedWithoutLookingAtTheTable)
{
    // Each row turns on one reason to refuse and leaves the other two off. With none of them on,
    // the same drawing would have red5.tbl attached, so an unchanged ramp shows that the reason
    // took effect.
    const struct
    {
        const char* what;
        bool        sheetActive, allowAny, noTables;
    } cases[] = {
        {"a sheet model", true, false, false},
        {"any table allowed", false, true, false},
        {"no table configured", false, false, true},
    };
    for (const auto& c : cases)
    {
        // All three conditions are set afresh in every round, so that no row inherits the one
        // before.
        activate(c.sheetActive ? sheet : 0);
        gSettings.config.bAllowAnyColourTable = c.allowAny;
        gSettings.config.cColourTablesP = c.noTables ? nullptr : configured.data();
        // Starts as true, so the later check for false proves that the call wrote its answer.
        bool done = true;
        EXPECT_EQ(QX_ERROR, colourTable_checkActive(&done)) << c.what;
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(ramp(), activeTable()) << c.what;
        EXPECT_TRUE(hostTesting::messageBoxes().empty()) << c.what;
    }
}

TEST_F(ColourFix, ReadOnlyModelIsNotTested)
{
    // The drawing is reopened from disk, so it has to be saved and the writable copy closed before
    // it can be opened read-only under the same path.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    mdlSystem_closeDesignFile();
    DgnFileP readOnly = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&readOnly, (dir / "plan.dgn").wstring().c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(readOnly, 0));
    ASSERT_TRUE(mdlModelRef_isReadOnly(mdlModelRef_getActive()));
    bool done = true;
    EXPECT_EQ(QX_ERROR, colourTable_checkActive(&done));
    EXPECT_FALSE(done);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // The handle from SetUp went with the closed drawing; the member now names the one that
    // TearDown will close.
    file = readOnly;
}

TEST_F(ColourFix, KeepingIndexesAttachesWithoutAQuestionAndCountsTheFirst253Entries)
{
    gSettings.config.iPromptColourTableRemap = 0;
    configure({"wide.tbl"});
    activate(designs[1]);
    bool attached = false;
    // The counts start at -1, a value the call cannot produce, so a 0 for remapped has to come
    // from the call itself.
    int  differing = -1, remapped = -1, models = -1;
    const Table before = activeTable();
    ASSERT_EQ(QX_SUCCESS, colourTable_attachStandard(configured.c_str(), before.data(), &attached, &differing,
                                                     &remapped, &models));
    EXPECT_TRUE(attached);
    EXPECT_EQ(2, differing) << "entries 5 and 252; 253 and 254 are past the compared ones";
    EXPECT_EQ(0, remapped);
    EXPECT_EQ(1, models);
    // The whole table is attached, entries 253 and 254 included, although the count of differences
    // stops after entry 252.
    EXPECT_EQ(redAt({5, 252, 253, 254}), activeTable());
    // The indexes are untouched: the line still says 5 and the fill still says 5, so both now show
    // red.
    EXPECT_EQ((Colours{5, 0}), coloursAt(1, 0));
    EXPECT_EQ((Colours{3, 5}), coloursAt(1, 2));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // Uses the counts just returned, so the wording is tested with values from a real attach: one
    // model gives the sentence about the active model.
    MSWChar summary[512];
    colourTable_describeResult(summary, 512, differing, remapped, models);
    EXPECT_NE(std::wstring::npos, std::wstring(summary).find(L"Only the active model was processed in this file."));
}

TEST_F(ColourFix, RemappingRewritesOnlyColourFiveInEveryModelAndComesBackToTheModel)
{
    // Starting in Second tells a return to the starting model apart from a return to the default
    // one.
    activate(designs[1]);
    bool attached = false;
    int  differing = 0, remapped = 0, models = 0;
    // The old table has to be copied before the attach. It tells the remapping which colour an
    // index stood for, and the active table no longer does once it is replaced.
    const Table before = activeTable();
    ASSERT_EQ(QX_SUCCESS, colourTable_attachStandard(configured.c_str(), before.data(), &attached, &differing,
                                                     &remapped, &models));
    EXPECT_EQ(1, differing);
    EXPECT_EQ(6, remapped) << "a line and the shape's fill in each of three models";
    EXPECT_EQ(4, models) << "the sheet is a model of the file too";
    EXPECT_EQ(designs[1], mdlModelRef_getModelID(mdlModelRef_getActive()));
    /* grey 5 is nearest grey 4 and grey 6; the lower index wins */
    for (int m = 0; m < 3; ++m)
    {
        // Only entry 5 changed. The line of 7 and the shape's outline of 3 keep their indexes
        // because those entries are the same in both tables, while the fill of 5 moves to 4 like
        // the line.
        EXPECT_EQ((Colours{4, 0}), coloursAt(m, 0)) << m;
        EXPECT_EQ((Colours{7, 0}), coloursAt(m, 1)) << m;
        EXPECT_EQ((Colours{3, 4}), coloursAt(m, 2)) << m;
    }
}

TEST_F(ColourFix, AskingToRemapAndCancelChangesNothing)
{
    gSettings.config.iPromptColourTableRemap = 2;
    const Table before = activeTable();
    // The order matters: the table is reset after each round but the elements are not, so the row
    // that remaps has to come last. Choice 0 keeps the indexes and choice 1 remaps them. The first
    // row picks remapping and then cancels, so the choice must have no effect.
    struct
    {
        int     button, choice;
        int     status;
        Colours line;
    } cases[] = {
        {QXLIB_ITEMID_MsgBoxCancel, 1, QX_ERROR, {5, 0}},
        {QXLIB_ITEMID_MsgBoxOK, 0, QX_SUCCESS, {5, 0}},
        {QXLIB_ITEMID_MsgBoxOK, 1, QX_SUCCESS, {4, 0}},
    };
    for (const auto& c : cases)
    {
        std::wstring title;
        // The dialog runs inside the attach call, so its answer is queued beforehand. The step
        // captures by reference, which works because it runs within the same round.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog* db) {
            title.resize(256);
            mdlWindow_titleGet(title.data(), 256, db);
            // Cuts the 256-character buffer at its terminator; otherwise the trailing zeros would
            // make the comparison with the expected title fail.
            title.resize(std::wcslen(title.c_str()));
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + c.choice,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, c.button);
        });
        // Starts as true so that cancelling has to clear it. The three counts are passed as null
        // here, which the call accepts.
        bool attached = true;
        EXPECT_EQ(c.status, colourTable_attachStandard(configured.c_str(), before.data(), &attached, nullptr, nullptr,
                                                       nullptr));
        EXPECT_EQ(L"Attach Correct Colour Table?", title);
        EXPECT_EQ(c.status == QX_SUCCESS, attached);
        EXPECT_EQ(c.status == QX_SUCCESS ? redAt({5}) : ramp(), activeTable());
        EXPECT_EQ(c.line, coloursAt(0, 0));
        // Puts the ramp back so that the next round again meets a table differing from red5.tbl in
        // entry 5.
        Table reset = ramp();
        mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(reset.data()), L"start");
    }
}

TEST_F(ColourFix, ASheetIsAttachedThroughItsDefaultModel)
{
    gSettings.config.iPromptColourTableRemap = 0;
    activate(sheet);
    // Cleared before the callback is registered, so that only the activations made by the attach
    // are counted.
    s_switchingSeen.clear();
    SystemCallback::SetModelChangeFunction(recordModelChange);
    const Table before = activeTable();
    bool attached = false;
    ASSERT_EQ(QX_SUCCESS,
              colourTable_attachStandard(configured.c_str(), before.data(), &attached, nullptr, nullptr, nullptr));
    EXPECT_TRUE(attached);
    // Two activations, both with the flag up. A missing return would leave one value, and a flag
    // raised late or dropped early would put a false among them.
    EXPECT_EQ((std::vector<bool>{true, true}), s_switchingSeen) << "to the default model and back";
    EXPECT_FALSE(colourTable_isSwitchingModel());
    EXPECT_EQ(sheet, mdlModelRef_getModelID(mdlModelRef_getActive()));
    EXPECT_EQ(redAt({5}), activeTable());
}

TEST_F(ColourFix, SeveralTablesAreChosenFromAList)
{
    // The ramp matches neither table and there are two to choose from, so the check has to ask.
    // With a single table configured it attaches without showing the list.
    configure({"wide.tbl", "red5.tbl"});
    int rows = 0;
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0)->rawItemP;
        rows = qxListBox_getNumRows(list);
        // Rows count from 0, so row 1 is red5.tbl. Had wide.tbl been taken, entries 252 to 254
        // would be red as well and the table comparison below would fail.
        hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListSelect, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 1);
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
    });
    bool done = true;
    EXPECT_EQ(QX_ERROR, colourTable_checkActive(&done)) << "the active table was no standard one";
    EXPECT_FALSE(done);
    EXPECT_EQ(2, rows);
    EXPECT_EQ(redAt({5}), activeTable());

    // The ramp is attached again because red5.tbl is now active and would pass as standard, so the
    // list would not appear a second time.
    Table reset = ramp();
    mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(reset.data()), L"start");
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxCancel);
    });
    EXPECT_EQ(QX_ERROR, colourTable_checkActive(&done));
    EXPECT_EQ(ramp(), activeTable()) << "cancel attaches nothing";
}

TEST_F(ColourFix, TheAttachedPromptCanBeSwitchedOff)
{
    // The box about the new table appears only with graphics on. The queued answer ticks its
    // toggle, which sets the prompt setting to 0.
    gSettings.graphicsMode = true;
    hostTesting::pushToggleAnswer(true);
    bool done = false;
    EXPECT_EQ(QX_ERROR, colourTable_checkActive(&done));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const auto& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(MSGBOX_OKCANCEL_TOGGLE_1301, box.id);
    EXPECT_EQ(L"New Colour Table Attached", box.title);
    EXPECT_EQ(L"Only one colour differs between the old colour table and the new one.\n\n6 elements had their colour "
              L"index remapped to match the new colour table.\n\nThere were 4 models processed in this file.",
              box.text);
    EXPECT_EQ(0, gSettings.dialog.prompts.enabled.iColourTableChanged);

    hostTesting::clearMessageBoxes();
    // Going back to the ramp makes the second check attach red5.tbl again, so the missing box
    // comes from the setting and not from a table that already passes.
    Table reset = ramp();
    mdlColor_attachColorTable(reinterpret_cast<const RgbColorDef*>(reset.data()), L"start");
    colourTable_checkActive(&done);
    EXPECT_TRUE(hostTesting::messageBoxes().empty()) << "switched off";
}

TEST_F(ColourFix, AMissingTableFileIsReported)
{
    // No such file was written to the folder. The path goes straight to the attach call, which has
    // to open it, so the failure happens there and not in the search through the configured list.
    configured = toT((dir / "gone.tbl").wstring());
    const Table before = activeTable();
    bool attached = true;
    EXPECT_NE(QX_SUCCESS, colourTable_attachStandard(configured.c_str(), before.data(), &attached, nullptr, nullptr,
                                                     nullptr));
    EXPECT_FALSE(attached);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(MSGBOX_OK_119, hostTesting::messageBoxes()[0].id);
    // Position 0 means that the text begins with the warning. The path follows it and changes with
    // the temporary folder, so it is not compared.
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: Could not attach standard colour table:\n '"));
    EXPECT_EQ(ramp(), activeTable());
}

// Needs no drawing, since the summary is built from the three counts alone. A count of 0 takes the
// plural, as the second row shows.
TEST(ColourSummary, SingularsPluralsAndTheCut)
{
    const struct
    {
        int          differing, remapped, models;
        size_t       size;
        std::wstring text;
    } cases[] = {
        {1, 1, 1, 512,
         L"Only one colour differs between the old colour table and the new one.\n\nOnly one element had its colour "
         L"remapped to match the new colour table.\n\nOnly the active model was processed in this file."},
        {3, 0, 2, 512,
         L"3 colours differ between the old colour table and the new one.\n\n0 elements had their colour index "
         L"remapped to match the new colour table.\n\nThere were 2 models processed in this file."},
        {3, 0, 2, 20, L"3 colours differ be"},
    };
    for (const auto& c : cases)
    {
        // The size counts the terminator: 20 leaves room for 19 characters, which is "3 colours
        // differ be". The comparison reads up to the terminator, so it has to fall within the
        // size.
        std::vector<MSWChar> out(c.size);
        colourTable_describeResult(out.data(), c.size, c.differing, c.remapped, c.models);
        EXPECT_EQ(c.text, out.data());
    }
}

} // namespace colourfixtest
