// Where the settings file lives, and the text forms of its points and int pairs.
#include <cwchar>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "settingsXml.h"

namespace {

namespace fs = std::filesystem;

// Each test steers settingsXml_buildPath through configuration variables and the global workspace
// name, so both are put back around a test and nothing leaks into the next one.
class SettingsPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hostTesting::resetCfgVars();
        savedWorkspace = gSettings.workspaceName;
    }
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        wcscpy(gSettings.workspaceName, savedWorkspace.c_str());
    }
    static void define(const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), 6));
    }
    // Declared before client, whose initializer reads temp.path(): members are initialized in the
    // order of their declaration.
    qmtest::TempFolder temp;
    // The trailing slash lets tests append a folder name directly. Nothing here creates the Client
    // folder, so finding it later shows that building a path made it.
    std::wstring       client = hostTesting::fromUtf8(temp.path().string()) + L"/Client/";
    std::wstring       savedWorkspace;
};

TEST_F(SettingsPath, FolderFollowsPlatformWorkspaceAndOverride)
{
    // A null platform or settingsDir leaves that variable undefined. With no platform the
    // workspace Roads plays no part in the folder, an empty workspace drops its level, and a
    // settings folder replaces the whole default.
    struct Case { const wchar_t* platform; const wchar_t* workspace; const wchar_t* settingsDir; std::wstring folder; } cases[] = {
        {nullptr, L"Roads", nullptr, L"Settings Files/"},
        {L"P", L"W", nullptr, L"Settings Files/P/W/"},
        {L"P", L"", nullptr, L"Settings Files/P/"},
        {L"P", L"W", L"Mine/", L"Mine/"},
    };
    for (const Case& c : cases)
    {
        // Null entries define nothing, so a variable set for one row would otherwise still count
        // in the next.
        hostTesting::resetCfgVars();
        define(L"QUILLMARSH_CLIENT_DIR", client);
        if (c.platform)
            define(L"QUILLMARSH_CURRENT_PLATFORM", c.platform);
        // Written with a reference to the client variable, so the expected folder comes out only
        // if the reference is expanded.
        if (c.settingsDir)
            define(L"QUILLMARSH_SETTINGS_DIR", L"$(QUILLMARSH_CLIENT_DIR)" + std::wstring(c.settingsDir));
        wcscpy(gSettings.workspaceName, c.workspace);
        MSWChar path[SETTINGSXML_PATH_SIZE];
        ASSERT_EQ(0, settingsXml_buildPath(path)) << hostTesting::toUtf8(c.folder);
        std::wstring expected = client + c.folder + L"Quillmarsh.xml";
        EXPECT_EQ(expected, std::wstring(path));
        EXPECT_TRUE(fs::is_directory(fs::path(expected).parent_path())) << "folder made: " << hostTesting::toUtf8(expected);
    }
}

TEST_F(SettingsPath, NoPathWithoutAClientFolderOrWhenItDoesNotFit)
{
    MSWChar path[SETTINGSXML_PATH_SIZE];
    // A non-empty start shows that the refusal itself empties the buffer.
    path[0] = L'x';
    EXPECT_EQ(QX_ERROR, settingsXml_buildPath(path));
    EXPECT_STREQ(L"", path);
    EXPECT_FALSE(fs::exists(temp.path() / "Client"));

    define(L"QUILLMARSH_CLIENT_DIR", client + std::wstring(240, L'd') + L"/");
    EXPECT_EQ(QX_ERROR, settingsXml_buildPath(path));
    EXPECT_STREQ(L"", path);
}

