// The watermark information dialog's texts from a record: kind, status, the explanation of
// what the watermark certifies, and the checking-flags list.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <string>
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxListModel.h"
#include "qxTChar.h"
#include "watermarkDialog.h"
#include "wmwrite/wmwriteFixture.h"

namespace wmdialogtext {

using wmtest::Record;

// Widens the text one character at a time and writes a terminator after each, stopping one short
// of the size: with size 4, "abcd" becomes "abc". An empty text writes nothing at all, so the
// buffer keeps its old content.
void setT(TChar* out, size_t size, const char* text)
{
    for (size_t i = 0; i + 1 < size && *text; ++i, ++text)
    {
        out[i] = TChar(*text);
        out[i + 1] = 0;
    }
}
// Takes the size from the array and clears it first, so that an empty text really empties the
// field. Table rows with an empty product version depend on this, because the record still holds
// the previous row's value.
template <size_t N> void setT(TChar (&out)[N], const char* text)
{
    out[0] = 0;
    setT(out, N, text);
}

// Makes a std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string field(const char* f) { return f; }

/* the newer product's certification of the master model only */
void fillNew(WATERMARK_INFO* w)
{
    *w = {};
    w->version = WATERMARK_VERSION_INFO;
    w->state = 1;
    // Bit 0x2 is left out, so references do not count as checked until a test adds it.
    w->optionWord = 0x1 | 0x80 | 0x200 | 0x400;
    w->modelCount = 1;
    // Stands for no nesting limit: the information text mentions a nesting depth only once a test
    // sets a real one.
    w->refNestingDepth = -1;
    w->certificationTime = 1700000000u;
    setT(w->productVersion, "8.01.69");
    setT(w->user, "Ann Smith");
    setT(w->featureTables, "Roads");
}

// Tests change the record w, call fill to turn it into dialog texts, and read those from the
// global watermarkDialog_state. The record lasts for a whole test, so a table row has to set each
// field it depends on or start again from fillNew.
class DialogText : public wmtest::Watermarks
{
protected:
    Record w;
    void   SetUp() override
    {
        wmtest::Watermarks::SetUp();
        fillNew(w.get());
    }
    // Without a model the active one is used. The position 100 is a made-up value that needs no
    // cell in the file; it comes back as the dialog's filePos.
    void fill(DgnModelRefP model = nullptr)
    {
        ASSERT_EQ(0, watermarkInfo_copyToDialog(w.get(), 100, model ? model : mdlModelRef_getActive()));
    }
    std::string info() const { return watermarkDialog_state.information; }
};

TEST_F(DialogText, KindNamesTheProgramThatPlacedTheWatermark)
{
    struct Case
    {
        // With bit 0x1 set, 0x8 makes the kind a digital signature, and 0x10 on top of it a
        // transient one. Without bit 0x1 the same bits, as in 0x0018, still give a certification
        // stamp.
        UInt16      options;
        // A product version is quoted in the kind as it stands. When it is empty, the program has
        // to be worked out from the option bits, the record version, the state and the self hash.
        const char* productVersion;
        UInt16      version;
        Int16       state;
        bool        selfHash;
        const char* kind;
    } cases[] = {
        {0x0001, "8.01.69", 421, 1, false, "Certification Stamp from Quillmarsh v8.01.69"},
        {0x0019, "8.01.69", 421, 1, false, "Transient Digital Signature from Quillmarsh v8.01.69"},
        {0x0018, "8.01.69", 421, 1, false, "Certification Stamp from Quillmarsh v8.01.69"},   /* no bit 0 */
        {0x0001, "", 421, 0, false, "Certification Stamp from Kestrand Server v4.2 or higher"},
        {0x0401, "", 421, 1, false, "Certification Stamp from Quillmarsh v6.04.10"},
        {0x0201, "", 421, 1, false, "Certification Stamp from Quillmarsh v6.04.03 or higher"},
        {0x0101, "", 421, 1, false, "Certification Stamp from Quillmarsh v6.04.02 or higher"},
        {0x0081, "", 421, 1, false, "Certification Stamp from Quillmarsh v6.03.06 or higher"},
        {0x0001, "", 421, 1, true, "Certification Stamp from Kestrand Server v5.00.56 or higher"},
        {0x0009, "", 556, 2, true, "Digital Signature from Kestrand Server v5.6 or higher"},
        {0x0000, "", 300, 1, false, "Certification Stamp from Kestrand Server v4"},
    };
    // The rows share one record, so all five inputs are written each time; a value left from the
    // row before could change the program that is named.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        w->optionWord = c.options;
        setT(w->productVersion, c.productVersion);
        w->version = c.version;
        w->state = c.state;
        w->selfHashPresent = c.selfHash;
        fill();
        EXPECT_EQ(c.kind, field(watermarkDialog_state.kind));
    }
}

