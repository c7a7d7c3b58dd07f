// The text form: both examples round-trip, every element kind the stand-in models is written
// in its own fields and reads back to the same bytes, the hex form still reads, and faults
// are named by line or position.
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include "host/testingDim.h"
#include "mdlCell.h"
#include "mdlDimStyle.h"
#include "mdlElmdscr.h"
#include "mdlTMatrix.h"
#include "mdlText.h"
#include "test_dgn_fixture.h"
#include "common/tempFolder.h"

using namespace dgntest;

namespace {

// Drives hostTesting::convertDesignFile back and forth between the text form and the design file
// and compares the results byte for byte. The records helper reduces a design file to the raw
// bytes of its elements, so two drawings count as equal when those bytes agree in order. The
// parameterised kinds build elements in the fixture's active model, save, and go from drawing to
// text to drawing to text. The later tests read hand-written text and check values at raw record
// offsets, or feed broken text that must be refused with its place named and no output file left.
const std::filesystem::path kExamples = std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples";

// Binary mode keeps line ends as they are on disk, so comparing two results compares the files
// byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* every record of every model, in order */
std::vector<std::vector<UInt8>> records(const std::filesystem::path& dgn)
{
    DgnFileP f = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failed open is only noted
    // here; the test of f in the loop below then lets an empty list come back.
    EXPECT_EQ(SUCCESS, mdlDgnFileObj_open(&f, dgn.wstring().c_str(), true)) << hostTesting::dgnLastError();
    std::vector<std::vector<UInt8>> out;
    for (int i = 0; f && i < mdlDgnFileObj_getModelCount(f); ++i)
    {
        DgnModelRefP m = nullptr;
        mdlDgnFileObj_loadModelById(&m, f, mdlModelItem_getModelID(mdlDgnFileObj_getModelItemByIndex(f, i)));
        // Positions count records from 1 and the end-of-file position is one past the last, so an
        // empty model adds nothing. Bytes 4 and 5 of a record hold the low half of its length in
        // 16-bit words, low byte first: 0x54 0x00 is 84 words, so 168 bytes are copied.
        for (UInt32 p = 1; p < mdlElement_getFilePos(FILEPOS_EOF, &m); ++p)
            out.push_back(std::vector<UInt8>(hostTesting::recordBytes(m, p),
                                             hostTesting::recordBytes(m, p) + 2 * (hostTesting::recordBytes(m, p)[4] |
                                                                                   hostTesting::recordBytes(m, p)[5] << 8)));
    }
    // The bytes were copied into out, so they outlive the file that is closed here.
    mdlDgnFileObj_free(&f);
    return out;
}

class DgnText : public ::testing::TestWithParam<const char*> {};

TEST_P(DgnText, ExamplesRoundTripThroughTheCompoundForm)
{
    qmtest::TempFolder    dir;
    std::filesystem::path text = kExamples / GetParam(), dgn = dir / "a.dgn", back = dir / "a.txt", again = dir / "b.dgn";
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(text.string(), dgn.string(), &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(dgn.string(), back.string(), &error)) << error;
    // The examples must keep the exact spelling the writer gives them: a hand edit that still
    // reads but orders or spaces a field differently fails here.
    EXPECT_EQ(slurp(text), slurp(back));
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(back.string(), again.string(), &error)) << error;
    std::vector<std::vector<UInt8>> first = records(dgn);
    // Two empty lists would compare equal below, so lost records have to be caught first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, records(again));
}

// An example takes part only when its path under kExamples is listed here.
INSTANTIATE_TEST_SUITE_P(Examples, DgnText,
                         ::testing::Values("site.dgn.txt", "doorlib.dgn.txt", "certify/plan.dgn.txt",
                                           "certify/survey.dgn.txt", "certify/stamps.cel.txt"));

