// Enter-data field lists of cells: collecting a cell's fields, their value list and
// looking values up in such a list.
#include <memory>
#include <string>
#include <vector>
#include "comSymbWriteDataFields.h"
#include "host/test_dgn_fixture.h"
#include "mdlHeap.h"

namespace {

/* one text of a cell: its characters and its fields (start, length) */
struct CellText
{
    std::wstring             chars;
    // Starts count from 1. In "A ___ C" the field {7, 1, 2} is the "C".
    std::vector<TextEDField> fields;
};

// The cells exist only as descriptors in memory. Nothing is added to the model, so a test can pass
// a descriptor straight to the collector.
class DataFields : public dgntest::DgnFixture
{
protected:
    /* a cell of the texts (and a line among them), owned by the caller */
    MSElementDescr* cell(const std::vector<CellText>& texts)
    {
        // One buffer serves the cell header, the line and each text in turn, so every element has
        // to be appended before the next one is created in it.
        auto el = std::make_unique<MSElement>();
        DPoint3d origin{0, 0, 0};
        EXPECT_EQ(SUCCESS, mdlCell_create(el.get(), L"TITLE", &origin, false));
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, el.get()));
        DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
        // The line has no text, so the collector has to pass over it on its way to the texts.
        mdlLine_create(el.get(), nullptr, pts);
        mdlElmdscr_appendElement(d, el.get());
        TextSizeParam size{1, 1, 0, {}};
        TextParamWide params{};
        params.font = 1;
        params.just = 0;
        for (const CellText& t : texts)
        {
            // t is const, so the fields are copied; the copy must live until mdlText_create
            // returns, because ed only points to it.
            std::vector<TextEDField> f = t.fields;
            TextEDParam ed{int(f.size()), f.data()};
            EXPECT_EQ(SUCCESS, mdlText_create(el.get(), nullptr, t.chars.c_str(), &origin, nullptr, &size, &params,
                                              f.empty() ? nullptr : &ed, nullptr));
            mdlElmdscr_appendElement(d, el.get());
        }
        return d;
    }

    /* the value list of a cell's fields; *records the number of records */
    std::wstring valueList(const std::vector<CellText>& texts, int* records)
    {
        MSElementDescr* d = cell(texts);
        QXLIB_LINKEDLISTNODE* list = nullptr;
        EXPECT_EQ(0, comSymbWrite_collectDataFields(d, model3d, &list));
        // Freed before the list is formatted, so the records have to hold their own text and must
        // not point into the cell.
        mdlElmdscr_freeAll(&d);
        // Tells a missing list apart from a list without records, which gives an empty string.
        // *records keeps the caller's -1 in that case.
        if (!list)
            return L"<no list>";
        *records = qxList_getSize(list);
        wchar_t* out = nullptr;
        comSymbWrite_formatDataFields(list, &out);
        std::wstring s = out ? out : L"";
        // The characters have been copied into s by now. The formatted text belongs to the caller
        // and goes back to the host's heap.
        dlmSystem_mdlFree(out);
        EXPECT_EQ(0, comSymbWrite_freeDataFieldList(&list));
        EXPECT_EQ(nullptr, list);
        return s;
    }
};

/* n one-character fields over the first n characters */
std::vector<TextEDField> singles(int n)
{
    std::vector<TextEDField> f;
    for (int i = 1; i <= n; ++i)
        f.push_back(TextEDField{UInt8(i), 1, 0});
    return f;
}

TEST_F(DataFields, ValueListsOfCells)
{
    const struct
    {
        const char*           what;
        std::vector<CellText> texts;
        // Counts texts that have fields, not fields: "Ab", "none" and "x Y" give 2 records.
        int                   records;
        // Items have the form number=value. A blank field gives no item but keeps its number, so
        // "A ___ C" becomes 1=A,3=C.
        std::wstring          values;
    } cases[] = {
        {"no fields", {{L"plain", {}}}, 0, L""},
        {"second of three fields blank", {{L"A ___ C", {{1, 1, 0}, {3, 3, 0}, {7, 1, 2}}}}, 1, L"1=A,3=C"},
        {"numbers run on over texts, texts without fields add none",
         {{L"Ab", {{1, 2, 0}}}, {L"none", {}}, {L"x Y", {{3, 1, 0}}}}, 2, L"1=Ab,2=Y"},
        {"trailing blanks go, inner ones stay", {{L"a b  |", {{1, 5, 0}}}}, 1, L"1=a b"},
        {"an item holding a comma is quoted", {{L"x,y|Q", {{1, 3, 0}, {5, 1, 0}}}}, 1, L"\"1=x,y\",2=Q"},
        {"21 fields: 20 kept, the next text's first is 21",
         {{L"ABCDEFGHIJKLMNOPQRSTU", singles(21)}, {L"Z", {{1, 1, 0}}}}, 2,
         L"1=A,2=B,3=C,4=D,5=E,6=F,7=G,8=H,9=I,10=J,11=K,12=L,13=M,14=N,15=O,16=P,17=Q,18=R,19=S,20=T,21=Z"},
    };
    for (const auto& c : cases)
    {
        // No list can have this size, so a count that was never set is noticed.
        int records = -1;
        EXPECT_EQ(c.values, valueList(c.texts, &records)) << c.what;
        EXPECT_EQ(c.records, records) << c.what;
    }
}

