// Numbers, distances in working units and version numbers as text, on a drawing whose
// model has known units: 10 UORs a millimetre, 1000 millimetres a metre.
#include <string>
#include "host/test_dgn_fixture.h"
#include "host/testingWin.h"
#include "qxDgnFile.h"
#include "qxString.h"
#include "qxTChar.h"

namespace {

using TString = std::basic_string<TChar>;

// Fixes what the expected texts depend on, the decimal character and the units of model3d, so they
// come out the same on every machine. One metre is 10 * 1000 = 10000 UORs.
class NumberText : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        hostTesting::setDecimalSeparator(std::wstring(L"."));
        // With this code the model shows master units with two decimals, so 15000 UORs read 1.50.
        setPrecision(102);
    }
    void TearDown() override
    {
        hostTesting::setDecimalSeparator(std::nullopt);
        dgntest::DgnFixture::TearDown();
    }
    // Reads the model info first and changes three fields, so the other settings survive the
    // write. A failed ASSERT leaves only this helper, and the calling test goes on.
    void setPrecision(int code)
    {
        auto info = std::make_unique<ModelInfo>();
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(info.get(), model3d));
        info->uorPerSub = 10;
        info->subPerMaster = 1000;
        info->linearPrecision = code;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, info.get()));
    }
    // Reads the code from the model again each time, so a test can see whether a call has put it
    // back.
    int precision()
    {
        auto info = std::make_unique<ModelInfo>();
        mdlModelRef_getModelInfo(info.get(), model3d);
        return info->linearPrecision;
    }
};

TEST_F(NumberText, ThousandsSeparators)
{
    // Up to three whole digits, not counting the sign, the text stays as it is and even the
    // decimals are ignored: -123.456 keeps all three. From four digits on the decimals apply too,
    // so 1234 becomes 1'234.00.
    struct { const TChar* in; TChar sep; int decimals; const TChar* out; } cases[] = {
        {TEXT("1234567.891"), TEXT(','), 2, TEXT("1,234,567.89")},
        {TEXT("999.5"), TEXT(','), 2, TEXT("999.5")},            // left as it was
        {TEXT("1234567.4"), TEXT(','), 0, TEXT("1,234,567")},
        {TEXT("-1234567"), TEXT(','), 0, TEXT("-1,234,567")},
        {TEXT("-123.456"), TEXT(','), 1, TEXT("-123.456")},      // three digits and a sign
        {TEXT("1234"), TEXT('\''), 2, TEXT("1'234.00")},
        {TEXT("123456"), TEXT(' '), 0, TEXT("123 456")},
    };
    for (const auto& c : cases)
    {
        TChar text[256];
        // At most 255 characters leave room for the terminator. The number is formatted in place
        // and can grow, so the buffer must be larger than the input.
        qxString_copyN(text, c.in, 255);
        qxString_formatNumberWithSeparator(text, c.sep, c.decimals);
        EXPECT_EQ(TString(c.out), TString(text)) << c.decimals;
    }
    TChar text[256] = TEXT("1234567");
    // A separator of 0 turns the formatting off, and the two decimals are not added either.
    qxString_formatNumberWithSeparator(text, 0, 2);
    EXPECT_EQ(TString(TEXT("1234567")), TString(text));
}

// 12345678 / 10000 gives 1234 m with 5678 UORs left, which are 567 mm and 8 UORs. Form 0 prints
// plain UORs, form 1 turns the 8 into 0.80 mm, and form 2 prints it as a third part.
TEST_F(NumberText, WorkingUnitForms)
{
    // 1234 m 567 mm and 8 UORs
    struct { int form; const TChar* out; } cases[] = {
        {0, TEXT("12345678.00")}, {1, TEXT("1234:567.80")}, {2, TEXT("1234:567:8.00")},
    };
    for (const auto& c : cases)
    {
        TChar text[64];
        ASSERT_EQ(0, qxString_uorToWorkingUnit(text, 12345678, c.form, 2));
        EXPECT_EQ(TString(c.out), TString(text));
    }
    TChar text[64] = TEXT("kept");
    // Only forms 0 to 2 exist; others fail and leave the buffer untouched.
    EXPECT_EQ(QX_ERROR, qxString_uorToWorkingUnit(text, 1, 3, 2));
    EXPECT_EQ(QX_ERROR, qxString_uorToWorkingUnit(text, 1, -1, 2));
    EXPECT_EQ(TString(TEXT("kept")), TString(text));
    EXPECT_EQ(QX_ERROR, qxString_uorToWorkingUnit(nullptr, 1, 0, 2));
}