TEST(DgnTextHex, TheSitePlanInHexReadsToTheSameRecordsAsInFields)
{
    qmtest::TempFolder dir;
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(std::string(QM_TEST_SOURCE_DIR) + "/site_hex.dgn.txt",
                                                      (dir / "hex.dgn").string(), &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((kExamples / "site.dgn.txt").string(), (dir / "fields.dgn").string(),
                                                      &error)) << error;
    std::vector<std::vector<UInt8>> hex = records(dir / "hex.dgn");
    // The count must change together with both spellings of the site plan; it also keeps two empty
    // lists from passing as equal.
    EXPECT_EQ(10u, hex.size());
    EXPECT_EQ(hex, records(dir / "fields.dgn"));
}

/* ---- element kinds written in their own fields ---- */

RotMatrix aboutZ(double degrees)
{
    // The vector (1,0,0) turns to (c,s,0), so positive degrees run counterclockwise. At 90 degrees
    // the cosine comes out near 6e-17 and not as 0, and that remainder has to survive the round
    // trip too.
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return RotMatrix{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// ASSERT returns from this helper only, not from the test, which is why the kinds test looks at
// HasFatalFailure after building.
void addElement(MSElement& el) { ASSERT_NE(0u, mdlElement_add(&el)); }

/* a header with its components, added as one complex element */
void addComplex(const MSElement& header, std::vector<const MSElement*> components, const Transform* move = nullptr)
{
    // The descriptor starts with the header and takes the components in the order given, which is
    // also the order of their records and of their lines in the text.
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &header));
    for (const MSElement* c : components)
        ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(d, c));
    // The move has to come before the add, while header and components are still one descriptor,
    // so that the cell's own matrix and its parts change together.
    if (move)
    {
        ASSERT_EQ(SUCCESS, mdlElmdscr_transform(&d, move));
    }
    // EXPECT and not ASSERT, so that a failed add still reaches the release of the descriptor.
    EXPECT_NE(0u, mdlElmdscr_add(d));
    mdlElmdscr_freeAll(&d);
}

// Writes at a raw byte offset; the caller must keep at + 8 within the element's bytes. memcpy is
// used because the offset need not suit the alignment of a double.
void setDouble(MSElement& el, size_t at, double v) { std::memcpy(el.bytes + at, &v, 8); }

