// The feature row codec: a feature written as its fourteen lines and read back from them,
// and the rows older writers left (no Special_Flags, legacy key-in columns).
#include <cstring>
#include <cwctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "ftmIO.h"
#include "fteDialog.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxFeature.h"
#include "qxMath.h"

namespace rowcodectest {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using Lines = std::vector<std::string>;

// a row descriptor over wide copies of the lines (names of the stored column order)
class Row
{
public:
    // Slot i of the descriptor takes column i, so the order of the vector is the column order of
    // the row. The checks here are EXPECT because fatal gtest assertions need a function returning
    // void, which a constructor is not. A failed allocation is therefore reported and the loop
    // still runs.
    explicit Row(const std::vector<std::pair<std::wstring, std::string>>& columns)
    {
        EXPECT_EQ(0, fDict_allocSqlData(&row_, int(columns.size())));
        for (size_t i = 0; i < columns.size(); ++i)
        {
            // Code page 1252 has one byte per character, so as many wide characters as bytes plus
            // one for the terminator are enough: "Kerbs" gets a buffer of six. The resize then
            // cuts the string to the length the converter returned.
            std::wstring value(columns[i].second.size() + 1, L'\0');
            value.resize(qxData_wideFromCp1252Field(value.data(), value.size(), columns[i].second.c_str(),
                                                    columns[i].second.size()));
            // The wide value dies at the end of this iteration and the column names may die with
            // the caller's vector. The row is read later, so the descriptor needs its own copies
            // of both texts.
            EXPECT_EQ(0, fDict_allocSqlString(&row_, columns[i].first.c_str(), value.c_str(), int(i)));
        }
    }
    // Names are given by position, so a caller may pass fewer than FTMIO_COLUMNS lines but not
    // more: a longer vector would index past names[].
    static Row ofLines(const Lines& lines)
    {
        // These positions are what the tests below index by: 3 is the type, 4 and 5 are the id and
        // the parent's id, 7 the flag word, 8 the element-type info, 9 the extra info, and 10 to
        // 13 the four key-in pieces. A change of column order has to be made here and in those
        // indexes together.
        static const wchar_t* const names[FTMIO_COLUMNS] = {
            L"Feature", L"Description", L"Flags", L"Type", L"Id", L"ParentId", L"Match_Types", L"Special_Flags",
            L"ElmType_Info", L"Extra_Info", L"UserKeyin1", L"UserKeyin2", L"UserKeyin3", L"UserKeyin4"};
        std::vector<std::pair<std::wstring, std::string>> columns;
        for (size_t i = 0; i < lines.size(); ++i)
            columns.emplace_back(names[i], lines[i]);
        return Row(columns);
    }
    ~Row() { fDict_freeSqlData(&row_, true); }
    // Ownership moves with the pointers. The source is reset to a zero descriptor so that its
    // destructor does not free the buffers a second time. Declaring this constructor also removes
    // the implicit copy, so two rows cannot end up sharing one set of buffers.
    Row(Row&& other) noexcept : row_(other.row_) { other.row_ = MS_sqlda{}; }
    const MS_sqlda* get() const { return &row_; }

private:
    MS_sqlda row_{};
};

// Shared ground of the tests that need a drawing: a root group with id 3, a maker of features with
// id 7 under it, and a reader that checks two ways of loading against each other. With these ids a
// written row has "7" in its Id line and "3" in its ParentId line.
class RowCodec : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        root_ = std::make_unique<Feature>();
        root_->iFlags = QXFEATURE_FLAG_Group;
        root_->iId = 3;
    }
    // Builds the neutral feature that a case then changes. The settings given here are the ones a
    // plain row stands for: order LAST writes no "cko" section, and the three values of 1 are what
    // RowWithoutSpecialFlags expects from a row without flags. The parent is a bare pointer to
    // root_, so the feature must not outlive the fixture.
    std::unique_ptr<Feature> feature(int type)
    {
        auto f = std::make_unique<Feature>();
        f->dialog.iType = type;
        f->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        f->dialog.required.iGraphicCell = 1;
        f->dialog.required.iDraftScaleMode = f->dialog.required.iCellScaleMode = 1;
        f->iId = 7;
        f->pParent = root_.get();
        return f;
    }
    /* every row read twice: over a record of old bytes, and into a zero record as a load
       reads it (only what the row sets written); the two records are the same bytes */
    static std::unique_ptr<Feature> read(const Row& row, int* parentId = nullptr)
    {
        auto back = std::make_unique<Feature>();
        // Filling with 0xA5 exposes a field the copy forgets to write: it keeps the bytes A5 while
        // the other record holds zero there, and the comparison below fails. A record that began
        // as zero would hide the omission.
        std::memset(static_cast<void*>(back.get()), 0xA5, sizeof(Feature));
        // The parent's id comes back through the out parameter and not as a link in the record. A
        // test that saves the result again has to set pParent first.
        EXPECT_EQ(0, ftmIO_copyFeatureFromDB(back.get(), row.get(), parentId, nullptr, nullptr));
        // This record comes from the library's own heap and has to be released with
        // dlmSystem_mdlFree. Its zero bytes are a precondition of the fill, which is expected to
        // write just what the row sets.
        auto* filled = static_cast<Feature*>(dlmSystem_mdlCalloc(1, sizeof(Feature)));
        EXPECT_EQ(0, ftmIO_fillFeatureFromDB(filled, row.get(), nullptr, nullptr, nullptr));
        // The comparison covers the whole structure, including padding and the bytes behind the
        // terminator of each text. A text that was first long and then replaced by a shorter one
        // therefore has to be cleared to its end, not merely terminated.
        EXPECT_EQ(0, std::memcmp(filled, back.get(), sizeof(Feature))) << "the record filled from zero differs";
        dlmSystem_mdlFree(filled);
        return back;
    }
    std::unique_ptr<Feature> root_;
};

// Fourteen columns less the six leading ones (name, description, flags, type, id, parent) leave
// eight empty strings.
const Lines kEightEmpty(8);

// A start beyond the end gives an empty list. A row that came out too short then fails the
// comparison with kEightEmpty and does not form an iterator outside the vector.
Lines tail(const Lines& lines, size_t from)
{
    return from < lines.size() ? Lines(lines.begin() + long(from), lines.end()) : Lines{};
}

// One case of FeatureToLinesAndBack. The three functions run in the order of their fields: set
// changes a neutral feature, lines checks the text built from it, and back checks the record read
// from that text. A fault in writing is thus told apart from one in reading.
struct RoundTrip
{
    const char*                                    name;
    int                                            type;
    std::function<void(Feature&)>                  set;
    std::function<void(const Lines&)>              lines;
    std::function<void(const Feature&)>            back;
};