TEST_F(NumberText, DistancesToAndFromText)
{
    TChar text[64];
    // more decimals than the model shows: raised for the call, then restored
    qxString_fromUors(text, 1.23456, true, 4);
    EXPECT_EQ(TString(TEXT("1.2346")), TString(text));
    EXPECT_EQ(102, precision());
    // false means the value is in UORs, so 15000 / 10000 gives 1.5; with true it is already in
    // master units. Decimals of -1 leave the choice to the model's precision code.
    qxString_fromUors(text, 15000, false, 1);
    EXPECT_EQ(TString(TEXT("1.5")), TString(text));
    qxString_fromUors(text, 15000, false, -1);
    EXPECT_EQ(TString(TEXT("1.50")), TString(text));

    // master and sub units, as the model's precision code says
    setPrecision(201);
    qxString_fromUors(text, 12345678, false, -1);
    EXPECT_EQ(TString(TEXT("1234:567.8")), TString(text));
    qxString_fromUors(text, 12345678, false, 3);
    EXPECT_EQ(TString(TEXT("1234:567.800")), TString(text));
    EXPECT_EQ(201, precision());
    setPrecision(300);
    qxString_fromUors(text, -12345678, false, -1);
    EXPECT_EQ(TString(TEXT("-1234:567:8")), TString(text));

    double v = 0;
    // 1 * 10000 + 500 * 10 = 15000 UORs. A third part, as in 0:0:7 below, counts single UORs.
    qxString_toUors(&v, TEXT("1:500"), false);
    EXPECT_DOUBLE_EQ(15000, v);
    qxString_toUors(&v, TEXT(" -2.5 "), true);
    EXPECT_DOUBLE_EQ(-2.5, v);
    qxString_toUors(&v, TEXT("0:0:7"), false);
    EXPECT_DOUBLE_EQ(7, v);
    qxString_toUors(nullptr, TEXT("1"), false);   // nothing happens
}

TEST_F(NumberText, VersionNumbers)
{
    struct { const TChar* text; int status, major, minor, build; } cases[] = {
        {TEXT("10.16.0"), 0, 10, 16, 0},
        {TEXT("7"), 0, 7, 0, 0},
        {TEXT(" 8 . 1 "), 0, 8, 1, 0},
        {TEXT("3.2.1.9"), 0, 3, 2, 1},
        {TEXT(""), QX_ERROR, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starting from -1 shows that missing parts are really written as 0, on failure too.
        int major = -1, minor = -1, build = -1;
        EXPECT_EQ(c.status, qxString_splitVersionNumber(c.text, TEXT("."), &major, &minor, &build)) << c.text;
        EXPECT_EQ(c.major, major);
        EXPECT_EQ(c.minor, minor);
        EXPECT_EQ(c.build, build);
    }
    int major = -1, build = -1;
    EXPECT_EQ(0, qxString_splitVersionNumber(TEXT("4-5-6"), TEXT("-"), &major, nullptr, &build));
    EXPECT_EQ(4, major);
    EXPECT_EQ(0, build);   // read only after the minor part, which was not asked for
    EXPECT_EQ(QX_ERROR, qxString_splitVersionNumber(TEXT("1"), TEXT("."), nullptr, nullptr, nullptr));
}

TEST_F(NumberText, NumbersWithAnotherDecimalCharacter)
{
    EXPECT_DOUBLE_EQ(1.5, qxTChar_atofExt(TEXT("1,5"), TEXT(","), TEXT(".")));
    // With no character to replace, reading stops at the comma.
    EXPECT_DOUBLE_EQ(1.0, qxTChar_atofExt(TEXT("1,5"), nullptr, TEXT(".")));
    TString longText = TEXT("1,5") + TString(197, TEXT('0'));
    EXPECT_DOUBLE_EQ(1.5, qxTChar_atofExt(longText.c_str(), TEXT(","), TEXT(".")));
    // every character replaced by two: the text grows to twice its length
    TString grows = TEXT("1") + TString(60, TEXT('x'));
    // The 60 characters become 120 zeros behind the 1, hence 1e120.
    EXPECT_DOUBLE_EQ(1e120, qxTChar_atofExt(grows.c_str(), TEXT("x"), TEXT("00")));
}

} // namespace