// The fixed text around the workspace is 32 characters. With a client of 40, for example, room is
// SETTINGSXML_PATH_SIZE - 73: one for the terminator, 40 and 32. The first row fills the buffer
// exactly, the second is one character too long.
TEST_F(SettingsPath, AFolderTooLongIsRefusedWholeAndMakesNothing)
{
    // the path in SETTINGSXML_PATH_SIZE - 1 characters; the default folder's parts (platform
    // and workspace, up to 255 each) past the folder buffer were cut there, one past its end
    const size_t room = SETTINGSXML_PATH_SIZE - 1 - client.size() - std::wcslen(L"Settings Files/P//Quillmarsh.xml");
    struct Case
    {
        const char*  name;
        std::wstring platform, workspace;
        bool         fits;
    } cases[] = {
        {"a workspace that fits exactly", L"P", std::wstring(room, L'w'), true},
        {"one character over", L"P", std::wstring(room + 1, L'w'), false},
        {"a platform and a workspace past the folder buffer", std::wstring(255, L'p'), std::wstring(255, L'w'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::resetCfgVars();
        // The fitting row creates Client, which would fail the existence check of the refused rows
        // after it.
        fs::remove_all(temp.path() / "Client");
        define(L"QUILLMARSH_CLIENT_DIR", client);
        define(L"QUILLMARSH_CURRENT_PLATFORM", c.platform);
        wcscpy(gSettings.workspaceName, c.workspace.c_str());
        MSWChar path[SETTINGSXML_PATH_SIZE];
        path[0] = L'x';
        EXPECT_EQ(c.fits ? 0 : QX_ERROR, settingsXml_buildPath(path));
        const std::wstring whole = client + L"Settings Files/" + c.platform + L"/" + c.workspace + L"/Quillmarsh.xml";
        EXPECT_EQ(c.fits ? whole : std::wstring(), std::wstring(path));
        EXPECT_EQ(c.fits, fs::exists(temp.path() / "Client")) << "a refused path makes no folder";
    }
}

TEST(SettingsValues, PairsAndPointsReadAsTheirParts)
{
    struct PairCase { const wchar_t* text; Int32 a, b; } pairs[] = {
        {L"2,7", 2, 7}, {L"12,345", 12, 345}, {L"-3,-40", -3, -40}, {L"5", 5, 0}, {L"", 0, 0}, {nullptr, 0, 0},
    };
    for (const PairCase& c : pairs)
    {
        // Starting from 99 shows that a missing part is set to 0: the text 5 must give 5 and 0,
        // not 5 and 99.
        Int32 pair[2] = {99, 99};
        settingsXml_parseIntPair(pair, c.text);
        EXPECT_EQ(c.a, pair[0]) << (c.text ? hostTesting::toUtf8(c.text) : "null");
        EXPECT_EQ(c.b, pair[1]) << (c.text ? hostTesting::toUtf8(c.text) : "null");
    }
    struct PointCase { const wchar_t* text; double x, y, z; } points[] = {
        {L"1.5,2", 1.5, 2.0, 0.0}, {L"0.000001,-2.25,1e3", 0.000001, -2.25, 1000.0}, {L"", 0, 0, 0},
    };
    for (const PointCase& c : points)
    {
        DPoint3d p = {9, 9, 9};
        settingsXml_parsePoint(&p, c.text);
        EXPECT_EQ(c.x, p.x) << hostTesting::toUtf8(c.text);
        EXPECT_EQ(c.y, p.y) << hostTesting::toUtf8(c.text);
        EXPECT_EQ(c.z, p.z) << hostTesting::toUtf8(c.text);
    }
}

TEST(SettingsValues, WrittenFormsReadBack)
{
    const Int32 pair[2] = {-2147483647 - 1, 2147483647};
    EXPECT_STREQ(L"-2147483648,2147483647", settingsXml_formatIntPair(pair));
    Int32 back[2];
    settingsXml_parseIntPair(back, settingsXml_formatIntPair(pair));
    EXPECT_EQ(pair[0], back[0]);
    EXPECT_EQ(pair[1], back[1]);

    const DPoint3d point = {1.5, -0.25, 1e300};
    const std::wstring text = settingsXml_formatPoint(&point);
    // Only the first digit of z is compared, since the double nearest to 1e300 does not go on in
    // zeros. The last check below shows that the long text was not cut.
    EXPECT_EQ(0u, text.find(L"1.500000,-0.250000,1"));
    DPoint3d p;
    settingsXml_parsePoint(&p, text.c_str());
    EXPECT_EQ(1.5, p.x);
    EXPECT_EQ(-0.25, p.y);
    EXPECT_EQ(1e300, p.z);
}

} // namespace