MSElement line(DPoint3d a, DPoint3d b)
{
    MSElement el;
    DPoint3d pts[2] = {a, b};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

MSElement cell(const wchar_t* name, DPoint3d origin)
{
    MSElement el;
    mdlCell_create(&el, name, &origin, false);
    return el;
}

struct KindCase
{
    // Becomes part of the test's name through the generator below, so it must be unique and hold
    // only letters, digits and underscores.
    const char*           name;
    // False makes the test switch to the fixture's 2D model before build runs.
    bool                  threeD;
    std::function<void()> build;      /* adds to the active model */
    std::vector<std::string> written; /* lines of the text form, each found as a whole line's part */
    bool                  fields;     /* every element in its own fields (no hex body) */
};

// GoogleTest finds this by argument-dependent lookup when it reports a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Where a number depends on rounding, the expected part stops after its first digits and the next
// part resumes further on. The full value is then checked by the byte comparison of the records,
// not by the search in the text.
const KindCase kKinds[] = {
    {"Text3D", true, [] {
         MSElement el;
         DPoint3d o{1, 2, 3};
         // A bare quote would end the value early, so quotes and the tab are escaped in the text
         // form; the expected part doubles each backslash once more for C++.
         mdlText_create(&el, nullptr, L"Gate \"A\"\tnorth", &o, nullptr, 2.5, 3.5, 4, 7);
         addElement(el);
     }, {"origin=1,2,3 font=4 width=2.5 height=3.5 rotation=1,0,0,0 just=7 text=\"Gate \\\"A\\\"\\tnorth\""}, true},
    {"Text3DTurned", true, [] {
         MSElement el;
         DPoint3d o{0, 0, 0};
         // A 3D rotation is written as a quaternion with w first: half of 30 degrees is 15, so w
         // is cos 15 = 0.9659 and z is sin 15 = 0.2588.
         RotMatrix r = aboutZ(30);
         mdlText_create(&el, nullptr, L"x", &o, &r, 1, 1, 0, 0);
         addElement(el);
     }, {"origin=0,0,0 font=0 width=1 height=1 rotation=0.9", ",0,0,0.2", " just=0 text=\"x\""}, true},
    {"Text2DRotatedAQuarter", false, [] {
         MSElement el;
         // Whole numbers keep this matrix free of cosine remainders. A 2D element writes a single
         // angle in degrees, here 90, and an origin of two numbers. The last letter goes out as
         // the two UTF-8 bytes c3 ab.
         RotMatrix r{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
         DPoint3d o{5, 6, 0};
         mdlText_create(&el, nullptr, L"Zo\u00eb", &o, &r, 1, 1, 0, 0);
         addElement(el);
     }, {"origin=5,6 font=0 width=1 height=1 rotation=90 just=0 text=\"Zo\xc3\xab\""}, true},
    {"TextWithFields", true, [] {
         MSElement el;
         DPoint3d o{0, 0, 0};
         TextSizeParam size{};
         size.width = size.height = 1;
         TextParamWide params = {};
         params.font = 2;
         params.just = 1;
         // The first two numbers are a start counted from 1 and a length: 1,3 covers the first
         // three underscores and 5,2 the two after the space.
         TextEDField f[2] = {{1, 3, 1}, {5, 2, 0}};
         TextEDParam ed{2, f};
         ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"___ __", &o, nullptr, &size, &params, &ed, nullptr));
         addElement(el);
     }, {"just=1 fields=1,3,1;5,2,0 text=\"___ __\""}, true},
    {"TextBeyondTheBasicPlane", true, [] {
         // The pair is built from the code point: 0x1D11E less 0x10000 is 0xD11E, whose upper ten
         // bits 0x34 go onto 0xD800 and whose lower ten 0x11E go onto 0xDC00. The text must hold
         // the one character, not two halves.
         MSElement el;
         DPoint3d o{0, 0, 0};
         mdlText_create(&el, nullptr, L"\xD834\xDD1E", &o, nullptr, 1, 1, 0, 0);   /* one character in two units */
         addElement(el);
     }, {"text=\"\U0001D11E\""}, true},
    {"TextWithALoneSurrogateStaysHex", true, [] {
         MSElement el;
         DPoint3d o{0, 0, 0};
         // Half a surrogate pair has no valid UTF-8 form, so written as text it could not come
         // back to the same bytes; the whole element falls back to its hex body.
         mdlText_create(&el, nullptr, L"a\xD834", &o, nullptr, 1, 1, 0, 0);
         addElement(el);
     }, {"body="}, false},
    {"Arc3D", true, [] {
         MSElement el;
         DPoint3d c{10, 20, 30};
         // Half of 90 degrees gives 0.7071 for both w and z. The sweep of pi/2 radians is written
         // as 90 degrees.
         RotMatrix r = aboutZ(90);
         mdlArc_create(&el, nullptr, &c, 5, 3, &r, 0, M_PI / 2);
         addElement(el);
     }, {"centre=10,20,30 axes=5,3 rotation=0.7", " start=0 sweep=90"}, true},
    {"Arc2DClockwise", false, [] {
         MSElement el;
         DPoint3d c{1, 1, 0};
         // The sign of the sweep carries the direction, so -pi/2 has to come out as -90 and not as
         // 270.
         mdlArc_create(&el, nullptr, &c, 2, 2, nullptr, M_PI, -M_PI / 2);
         addElement(el);
     }, {"centre=1,1 axes=2,2 rotation=0 start=180 sweep=-90"}, true},
    {"ArcInRadiansWhereDegreesDoNotGiveTheSameBits", false, [] {
         // Degrees are written only if they turn back into the very same double; otherwise the
         // radians stand in the text with the suffix rad, so that the record keeps its bits.
         MSElement el;
         DPoint3d c{0, 0, 0};
         mdlArc_create(&el, nullptr, &c, 1, 1, nullptr, 1.5000000000000007, 1);   /* no degree value maps to it */
         addElement(el);
     }, {"start=1.5000000000000007rad"}, true},
    {"ArcWithBytesAfterItsFixedPartStaysHex", true, [] {
         MSElement el;
         DPoint3d c{0, 0, 0};
         mdlArc_create(&el, nullptr, &c, 1, 1, nullptr, 0, 1);
         // Makes the element 8 bytes longer: 200 bytes would give 104 words, with the filler at
         // bytes 200 to 207. The length at byte 4 and the offset of the linkages at byte 8 both
         // move to the new end, so the filler counts as part of the arc and not as a linkage. The
         // arc's fields have no place for it, hence the hex body.
         UInt32 words = mdlElement_size(&el) / 2 + 4;
         std::memset(el.bytes + 2 * words - 8, 0xAB, 8);
         std::memcpy(el.bytes + 4, &words, 4);
         std::memcpy(el.bytes + 8, &words, 4);
         addElement(el);
     }, {"body="}, false},
    {"Ellipse2D", false, [] {
         MSElement el;
         DPoint3d c{3, 4, 0};
         RotMatrix r = aboutZ(90);
         mdlEllipse_create(&el, nullptr, &c, 6, 2, &r, 0);
         addElement(el);
     }, {"centre=3,4 axes=6,2 rotation=90"}, true},
    {"Ellipse3D", true, [] {
         MSElement el;
         DPoint3d c{3, 4, 5};
         mdlEllipse_create(&el, nullptr, &c, 6, 2, nullptr, 0);
         addElement(el);
     }, {"centre=3,4,5 axes=6,2 rotation=1,0,0,0"}, true},
    {"CellWithComponents", true, [] {
         // The components are written with flags=0x1000, without the bit that marks them as
         // components: standing inside the braces says it, and the reader sets the bit again.
         MSElement a = line({0, 0, 0}, {1, 0, 0}), b;
         DPoint3d c{0, 0, 0};
         mdlArc_create(&b, nullptr, &c, 1, 1, nullptr, 0, M_PI);
         addComplex(cell(L"DOOR", {0, 0, 0}), {&a, &b});
     }, {"name=\"DOOR\" origin=0,0,0 scale=1 rotation=1,0,0,0 {", "    element type=3 flags=0x1000",
         "    element type=16 flags=0x1000", "}"}, true},
    {"NestedCells", false, [] {
         MSElement inner = cell(L"LEAF", {1, 1, 0}), a = line({0, 0, 0}, {1, 1, 0}), b = line({1, 1, 0}, {2, 0, 0});
         MSElementDescr* d = nullptr;
         ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &inner));
         ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(d, &a));
         MSElementDescr* outer = nullptr;
         MSElement top = cell(L"DOOR", {0, 0, 0});
         ASSERT_EQ(SUCCESS, mdlElmdscr_new(&outer, nullptr, &top));
         // The inner descriptor becomes part of outer here, so freeing outer is the only release.
         ASSERT_EQ(SUCCESS, mdlElmdscr_appendDscr(outer, d));
         // Added after the inner cell, so it belongs to outer again: the text closes the inner
         // block first and then goes back to an indent of four spaces.
         ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(outer, &b));
         EXPECT_NE(0u, mdlElmdscr_add(outer));
         mdlElmdscr_freeAll(&outer);
     }, {"name=\"DOOR\" origin=0,0 scale=1 rotation=0 {", "    element type=2 flags=0x1000",
         "name=\"LEAF\" origin=1,1 scale=1 rotation=0 {", "        element type=3 flags=0x1000", "    }",
         "    element type=3 flags=0x1000", "}"}, true},
    {"CellScaled", false, [] {
         MSElement a = line({0, 0, 0}, {1, 0, 0});
         Transform t;
         mdlTMatrix_getIdentity(&t);
         // Equal factors in x and y come out as the single number scale=2, with the rotation left
         // at 0.
         mdlTMatrix_scale(&t, &t, 2, 2, 1);
         addComplex(cell(L"SIGN", {0, 0, 0}), {&a}, &t);
     }, {"name=\"SIGN\" origin=0,0 scale=2 rotation=0 {"}, true},
    {"Cell3DTurned", true, [] {
         MSElement a = line({0, 0, 0}, {1, 0, 0});
         RotMatrix r = aboutZ(90);
         Transform t;
         mdlTMatrix_getIdentity(&t);
         mdlTMatrix_rotateByRMatrix(&t, &t, &r);
         addComplex(cell(L"TURN", {0, 0, 0}), {&a}, &t);
     }, {"name=\"TURN\" origin=0,0,0 ", " {", "    element type=3 flags=0x1000", "}"}, true},
    {"CellSkewedKeepsItsMatrix", false, [] {
         MSElement h = cell(L"SKEW", {0, 0, 0}), a = line({0, 0, 0}, {1, 0, 0});
         // Puts 0.5 beside the leading 1 of the cell's matrix. Its axes are then no longer at
         // right angles, so no scale and rotation can express it and the text has to give the
         // matrix itself.
         setDouble(h, 168, 0.5);
         addComplex(h, {&a});
     }, {"name=\"SKEW\" origin=0,0 transform=1,0.5;0,1 {"}, true},
    {"PointCell", true, [] {
         MSElement h, a = line({0, 0, 0}, {1, 0, 0});
         DPoint3d o{7, 8, 9};
         mdlCell_create(&h, L"PT", &o, true);
         addComplex(h, {&a});
     }, {"name=\"PT\" origin=7,8,9 point=1 scale=1 rotation=1,0,0,0 {"}, true},
    {"CellOverRecordsWithoutTheComponentBitStaysFlat", true, [] {
         MSElement h = cell(L"LOOSE", {0, 0, 0}), a = line({0, 0, 0}, {1, 0, 0});
         // The header claims one component, yet the line that follows lacks the component bit.
         // Written as a block, the line would gain that bit when read back and its bytes would
         // change, so both stay flat and the cell keeps its hex body.
         UInt32 one = 1;
         UInt16 flags = ELMHDR_GRAPHIC | ELMHDR_COMPLEX_HEADER;
         std::memcpy(h.bytes + 104, &one, 4);
         std::memcpy(h.bytes + 2, &flags, 2);
         addElement(h);
         addElement(a);
     }, {"element type=2 flags=0x3000", "body=", "element type=3 flags=0x1000"}, false},
    {"DimensionWithStyleAndText", true, [] {
         MSElement el;
         DPoint3d pts[3] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
         // The style number joins two 16-bit halves, 2 as the low and 1 as the high one: 1 * 65536
         // + 2 = 65538. The segment text added next shows up under links=.
         ASSERT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), 2, 1, pts, 3));
         ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&el, 0, 0, 3, L"4 m"));
         addElement(el);
     }, {"kind=SizeArrow dim-style=65538 points=0,0,0;4,0,0;4,3,0 links="}, true},
    {"DimensionOfAnUnnamedKind", false, [] {
         MSElement el;
         DPoint3d pts[2] = {{0, 0, 0}, {0, 2, 0}};
         // No name belongs to kind 99, so the number itself is written. With both style halves 0
         // the dim-style field is left out.
         ASSERT_EQ(SUCCESS, mdlDim_create(&el, nullptr, 99, 0, 0, pts, 2));
         addElement(el);
     }, {"kind=99 points=0,0;0,2"}, true},
};