// Shows which finding wins in state 2: a past expiry comes before tampering, tampering before a
// plain file change. An expiry still in the future does not count as expired.
TEST_F(DialogText, StatusFollowsTheStateAndItsNotes)
{
    // Taken relative to the present, one hour back and one day ahead, so that the rows hold
    // whenever the test is run.
    const UInt32 past = UInt32(std::time(nullptr) - 3600), future = UInt32(std::time(nullptr) + 86400);
    struct Case
    {
        Int16       state;
        UInt32      expiry;
        UInt8       tampered;
        const char* productVersion;
        // Matters for the rows with product version 8.00.81: the values 0 and 3 leave the validity
        // undetermined, while 1 alone gives OK.
        UInt32      runFlags;
        const char* status;
        const char* note;   /* in the information text, or null */
    } cases[] = {
        {1, 0, 0, "8.01.69", 0, "OK", nullptr},
        {0, 0, 0, "8.01.69", 0, "INVALID", nullptr},
        {2, past, 0, "8.01.69", 0, "WATERMARK EXPIRED", "\nThis watermark expired on: "},
        {2, past, 1, "8.01.69", 0, "WATERMARK EXPIRED", "\nThis watermark expired on: "},
        {2, 0, 1, "8.01.69", 0, "FAILED: TAMPERED WATERMARK", "\nThis watermark was tampered with on: "},
        {2, future, 0, "8.01.69", 0, "FILE MODIFIED", "\nThis watermark was invalidated by design file changes on: "},
        {4, 0, 0, "8.01.69", 0, "CONFORM FAILED", "This watermark was invalidated on "},
        {1, 0, 0, "8.00.81", 0, "UNDETERMINED",
         "\nThe validity of this watermark cannot be determined. Press the 'More Info' button.\n"},
        {1, 0, 0, "8.00.81", 3, "UNDETERMINED", "The validity of this watermark cannot be determined."},
        {1, 0, 0, "8.00.81", 1, "OK", nullptr},   /* compared and accepted */
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.state));
        w->state = c.state;
        w->expiryTime = c.expiry;
        w->tampered = c.tampered;
        w->invalidationTime = 1700000100u;
        w->runFlags = c.runFlags;
        setT(w->productVersion, c.productVersion);
        fill();
        EXPECT_EQ(c.status, field(watermarkDialog_state.status));
        // Rows without a note still check something: the sentence about undetermined validity must
        // be missing from their text.
        if (c.note)
        {
            EXPECT_NE(std::string::npos, info().find(c.note)) << info();
        }
        else
            EXPECT_EQ(std::string::npos, info().find("The validity of this watermark")) << info();
    }
    // The dialog still holds the result of the table's last row, which ended as OK.
    EXPECT_EQ("OK", field(watermarkDialog_state.status));
    w->expiryTime = 0;
    fill();
    EXPECT_EQ("No Expiry", field(watermarkDialog_state.expiry));
    EXPECT_EQ(100u, watermarkDialog_state.filePos);
}

TEST_F(DialogText, AWatermarkOfAReferenceIsUnverified)
{
    DgnFileP refFile = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
    // The file is saved and its object released before the attachment below refers to it by name.
    mdlDgnFileObj_free(&refFile);
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), L"ref.dgn", nullptr, L"Survey", nullptr, 1.0, 0));
    // The same record that reads OK for the active model gets the suffix when it is shown for a
    // reference.
    fill(ref);
    EXPECT_EQ("OK (UNVERIFIED)", field(watermarkDialog_state.status));
    // The suffix is added to a failure as well and does not replace the reason for it.
    w->state = 2;
    w->tampered = 1;
    fill(ref);
    EXPECT_EQ("FAILED: TAMPERED WATERMARK (UNVERIFIED)", field(watermarkDialog_state.status));
}

