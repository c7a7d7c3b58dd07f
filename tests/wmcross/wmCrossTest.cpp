// The watermark cross's symbology as the configuration reader derives it from
// _QUILLMARSH_WATERMARK_CROSS, read after read.
#include <cstring>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "watermark.h"

namespace {

// Runs the configuration reader against a fresh settings object and a temporary folder. The reader
// leaves its result in the global watermark_crossSymbology, outside the settings object, so
// TearDown must reset it as well as free the variables.
struct WatermarkCross : ::testing::Test
{
    qmtest::TempFolder folder;
    std::unique_ptr<DICTIONARY_SETTINGS> s = std::make_unique<DICTIONARY_SETTINGS>();

    void SetUp() override
    {
        // the reader makes its defaulted folders under the test's own folder
        define(L"APPDATA", (folder / "appdata").wstring());
        define(L"QUILLMARSH_SERVER_DIR", (folder / "server").wstring() + L"/");
    }
    void TearDown() override
    {
        comConfig_freeVariables(s.get());
        hostTesting::resetCfgVars();
        watermark_setCrossSymbology(nullptr, false);
    }
    // Returns void because ASSERT_EQ needs that; a failed definition ends this helper, not the
    // test that called it.
    static void define(const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User));
    }
};

// The order of the rows matters: all five read into the same settings object. The undefined row
// follows one that left colour 1 and text size 2.5, so zeros there prove that the reader clears
// old values.
TEST_F(WatermarkCross, EachReadDerivesItFromTheVariable)
{
    const struct
    {
        const char*    what;
        const wchar_t* value;   // null: undefined
        // The ü of the wide value is expected as the single byte 0xFC; the escape ends at the l,
        // which is no hex digit.
        const char*    level;   // Windows-1252 bytes
        UInt32         colour, weight;
        double         textSize;
    } cases[] = {
        {"level, colour and weight", L"lv=WM_Cross;co=3;wt=2", "WM_Cross", 3, 2, 0},
        {"quoted, with blanks, and a text size", L"  \"lv=Cross;tx=2.5;co=1\" ", "Cross", 1, 0, 2.5},
        {"undefined: nothing of the previous read stays", nullptr, "", 0, 0, 0},
        {"a level name beyond ASCII", L"lv=Ungültig;wt=5", "Ung\xFCltig", 0, 5, 0},
        {"empty: nothing stays either", L"", "", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Deleting the variable and defining it as empty are separate inputs, and both must give
        // the cleared symbology.
        if (c.value)
            define(L"_QUILLMARSH_WATERMARK_CROSS", c.value);
        else
            mdlSystem_deleteCfgVar(L"_QUILLMARSH_WATERMARK_CROSS");
        ASSERT_EQ(0, comConfig_getVariables(s.get())) << c.what;

        const QXLIB_ELEMENTSYMBOLOGY& cross = watermark_crossSymbology;
        EXPECT_STREQ(c.level, cross.cLevelNameA) << c.what;
        EXPECT_EQ(c.colour, cross.iColour) << c.what;
        EXPECT_EQ(c.weight, cross.iWeight) << c.what;
        EXPECT_DOUBLE_EQ(c.textSize, cross.dTextHeight) << c.what;
        EXPECT_DOUBLE_EQ(c.textSize, cross.dTextWidth) << c.what;
    }
}

} // namespace