class DgnTextKinds : public DgnFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DgnTextKinds, WrittenInItsFieldsAndReadBackByteForByte)
{
    const KindCase& c = GetParam();
    if (!c.threeD)
    {
        ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
    }
    c.build();
    // An ASSERT that fails inside build only leaves the lambda or helper; without this check the
    // test would go on with a half-built drawing.
    ASSERT_FALSE(HasFatalFailure());
    // The conversion reads the file on disk, so the built elements must be saved first.
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    std::string error, text = (dir / "a.txt").string(), again = (dir / "b.txt").string();
    std::filesystem::path dgn = dir / "back.dgn", dgn2 = dir / "again.dgn";
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((dir / "drawing.dgn").string(), text, &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(text, dgn.string(), &error)) << error;
    EXPECT_EQ(records(dir / "drawing.dgn"), records(dgn));
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(dgn.string(), again, &error)) << error;
    std::string written = slurp(text);
    // The text written from the converted drawing must match the first one, so a value cannot
    // drift from one conversion to the next.
    EXPECT_EQ(written, slurp(again));

    /* the expected parts in order */
    size_t at = 0;
    for (const std::string& part : c.written)
    {
        // The search starts behind the previous part, so a part that stands only before it counts
        // as missing. This is what pins the nesting order of the cells' lines and closing braces.
        size_t found = written.find(part, at);
        ASSERT_NE(std::string::npos, found) << "\"" << part << "\" in\n" << written;
        at = found + part.size();
    }
    // One hex body anywhere makes the search succeed, so a case with fields set to false may still
    // have other elements written in their own fields.
    EXPECT_EQ(c.fields, written.find(" body=") == std::string::npos) << written;
}

