// The CSV settings file: what a save writes and a load reads back, the column count a file
// cannot push past the column arrays, files that change nothing, and a save's failure or
// interruption.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "csvpreview/csvPreviewFixture.h"
#include "fileCSVPreview.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"

namespace csvsettingstest {

namespace fs = std::filesystem;

class CsvSettingsFile : public csvpreviewfixture::CsvPreview
{
protected:
    // every attribute and the first columns set apart from the fixture's values
    static void setDistinct()
    {
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings();
        std::strcpy(s.cSeparatorA, "{Semi-colon}");
        std::strcpy(s.cCommentSymbolsA, "//");
        s.dSkipLines = 2;
        s.dNumColumns = 3;
        s.dPreviewLines = 12.5;
        std::strcpy(s.cSkipCharsA, "$\xE9");   // Windows-1252 e acute
        std::strcpy(s.cTextQualifierA, "'");
        s.wildcardLevel = 1;
        std::strcpy(s.cCharEncodingA, "Windows-1252");
        s.dialog.importCSV = {1600, 700};
        for (int c = 0; c < 3; ++c)
        {
            s.iFieldTypesA[c] = 20 + c;
            s.iColWidthsA[c] = 5 + c;
            s.iColumnIndexA[c] = 9 - c;
        }
    }
    std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CsvSettingsFile, SaveThenLoadRestoresEverySetting)
{
    setDistinct();
    const DICTIONARY_SETTINGS_IMPORTDIALOG written = settings();
    const fs::path path = temp / "settings.xml";
    ASSERT_EQ(0, fileCSV_saveSettings(path.wstring().c_str()));
    const std::string text = read(path);
    EXPECT_NE(std::string::npos, text.find("<CSV_Import_Settings Separator=\"{Semi-colon}\" CommentSymbol=\"//\""));
    EXPECT_NE(std::string::npos, text.find("SkipChars=\"$\xC3\xA9\""));   // UTF-8 in the file

    // another set of values in between; the fourth column is not in the file
    reset();
    settings().iFieldTypesA[3] = 33;
    ASSERT_EQ(0, fileCSV_loadSettings(path.wstring().c_str()));
    const DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings();
    EXPECT_STREQ(written.cSeparatorA, s.cSeparatorA);
    EXPECT_STREQ(written.cCommentSymbolsA, s.cCommentSymbolsA);
    EXPECT_EQ(2, s.dSkipLines);
    EXPECT_EQ(3, s.dNumColumns);
    EXPECT_EQ(12.5, s.dPreviewLines);
    EXPECT_STREQ(written.cSkipCharsA, s.cSkipCharsA);
    EXPECT_STREQ("'", s.cTextQualifierA);
    EXPECT_EQ(1, s.wildcardLevel);
    EXPECT_STREQ("Windows-1252", s.cCharEncodingA);
    EXPECT_EQ(1600, s.dialog.importCSV.iLastWinWidth);
    EXPECT_EQ(700, s.dialog.importCSV.iLastWinHeight);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(20 + c, s.iFieldTypesA[c]);
        EXPECT_EQ(5 + c, s.iColWidthsA[c]);
        EXPECT_EQ(9 - c, s.iColumnIndexA[c]);
    }
    EXPECT_EQ(33, s.iFieldTypesA[3]);
}

// A file asking for more columns than the arrays hold reads 40 and leaves the fields after
// each array alone; a missing attribute leaves its setting.
TEST_F(CsvSettingsFile, ColumnCountIsBoundedByTheArrays)
{
    struct Case
    {
        const char* numColumns;   // null: no attribute
        double expectColumns;
        int columnsRead;
    };
    const Case cases[] = {{"500", 40, 40}, {"40", 40, 40}, {"2.9", 2.9, 2}, {"-3", 0, 0}, {nullptr, 8, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.numColumns ? c.numColumns : "none");
        reset();
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CSV_Import_Settings Separator=\"{Tab}\"";
        if (c.numColumns)
            xml += std::string(" NumColumns=\"") + c.numColumns + "\"";
        xml += ">\n";
        for (int i = 0; i < 45; ++i)
            xml += "<Column FieldTypes=\"" + std::to_string(100 + i) + "\" ColumnWidths=\"" + std::to_string(200 + i) +
                   "\" ColumnIndex=\"" + std::to_string(300 + i) + "\"/>\n";
        xml += "</CSV_Import_Settings>\n";
        const fs::path path = writeFile("columns.xml", xml);
        ASSERT_EQ(0, fileCSV_loadSettings(path.wstring().c_str()));

        const DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings();
        EXPECT_STREQ("{Tab}", s.cSeparatorA);
        EXPECT_STREQ("\"", s.cTextQualifierA);   // not in the file
        EXPECT_EQ(30, s.dPreviewLines);
        EXPECT_EQ(c.expectColumns, s.dNumColumns);
        for (int i = 0; i < IMPORT_COLUMNS_MAX; ++i)
        {
            const bool fromFile = i < c.columnsRead;
            EXPECT_EQ(fromFile ? 100 + i : i + 2, s.iFieldTypesA[i]) << "column " << i;
            EXPECT_EQ(fromFile ? 200 + i : 10, s.iColWidthsA[i]) << "column " << i;
            EXPECT_EQ(fromFile ? 300 + i : i, s.iColumnIndexA[i]) << "column " << i;
        }
        EXPECT_STREQ("#", s.cCommentSymbolsA);   // the field after the last array
    }
}