TEST_F(DialogText, InformationExplainsWhatIsCertified)
{
    // Each row makes one change to the basic record and names a text that must appear and one that
    // must not. The model count includes the master: with bit 0x2 a count of 2 gives one attached
    // reference and 3 gives two, while without that bit a count of 3 still certifies the master
    // file only.
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        void (*change)(WATERMARK_INFO*);
        // An empty string is found in any text, so a row that leaves it empty tests only what must
        // be absent.
        const char* present;
        const char* absent;
    } cases[] = {
        {"master only", [](WATERMARK_INFO*) {},
         "This watermark certifies the integrity of the master design file only.\n",
         "attached reference"},
        {"references unchecked", [](WATERMARK_INFO* i) { i->modelCount = 3; },
         "This watermark certifies the integrity of the master design file only.\n", "attached reference"},
        {"one reference", [](WATERMARK_INFO* i) { i->optionWord |= 0x2; i->modelCount = 2; },
         "This watermark certifies the integrity of the master model and one attached reference model.\n",
         "nesting depth"},
        {"two references", [](WATERMARK_INFO* i) { i->optionWord |= 0x2; i->modelCount = 3; },
         "This watermark certifies the integrity of the master model and 2 attached reference models.\n",
         "master design file only"},
        {"nesting depth", [](WATERMARK_INFO* i) { i->optionWord |= 0x2; i->modelCount = 3; i->refNestingDepth = 2; },
         "This watermark only certifies reference files to a nesting depth of 2.\n", nullptr},
        {"clipped and ignored", [](WATERMARK_INFO* i) {
             // 0x42 joins 0x2, which counts the references as checked, with 0x40, which the
             // sentence about clipped regions needs together with the checksum option.
             i->optionWord |= 0x42; i->modelCount = 2; i->checksumOptionWord |= 0x80; },
         "This watermark certifies the conformance and integrity of only visible parts of the reference files and "
         "not clipped or masked regions.\n",
         "including clipped"},
        {"hidden models", [](WATERMARK_INFO* i) {
             // The number in the sentence comes from hiddenModels, not from modelCount, which
             // stays at 2 here.
             i->optionWord |= 0x2; i->modelCount = 2; i->hiddenModels = 3; i->checksumOptionWord |= 0x200; },
         "This watermark certifies the conformance and integrity of all visible models and not the 3 hidden "
         "models.\n",
         nullptr},
        {"no raster", [](WATERMARK_INFO* i) { i->optionWord |= 0x4000; },
         "This watermark does not certify the integrity of raster images nor raster reference files.\n",
         "all raster images"},
        {"settings", [](WATERMARK_INFO* i) { i->optionWord |= 0x4; },
         "This watermark certifies the integrity of all visible elements and graphical settings.\n",
         "not design file settings"},
        {"digest", [](WATERMARK_INFO* i) { i->digestMismatch = 1; },
         "\nWatermark may have been tampered with. The internal data has changed since it was originally "
         "certified.\n",
         nullptr},
        {"dictionaries", [](WATERMARK_INFO*) {},
         "\nThis watermark was certified against the following dictionaries:\nRoads\n", "Digital Signature"},
        {"signature reason", [](WATERMARK_INFO* i) { i->optionWord |= 0x8; },
         "This Digital Signature was placed for the following reason(s):\nRoads", "following dictionaries"},
        {"markers left out", [](WATERMARK_INFO* i) { i->optionWord |= 0x100; }, "", "Marker cells belonging"},
        {"lists", [](WATERMARK_INFO* i) { setT(i->excludedCells, "NORTH"); setT(i->excludedRefFiles, "a.dgn"); },
         "\nThe following cells were excluded from the certification process:\n 'NORTH'\n", nullptr},
        {"placing host", [](WATERMARK_INFO* i) {
             // Just the first and last parts are set; the two between are zero from fillNew, which
             // gives v10.0.0.7.
             setT(i->hostProduct, "Host"); i->placingVersion[0] = 10; i->placingVersion[3] = 7; },
         "\nThis watermark was placed with Host v10.0.0.7\n", "V8i or earlier"},
        {"old product", [](WATERMARK_INFO* i) { setT(i->productVersion, "8.00.81"); },
         "\nThis watermark was placed with MicroStation V8i or earlier.\n", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the basic record again, because the changes mostly add bits and would
        // otherwise pile up from row to row.
        fillNew(w.get());
        c.change(w.get());
        fill();
        EXPECT_NE(std::string::npos, info().find(c.present)) << info();
        if (c.absent)
        {
            EXPECT_EQ(std::string::npos, info().find(c.absent)) << info();
        }
    }
}