// The generator replaces GoogleTest's running numbers, so a case can be picked by its name in a
// filter.
INSTANTIATE_TEST_SUITE_P(Kinds, DgnTextKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

class DgnTextFaults : public DgnFixture {};

TEST_F(DgnTextFaults, AHandWrittenDrawingLoads)
{
    std::filesystem::path in = dir / "hand.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. The element lines leave out time= and props=, and the LEAF cell its
    // scale and rotation, so the reader has to fill in what is absent.
    std::ofstream(in) << R"(dgn-text 1
file next-id=1 default-model=0 three-d=0 created=0 last-saved=0
level id=64 code=0 name="Default" description="" color=0 style=0 weight=0 displayed=1
model id=0 name="Default" three-d=0
element type=17 flags=0x1000 level=64 id=1 range=1,2,0,5,4,0 origin=1,2 width=1 height=2 font=4 just=7 text="Gate"
element type=15 flags=0x1000 level=64 id=2 range=-5,-3,0,5,3,0 centre=0,0 axes=5,3 rotation=0.5rad
element type=16 flags=0x1000 level=64 id=3 range=-5,-5,0,5,5,0 centre=0,0 axes=5,5 start=90 sweep=-45
element type=2 flags=0x1000 level=64 id=4 range=10,0,0,12,1,0 name="GATE" origin=10,0 scale=2 {
    element type=3 flags=0x1000 level=64 id=5 range=10,0,0,11,1,0 points=10,0;11,1
    element type=2 flags=0x1000 level=64 id=6 range=11,0,0,12,1,0 name="LEAF" origin=11,0 {
        element type=3 flags=0x1000 level=64 id=7 range=11,0,0,12,1,0 points=11,0;12,1
    }
}
element type=33 flags=0x1000 level=64 id=8 range=0,0,0,4,0,0 kind=SizeStroke dim-style=3 points=0,0;4,0
)";
    DgnFileP f = nullptr;
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::readDgnText(&f, in.string(), wide(dir / "hand.dgn"), &error)) << error;
    DgnModelRefP m = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m, f, 0));
    MSElement el;
    // Reads a double straight from the record, so the checks below do not depend on the extract
    // calls. memcpy avoids an unaligned access.
    auto at = [&](UInt32 pos, size_t offset) {
        double v;
        std::memcpy(&v, hostTesting::recordBytes(m, pos) + offset, 8);
        return v;
    };

    ASSERT_EQ(SUCCESS, mdlElement_read(&el, m, 1));
    WString text;
    DPoint3d origin;
    TextSizeParam size{};
    TextParamWide params{};
    ASSERT_EQ(SUCCESS, mdlText_extract(&text, &origin, nullptr, nullptr, &size, &params, nullptr, &el));
    EXPECT_EQ(L"Gate", text);
    EXPECT_EQ(1, origin.x);
    EXPECT_EQ(2, origin.y);
    EXPECT_EQ(2, size.height);
    EXPECT_EQ(4u, params.font);
    EXPECT_EQ(7, params.just);

    EXPECT_EQ(0.5, at(2, 120));                         /* the ellipse's angle as written */
    // The text gives 90 and -45 degrees; the record must hold the radians to the last bit, since
    // the comparison has no tolerance.
    EXPECT_EQ(M_PI / 2, at(3, 104));                    /* the arc's start and sweep */
    EXPECT_EQ(-M_PI / 4, at(3, 112));

    /* the cell's blocks give its counts and mark its components */
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, m, 4));
    MSWChar name[16];
    DPoint3d scale;
    ASSERT_EQ(SUCCESS, mdlCell_extract(&origin, nullptr, nullptr, &scale, name, 16, &el));
    EXPECT_STREQ(L"GATE", name);
    EXPECT_EQ(10, origin.x);
    EXPECT_EQ(2, scale.x);
    EXPECT_EQ(2, scale.y);
    // A cell counts its whole subtree and not just its direct components: GATE has 3 for positions
    // 5, 6 and 7, LEAF has 1 for position 7. LEAF carries both bits, being a component and a
    // header at once.
    struct { UInt32 pos; UInt16 flags; UInt32 count; } shape[] = {
        {4, ELMHDR_GRAPHIC | ELMHDR_COMPLEX_HEADER, 3}, {5, ELMHDR_GRAPHIC | ELMHDR_COMPLEX, 0},
        {6, ELMHDR_GRAPHIC | ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER, 1}, {7, ELMHDR_GRAPHIC | ELMHDR_COMPLEX, 0},
        {8, ELMHDR_GRAPHIC, 0}};
    for (auto& s : shape)
    {
        const UInt8* rec = hostTesting::recordBytes(m, s.pos);
        EXPECT_EQ(s.flags, rec[2] | rec[3] << 8) << s.pos;
        // Bytes 104 to 107 hold a count only in a cell; in the other records they are part of
        // something else, so 0 here means not checked.
        if (s.count)
        {
            EXPECT_EQ(s.count, UInt32(rec[104] | rec[105] << 8 | rec[106] << 16 | rec[107] << 24)) << s.pos;
        }
    }
    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, 7, m, 0, nullptr));
    EXPECT_EQ(4, mdlElement_getID(&d->el));             /* a component reads its outermost cell */
    mdlElmdscr_freeAll(&d);

    ASSERT_EQ(SUCCESS, mdlElement_read(&el, m, 8));
    // Two points make one segment.
    EXPECT_EQ(1, mdlDim_getNumberOfSegments(&el));
    const UInt8* dim = hostTesting::recordBytes(m, 8);
    // The style number lies in two 16-bit halves at bytes 104 and 106; 3 fits in the low one, so
    // the high one must be 0. Only the low byte of each half is read.
    EXPECT_EQ(3, dim[104] | dim[106] << 16);
    EXPECT_EQ(int(DimensionType::SizeStroke), dim[108]);
    mdlDgnFileObj_free(&f);
}