// Expected lines are spelled out literally because they are the stored format: a change to one of
// them means rows already saved may read differently. The cases share no state except what they
// add to the open drawing, such as the font entry.
const RoundTrip kRoundTrips[] = {
    {"group: type 0 and eight empty lines", QXFEATURE_TYPE_Linear,
     [](Feature& f) {
         // The flags line is the decimal sum of the bits. The group bit is 8, the value group rows
         // carry elsewhere in these tests, and the folder-open bit adds 16, which gives "24".
         f.iFlags = QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;
         std::strcpy(f.dialog.cNameA, "Kerbs");
         std::strcpy(f.dialog.cDescrA, "All kerbs");
     },
     [](const Lines& l) {
         // The feature was made with the linear type, yet the type line says 0: for a group the
         // writer ignores the type and leaves the matching and key-in columns empty.
         EXPECT_EQ((Lines{"Kerbs", "All kerbs", "24", "0", "7", "3"}), Lines(l.begin(), l.begin() + 6));
         EXPECT_EQ(kEightEmpty, tail(l, 6));
     },
     [](const Feature& f) {
         EXPECT_EQ(UInt32(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen), f.iFlags);
         EXPECT_STREQ("Kerbs", f.dialog.cNameA);
         EXPECT_STREQ("All kerbs", f.dialog.cDescrA);
     }},
    {"separator: only type, id and parent", QXFEATURE_TYPE_Separator,
     [](Feature& f) {
         // The flag and the name are set so that their absence can be seen. The writer must leave
         // the first three lines empty for a separator, and the record read back then has flags 0
         // and no name.
         f.iFlags = QXFEATURE_FLAG_Selected;
         std::strcpy(f.dialog.cNameA, "ignored");
     },
     [](const Lines& l) {
         EXPECT_EQ((Lines{"", "", "", "-5", "7", "3"}), Lines(l.begin(), l.begin() + 6));
         EXPECT_EQ(kEightEmpty, tail(l, 6));
     },
     [](const Feature& f) {
         EXPECT_EQ(QXFEATURE_TYPE_Separator, f.dialog.iType);
         EXPECT_EQ(0u, f.iFlags);
         EXPECT_STREQ("", f.dialog.cNameA);
     }},
    {"note: negative feature type", QXFEATURE_TYPE_Note,
     [](Feature& f) { std::strcpy(f.dialog.cNameA, "Callout"); },
     [](const Lines& l) { EXPECT_EQ("-7", l[3]); },
     [](const Feature& f) {
         EXPECT_EQ(QXFEATURE_TYPE_Note, f.dialog.iType);
     }},
    {"linear of element type 4: the element type goes through the type rule", QXFEATURE_TYPE_Linear,
     [](Feature& f) {
         // The Type column holds the element type here and not the feature type. The reader has to
         // derive the feature type from it: 4 becomes linear, as 2 becomes a cell and 17 a text in
         // other cases. Match_Types separately lists the element types that are ticked, here "4".
         f.dialog.required.iElementType = 4;
         f.dialog.required.bOpen = 1;
         f.dialog.checks.iElmTypes[4] = 1;
     },
     [](const Lines& l) {
         EXPECT_EQ("4", l[3]);
         EXPECT_EQ("4", l[6]);
     },
     [](const Feature& f) {
         EXPECT_EQ(QXFEATURE_TYPE_Linear, f.dialog.iType);
         EXPECT_EQ(4, f.dialog.required.iElementType);
         EXPECT_EQ(1, f.dialog.checks.iElmTypes[4]);
         EXPECT_EQ(1, f.dialog.required.bOpen);
     }},
    {"point cell with a cell-type check and both three-state settings", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // These values differ from the defaults set in feature(): graphic cell goes from 1 to 0,
         // and the two scale modes take 0 and 2, one on either side of 1. If the flag word lost
         // one of them, a default of 1 would show up in the checks. The word is stored as decimal
         // text, so 0x5092 is written as "20626".
         f.dialog.required.iElementType = 2;
         f.dialog.required.iGraphicCell = 0;
         f.dialog.checks.iCellType = 1;
         f.dialog.required.iDraftScaleMode = 0;
         f.dialog.required.iCellScaleMode = 2;
     },
     [](const Lines& l) { EXPECT_EQ(std::to_string(0x5092), l[7]); },
     [](const Feature& f) {
         EXPECT_EQ(QXFEATURE_TYPE_Cell, f.dialog.iType);
         EXPECT_EQ(0, f.dialog.required.iGraphicCell);
         EXPECT_EQ(1, f.dialog.checks.iCellType);
         EXPECT_EQ(0, f.dialog.required.iDraftScaleMode);
         EXPECT_EQ(2, f.dialog.required.iCellScaleMode);
     }},
    {"cell kind flags and cell checks travel in the flag word", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // The parts of the expected flag word are spelled out bit by bit. Together they make
         // 0x2072010, stored in decimal as "34021392". A bit moved in the writer must be moved in
         // the reader as well, or saved rows change their meaning.
         f.dialog.required.iElementType = 2;
         f.dialog.required.iCellFlags = 0x40 | QXSYMB_CELL_ANNOTATION;
         f.dialog.checks.iCellLibrary = 1;
         f.dialog.checks.iCellTags = 1;
         f.dialog.biCellTagsRequired = 1;
     },
     [](const Lines& l) { EXPECT_EQ(std::to_string(0x10 | 0x2000 | 0x10000 | 0x20000 | 0x40000 | 0x2000000), l[7]); },
     [](const Feature& f) {
         // The mask limits the comparison to the three cell kind bits under test. Since 0x80 is in
         // the mask but not in the expected value, the check also proves that this bit stays
         // clear; other bits of iCellFlags are not judged.
         EXPECT_EQ(0x40 | QXSYMB_CELL_ANNOTATION, f.dialog.required.iCellFlags & (0x40 | 0x80 | QXSYMB_CELL_ANNOTATION));
         EXPECT_EQ(1, f.dialog.checks.iCellLibrary);
         EXPECT_EQ(1, f.dialog.checks.iCellTags);
         EXPECT_EQ(1, f.dialog.biCellTagsRequired);
     }},
    {"extra info: a level range, key-in order, font and tag set all come back", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // Sets one item in each of the four sections range, cko, props and tags, so that the
         // separators between them are tested too.
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iLevelRange = 1;
         std::strcpy(f.dialog.cLevelRangeA, "KERB*");
         f.dialog.iCustomKeyinOrder = 3;
         f.dialog.checks.iTextFont = 1;
         std::strcpy(f.dialog.required.cFontNameA, "Arial");
         f.dialog.checks.biTagSets = 1;
         std::strcpy(f.dialog.required.cTagSetsA, "Kerbs");
         f.dialog.checks.biTagValues = 1;
         std::strcpy(f.dialog.required.cTagValuesA, "1.5`2");
     },
     [](const Lines& l) {
         // Items in the range section end with ";", those in props and tags with a full stop and a
         // blank, and a further ";" stands between sections. The tag value "1.5`2" holds a full
         // stop and is therefore quoted, while Arial and Kerbs are written bare.
         EXPECT_EQ("range:lv=KERB*;regex=0;;cko:3. ;props:ft=Arial. ;tags:set=Kerbs. values=\"1.5`2\". regex=0. ", l[9]);
     },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iLevelRange);
         EXPECT_STREQ("KERB*", f.dialog.cLevelRangeA);
         EXPECT_EQ(3, f.dialog.iCustomKeyinOrder);
         EXPECT_EQ(1, f.dialog.checks.iTextFont);
         EXPECT_STREQ("Arial", f.dialog.required.cFontNameA);
         EXPECT_EQ(1, f.dialog.checks.biTagSets);
         EXPECT_STREQ("Kerbs", f.dialog.required.cTagSetsA);
         EXPECT_EQ(1, f.dialog.checks.biTagValues);
         EXPECT_STREQ("1.5`2", f.dialog.required.cTagValuesA);
     }},
    {"size limit, and a font the model does not hold has no group", QXFEATURE_TYPE_Shape,
     [](Feature& f) {
         // The size is written without its fraction: 12.4 becomes "maxsize=12" and reads back as
         // 12.0, so this value does not survive a save exactly. The memory switch decides the key;
         // without it the limit is written as "maxcomps", as a later case shows.
         f.dialog.required.iElementType = 6;
         f.dialog.checks.iTextFont = 1;
         std::strcpy(f.dialog.required.cFontNameA, "NoSuchFont");
         f.dialog.checks.iMaxSize = 1;
         f.dialog.checks.biMaxSizeByMemory = 1;
         f.dialog.required.dMemorySizeKB = 12.4;
     },
     [](const Lines& l) { EXPECT_EQ("props:ft=NoSuchFont. maxsize=12. ", l[9]); },
     [](const Feature& f) {
         EXPECT_STREQ("NoSuchFont", f.dialog.required.cFontNameA);
         EXPECT_EQ(1, f.dialog.checks.iMaxSize);
         EXPECT_EQ(1, f.dialog.checks.biMaxSizeByMemory);
         EXPECT_EQ(12.0, f.dialog.required.dMemorySizeKB);
     }},
    {"a font numbered in the second range has group 1", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // The font has to be in the active file's font table before the row is built, since the
         // "ftgp" item is written for a font the drawing holds. An ASSERT in this lambda leaves
         // the lambda alone: after a failure the test still builds the lines and reports those as
         // well.
         ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(mdlModelRef_getActive()), DGNTABLE_Font,
                                                        300, L"Kerbfont", nullptr, 0));
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iTextFont = 1;
         std::strcpy(f.dialog.required.cFontNameA, "Kerbfont");
     },
     [](const Lines& l) { EXPECT_EQ("props:ft=Kerbfont. ftgp=1. ", l[9]); },
     [](const Feature& f) {
         EXPECT_STREQ("Kerbfont", f.dialog.required.cFontNameA);
         EXPECT_EQ(1, f.dialog.required.biFontType);
     }},
    {"component limit alone", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // With the memory switch left at 0, the same size check writes a component count. In the
         // other direction the key "maxcomps" must turn on the size check and leave the memory
         // switch off.
         f.dialog.required.iElementType = 2;
         f.dialog.checks.iMaxSize = 1;
         f.dialog.required.dComponentCount = 40;
     },
     [](const Lines& l) { EXPECT_EQ("props:maxcomps=40. ", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iMaxSize);
         EXPECT_EQ(0, f.dialog.checks.biMaxSizeByMemory);
         EXPECT_EQ(40.0, f.dialog.required.dComponentCount);
     }},
    {"tag count with a two-character operator", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // The operator follows the key's own "=" directly, so ">=" and 2 give "num=>=2". The
         // reader has to split at the first "=" and try two-character operators before single
         // ones; otherwise ">" would be taken and "=2" left as the number.
         f.dialog.required.iElementType = 2;
         f.dialog.checks.biTagCount = 1;
         f.dialog.required.iTagSetCountOperator = QXMATH_LOGIC_GreaterOrEqual;
         f.dialog.required.dTagSetCount = 2;
         f.dialog.iTagWildcardLevel = 1;
     },
     [](const Lines& l) { EXPECT_EQ("tags:num=>=2. regex=1. ", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.biTagCount);
         EXPECT_EQ(QXMATH_LOGIC_GreaterOrEqual, f.dialog.required.iTagSetCountOperator);
         EXPECT_EQ(2.0, f.dialog.required.dTagSetCount);
         EXPECT_EQ(1, f.dialog.iTagWildcardLevel);
     }},
    {"tag count with a one-character operator", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         f.dialog.required.iElementType = 2;
         f.dialog.checks.biTagCount = 1;
         f.dialog.required.iTagSetCountOperator = QXMATH_LOGIC_LessThan;
         f.dialog.required.dTagSetCount = 3;
     },
     [](const Lines& l) { EXPECT_EQ("tags:num=<3. regex=0. ", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(QXMATH_LOGIC_LessThan, f.dialog.required.iTagSetCountOperator);
         EXPECT_EQ(3.0, f.dialog.required.dTagSetCount);
     }},
    {"allowed values as the only tag check", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // Two layers of quotes meet here. The value holds a ";" and is quoted, giving
         // values="A`B;C", and then this item together with its regex item is quoted once more,
         // which doubles the inner quotes. The reader has to undo the layers from the outside in.
         f.dialog.required.iElementType = 2;
         f.dialog.checks.biTagValues = 1;
         std::strcpy(f.dialog.required.cTagValuesA, "A`B;C");
     },
     [](const Lines& l) { EXPECT_EQ("tags:\"values=\"\"A`B;C\"\". regex=0\". ", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.biTagValues);
         EXPECT_STREQ("A`B;C", f.dialog.required.cTagValuesA);
         EXPECT_EQ(0, f.dialog.checks.biTagSets);
         EXPECT_EQ(0, f.dialog.checks.biTagCount);
     }},
    {"text-style range holding a full stop is quoted whole", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // In the range section the quotes go round key and value together, "st=a.b", whereas a
         // font name in the props section has them round the value alone.
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iTextStyleRange = 1;
         std::strcpy(f.dialog.cTextStyleRangeA, "a.b");
     },
     [](const Lines& l) { EXPECT_EQ("range:\"st=a.b\";regex=0;", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iTextStyleRange);
         EXPECT_STREQ("a.b", f.dialog.cTextStyleRangeA);
     }},
    {"model template and data fields in the element-type info", QXFEATURE_TYPE_Cell,
     [](Feature& f) {
         // The order of the keys belongs to the writer, not to the order of assignment: the model
         // is set first here and still comes last in the line.
         f.dialog.required.iElementType = 2;
         f.dialog.checks.iModelName = 1;
         std::strcpy(f.dialog.required.cModelNameA, "Design*");
         f.dialog.checks.iDataFields = 1;
         std::strcpy(f.dialog.required.cCellDataFieldsA, "A;B");
         f.dialog.iDataFieldWildcardLevel = 2;
     },
     [](const Lines& l) { EXPECT_EQ("EDF=\"A;B\";EDFRegex=2;Model=\"Design*\";", l[8]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iModelName);
         EXPECT_STREQ("Design*", f.dialog.required.cModelNameA);
         EXPECT_STREQ("A;B", f.dialog.required.cCellDataFieldsA);
         EXPECT_EQ(2, f.dialog.iDataFieldWildcardLevel);
     }},
    {"user-data signature and contents", QXFEATURE_TYPE_Linear,
     [](Feature& f) {
         // The attribute id is written as four hex digits, 0x5a3 as "05a3", and the contents as
         // two digits a byte. The first byte is zero on purpose: the length has to come from
         // iUserDataLength, because string functions would see an empty text.
         f.dialog.required.iElementType = 4;
         f.dialog.checks.iUserData = 1;
         f.dialog.required.iAttributeId = 0x5a3;
         f.dialog.checks.iUserDataContents = 1;
         const unsigned char bytes[] = {0x00, 0xAB, 0x7f};
         std::memcpy(f.dialog.required.cUserData, bytes, sizeof bytes);
         f.dialog.required.iUserDataLength = 3;
         f.dialog.iUserDataType = 2;
     },
     [](const Lines& l) { EXPECT_EQ("UDS=05a3;UDC=\"00ab7f\";UDT=2;", l[8]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iUserData);
         EXPECT_EQ(0x5a3, f.dialog.required.iAttributeId);
         EXPECT_EQ(1, f.dialog.checks.iUserDataContents);
         ASSERT_EQ(3, f.dialog.required.iUserDataLength);
         EXPECT_EQ(0, std::memcmp("\x00\xAB\x7f", f.dialog.required.cUserData, 3));
         EXPECT_EQ(2, f.dialog.iUserDataType);
     }},
    {"text-style overrides in their written order", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // The four bits, 0x309 together, are written as names from a list with an order of its
         // own, and reading the names must give the same bits back. Overrides are stored when a
         // style is named; the next case shows that the style "none" drops them.
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iTextStyle = 1;
         std::strcpy(f.dialog.required.cTextStyleA, "Notes");
         f.dialog.required.iTextStyleDifferences = 0x1 | 0x200 | 0x8 | 0x100;
     },
     [](const Lines& l) { EXPECT_EQ("styleoverrides=font,lstyp,colr,othr;", l[8]); },
     [](const Feature& f) { EXPECT_EQ(0x1 | 0x200 | 0x8 | 0x100, f.dialog.required.iTextStyleDifferences); }},
    {"text style none writes no overrides", QXFEATURE_TYPE_Note,
     [](Feature& f) {
         f.dialog.checks.iTextStyle = 1;
         std::strcpy(f.dialog.required.cTextStyleA, QXSYMB_STYLE_NONE);
         f.dialog.required.iTextStyleDifferences = 0x2;
     },
     [](const Lines& l) { EXPECT_EQ("", l[8]); },
     [](const Feature& f) { EXPECT_EQ(0, f.dialog.required.iTextStyleDifferences); }},
    {"cell-scale ranges follow the scale lock", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // DraftByRanges comes back because the text height range is one a text feature uses. The
         // cell scale range alone would not keep it, as UnknownKeys shows with "cx=1:2".
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iTextHeightRange = 1;
         std::strcpy(f.dialog.cTextHeightRangeA, "1:2");
         f.dialog.checks.biScaleLock = 1;
         f.dialog.checks.iCellXScaleRange = 1;
         std::strcpy(f.dialog.cCellXScaleRangeA, "0.5:2");
         f.dialog.checks.iDraftByRanges = 1;
     },
     [](const Lines& l) { EXPECT_EQ("range:th=1:2;scalelock=1;cx=0.5:2;DraftByRanges=1;regex=0;", l[9]); },
     [](const Feature& f) {
         EXPECT_STREQ("1:2", f.dialog.cTextHeightRangeA);
         EXPECT_EQ(1, f.dialog.checks.biScaleLock);
         EXPECT_STREQ("0.5:2", f.dialog.cCellXScaleRangeA);
         EXPECT_EQ(1, f.dialog.checks.iDraftByRanges);
     }},
    {"quotes, semicolons and full stops in values", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // Puts the characters that end or quote an item inside values, in both info columns at
         // once. The colour range 3 stands between two quoted items to show that plain ones remain
         // unquoted and are still found.
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iLevelRange = 1;
         std::strcpy(f.dialog.cLevelRangeA, "A\"B");
         f.dialog.checks.iColourRange = 1;
         std::strcpy(f.dialog.cColourRangeA, "3");
         f.dialog.checks.iFontRange = 1;
         std::strcpy(f.dialog.cFontRangeA, "F;1");
         f.dialog.checks.iTextFont = 1;
         std::strcpy(f.dialog.required.cFontNameA, "Times 1.5");
         f.dialog.checks.iModelName = 1;
         std::strcpy(f.dialog.required.cModelNameA, "a\"\"b");
     },
     [](const Lines& l) {
         // Quotes inside a quoted value are doubled, so the two in a""b become four between the
         // outer pair. The reader halves them again.
         EXPECT_EQ("Model=\"a\"\"\"\"b\";", l[8]);
         EXPECT_EQ("range:\"lv=A\"\"B\";co=3;\"ft=F;1\";regex=0;;props:ft=\"Times 1.5\". ", l[9]);
     },
     [](const Feature& f) {
         EXPECT_STREQ("A\"B", f.dialog.cLevelRangeA);
         EXPECT_EQ(1, f.dialog.checks.iColourRange);
         EXPECT_STREQ("3", f.dialog.cColourRangeA);
         EXPECT_STREQ("F;1", f.dialog.cFontRangeA);
         EXPECT_EQ(0, f.dialog.iRangeWildcardLevel);
         EXPECT_STREQ("Times 1.5", f.dialog.required.cFontNameA);
         EXPECT_STREQ("a\"\"b", f.dialog.required.cModelNameA);
     }},
    {"font check on without a font name", QXFEATURE_TYPE_Text,
     [](Feature& f) {
         // The check and its value are stored separately: "ft=" with nothing after it still means
         // that the font check is on. A reader that skipped empty values would switch the check
         // off at the next load.
         f.dialog.required.iElementType = 17;
         f.dialog.checks.iTextFont = 1;
     },
     [](const Lines& l) { EXPECT_EQ("props:ft=. ", l[9]); },
     [](const Feature& f) {
         EXPECT_EQ(1, f.dialog.checks.iTextFont);
         EXPECT_STREQ("", f.dialog.required.cFontNameA);
     }},
    {"hatch style holding a semicolon and a quote", QXFEATURE_TYPE_Hatch,
     [](Feature& f) {
         // The ";" in the style must not end the item, or the Model key after it would be lost.
         // With its inner quotes doubled, the style Da;sh "2" is stored as "Da;sh ""2""".
         f.dialog.checks.biHatchStyle = 1;
         std::strcpy(f.dialog.required.cPatternStyleA, "Da;sh \"2\"");
         f.dialog.checks.iModelName = 1;
         std::strcpy(f.dialog.required.cModelNameA, "M*");
     },
     [](const Lines& l) { EXPECT_EQ("HatchFlags=0;HatchStyle=\"Da;sh \"\"2\"\"\";Model=\"M*\";", l[8]); },
     [](const Feature& f) {
         EXPECT_STREQ("Da;sh \"2\"", f.dialog.required.cPatternStyleA);
         EXPECT_STREQ("M*", f.dialog.required.cModelNameA);
     }},
    {"hatch colour, weight and style", QXFEATURE_TYPE_Hatch,
     [](Feature& f) {
         // Contrast this with the case above: a style without special characters is written bare.
         // HatchFlags appears even with value 0 in the previous line, whereas colour and weight
         // are written when their checks are on.
         f.dialog.iHatchFlags = 5;
         f.dialog.checks.biHatchColour = 1;
         f.dialog.required.iPatternColour = 12;
         f.dialog.checks.biHatchWeight = 1;
         f.dialog.required.iPatternWeight = 3;
         f.dialog.checks.biHatchStyle = 1;
         std::strcpy(f.dialog.required.cPatternStyleA, "Dashed");
     },
     [](const Lines& l) { EXPECT_EQ("HatchFlags=5;HatchColour=12;HatchWeight=3;HatchStyle=Dashed;", l[8]); },
     [](const Feature& f) {
         EXPECT_EQ(5, f.dialog.iHatchFlags);
         EXPECT_EQ(1, f.dialog.checks.biHatchColour);
         EXPECT_EQ(12u, f.dialog.required.iPatternColour);
         EXPECT_EQ(1, f.dialog.checks.biHatchWeight);
         EXPECT_EQ(3u, f.dialog.required.iPatternWeight);
         EXPECT_EQ(1, f.dialog.checks.biHatchStyle);
         EXPECT_STREQ("Dashed", f.dialog.required.cPatternStyleA);
     }},
};

