// Cell libraries of the cell list: present cells and libraries of the same name.
#include <gtest/gtest.h>
#include <string>
#include "cell/cellFixture.h"
#include "featureElmTypes.h"
#include "qxStringDynamic.h"

namespace {

using celltest::CellFiles;

// Writes small cell libraries into temporary folders, names them in MS_CELLLIST and checks which
// entries share a file name. The libraries have to exist before a check runs, since the list is
// resolved to files on disk. A further test looks up single cells by library and cell name and
// counts the warnings shown.
class CellList : public CellFiles
{
protected:
    void library(const celltest::fs::path& path) { writeLibrary(path, {{L"DOOR", true}}); }
    void cellList(const std::wstring& value)
    {
        hostTesting::defineCfgVar(L"MS_CELLLIST", value.c_str(), CFGVAR_LEVEL_User);
    }
};

TEST_F(CellList, EqualNamesInDifferentFoldersAreDuplicates)
{
    auto a = dir / "a" / "lib.cel", b = dir / "b" / "LIB.CEL", other = cells / "other.cel";
    library(a);
    library(b);
    library(other);
    /* other is found by name along MS_CELL, b through a pattern; a appears twice */
    cellList(a.wstring() + L";\"" + (dir / "b").wstring() + L"/*.CEL\";other;" + a.wstring() + L";missing");
    wchar_t* duplicates = nullptr;
    EXPECT_FALSE(comSymb_checkCellListIsUnique(&duplicates));
    ASSERT_NE(nullptr, duplicates);
    // lib.cel and LIB.CEL match because case is ignored. Both full paths are reported in list
    // order, one per line, and the repeated a is listed once.
    EXPECT_EQ(a.wstring() + L"\n" + b.wstring(), std::wstring(duplicates));
    // The text belongs to the caller, who must free it.
    qxStringDynamic_freeW(&duplicates);
    EXPECT_FALSE(comSymb_checkCellListIsUnique(nullptr));
}

TEST_F(CellList, DistinctNamesAreUnique)
{
    auto a = dir / "a" / "lib.cel", b = dir / "b" / "lib2.cel";
    library(a);
    library(b);
    // Naming the same file twice is no duplicate; two different files must share a name.
    cellList(a.wstring() + L";" + b.wstring() + L";" + a.wstring());
    wchar_t* duplicates = nullptr;
    EXPECT_TRUE(comSymb_checkCellListIsUnique(&duplicates));
    EXPECT_EQ(nullptr, duplicates);

    /* an undefined or empty list has no duplicates */
    hostTesting::resetCfgVars();
    EXPECT_TRUE(comSymb_checkCellListIsUnique(&duplicates));
    cellList(L"");
    EXPECT_TRUE(comSymb_checkCellListIsUnique(&duplicates));
    EXPECT_EQ(nullptr, duplicates);
}

TEST_F(CellList, CellExistsInLibrary)
{
    library(cells / "doors.cel");
    wchar_t attached[MAXFILELENGTH] = L"";
    EXPECT_EQ(0, comSymb_checkCellExistsInLibrary(attached, L"doors.cel", L"DOOR", nullptr, false, false));
    // On success the full path of the library found is written to the buffer.
    EXPECT_EQ((cells / "doors.cel").wstring(), std::wstring(attached));
    // An unknown cell, a null cell name and a null library name all give 0x8000.
    EXPECT_EQ(0x8000, comSymb_checkCellExistsInLibrary(nullptr, L"doors.cel", L"WINDOW", nullptr, false, false));
    EXPECT_EQ(0x8000, comSymb_checkCellExistsInLibrary(nullptr, L"doors.cel", nullptr, nullptr, false, false));
    EXPECT_EQ(0x8000, comSymb_checkCellExistsInLibrary(nullptr, nullptr, L"DOOR", nullptr, false, false));

    /* a library that cannot be attached warns only when asked */
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(0x8000, comSymb_checkCellExistsInLibrary(nullptr, L"nowhere.cel", L"DOOR", nullptr, false, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // The last argument asks for the warning, and the status is the same with or without it.
    EXPECT_EQ(0x8000, comSymb_checkCellExistsInLibrary(nullptr, L"nowhere.cel", L"DOOR", nullptr, false, true));
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
}

} // namespace