TEST_F(DgnTextFaults, ADrawingBuiltInMemoryKeepsEveryRecordThroughText)
{
    addLine({0, 0, 0}, {1, 2, 3});
    MSElement el;
    // 0.1, 0.2 and 0.3 have no exact binary form, so the text must carry enough digits for each
    // double to come back bit for bit.
    DPoint3d pts[3] = {{0.1, 0.2, 0.3}, {1e-9, -4, 5}, {7, 8, 9}};
    mdlLineString_create(&el, nullptr, pts, 3);
    std::vector<UInt8> link = userLinkage(0x1234, 1, 0xEE);
    mdlElement_appendAttributes(&el, int(link.size()), link.data());
    mdlElement_add(&el);
    mdlElement_createRecord(&el, BSPLINE_CURVE_ELM, true, true);
    mdlElement_add(&el);
    mdlElement_read(&el, nullptr, 1);
    el.ehdr.attrOffset = 0;                         // "no linkages" written as 0, not as the size
    // By-level and by-cell are special values and not plain colour, weight or style numbers; they
    // have to return unchanged as well.
    UInt32 byLevel = COLOR_BYLEVEL, weightByCell = WEIGHT_BYCELL;
    Int32 styleByLevel = STYLE_BYLEVEL;
    mdlElement_setSymbology(&el, &byLevel, &weightByCell, &styleByLevel);
    mdlElement_rewrite(&el, nullptr, 1);
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    std::string error;
    std::string txt = (dir / "d.txt").string(), dgn2 = (dir / "d2.dgn").string();
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((dir / "drawing.dgn").string(), txt, &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(txt, dgn2, &error)) << error;
    EXPECT_EQ(records(dir / "drawing.dgn"), records(dgn2));
}