// Runs the table through build, write and read. The row handed to read is a temporary that dies at
// the end of the statement, so the record must not keep a pointer into it.
TEST_F(RowCodec, FeatureToLinesAndBack)
{
    for (const RoundTrip& c : kRoundTrips)
    {
        SCOPED_TRACE(c.name);
        auto f = feature(c.type);
        c.set(*f);
        Lines lines;
        ftmIO_buildRowLines(f.get(), lines);
        // This has to be fatal: the line checks index up to l[9] and take iterators at begin() + 6
        // without looking at the size.
        ASSERT_EQ(size_t(FTMIO_COLUMNS), lines.size());
        c.lines(lines);
        // Starts at a value that no row of the table holds, so that the 3 below can only have come
        // from the ParentId column.
        int parentId = -1;
        auto back = read(Row::ofLines(lines), &parentId);
        EXPECT_EQ(7, back->iId);
        EXPECT_EQ(3, parentId);
        c.back(*back);
    }
}

// Refused features must leave the list empty, not just untouched. The list starts with "stale" so
// that an early return without clearing it is caught; otherwise a caller reusing one vector could
// store the previous feature's row again.
TEST_F(RowCodec, FeaturesThatWriteNoLines)
{
    struct Case
    {
        const char*                   name;
        std::function<void(Feature&)> set;
    } const cases[] = {
        {"flagged feature", [](Feature& f) { f.iFlags = QXFEATURE_FLAG_Flagged; }},
        {"flagged group", [](Feature& f) { f.iFlags = QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Group; }},
        {"type 11", [](Feature& f) { f.dialog.iType = 11; }},
        {"negative type", [](Feature& f) { f.dialog.iType = -1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto f = feature(QXFEATURE_TYPE_Linear);
        c.set(*f);
        Lines lines{"stale"};
        ftmIO_buildRowLines(f.get(), lines);
        EXPECT_TRUE(lines.empty());
    }
    Lines lines{"stale"};
    ftmIO_buildRowLines(nullptr, lines);
    EXPECT_TRUE(lines.empty());
}

// The pieces hold 2000 characters each, so 8000 is the most that is kept: of 8191 characters the
// last 191 are dropped and the call still returns 0. Line breaks are removed before cutting: 1999
// letters, a ";" and "bb" make 2002 characters, stored as 2000 and 2.
TEST_F(RowCodec, KeyinCutIntoFourPieces)
{
    struct Case
    {
        const char* name;
        std::string keyin;
        size_t      lengths[4];
    } const cases[] = {
        {"2000 characters fill the first piece", std::string(2000, 'a'), {2000, 0, 0, 0}},
        {"2001 characters put one into the second", std::string(2001, 'a'), {2000, 1, 0, 0}},
        {"8191 characters keep 8000", std::string(8191, 'a'), {2000, 2000, 2000, 2000}},
        {"line breaks are not counted", std::string(1999, 'a') + "\r\n;\n" + "bb", {2000, 2, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string pieces[4];
        ASSERT_EQ(0, ftmIO_buildUserKeyinColumns(c.keyin.c_str(), pieces));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.lengths[i], pieces[i].size()) << "piece " << i + 1;
            EXPECT_EQ(std::string::npos, pieces[i].find_first_of("\r\n"));
        }
    }
    // A missing key-in is an error and not an empty text. The pieces are null here as well, so the
    // call has to return before it writes to them.
    EXPECT_EQ(QX_ERROR, ftmIO_buildUserKeyinColumns(nullptr, nullptr));
}

TEST_F(RowCodec, KeyinColumnsJoined)
{
    // Makes 253 characters, the length at which a piece counts as a legacy one. If such a piece
    // ends in something other than a blank, the joiner puts a blank before the next piece; a
    // 2000-character piece is joined without one.
    const std::string legacy253 = std::string(252, 'a') + "b";
    struct Case
    {
        const char*                                       name;
        std::vector<std::pair<std::wstring, std::string>> columns;
        std::wstring                                      expected;
    } const cases[] = {
        {"pieces appended", {{L"UserKeyin1", std::string(2000, 'x')}, {L"UserKeyin2", "y;"}},
         std::wstring(2000, L'x') + L"y;"},
        {"253 characters ending in a letter get a space", {{L"UserKeyin1", legacy253}, {L"UserKeyin2", "next;"}},
         std::wstring(252, L'a') + L"b next;"},
        {"253 characters ending in a space get none",
         {{L"UserKeyin1", std::string(252, 'a') + " "}, {L"UserKeyin2", "next;"}}, std::wstring(252, L'a') + L" next;"},
        {"a missing piece ends the text", {{L"UserKeyin1", "one;"}, {L"UserKeyin2", ""}, {L"UserKeyin3", "three;"}},
         L"one;"},
        {"the single legacy column wins", {{L"userkeyin", "whole;"}, {L"UserKeyin1", "piece;"}}, L"whole;"},
        {"escaped quotes become quotes", {{L"UserKeyin1", "t=\\\"a;b\\\";"}}, L"t=\"a;b\";"},
        {"each backslash-quote pair loses one backslash, once", {{L"UserKeyin1", "a\\\\\"b"}}, L"a\\\"b"},
    };
    // Each set of columns goes through the joiner on its own and then through the complete fill,
    // which must deliver the same text.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Row row(c.columns);
        std::wstring text;
        ASSERT_EQ(0, ftmIO_joinUserKeyinColumns(row.get(), text));
        EXPECT_EQ(c.expected, text);
        // a load takes the text the fill joined; a group's row has none
        for (const char* flags : {"0", "8"})
        {
            auto columns = c.columns;
            columns.emplace_back(L"Flags", flags);
            Row flagged(columns);
            auto* filled = static_cast<Feature*>(dlmSystem_mdlCalloc(1, sizeof(Feature)));
            // The string starts with an old text because a load may reuse one string from row to
            // row. The fill has to replace it even for a group, where nothing is joined; otherwise
            // the group would inherit the key-in of the row before it.
            std::wstring joined = L"left from the row before";
            EXPECT_EQ(0, ftmIO_fillFeatureFromDB(filled, flagged.get(), nullptr, nullptr, nullptr, &joined));
            EXPECT_EQ(flags[0] == '8' ? std::wstring() : c.expected, joined) << "flags " << flags;
            dlmSystem_mdlFree(filled);
        }
    }
}

// The joiner takes one backslash away from each backslash-quote pair, as the test above shows, so
// the writer has to store one more than the text has. These cases check the two against each
// other, above all where a pair falls on the border between two pieces.
TEST_F(RowCodec, KeyinTextsReadBackAsWritten)
{
    // The lengths place the pair on the border. After 1999 letters the backslash is character 2000
    // and its quote would open the second piece. After 1998 letters the pair just fits, but with
    // the extra backslash it needs 2001 characters, so the cut has to come earlier.
    const std::string x1998(1998, 'x'), x1999(1999, 'x');
    struct Case
    {
        const char* name;
        std::string keyin;
        std::string expected;   // empty: the key-in itself
    } const cases[] = {
        {"an escaped quote stays escaped", "text=\\\"a;b\\\";", ""},
        {"a plain quote", "text=\"a\";", ""},
        {"a backslash before an escaped quote", "a\\\\\"b", ""},
        {"a backslash ending a piece before a quote", x1999 + "\\\"rest", ""},
        {"an escaped quote that would straddle two pieces", x1998 + "\\\"rest", ""},
        {"line breaks are dropped", "a;\r\nb;\n", "a;b;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string pieces[4];
        ASSERT_EQ(0, ftmIO_buildUserKeyinColumns(c.keyin.c_str(), pieces));
        std::vector<std::pair<std::wstring, std::string>> columns;
        for (int i = 0; i < 4; ++i)
        {
            // The limit applies to the stored form, including the added backslashes. A piece may
            // be shorter than the limit when the cut is moved to keep a pair together.
            EXPECT_GE(size_t(FTMIO_KEYIN_PIECE), pieces[i].size());
            columns.emplace_back(L"UserKeyin" + std::to_wstring(i + 1), pieces[i]);
        }
        Row row(columns);
        std::wstring text;
        ASSERT_EQ(0, ftmIO_joinUserKeyinColumns(row.get(), text));
        const std::string& expected = c.expected.empty() ? c.keyin : c.expected;
        // Widening byte by byte is right for these cases because they hold ASCII characters alone;
        // accented bytes would need the code page conversion.
        EXPECT_EQ(std::wstring(expected.begin(), expected.end()), text);
    }
}

// A stored key-in naming a level, style or cell the drawing lacks reads the names whole,
// and the next save writes them with their quotes; rows of older releases (names unquoted)
// read whole as well.
TEST_F(RowCodec, QuotedNamesInStoredKeyinsSurviveLoadAndSave)
{
    // One stored key-in with the name expected from it. The value is the name without quotes, read
    // through the function from whichever dialog field the statement fills, and the statement is
    // the form the rebuilt key-in must contain.
    struct Case
    {
        int         type;
        int         elementType;
        const char* keyin;
        std::function<std::string(const Feature&)> name;
        const char* value;
        const char* statement;   // in the saved key-in
    };
    const Case cases[] = {
        {QXFEATURE_TYPE_Linear, 3, "lv=\"Road Edge\";place line;",
         [](const Feature& f) { return std::string(f.dialog.required.cLevelNameA); }, "Road Edge", "lv=\"Road Edge\";"},
        {QXFEATURE_TYPE_Linear, 3, "lv=Road Edge;place line;",
         [](const Feature& f) { return std::string(f.dialog.required.cLevelNameA); }, "Road Edge", "lv=\"Road Edge\";"},
        {QXFEATURE_TYPE_Text, 17, "textstyle active \"My Style\";place text;",
         [](const Feature& f) { return std::string(f.dialog.required.cTextStyleA); }, "My Style",
         "textstyle active \"My Style\";"},
        {QXFEATURE_TYPE_Cell, 2, "ac=\"DOOR 1\";place cell icon;",
         [](const Feature& f) { return std::string(f.dialog.required.cCellNameA); }, "DOOR 1", "ac=\"DOOR 1\";"},
        {QXFEATURE_TYPE_Text, 17, "place text \"Hello world\";",
         [](const Feature& f) { return std::string(f.dialog.cPlaceCommandA); }, "place text \"Hello world\"",
         "place text \"Hello world\";"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keyin);
        // Fills in the columns a plain feature needs and leaves the rest empty. Match_Types is
        // present though empty, which keeps the row from being taken for a legacy one.
        Lines lines(FTMIO_COLUMNS);
        lines[0] = "F";
        lines[2] = "0";
        lines[3] = std::to_string(c.elementType);
        lines[4] = "7";
        lines[5] = "3";
        lines[10] = c.keyin;
        // Reading fills the dialog from the key-in and then rebuilds the key-in from the dialog.
        // That is why an unquoted lv=Road Edge has its quotes already after the first load.
        auto once = read(Row::ofLines(lines));
        EXPECT_EQ(c.value, c.name(*once));
        const std::string saved = once->dialog.cKeyinA;
        EXPECT_NE(std::string::npos, saved.find(c.statement)) << saved;

        // The writer takes the parent's id from this pointer, and the record just read has no link
        // to a parent.
        once->pParent = root_.get();
        Lines again;
        ftmIO_buildRowLines(once.get(), again);
        auto twice = read(Row::ofLines(again));
        EXPECT_EQ(c.value, c.name(*twice));
        // The second load must reproduce the key-in exactly. If quoting added or lost anything per
        // round, the text would drift further with each save.
        EXPECT_EQ(saved, twice->dialog.cKeyinA);
    }
}

TEST_F(RowCodec, NamesWithLineBreaksQuotesAndAccentsStayOneLineEach)
{
    auto f = feature(QXFEATURE_TYPE_Text);
    f->dialog.required.iElementType = 17;
    f->dialog.checks.iElmTypes[17] = 1;
    // Mixes the separators of the row format with an escaped quote, accented bytes and a line
    // break. The break becomes one blank in the stored name; in the description below, "\r\n"
    // counts as one break and also gives a single blank. The byte 0x80 tests the conversion, since
    // code page 1252 maps it to a character outside Latin-1.
    std::strcpy(f->dialog.cNameA, "Kerb; edge, no. \"7\" \\\"b\\\" \xE9\xFC\nnext");
    std::strcpy(f->dialog.cDescrA, "First\r\nsecond\rthird \x80");
    f->dialog.checks.iTextStyleRange = 1;
    std::strcpy(f->dialog.cTextStyleRangeA, "Notes \"A\"; v1.2");
    // the key-in as the editor keeps it: parsed, then rebuilt from the settings, as the
    // reader rebuilds it too
    const char* typed = "tw=2;\necho Kerb, no. 7 \xE9;\n";
    // The length passed below includes the terminator, so the wide text is closed by the
    // conversion itself. The array has to be larger than the typed text plus one.
    wchar_t wide[256];
    qxData_wideFromCp1252Field(wide, 256, typed, std::strlen(typed) + 1);
    featureKeyin_getDialogFromKeyin(&f->dialog, wide, false, false, false, nullptr, nullptr);
    featureKeyin_getKeyinFromDialog(&f->dialog, f->dialog.cKeyinA);
    const std::string keyin = f->dialog.cKeyinA;
    // Guards the comparison at the end: if the parser had dropped the statement with the accented
    // letter, both key-ins would agree without having tested it.
    ASSERT_NE(std::string::npos, keyin.find("Kerb, no. 7 \xE9")) << keyin;

    Lines lines;
    ftmIO_buildRowLines(f.get(), lines);
    ASSERT_EQ(size_t(FTMIO_COLUMNS), lines.size());
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << line;
    auto back = read(Row::ofLines(lines));
    EXPECT_STREQ("Kerb; edge, no. \"7\" \\\"b\\\" \xE9\xFC next", back->dialog.cNameA);
    EXPECT_STREQ("First second third \x80", back->dialog.cDescrA);
    EXPECT_EQ(1, back->dialog.checks.iTextStyleRange);
    EXPECT_STREQ("Notes \"A\"; v1.2", back->dialog.cTextStyleRangeA);
    EXPECT_EQ(keyin, back->dialog.cKeyinA);

    // written again, the row is the same
    back->pParent = root_.get();
    // A second save has to give identical lines. The line breaks were turned into blanks at the
    // first save, so from then on nothing is left to change.
    Lines again;
    ftmIO_buildRowLines(back.get(), again);
    EXPECT_EQ(lines, again);
}

// The check and the value field are given as pointers to members, so one loop body serves text,
// note and dimension styles. The value "whole" with its own quotes matters most: those quotes
// belong to the range and must not be taken for the ones the writer adds.
TEST_F(RowCodec, QuotedStyleRangesReadBack)
{
    struct Case
    {
        int         type;
        Int32 QXLIB_SYMBOLOGYCHECKS::*check;
        char (QXLIB_SYMBOLOGYDIALOG::*value)[256];
        const char* range;
    } const cases[] = {
        {QXFEATURE_TYPE_Text, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA, "a.b"},
        {QXFEATURE_TYPE_Text, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA, "a;b"},
        {QXFEATURE_TYPE_Text, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA, "a\"b"},
        {QXFEATURE_TYPE_Note, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA,
         "x;\"y\".z"},
        {QXFEATURE_TYPE_Text, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA,
         "\"whole\""},
        {QXFEATURE_TYPE_Dimension, &QXLIB_SYMBOLOGYCHECKS::iDimStyleRange, &QXLIB_SYMBOLOGYDIALOG::cDimStyleRangeA,
         "Dim \"1.5\";B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range);
        auto f = feature(c.type);
        f->dialog.checks.*(c.check) = 1;
        std::strcpy(f->dialog.*(c.value), c.range);
        // The level range is stored in the same section as the style range, and the key-in order
        // and tag set in sections after it. If a quote in the style were closed at the wrong
        // place, one of these neighbours would be swallowed.
        f->dialog.checks.iLevelRange = 1;
        std::strcpy(f->dialog.cLevelRangeA, "KERB*");
        f->dialog.iCustomKeyinOrder = 2;
        f->dialog.checks.biTagSets = 1;
        std::strcpy(f->dialog.required.cTagSetsA, "Kerbs");
        Lines lines;
        ftmIO_buildRowLines(f.get(), lines);
        auto back = read(Row::ofLines(lines));
        EXPECT_EQ(1, back->dialog.checks.*(c.check));
        EXPECT_STREQ(c.range, back->dialog.*(c.value));
        // the sections around it are still found
        EXPECT_STREQ("KERB*", back->dialog.cLevelRangeA);
        EXPECT_EQ(2, back->dialog.iCustomKeyinOrder);
        EXPECT_STREQ("Kerbs", back->dialog.required.cTagSetsA);
    }
}

// Calls the two column parsers directly, so wide texts no present writer produces can be tried.
// The parsers differ: the element-type parser passes over an unknown key, while the extra-info
// parser leaves the section at an unknown range key and goes on with the next section. Both still
// return 0.
TEST_F(RowCodec, UnknownKeys)
{
    struct Case
    {
        const char*                         name;
        const wchar_t*                      elmTypeInfo;
        const wchar_t*                      extraInfo;
        std::function<void(const Feature&)> check;
    } const cases[] = {
        {"unknown element-type key ignored", L"Foo=1;Model=\"M*\";", L"",
         [](const Feature& f) { EXPECT_STREQ("M*", f.dialog.required.cModelNameA); }},
        {"unknown range key ends the range section only", L"", L"range:lv=L1;zz=9;co=3;regex=0;;cko:2. ",
         [](const Feature& f) {
             // The items before the unknown key are kept: "lv=L1" has been read, "co=3" after
             // "zz=9" is lost, and the cko section that follows is read as usual.
             EXPECT_EQ(1, f.dialog.checks.iLevelRange);
             EXPECT_STREQ("L1", f.dialog.cLevelRangeA);
             EXPECT_EQ(0, f.dialog.checks.iColourRange);
             EXPECT_EQ(2, f.dialog.iCustomKeyinOrder);
         }},
        {"unknown section skipped", L"", L"other:x=1. ;cko:4. ",
         [](const Feature& f) { EXPECT_EQ(4, f.dialog.iCustomKeyinOrder); }},
        {"drafting by ranges needs a range", L"", L"range:DraftByRanges=1;regex=0;",
         [](const Feature& f) { EXPECT_EQ(0, f.dialog.checks.iDraftByRanges); }},
        {"drafting by ranges kept with a range the text uses", L"", L"range:th=1:2;DraftByRanges=1;regex=0;",
         [](const Feature& f) { EXPECT_EQ(1, f.dialog.checks.iDraftByRanges); }},
        {"drafting by ranges dropped with only a range the text does not use", L"",
         L"range:cx=1:2;DraftByRanges=1;regex=0;",
         [](const Feature& f) {
             EXPECT_EQ(1, f.dialog.checks.iCellXScaleRange);
             EXPECT_EQ(0, f.dialog.checks.iDraftByRanges);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The type matters for the last three cases. Whether DraftByRanges stays on depends on the
        // ranges this type uses: for a text "th" counts and "cx" does not.
        auto f = feature(QXFEATURE_TYPE_Text);
        EXPECT_EQ(0, ftmIO_parseElmTypeInfo(c.elmTypeInfo, f.get()));
        EXPECT_EQ(0, ftmIO_parseExtraInfo(c.extraInfo, f.get()));
        c.check(*f);
    }
}

// Rows of earlier writers left range and property values unquoted: a quote inside a value
// and a "." inside a font name are characters of the value there, and the items and
// sections after them are still found.
TEST_F(RowCodec, UnquotedValuesOfEarlierRowsReadWhole)
{
    // One old extra-info text with the values expected from it; an empty string or an order of -1
    // means the text has no such item. In "ft=Arial.Bold. ftgp=3. " the first full stop belongs to
    // the name, and the one followed by a blank ends it.
    struct Case
    {
        const wchar_t* extraInfo;
        const char*    levels;
        const char*    styles;
        const char*    font;
        int            order;
        const char*    tagSet;
    } const cases[] = {
        {L"range:lv=5\" pipe;co=3;regex=0;;cko:2. ", "5\" pipe", "", "", 2, ""},
        {L"props:ft=Arial.Bold. ftgp=3. ", "", "", "Arial.Bold", -1, ""},
        {L"range:st=My \"Style\";regex=0;;props:ft=Sans \"X\".v2. ;tags:set=Kerbs. regex=0. ", "", "My \"Style\"",
         "Sans \"X\".v2", -1, "Kerbs"},
        // the quoted forms of today's writer read as before
        {L"range:\"st=a;\"\"b\"\".c\";regex=0;;cko:1. ;props:ft=\"Arial.Bold\". ", "", "a;\"b\".c", "Arial.Bold", 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.extraInfo)));
        auto f = feature(QXFEATURE_TYPE_Text);
        // Replaces the default set by feature() with -1, a value no case stores, so that a text
        // without a cko section shows that the order was left alone.
        f->dialog.iCustomKeyinOrder = -1;
        EXPECT_EQ(0, ftmIO_parseExtraInfo(c.extraInfo, f.get()));
        EXPECT_STREQ(c.levels, f->dialog.cLevelRangeA);
        EXPECT_STREQ(c.styles, f->dialog.cTextStyleRangeA);
        EXPECT_STREQ(c.font, f->dialog.required.cFontNameA);
        // The check must follow the item's presence, so a font name that was found but not
        // switched on would fail here.
        EXPECT_EQ(c.font[0] ? 1 : 0, f->dialog.checks.iTextFont);
        EXPECT_EQ(c.order, f->dialog.iCustomKeyinOrder);
        EXPECT_STREQ(c.tagSet, f->dialog.required.cTagSetsA);
    }
}

TEST_F(RowCodec, RowWithoutSpecialFlags)
{
    // The row has no Match_Types either and so takes the legacy path. The missing flag word must
    // not be read as zero: the open, graphic cell and scale mode settings come back as 1.
    Row row({{L"Feature", "Old"}, {L"Type", "2"}, {L"Id", "4"}, {L"ParentId", "1"}});
    auto back = read(row);
    EXPECT_STREQ("Old", back->dialog.cNameA);
    EXPECT_EQ(1, back->dialog.required.bOpen);
    EXPECT_EQ(1, back->dialog.required.iGraphicCell);
    EXPECT_EQ(1, back->dialog.required.iDraftScaleMode);
    EXPECT_EQ(1, back->dialog.required.iCellScaleMode);
}

TEST_F(RowCodec, ColumnNamesIgnoreCase)
{
    // The empty match_types column is needed: a note without that column is treated as a legacy
    // row and refused, as LegacyMatchColumns shows, and read() expects status 0. Its lower-case
    // name is thereby tested too.
    Row row({{L"FEATURE", "Upper"}, {L"type", "-7"}, {L"id", "9"}, {L"match_types", ""}});
    auto back = read(row);
    EXPECT_STREQ("Upper", back->dialog.cNameA);
    EXPECT_EQ(QXFEATURE_TYPE_Note, back->dialog.iType);
    EXPECT_EQ(9, back->iId);
}

/* A reader finds the columns once and reads every row by them: in any order and case, a
   column empty or named twice (the first counts), the record is the one the row in the
   stored order makes. */
TEST_F(RowCodec, ColumnsFoundOnceReadAsTheStoredOrder)
{
    static const wchar_t* const kNames[FTMIO_COLUMNS] = {
        L"Feature", L"Description", L"Flags", L"Type", L"Id", L"ParentId", L"Match_Types", L"Special_Flags",
        L"ElmType_Info", L"Extra_Info", L"UserKeyin1", L"UserKeyin2", L"UserKeyin3", L"UserKeyin4"};
    // No field is empty, so a column that was looked up wrongly changes the record. The pieces of
    // the key-in differ from one another for the same reason.
    const Lines full = {"Kerb", "Road kerb", "64", "1", "7", "3", "3,4", "1", "HatchColour=5;Model=Sheet;",
                        "cko:0", "lv=Kerb;co=3;", "wt=2;", "lc=1;", "place smartline;"};
    using Columns = std::vector<std::pair<std::wstring, std::string>>;
    auto stored = [](const Lines& lines) {
        Columns columns;
        for (size_t i = 0; i < lines.size(); ++i)
            columns.emplace_back(kNames[i], lines[i]);
        return columns;
    };
    // The columns as the reader receives them, and the fourteen lines in stored order that should
    // give the same record.
    struct Case
    {
        std::string name;
        Columns     columns;
        Lines       expected;
    };
    const Columns inOrder = stored(full);
    std::vector<Case> cases = {{"stored order", inOrder, full}};
    Columns reversed(inOrder.rbegin(), inOrder.rend());
    // Changes the names in place and leaves the values alone, so order and case are tested
    // together in one row.
    for (auto& [name, value] : reversed)
        for (wchar_t& ch : name)
            ch = wchar_t(std::towupper(ch));
    cases.push_back({"reversed, in capitals", reversed, full});
    // Adds three cases for each of the fourteen columns, 44 with the two above. A second column
    // with "9" at the end must have no effect, while a "2" put in front must win, so the expected
    // line k becomes "2" there.
    for (size_t k = 0; k < full.size(); ++k)
    {
        Lines emptied = full;
        emptied[k].clear();
        cases.push_back({"empty " + std::to_string(k), stored(emptied), emptied});
        Columns twiceAfter = inOrder;
        twiceAfter.emplace_back(kNames[k], "9");
        cases.push_back({"named twice, after " + std::to_string(k), twiceAfter, full});
        Lines first = full;
        first[k] = "2";
        Columns twiceBefore = inOrder;
        twiceBefore.insert(twiceBefore.begin(), {kNames[k], "2"});
        cases.push_back({"named twice, before " + std::to_string(k), twiceBefore, first});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Row row(c.columns);
        // The reference is read without a column table, from a row in stored order. Both records
        // start as zero or are proven equal to one that did, which is what makes the byte
        // comparison below meaningful.
        auto expected = read(Row(stored(c.expected)));
        FtmIOColumns columns;
        // The table is filled from this row and handed to the fill for the same row. It describes
        // positions, so it holds for other rows as long as their columns have the same order.
        ftmIO_findColumns(row.get(), columns);
        auto* filled = static_cast<Feature*>(dlmSystem_mdlCalloc(1, sizeof(Feature)));
        EXPECT_EQ(0, ftmIO_fillFeatureFromDB(filled, row.get(), nullptr, nullptr, nullptr, nullptr, &columns));
        EXPECT_EQ(0, std::memcmp(filled, expected.get(), sizeof(Feature))) << "the record read by the columns differs";
        dlmSystem_mdlFree(filled);
    }
}

TEST_F(RowCodec, LegacyMatchColumns)
{
    // The text case stores its font as the number 42, which the reader can turn into a name only
    // if the drawing has a font with that number. It must be added before the row is read.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(mdlModelRef_getActive()), DGNTABLE_Font, 42,
                                                   L"Roadfont", nullptr, 0));
    LevelId kerb = 0;
    // Gives the level the number 14, which the cell case refers to in its MSLevel column and
    // expects back as the name KERB.
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"KERB", 14, &kerb));
    using Columns = std::vector<std::pair<std::wstring, std::string>>;
    // Status is the return value expected of the copy. It is kept apart from the field checks
    // because a refused row may still have been read: the note returns QX_ERROR, yet its name and
    // colour check are set.
    struct Case
    {
        const char*                         name;
        Columns                             columns;
        bool                                shapesAsLinear;
        int                                 status;
        std::function<void(const Feature&)> check;
    } const cases[] = {
        {"cell: shared cells and the cell name",
         {{L"Type", "2"}, {L"Cell_Match_Shared", "1"}, {L"Cell_Match_Normal", "0"}, {L"Cell_Match_Name", "1"},
          {L"Cell_Name", "TREE"}, {L"Match_Colour", "1"}, {L"Colour", "5"}, {L"StyleName", "Dashed"},
          {L"Match_Level", "1"}, {L"MSLevel", "14"}},
         false, 0,
         [](const Feature& f) {
             // The separate yes/no columns of a legacy row become entries in iElmTypes. Shared is
             // 1 and normal is 0, so the shared cell type is on and the cell header type must be
             // off; an explicit "0" is not overruled by a default.
             EXPECT_EQ(QXFEATURE_TYPE_Cell, f.dialog.iType);
             EXPECT_EQ(1, f.dialog.checks.iElmTypes[SHARED_CELL_ELM]);
             EXPECT_EQ(0, f.dialog.checks.iElmTypes[CELL_HEADER_ELM]);
             EXPECT_EQ(1, f.dialog.checks.iCellName);
             EXPECT_STREQ("TREE", f.dialog.required.cCellNameA);
             EXPECT_EQ(1, f.dialog.checks.iColour);
             EXPECT_EQ(5u, f.dialog.required.iColour);
             EXPECT_STREQ("Dashed", f.dialog.required.cLineStyleA);
             EXPECT_EQ(1, f.dialog.checks.iLevel);
             EXPECT_STREQ("KERB", f.dialog.required.cLevelNameA);
         }},
        {"linear: shape columns ignored unless shapes count as linear",
         {{L"Type", "3"}, {L"Linear_Match_Arc", "1"}, {L"Shape_Match_Ellipse", "1"}}, false, 0,
         [](const Feature& f) {
             EXPECT_EQ(1, f.dialog.checks.iElmTypes[ARC_ELM]);
             EXPECT_EQ(0, f.dialog.checks.iElmTypes[ELLIPSE_ELM]);
         }},
        {"linear: shape columns read when shapes count as linear",
         {{L"Type", "3"}, {L"Shape_Match_Ellipse", "1"}}, true, 0,
         [](const Feature& f) { EXPECT_EQ(1, f.dialog.checks.iElmTypes[ELLIPSE_ELM]); }},
        {"shape: fill settings",
         {{L"Type", "6"}, {L"Shape_Match_Complex", "1"}, {L"Shape_Match_FillColour", "1"}, {L"Shape_FillColour", "9"}},
         false, 0,
         [](const Feature& f) {
             EXPECT_EQ(QXFEATURE_TYPE_Shape, f.dialog.iType);
             EXPECT_EQ(1, f.dialog.checks.iElmTypes[CMPLX_SHAPE_ELM]);
             EXPECT_EQ(1, f.dialog.checks.iFillColour);
             EXPECT_EQ(9, f.dialog.required.iFillColour);
         }},
        {"text: a font kept by its number becomes its name",
         {{L"Type", "17"}, {L"Text_Match_Node", "1"}, {L"Text_Match_FontName", "1"}, {L"Text_FontName", "42"},
          {L"Text_Match_Height", "1"}, {L"Text_FontHeight", "2.5"}},
         false, 0,
         [](const Feature& f) {
             // A font text that is entirely a number is looked up in the font table, so "42"
             // becomes Roadfont. The next case has "42 Roman", which merely starts with a number
             // and must stay as it is.
             EXPECT_EQ(1, f.dialog.checks.iElmTypes[TEXT_NODE_ELM]);
             EXPECT_EQ(1, f.dialog.checks.iTextFont);
             EXPECT_STREQ("Roadfont", f.dialog.required.cFontNameA);
             EXPECT_EQ(1, f.dialog.checks.iTextHeight);
             EXPECT_EQ(2.5, f.dialog.required.dTextHeight);
         }},
        {"text: a font name stays", {{L"Type", "17"}, {L"Text_FontName", "42 Roman"}}, false, 0,
         [](const Feature& f) { EXPECT_STREQ("42 Roman", f.dialog.required.cFontNameA); }},
        {"command: nothing to match", {{L"Type", "-4"}, {L"Feature", "Run"}}, false, 0,
         [](const Feature& f) { EXPECT_EQ(QXFEATURE_TYPE_Command, f.dialog.iType); }},
        {"note is refused but still read", {{L"Type", "-7"}, {L"Feature", "Callout"}, {L"Match_Colour", "1"}}, false,
         QX_ERROR,
         [](const Feature& f) {
             EXPECT_STREQ("Callout", f.dialog.cNameA);
             EXPECT_EQ(1, f.dialog.checks.iColour);
         }},
        {"hatch is refused", {{L"Type", "-8"}}, false, QX_ERROR, [](const Feature&) {}},
        {"an empty Match_Types column is no legacy row", {{L"Type", "-8"}, {L"Match_Types", ""}}, false, 0,
         [](const Feature& f) { EXPECT_EQ(QXFEATURE_TYPE_Hatch, f.dialog.iType); }},
        {"cell: no switch on matches nothing, also once written and read again",
         {{L"Type", "2"}, {L"Cell_Match_Normal", "0"}, {L"Cell_Match_Shared", "0"}}, false, 0,
         [](const Feature& f) {
             // Writes the feature out in the present format and reads it again. With no element
             // type on, the new row has to preserve "matches nothing" and not fall back to a
             // default set of types.
             Lines lines;
             ftmIO_buildRowLines(&f, lines);
             ASSERT_EQ(size_t(FTMIO_COLUMNS), lines.size());
             auto again = read(Row::ofLines(lines));
             for (const Feature* g : {&f, static_cast<const Feature*>(again.get())})
                 for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
                     EXPECT_EQ(0, g->dialog.checks.iElmTypes[t]) << t << (g == &f ? " read" : " read again");
         }},
    };
    // The setting is global to the program and is put back after the loop, so that later tests see
    // the original value. A fatal assertion inside a check function leaves that function alone, so
    // the restoring line is still reached.
    const UInt8 shapesAsLinear = gSettings.config.bCheckShapesAsLinear;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.config.bCheckShapesAsLinear = c.shapesAsLinear;
        Row row(c.columns);
        auto back = std::make_unique<Feature>();
        // Calls the copy directly because read() expects status 0, and two of these rows are
        // refused.
        EXPECT_EQ(c.status, ftmIO_copyFeatureFromDB(back.get(), row.get(), nullptr, nullptr, nullptr));
        c.check(*back);
    }
    gSettings.config.bCheckShapesAsLinear = shapesAsLinear;
}