// Ignored levels given by pattern expand to a list longer than any fixed line: the section
// is written whole, not left out.
TEST_F(DialogText, ALongIgnoredLevelsListKeepsItsSection)
{
    std::wstring expected;
    for (int i = 0; i < 80; ++i)
    {
        wchar_t name[64];
        std::swprintf(name, 64, L"Road-surface-marking-layer-%03d", i);
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, name, UInt32(100 + i), &id));
        // The comma goes before each name but the first, as in the list that the dialog is
        // expected to write.
        expected += (expected.empty() ? L"" : L",") + std::wstring(name);
    }
    // Makes sure that the input is long enough to matter: 80 names of 30 characters and 79 commas
    // come to 2479.
    ASSERT_GT(expected.size(), 2048u);
    // The setting is global, so it is saved here and put back right after the call. A failed
    // assertion inside fill leaves only fill, so the restoring line is still reached.
    const Int32 wildcards = gSettings.config.iWildcardType;
    gSettings.config.iWildcardType = 1;
    setT(w->ignoredLevels, "Road-*");
    // The levels were created in this model, so the pattern has to be expanded against it and not
    // against the active model by default.
    fill(model3d);
    gSettings.config.iWildcardType = wildcards;
    const std::string text = info();
    // Only the heading and the first name are looked for, since the full list is longer than the
    // 1499 characters that the dialog's text can hold.
    const size_t at = text.find("The following levels were ignored completely:\n 'Road-surface-marking-layer-000,");
    EXPECT_NE(std::string::npos, at) << text;
}

// Fills several lists at once so that their sections together overrun the information text. The
// result must be cut at 1499 characters, which with the terminator makes 1500, and must still end
// properly for strlen to find that length.
TEST_F(DialogText, InformationIsCutToTheDialogsText)
{
    std::string longList(250, 'x');
    setT(w->excludedCells, longList.c_str());
    setT(w->excludedLevels, std::string(500, 'y').c_str());
    setT(w->excludedRefFiles, std::string(500, 'z').c_str());
    setT(w->featureTables, longList.c_str());
    fill();
    EXPECT_EQ(1499u, std::strlen(watermarkDialog_state.information));
}

// Checks the flags list twice, as comma-separated text for two settings of the option words, and
// then as the two-column model built from the second text.
TEST_F(DialogText, FlagsListHasEveryRowInOrderWithInvertedChecks)
{
    wmtest::fillCertification(w.get());
    TChar list[4096];
    watermarkDialog_buildFlagsList(list, 4096, w.get());
    std::wstring text = wmtest::W(list);
    EXPECT_EQ(0u, text.find(L"1,Contains version 6.04.10 additions,0,Watermark is a digital signature,")) << text;
    /* the checksum options of the fixture: font numbers checked, solid/hole cleared */
    EXPECT_NE(std::wstring::npos, text.find(L",1,Check font numbers,0,Check font names,")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L",1,Clear Solid/Hole,")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L",1,Check marker cells,0,Check dependency linkages,")) << text;
    /* 26 "value,label" pairs, the last without a trailing comma */
    EXPECT_TRUE(text.ends_with(L",1,Ignore hidden models")) << text;
    // 26 pairs are 52 fields, and 52 fields without a trailing comma have 51 separators.
    EXPECT_EQ(51, std::count(text.begin(), text.end(), L','));

    // Some checksum bits switch a check off, and the list shows the check and not the bit: setting
    // 0x1 turns the font numbers row from 1 to 0.
    w->checksumOptionWord |= 0x1;
    // Removes 0x200 and 0x400 and sets 0x100. The first row then names the older 4.01.00
    // additions, and the marker cells row turns to 0, as that bit leaves markers out.
    w->optionWord = (w->optionWord & ~0x600) | 0x100;
    watermarkDialog_buildFlagsList(list, 4096, w.get());
    text = wmtest::W(list);
    EXPECT_EQ(0u, text.find(L"1,Contains version 4.01.00 additions,")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L",0,Check font numbers,")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L",0,Check marker cells,")) << text;

    // Splits the text at the commas into rows of two cells. The callback turns the value in the
    // first cell into an on or off icon, and the label stays as the text of the second.
    ListModel* model = qxListModel_createFromStringAsList(list, nullptr, nullptr, nullptr, TEXT(","), nullptr, 2,
                                                          watermarkDialog_flagCellFunc);
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(26, mdlListModel_getRowCount(model));
    UInt32 type = 0;
    Int32  icon = 0;
    ListRow* first = mdlListModel_getRowAtIndex(model, 0);
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(first, 0), &type, &icon);
    EXPECT_EQ(WATERMARK_ICON_FlagOn, icon);
    EXPECT_EQ(std::wstring(L"Contains version 4.01.00 additions"),
              mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(first, 1)));
    // The second row, the digital signature flag, is 0 in the text and so must carry the off icon.
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, 1), 0), &type, &icon);
    EXPECT_EQ(WATERMARK_ICON_FlagOff, icon);
    // Index 25 is the last of the 26 rows; finding its label in the second cell shows that values
    // and labels have not slipped against each other on the way.
    EXPECT_EQ(std::wstring(L"Ignore hidden models"),
              mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, 25), 1)));
    mdlListModel_destroy(model, true);
}

} // namespace wmdialogtext