TEST_F(DgnTextFaults, FaultsAreNamedByLineAndNothingIsWritten)
{
    std::string header = "dgn-text 1\nfile next-id=5 default-model=0 three-d=1 created=0 last-saved=0\n"
                         "level id=64 code=0 name=\"Default\" description=\"\" color=0 style=0 weight=0 displayed=1\n"
                         "model id=0 name=\"Default\" three-d=1\n";
    std::string line = "element type=3 flags=0x1000 level=64 id=1 time=0 ggroup=0 props=0x800 style=0 weight=0 color=0 "
                       "range=0,0,0,1,1,0 points=0,0,0;1,1,0";
    std::string cell = "element type=2 flags=0x1000 level=64 id=2 time=0 props=0x800 range=0,0,0,1,1,0 name=\"C\" "
                       "origin=0,0,0 {\n";
    struct Case { std::string text; std::string expect; };
    // The long hex body shows a fault between records: it starts at byte 32 of the record, so its
    // 72 zero bytes reach to byte 104, where 05000000 is read as a count of 5 with no record
    // behind it.
    Case cases[] = {
        {header + line + " links=0410aa00\n", "a linkage length runs past the end"},
        {header + line + " body=zz\n", "bad hex digit"},
        {header + "element type=3 flags=0x1000\nbogus line\n", "unknown line"},
        {"not a design file\n", "not a design file in text form"},
        {header + "element type=2 flags=0x3000 level=64 id=1 time=0 body=" + std::string(2 * 72, '0') + "05000000" + std::string(2 * 84, '0') + "\n",
         "component count runs past the end"},
        {header + cell + line + "\n", "a cell's block is not closed"},
        {header + line + "\n}\n", "a \"}\" that closes no cell"},
        {header + line + " {\n}\n", "no cell written with its fields"},
        {header + cell + "model id=1 name=\"Other\" three-d=1\n}\n", "\"model\" inside a cell's block"},
        {header + cell.substr(0, cell.find(" origin=")) + " {\n}\n", "no origin="},
        {header + "element type=17 flags=0x1000 level=64 id=1 time=0 props=0x800 range=0,0,0,1,1,0 origin=0,0 width=1 "
                  "height=1 text=\"a\"\n", "origin needs three numbers"},
        {header + "element type=16 flags=0x1000 level=64 id=1 time=0 centre=0,0,0 axes=1,1 start=0 sweep=90\n",
         "needs the display header"},
        {header + line + " colour=9\n", "an unknown field \"colour\" in the \"element\" line"},
        {header.substr(0, header.rfind("model")) + "model id=0 name=\"Default\" three-d=1 scale=2\n" + line + "\n",
         "an unknown field \"scale\""},
    };
    // Runs parallel to cases, so an entry added there needs one here at the same index. 0 stands
    // for a fault that is named by the element's position and not by a line.
    int lineOf[] = {5, 5, 6, 1, 0, 6, 6, 5, 6, 5, 5, 5, 5, 4};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::filesystem::path in = dir / "bad.txt", out = dir / "bad.dgn";
        std::ofstream(in) << cases[i].text;
        std::string error;
        EXPECT_EQ(MDLERR_BADFILE, hostTesting::convertDesignFile(in.string(), out.string(), &error)) << i;
        EXPECT_NE(std::string::npos, error.find(cases[i].expect)) << error;
        if (lineOf[i])
            EXPECT_NE(std::string::npos, error.find("bad.txt:" + std::to_string(lineOf[i]) + ":")) << error;
        else
            EXPECT_NE(std::string::npos, error.find("position 1")) << error;
        // The cases share one output name, so a file left by an earlier case would also fail the
        // later ones.
        EXPECT_FALSE(std::filesystem::exists(out)) << i;
    }
}

} // namespace