TEST_F(CsvSettingsFile, FilesThatDoNotLoadChangeNothing)
{
    const DICTIONARY_SETTINGS_IMPORTDIALOG before = settings();
    const fs::path cases[] = {writeFile("broken.xml", "<CSV_Import_Settings Separator=\"{Tab}\""),
                              writeFile("empty.xml", ""), temp / "absent.xml"};
    for (const fs::path& path : cases)
    {
        SCOPED_TRACE(path.filename().string());
        // an argument that names no file asks for one: nothing is chosen here
        EXPECT_EQ(QX_ERROR, fileCSV_loadSettings(path.wstring().c_str()));
        EXPECT_EQ(0, std::memcmp(&before, &settings(), sizeof before));
    }
}

// Without a login or the edit right neither command does anything.
TEST_F(CsvSettingsFile, CommandsNeedLoginAndEditRight)
{
    const fs::path path = temp / "denied.xml";
    for (int denied = 0; denied < 2; ++denied)
    {
        reset();
        if (denied == 0)
            gSettings.login.bDisciplineLoggedIn = false;
        else
            gSettings.currentUser.iRights = 0;
        EXPECT_EQ(QX_ERROR, fileCSV_saveSettings(path.wstring().c_str()));
        EXPECT_FALSE(fs::exists(path));
    }
    reset();
    setDistinct();
    ASSERT_EQ(0, fileCSV_saveSettings(path.wstring().c_str()));
    reset();
    gSettings.currentUser.iRights = 0;
    EXPECT_EQ(QX_ERROR, fileCSV_loadSettings(path.wstring().c_str()));
    EXPECT_STREQ("{Comma}", settings().cSeparatorA);
}

// A save over an existing file replaces it whole with that file's permissions (a shared
// settings file stays shared), a new file gets those any new file there has; nothing is
// left beside it.
TEST_F(CsvSettingsFile, SaveReplacesTheOldFile)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case
    {
        const char* what;
        int         before;   // -1: no file
        int         after;
    } cases[] = {
        {"a file as the folder makes them", int(0666 & ~mask), int(0666 & ~mask)},
        {"a shared file", 0664, 0664},
        {"a group's file", 0640, 0640},
        {"a new file", -1, int(0666 & ~mask)},
    };
    const fs::path path = temp / "old.xml";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        if (c.before >= 0)
        {
            writeFile("old.xml", "old contents");
            fs::permissions(path, fs::perms(c.before));
        }
        ASSERT_EQ(0, fileCSV_saveSettings(path.wstring().c_str()));
        EXPECT_NE(std::string::npos, read(path).find("<CSV_Import_Settings"));
        EXPECT_EQ(fs::perms(c.after), fs::status(path).permissions() & fs::perms::mask);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(temp.path()))
            files += entry.is_regular_file();
        EXPECT_EQ(1, files);
    }
}

// The save swept over the stand-in's injected faults, over an existing file and as a new
// one: the new file whole and success, or a failure with the old one byte for byte and
// nothing beside it; ended at each call, the next save finds old or new and leaves
// nothing beside.
TEST_F(CsvSettingsFile, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    setDistinct();
    const fs::path folder = temp / "settings", path = folder / "import.xml";
    const std::vector<fs::path> watched = {folder};
    const auto save = [&] { return fileCSV_saveSettings(path.wstring().c_str()) == 0; };
    qmtest::SweepJob jobs[] = {
        {"over an old file", watched, [&] { qmtest::restore(watched, {{path.string(), "<old/>\n"}}); }, save},
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
}

// Loading with the preview open shows the preview again with the loaded settings.
TEST_F(CsvSettingsFile, LoadReopensAnOpenPreview)
{
    setDistinct();
    const fs::path settingsPath = temp / "preview.xml";
    ASSERT_EQ(0, fileCSV_saveSettings(settingsPath.wstring().c_str()));
    reset();
    MSDialog* db = openPreview(writeFile("data.csv", "a;b;c;d;e\n"));
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(8, mdlDialog_listBoxGetNumColumns(previewList(db)));
    ASSERT_EQ(0, fileCSV_loadSettings(settingsPath.wstring().c_str()));
    MSDialog* reopened = mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr);
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(3, mdlDialog_listBoxGetNumColumns(previewList(reopened)));
    // two lines skipped by the loaded settings leave no data row
    EXPECT_EQ(2, rowCount(reopened));
}

} // namespace csvsettingstest
