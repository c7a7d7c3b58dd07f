// String lists written to and read from list-box text files.
#include "qxStringList.h"
#include "qxTextFile.h"
#include "strListFixture.h"
#include "common/hazardTexts.h"

namespace {

using namespace strlisttest;
typedef std::vector<std::wstring> Texts;

class StringListTextFile : public TempFolder
{
protected:
    std::string exported(StringListP list, int columns, const TChar* separator, const int* widths)
    {
        QXTextFile file;
        TString path = textOf(dir / "out.txt");
        EXPECT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_WRITE));
        EXPECT_EQ(0, qxStringList_exportToTextFile(&file, list, columns, separator, widths));
        qxTextFile_close(&file);
        return bytes("out.txt");
    }

    Texts imported(const std::string& text, int columns, const int* widths, bool rows, int* status = nullptr)
    {
        write("in.txt", text);
        QXTextFile file;
        TString path = textOf(dir / "in.txt");
        EXPECT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_READ));
        StringListP list = mdlStringList_create(0, 0);
        int st = qxStringList_importFromTextFile(&file, list, columns, TEXT(","), TEXT("#"), widths, TEXT("\""), rows);
        if (status)
            *status = st;
        qxTextFile_close(&file);
        Texts out = members(list);
        mdlStringList_destroy(list);
        return out;
    }
};

TEST_F(StringListTextFile, ExportQuotesMembersThatNeedIt)
{
    StringListP list = listOf({L"Road", L"Kerb, raised", L"#7", L"plain", L"", L"\u00e9"});
    EXPECT_EQ("Road,\"Kerb, raised\"\r\n\"#7\",plain\r\n,\xC3\xA9\r\n", exported(list, 2, TEXT(","), nullptr));
    // without a separator: each member followed by a blank, or padded to its column's width;
    // blanks separate there, so a member holding one is quoted and an empty one is two quotes
    EXPECT_EQ("Road \"Kerb, raised\" \r\n\"#7\" plain \r\n\"\" \xC3\xA9 \r\n", exported(list, 2, nullptr, nullptr));
    StringListP ascii = listOf({L"Road", L"Kerb, raised", L"#7", L"plain", L"", L"x"});
    const int widths[] = {6, 3};
    // padded columns are for people: blanks inside stay unquoted, a full column gets its blank
    EXPECT_EQ("Road  Kerb, raised \r\n\"#7\"  plain \r\n      x  \r\n", exported(ascii, 2, nullptr, widths));
    mdlStringList_destroy(ascii);
    // a last row that is not full still ends its line
    EXPECT_EQ("Road,\"Kerb, raised\",\"#7\"\r\nplain,,\xC3\xA9\r\n", exported(list, 3, TEXT(","), nullptr));

    QXTextFile file;
    EXPECT_EQ(QX_ERROR, qxStringList_exportToTextFile(nullptr, list, 2, TEXT(","), nullptr));
    EXPECT_EQ(QX_ERROR, qxStringList_exportToTextFile(&file, nullptr, 2, TEXT(","), nullptr));
    EXPECT_EQ(QX_ERROR, qxStringList_exportToTextFile(&file, list, 0, TEXT(","), nullptr));
    mdlStringList_destroy(list);
}

TEST_F(StringListTextFile, ExportExtWithOwnSpecialsAndQuote)
{
    StringListP list = listOf({L"a;b", L"c#d", L"it's"});
    QXTextFile file;
    TString path = textOf(dir / "out.txt");
    ASSERT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_WRITE));
    EXPECT_EQ(0, qxStringList_exportToTextFileExt(&file, list, 1, TEXT(";"), nullptr, TEXT("'"), TEXT("'")));
    qxTextFile_close(&file);
    EXPECT_EQ("'a;b'\r\nc#d\r\n'it''s'\r\n", bytes("out.txt"));
    mdlStringList_destroy(list);
}

TEST_F(StringListTextFile, ImportSkipsCommentsAndBlankLines)
{
    const std::string text = "# a comment\r\n\r\n  Road , \"Kerb, raised\"  \r\n\t#indented comment\nRail,,x # trailing\n"
                             "Canal\n";
    EXPECT_EQ((Texts{L"Road", L"Kerb, raised", L"Rail", L"", L"Canal", L""}), imported(text, 2, nullptr, true));
    // one member a field, empty fields leaving nothing
    EXPECT_EQ((Texts{L"Road", L"Kerb, raised", L"Rail", L"x", L"Canal"}), imported(text, 3, nullptr, false));
    // each field cut to its width - 1
    const int widths[] = {3, 5};
    EXPECT_EQ((Texts{L"Ro", L"Kerb", L"Ra", L"", L"Ca", L""}), imported(text, 2, widths, true));
}

TEST_F(StringListTextFile, ExportThenImportKeepsTheRows)
{
    StringListP list = listOf({L"Road", L"Kerb, raised", L"#7", L"say \u201chi\u201d"});
    exported(list, 2, TEXT(","), nullptr);
    std::filesystem::rename(dir / "out.txt", dir / "round.txt");
    EXPECT_EQ(members(list), imported(bytes("round.txt"), 2, nullptr, true));
    mdlStringList_destroy(list);

    int status = -1;
    imported("", 2, nullptr, true, &status);
    EXPECT_EQ(0, status);
    QXTextFile file;
    EXPECT_EQ(QX_ERROR, qxStringList_importFromTextFile(&file, nullptr, 2, TEXT(","), TEXT("#"), nullptr, nullptr, true));
    EXPECT_EQ(QX_ERROR, qxStringList_importFromTextFile(nullptr, nullptr, 2, TEXT(","), TEXT("#"), nullptr, nullptr, true));
}

/* Property: any member without a line break comes back exactly, separated or blank-ended,
   however long its line; a member holding one is refused and nothing is written. */
TEST_F(StringListTextFile, AnyMemberComesBackOrIsRefused)
{
    qmtest::HazardTexts texts(120);
    std::vector<std::wstring> values = texts.batch(59, false);   // with the long one, whole rows of 3
    values.push_back(std::wstring(700, L'y'));
    StringListP list = listOf(values);
    struct Form { const TChar* separator; } forms[] = {{TEXT(",")}, {nullptr}};
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.separator ? "separated" : "blank-ended");
        QXTextFile file;
        TString path = textOf(dir / "out.txt");
        ASSERT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_WRITE));
        EXPECT_EQ(0, qxStringList_exportToTextFile(&file, list, 3, f.separator, nullptr));
        qxTextFile_close(&file);
        ASSERT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_READ));
        StringListP back = mdlStringList_create(0, 0);
        EXPECT_EQ(0, qxStringList_importFromTextFile(&file, back, 3, f.separator, TEXT("#"), nullptr, TEXT("\""), true));
        qxTextFile_close(&file);
        EXPECT_EQ(members(list), members(back));
        mdlStringList_destroy(back);
    }
    mdlStringList_destroy(list);

    StringListP broken = listOf({L"fine", L"two\nlines"});
    QXTextFile file;
    TString path = textOf(dir / "broken.txt");
    ASSERT_EQ(0, qxTextFile_open(&file, path.c_str(), QXTEXTFILE_WRITE));
    EXPECT_EQ(QX_ERROR, qxStringList_exportToTextFile(&file, broken, 1, TEXT(","), nullptr));
    qxTextFile_close(&file);
    EXPECT_EQ("", bytes("broken.txt"));
    mdlStringList_destroy(broken);
}

} // namespace