// The row holds "tw=2,5". If the file's separator is a comma and the present one a full stop, the
// text is converted and reads as 2.5. Without a conversion the number ends at the comma and gives
// 2.0, which is also what happens when the separators are equal or the file names none.
TEST_F(RowCodec, KeyinDecimalsConvertedFromTheFilesSeparator)
{
    struct Case
    {
        const char*    name;
        const wchar_t* ofFile;
        const wchar_t* now;
        double         width;
    } const cases[] = {
        {"the file's ',' where the user's is '.'", L",", L".", 2.5},
        {"the same separator on both sides", L",", L",", 2.0},
        {"no separator named by the file", nullptr, L".", 2.0},
    };
    Row row({{L"Type", "17"}, {L"Match_Types", ""}, {L"UserKeyin1", "tw=2,5;"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto back = std::make_unique<Feature>();
        ASSERT_EQ(0, ftmIO_copyFeatureFromDB(back.get(), row.get(), nullptr, c.ofFile, c.now));
        EXPECT_DOUBLE_EQ(c.width, back->dialog.required.dTextWidth);
    }
}

// Imports rows one after the other into a list and checks where they land. A parent has to be
// imported before its children, because it is looked up by ParentId among the features already
// there.
TEST_F(RowCodec, ImportedRowsHangUnderTheirParentId)
{
    Feature* root = featureTable_createList(L"ROADS");
    ASSERT_NE(nullptr, root);
    struct Case
    {
        // The row is owned by the case and lives until the test ends, so rows[1] can be imported
        // again further down.
        Row  row;
        bool added;
    } const rows[] = {
        {Row({{L"Feature", "Kerbs"}, {L"Flags", "8"}, {L"Type", "0"}, {L"Id", "1"}, {L"ParentId", "0"}}), true},
        {Row::ofLines({"Edge", "", "0", "4", "2", "1", "4", "21", "", "", "", "", "", ""}), true},
        {Row::ofLines({"Label", "", "0", "-7", "3", "0", "", "21", "", "", "", "", "", ""}), true},
        // a legacy row of a type its columns never described
        {Row({{L"Feature", "Hatch"}, {L"Type", "-8"}, {L"Id", "4"}, {L"ParentId", "0"}}), false},
        // the group is found by its id wherever the rows before left it
        {Row::ofLines({"Late", "", "0", "4", "5", "1", "4", "21", "", "", "", "", "", ""}), true},
    };
    int counter = 0;
    for (const Case& c : rows)
        EXPECT_EQ(c.added, ftmIO_importFeature(root, c.row.get(), &counter) != nullptr);
    // Five rows are offered and one is refused; the counter must count just those that were added.
    EXPECT_EQ(4, counter);

    std::vector<std::string> walk;
    // The callback returns 0 to let the walk go on, and collects name, id and parent name, so that
    // order, numbering and nesting are compared in one go.
    featureTable_modifyFeatureList(root, [](Feature* node, void* out) {
        static_cast<std::vector<std::string>*>(out)->push_back(std::string(node->dialog.cNameA) + " " +
                                                               std::to_string(node->iId) + " " +
                                                               (node->pParent ? node->pParent->dialog.cNameA : "-"));
        return 0;
    }, &walk);
    // The ids are those of the walk order and not those of the rows: Late was stored with id 5 and
    // becomes 3 behind Edge, which moves Label from 3 to 4. A stored id must therefore not be used
    // to find a feature after a later import.
    EXPECT_EQ((std::vector<std::string>{"ROADS 0 -", "Kerbs 1 ROADS", "Edge 2 Kerbs", "Late 3 Kerbs", "Label 4 ROADS"}),
              walk);
    Feature* kerbs = feature_getById(root, 1);
    ASSERT_NE(nullptr, kerbs);
    EXPECT_TRUE(feature_isGroup(kerbs));
    EXPECT_EQ(QXFEATURE_TYPE_Note, feature_getById(root, 4)->dialog.iType);

    // A missing list or row gives null and leaves the counter alone, whereas a missing counter is
    // allowed and the feature is still added. The total therefore stays at 4 although one more row
    // has been imported.
    EXPECT_EQ(nullptr, ftmIO_importFeature(nullptr, rows[1].row.get(), &counter));
    EXPECT_EQ(nullptr, ftmIO_importFeature(root, nullptr, &counter));
    EXPECT_NE(nullptr, ftmIO_importFeature(root, rows[1].row.get(), nullptr));
    EXPECT_EQ(4, counter);
    featureTable_destroyList(&root);
}

// The statements of a key-in text as the parser reads them: ";" outside double quotes
// ends one; a statement quoted whole (more than two quotes alone) loses those quotes, two
// quotes inside standing for one; other quotes stay as written.
std::vector<std::string> statementsOf(const std::string& text)
{
    std::vector<std::string> out;
    std::string statement;
    bool quoted = false;
    // Closes the current statement and empties the buffer. An empty statement is dropped, so ";;"
    // yields nothing, and one not properly quoted as a whole is kept with its quotes.
    auto flush = [&] {
        std::string inner;
        // At least three characters are needed, so a bare pair of quotes is left as a statement of
        // its own and does not turn into an empty one.
        bool whole = statement.size() >= 3 && statement.front() == '"' && statement.back() == '"';
        for (size_t i = 1; whole && i + 1 < statement.size(); ++i)
        {
            // A quote inside must be followed by another one that is not the closing quote. "a""b"
            // gives a"b, while "a"b" fails at its second quote, whole becomes false and the
            // statement is kept as written. The increment skips the second quote of the pair, so
            // one is added to inner.
            if (statement[i] == '"')
                whole = i + 2 < statement.size() && statement[++i] == '"';
            inner += statement[i];
        }
        if (!statement.empty())
            out.push_back(whole ? inner : statement);
        statement.clear();
    };
    for (char ch : text)
    {
        if (ch == '\n')
            continue;
        // Doubled quotes flip the state twice and so leave it unchanged, which is why no special
        // case is needed for them when looking for the ";" that ends a statement.
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ';' && !quoted)
        {
            flush();
            continue;
        }
        statement += ch;
    }
    // The last statement need not end with ";".
    flush();
    return out;
}

// A statement as a key-in text stores it: as it stands, or quoted whole with its quotes
// doubled when it holds ";", begins with a quote or leaves one open.
std::string storedStatement(const std::string& statement)
{
    // Counts quotes to find an open one: a"b has one and is stored as "a""b", while echo "x" has
    // two and stays as it is. A leading quote also forces wrapping, because statementsOf could
    // otherwise take the statement's own quotes for the outer pair and remove them.
    const bool wrap = statement.find(';') != std::string::npos ||
                      std::count(statement.begin(), statement.end(), '"') % 2 != 0 ||
                      (!statement.empty() && statement.front() == '"');
    if (!wrap)
        return statement;
    std::string out;
    for (char ch : statement)
        out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return "\"" + out + "\"";
}

// Random texts and values from the characters the codecs give a meaning to, saved as
// lines and loaded again twice: every value comes back, and the second save writes what
// the first did.
TEST_F(RowCodec, RandomTextsAndValuesSurviveSavingAndLoading)
{
    // A fixed seed makes a failing round come back on the next run with the same standard library;
    // the round number in the trace then identifies it.
    std::mt19937 random(20261216);
    // Contains the separators, the quote and the backtick of the row format, plus two letters and
    // a blank as harmless filler. Line breaks and backslashes are absent, since they are not
    // written back unchanged in every field.
    const std::string alphabet = "ab \";.,`:=";
    auto text = [&](size_t most) {
        std::string t(std::uniform_int_distribution<size_t>(0, most)(random), 'a');
        for (char& ch : t)
            ch = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        return t;
    };
    // Saves f into lines and returns the record read from them. The parent is set on the result so
    // that it can go straight into the next save with the same ParentId.
    auto saveAndLoad = [&](const Feature& f, Lines& lines) {
        ftmIO_buildRowLines(&f, lines);
        auto back = read(Row::ofLines(lines));
        back->pParent = root_.get();
        return back;
    };
    struct Value
    {
        char* (*field)(Feature&);
        int (*check)(Feature&, int on);   // sets the check when on is 1; its value after
    };
// Builds a pair of accessors from a field path and a check name. The lambdas capture nothing and
// so convert to plain function pointers; with on at 0 the second one just reports the check.
#define VALUE(field, check) \
    {[](Feature& f) { return f.dialog.field; }, \
     [](Feature& f, int on) { return int(on ? (f.dialog.checks.check = 1) : f.dialog.checks.check); }}
    const Value values[] = {
        VALUE(cLevelRangeA, iLevelRange),           VALUE(cColourRangeA, iColourRange),
        VALUE(cStyleRangeA, iStyleRange),           VALUE(cTextStyleRangeA, iTextStyleRange),
        VALUE(cFontRangeA, iFontRange),             VALUE(cDimStyleRangeA, iDimStyleRange),
        VALUE(cCellZScaleRangeA, iCellZScaleRange), VALUE(required.cFontNameA, iTextFont),
        VALUE(required.cModelNameA, iModelName),    VALUE(required.cTagSetsA, biTagSets),
        VALUE(required.cTagMacroA, biTagMacro),     VALUE(required.cTagValuesA, biTagValues),
    };
#undef VALUE
    for (int round = 0; round < 300; ++round)
    {
        auto f = feature(QXFEATURE_TYPE_Text);
        f->dialog.required.iElementType = 17;
        f->dialog.checks.iElmTypes[17] = 1;
        f->dialog.biTextPlaceCommand = 3;   // the user's own placement
        std::vector<std::string> set;
        for (const Value& v : values)
        {
            std::string value = text(8);
            // The model name is recognised by its position, index 8 in the table above. Rows
            // inserted before it or a new order there need this index changed as well.
            if (v.field == values[8].field && value.empty())
                value = "m";   // an empty template is not written
            std::strcpy(v.field(*f), value.c_str());
            v.check(*f, 1);
            set.push_back(value);
        }
        f->dialog.checks.iLevel = 1;
        // The leading L keeps the level name from being empty or starting with a quote or blank;
        // the rest is as random as the other values.
        const std::string level = "L" + text(8);
        std::strcpy(f->dialog.required.cLevelNameA, level.c_str());

        // the user's statements (the placement the feature keeps), stored by the builder's rule
        std::vector<std::string> statements;
        std::string keyin;
        for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n)
        {
            // now and then a statement of quotes and ";" only, which no reader recognises
            std::string statement = "echo " + text(8);
            if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            {
                // The closing quote is added before the replacement, so the text is never empty.
                // Each character other than ";" then turns into a quote: a;" becomes ";".
                statement = text(4) + "\"";
                for (char& ch : statement)
                    ch = ch == ';' ? ';' : '"';
            }
            statements.push_back(statement);
            keyin += storedStatement(statement) + ";\n";
        }
        // or a text as typed in the editor, which parses it and rebuilds the key-in
        const bool typed = round % 2 == 1;
        if (typed)
        {
            // Odd rounds alternate between an echo statement and a run of two, four or six quotes:
            // round 3 gives two, round 7 four and round 11 six.
            keyin = round % 4 == 1 ? "echo " + text(12) : "\"\"" + std::string(size_t(round % 3) * 2, '"');
            const std::wstring wide(keyin.begin(), keyin.end());
            featureKeyin_getDialogFromKeyin(&f->dialog, wide.c_str(), false, false, false, nullptr, nullptr);
        }
        std::strcpy(f->dialog.cKeyinA, keyin.c_str());
        // The builder reads and writes the same buffer. In rounds that are not typed, the user's
        // statements exist nowhere else in the feature, so they have to be taken from cKeyinA
        // before it is overwritten.
        ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&f->dialog, f->dialog.cKeyinA));
        const std::string built = f->dialog.cKeyinA;
        SCOPED_TRACE("round " + std::to_string(round) + ", key-in:\n" + built);

        Lines first, second, third;
        auto once = saveAndLoad(*f, first);
        auto twice = saveAndLoad(*once, second);
        saveAndLoad(*twice, third);
        // Equal first and second lines show that one load loses nothing the writer stores; the
        // third save confirms that the result is stable.
        EXPECT_EQ(first, second);
        EXPECT_EQ(second, third);
        EXPECT_EQ(built, once->dialog.cKeyinA);
        EXPECT_EQ(built, twice->dialog.cKeyinA);
        for (size_t i = 0; i < std::size(values); ++i)
        {
            // Passing 0 reads the check without setting it; passing 1 here would make the test
            // succeed whatever was loaded.
            EXPECT_EQ(1, values[i].check(*once, 0)) << i;
            EXPECT_EQ(set[i], std::string(values[i].field(*once))) << i;
            EXPECT_EQ(set[i], std::string(values[i].field(*twice))) << i;
        }
        EXPECT_EQ(level, once->dialog.required.cLevelNameA);
        // A typed round replaces the generated key-in, so the statements collected earlier are not
        // in the feature and there is nothing to compare.
        if (!typed)
        {
            std::vector<std::string> kept;
            // Leaves out the statements the builder adds for the level and the font check. The
            // generated ones begin with "echo ", a quote or ";", so none of them is filtered by
            // mistake, and what remains must match in number and order.
            for (const std::string& s : statementsOf(once->dialog.cKeyinA))
                if (s.compare(0, 3, "lv=") != 0 && s.compare(0, 3, "ft=") != 0)
                    kept.push_back(s);
            EXPECT_EQ(statements, kept);
        }
    }
}

