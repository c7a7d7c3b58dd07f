// The code page and decimal character a dictionary's header names: texts read into the
// Windows-1252 record fields, key-in decimals converted, the process locale left alone.
#include <gtest/gtest.h>
#include <clocale>
#include <optional>
#include <string>
#include "dictFixture.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "mainSettings.h"
#include "winCrt.h"

namespace dictcodepagetest {

using namespace dictfixture;

class DictCodePage : public LoadTest
{
protected:
    void TearDown() override
    {
        hostTesting::setDecimalSeparator(std::nullopt);
        LoadTest::TearDown();
    }
    std::filesystem::path file() { return temp / "t.dict"; }
    // loads t into a fresh target; the process locale must not move
    int load(const DictText& t)
    {
        newTarget();
        writeBytes(file(), t.text());
        const std::wstring before = _wsetlocale(LC_ALL, nullptr);
        const int status = fDict_loadDictionary(target, 0, wpath(file()).c_str(), nullptr, nullptr, nullptr);
        EXPECT_EQ(before, std::wstring(_wsetlocale(LC_ALL, nullptr)));
        return status;
    }
};

TEST_F(DictCodePage, TextsReadInTheFilesCodePage)
{
    struct Case
    {
        const char* codePage;
        std::string bytes;      // in the file
        std::string record;     // in the Windows-1252 field
    } cases[] = {
        {"English_United States.437", "caf\x82", "caf\xe9"},
        {".1252", "caf\xe9 \x80", "caf\xe9 \x80"},
        {"C", "caf\xe9", "caf\xe9"},
        {"", "caf\xe9", "caf\xe9"},
        {"en_US.UTF-8", "caf\xc3\xa9", "caf\xe9"},
        {"de_DE.ISO-8859-15@euro", "\xa4", "\x80"},
        {"ru_RU.KOI8-R", "\xc1" "b", "?b"},           // outside Windows-1252
        {"en_US.UTF-8", "a\xff", "a?"},                // not UTF-8
        {"Klingon_Space.99999", "caf\xe9", "caf\xe9"},   // unknown: read as 1252
        {"German_Germany", "caf\xe9", "caf\xe9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.bytes);
        DictText t;
        t.header[0] = c.bytes + "\n";
        t.header[19] = std::string("VORNEL=False;codepage=") + c.codePage + ";decimal=.\n";
        t.addRow({"Kerb " + c.bytes, c.bytes, "0", "4", "1", "0", "", "21"});
        ASSERT_EQ(0, load(t));
        ASSERT_NE(nullptr, target->pFirstChild);
        EXPECT_EQ("Kerb " + c.record, target->pFirstChild->dialog.cNameA);
        EXPECT_EQ(c.record, target->pFirstChild->dialog.cDescrA);
        char descr[256];
        ASSERT_EQ(0, fDict_getFileInfo(wpath(file()).c_str(), descr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(c.record, descr);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(DictCodePage, KeyinDecimalsFollowTheUsersSeparator)
{
    struct Case
    {
        const char* fileDecimal;
        const wchar_t* userDecimal;
        double width;
    } cases[] = {
        {",", L".", 2.5},   // converted
        {".", L".", 2.0},   // "2,5" is not a number here: read up to the comma
        {"", L".", 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileDecimal);
        hostTesting::setDecimalSeparator(std::wstring(c.userDecimal));
        DictText t;
        t.header[19] = std::string("VORNEL=False;codepage=.1252;decimal=") + c.fileDecimal + "\n";
        t.addRow({"Label", "", "0", "17", "1", "0", "", "21", "", "", "tw=2,5"});
        ASSERT_EQ(0, load(t));
        ASSERT_NE(nullptr, target->pFirstChild);
        EXPECT_DOUBLE_EQ(c.width, target->pFirstChild->dialog.required.dTextWidth);
    }
}

TEST_F(DictCodePage, LocaleUnchangedWhateverTheLoadsOutcome)
{
    // load() checks the locale; these loads fail at different points
    DictText foreign;
    foreign.line1 = "Foo V4;21\n";
    EXPECT_EQ(QX_ERROR, load(foreign));
    DictText cut;
    cut.header[19] = "VORNEL=False;codepage=English_United States.437;decimal=,\n";
    cut.features = 2;
    EXPECT_EQ(QX_ERROR, load(cut));
}

} // namespace dictcodepagetest