TEST_F(DataFields, RecordsHoldTheWholeTextWithEachFieldAtItsPlace)
{
    // The first field covers "12" at characters 5 and 6, the second "3456" at 11 to 14.
    MSElementDescr* d = cell({{L"No. 12 of 3456", {{5, 2, 1}, {11, 4, 2}}}});
    QXLIB_LINKEDLISTNODE* list = nullptr;
    ASSERT_EQ(0, comSymbWrite_collectDataFields(d, model3d, &list));
    // List members are counted from 1, so this is the first record.
    auto* rec = static_cast<COMSYMB_DATAFIELD_RECORD*>(qxList_getMemberByIndex(list, 1));
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(std::wstring(L"No. 12 of 3456"), rec->text);
    ASSERT_EQ(2, rec->numFields);
    EXPECT_EQ(5, rec->fields[0].start);
    EXPECT_EQ(11, rec->fields[1].start);
    EXPECT_EQ(4, rec->fields[1].len);
    EXPECT_EQ(2, rec->fields[1].just);
    comSymbWrite_freeDataFieldList(&list);

    EXPECT_EQ(QX_ERROR, comSymbWrite_collectDataFields(nullptr, model3d, &list));
    EXPECT_EQ(QX_ERROR, comSymbWrite_collectDataFields(d, model3d, nullptr));
    EXPECT_EQ(QX_ERROR, comSymbWrite_freeDataFieldList(nullptr));
    // Freed last, since the call with a null list pointer above still needs a valid descriptor.
    mdlElmdscr_freeAll(&d);
}

// A quoted item is either one value that holds commas or a whole list of items, and what follows
// its comma decides. "1=A,2=B" in quotes gives B for 2, while "1=A,B" in quotes gives "A,B" for 1
// and has no 2.
TEST(DataFieldValues, Lookup)
{
    const struct
    {
        const wchar_t* list;
        int            n;
        // An item without a value is found and gives an empty text with status 0; only a missing
        // number is an error.
        int            status;
        std::wstring   value;
    } cases[] = {
        {L"1=A,3=C", 3, 0, L"C"},
        {L"1=A,3=C", 2, QX_ERROR, L""},
        {L"1=A,X,2=B", 2, QX_ERROR, L""},
        {L"\"1=A,2=B\"", 2, 0, L"B"},
        {L"1=A,,\"2=x,y\"", 2, 0, L"x,y"},
        {L"1=A,3=C", 4, QX_ERROR, L""},
        {L"", 1, QX_ERROR, L""},
        {L"1=,2=B", 1, 0, L""},
        {L"\"1=A,B\"", 1, 0, L"A,B"},                 // the only item is quoted: its value holds a comma
        {L"\"1=A,B\"", 2, QX_ERROR, L""},
        {L"\"2=x, y, z\"", 2, 0, L"x, y, z"},
        {L"\"1=A,2=B\"", 1, 0, L"A"},                 // a quoted list of items
    };
    for (const auto& c : cases)
    {
        wchar_t out[64] = L"";
        // The size passed leaves out the terminator, hence 63 for an array of 64. &c - cases is
        // the row's index and names the failing row in the message.
        EXPECT_EQ(c.status, comSymbWrite_getDataFieldValue(out, c.list, c.n, 63)) << &c - cases;
        if (c.status == 0)
        {
            EXPECT_EQ(c.value, out) << &c - cases;
        }
    }
    wchar_t out[8];
    // At most 3 characters are copied and a terminator follows them, so "abcdef" comes back as
    // "abc".
    EXPECT_EQ(0, comSymbWrite_getDataFieldValue(out, L"1=abcdef", 1, 3));
    EXPECT_EQ(std::wstring(L"abc"), out);
    EXPECT_EQ(QX_ERROR, comSymbWrite_getDataFieldValue(nullptr, L"1=A", 1, 3));
    EXPECT_EQ(QX_ERROR, comSymbWrite_getDataFieldValue(out, nullptr, 1, 3));
}

/* A value is read whole up to the caller's size, whatever its length; only the caller's
   size cuts it. */
TEST(DataFieldValues, LongValuesComeBackWhole)
{
    // value300 is 150 + 1 + 149 characters with a comma in the middle, so as a list item it needs
    // quotes to stay in one piece.
    const std::wstring value70(70, L'v'), value300 = std::wstring(150, L'a') + L"," + std::wstring(149, L'b');
    const struct
    {
        std::wstring list;
        int          n;
        std::wstring value;
    } cases[] = {
        {L"1=" + value70, 1, value70},
        {L"1=A,2=" + value70 + L",3=C", 3, L"C"},                         // a long item is passed over whole
        {L"1=A,\"2=" + value300 + L"\"", 2, value300},                      // quoted, holding a comma
        {L"\"1=" + value70 + L",2=" + value70 + L"\"", 2, value70},          // a quoted list of long items
    };
    for (const auto& c : cases)
    {
        wchar_t out[512] = L"";
        EXPECT_EQ(0, comSymbWrite_getDataFieldValue(out, c.list.c_str(), c.n, 511)) << &c - cases;
        EXPECT_EQ(c.value, out) << &c - cases;
    }
    wchar_t out[101] = L"";
    // The item is not quoted, but the cut at 100 falls among the first 150 characters, ahead of
    // the comma.
    EXPECT_EQ(0, comSymbWrite_getDataFieldValue(out, (L"1=" + value300).c_str(), 1, 100));
    EXPECT_EQ(value300.substr(0, 100), out);
}

} // namespace