// A load fills a zero record and writes a text with its terminator alone: where the key-in
// rebuilt from the row is shorter than the row's, or a level name is converted, the old
// text's remainder must still be cleared for the record to equal one read the old way.
TEST_F(RowCodec, RebuiltTextsShorterThanTheRowsLeaveNoRemainder)
{
    // The actual test is the byte comparison inside read(), which fails if the end of a longer old
    // text is still in the record. The cases differ in how the rebuilt text relates to the stored
    // one.
    struct Case
    {
        const char* name;
        const char* keyin;
        bool        shorter;   /* the rebuilt key-in is shorter than the row's */
    };
    const Case cases[] = {
        {"blanks around the statements", "lv=Kerb   ;   co=3   ;   wt=2   ;   place smartline        ", false},
        {"statements the builder regenerates", "place smartline;lv=Kerb;lv=Kerb;co=3;co=3;wt=2;wt=2;wt=2", true},
        {"a level given by a long quoted name", "lv=\"A level named at great length\";co=3", false},
        {"a user statement kept", "echo \"a statement the builder keeps\";lv=1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lines lines = {"Kerb", "", "0", "4", "7", "3", "4", "21", "", "", c.keyin, "", "", ""};
        auto back = read(Row::ofLines(lines));
        // Proves that the case does what it is there for: repeated settings such as "co=3;co=3"
        // are written once, so the rebuilt text is shorter. If the builder kept the repeats, there
        // would be no remainder for the comparison to find.
        if (c.shorter)
            EXPECT_LT(std::strlen(back->dialog.cKeyinA), std::strlen(c.keyin)) << back->dialog.cKeyinA;
    }
}

TEST(RangesOn, OnlyTheRangesTheTypeUses)
{
    using Checks = QXLIB_SYMBOLOGYCHECKS;
    // A type, the single range switched on for it, and whether that range counts. The same range
    // can count for one type and not for another: the font range does for a text but not for a
    // note.
    struct Case
    {
        int              type;
        Int32 Checks::*range;
        bool             on;
    } const cases[] = {
        {QXFEATURE_TYPE_Linear, &Checks::iLevelRange, true},      {QXFEATURE_TYPE_Command, &Checks::iStyleRange, true},
        {QXFEATURE_TYPE_Linear, &Checks::iFontRange, false},      {QXFEATURE_TYPE_Cell, &Checks::iCellYScaleRange, true},
        {QXFEATURE_TYPE_Cell, &Checks::iTextHeightRange, false},  {QXFEATURE_TYPE_Text, &Checks::iFontRange, true},
        {QXFEATURE_TYPE_Text, &Checks::iTextStyleRange, true},    {QXFEATURE_TYPE_Text, &Checks::iDimStyleRange, false},
        {QXFEATURE_TYPE_Text, &Checks::iCellXScaleRange, false},  {QXFEATURE_TYPE_Dimension, &Checks::iDimStyleRange, true},
        {QXFEATURE_TYPE_Note, &Checks::iTextWidthRange, true},    {QXFEATURE_TYPE_Note, &Checks::iFontRange, false},
        {QXFEATURE_TYPE_Hatch, &Checks::iTextWidthRange, false},
    };
    for (const Case& c : cases)
    {
        // A new zeroed dialog for each case, so that a range from the case before cannot decide
        // the answer.
        auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        d->iType = c.type;
        d->checks.*(c.range) = 1;
        EXPECT_EQ(c.on, fteDialog_anyRangesOn(d.get())) << "type " << c.type;
    }
    EXPECT_FALSE(fteDialog_anyRangesOn(nullptr));
}

// Indexes run from 0 to one less than the column count: with two columns, 2 and -1 are refused,
// both when allocating and when setting.
TEST(RowDescriptor, IndexBeyondTheColumnsRefused)
{
    MS_sqlda row{};
    // No columns is an error, and the descriptor must remain usable: the next line allocates two
    // columns in the same one.
    EXPECT_EQ(QX_ERROR, fDict_allocSqlData(&row, 0));
    ASSERT_EQ(0, fDict_allocSqlData(&row, 2));
    EXPECT_EQ(QX_ERROR, fDict_allocSqlString(&row, L"a", L"b", 2));
    EXPECT_EQ(QX_ERROR, fDict_setSqlString(&row, L"a", L"b", -1));
    EXPECT_EQ(0, fDict_allocSqlString(&row, L"Name", L"value", 1));
    EXPECT_EQ(1, row.type[1]);
    // The length counts characters without the terminator, five for "value".
    EXPECT_EQ(5, row.length[1]);
    // Slot 0 was never filled, so freeing has to cope with an unused column. Afterwards the
    // descriptor is back to a null name list and no columns.
    fDict_freeSqlData(&row, true);
    EXPECT_EQ(nullptr, row.name);
    EXPECT_EQ(0, row.numColumns);
}

} // namespace rowcodectest
