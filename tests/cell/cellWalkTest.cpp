// Walking the models of a cell library, and the cell rows of a string list.
#include <vector>
#include "cellFixture.h"
#include "modelIndexItem.h"
#include "qxDgnFile.h"
#include "qxStringList.h"

using namespace celltest;

namespace {

// The fixture adds one library to the cell folder of CellFiles; the base SetUp must run first,
// since the path of the library is built from its cells folder.
struct Walk : CellFiles
{
    fs::path lib;
    void SetUp() override
    {
        CellFiles::SetUp();
        lib = cells / "mixed.cel";
        // The models are neither in alphabetical order nor in one letter case, so a walk in file
        // order and a sorted list give different results. Plan is the one without the cell mark.
        writeLibrary(lib, {{L"Zeta", true, L"Last"}, {L"Plan", false}, {L"alpha", true}, {L"Mid", true, L"Middle"}});
    }
};

struct Seen
{
    std::vector<std::wstring> names;
    std::vector<int> indexes;
};

int collect(const wchar_t*, DgnFileP, const ModelIndexItem* item, int index, va_list args)
{
    // The arguments are read in the order and types in which the callers pass them after the
    // cellsOnly flag: the Seen pointer, then an int. A change on one side needs the same change on
    // the other.
    Seen* seen = va_arg(args, Seen*);
    int stopAt = va_arg(args, int);
    MSWChar name[512];
    mdlModelItem_getName(name, 512, item);
    seen->names.push_back(name);
    seen->indexes.push_back(index);
    // A result other than 0 ends the walk and becomes its status. Indexes start at 0, so a stopAt
    // of -1 lets the walk run to its end.
    return index == stopAt ? 42 : 0;
}

TEST_F(Walk, CellsOnlySkipsModelsWithoutTheCellMark)
{
    // In the third case Zeta has index 0 and alpha index 1, where collect returns 42, so Mid is
    // not visited.
    struct { bool cellsOnly; int stopAt; int status; std::vector<std::wstring> names; } cases[] = {
        {true, -1, 0, {L"Zeta", L"alpha", L"Mid"}},
        {false, -1, 0, {L"Default", L"Zeta", L"Plan", L"alpha", L"Mid"}},
        {true, 1, 42, {L"Zeta", L"alpha"}},
    };
    for (auto& c : cases)
    {
        Seen seen;
        EXPECT_EQ(c.status, qxDgnFile_processCells(collect, lib.wstring().c_str(), false, c.cellsOnly, &seen, c.stopAt));
        EXPECT_EQ(c.names, seen.names);
        // The index counts the models handed over, not their places in the file: with cellsOnly
        // set, alpha gets 1 although Plan stands before it.
        for (size_t i = 0; i < seen.indexes.size(); ++i)
            EXPECT_EQ(int(i), seen.indexes[i]);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Walk, BadLibrariesAndTheBox)
{
    writeText(cells / "notes.cel", "no drawing\n");
    const std::wstring notes = (cells / "notes.cel").wstring();
    Seen seen;
    EXPECT_EQ(QX_ERROR, qxDgnFile_processCells(collect, L"", true, true, &seen, -1));
    EXPECT_EQ(QX_ERROR, qxDgnFile_processCells(collect, nullptr, true, true, &seen, -1));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    EXPECT_EQ(QX_ERROR, qxDgnFile_processCells(collect, notes.c_str(), false, true, &seen, -1));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // This repeats the call above with only the box flag turned on, so the one box counted next
    // comes from here.
    EXPECT_EQ(QX_ERROR, qxDgnFile_processCells(collect, notes.c_str(), true, true, &seen, -1));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"This file is not a valid MicroStation v8 cell library:\n\n '" + notes + L"'",
              hostTesting::messageBoxes()[0].text);
    EXPECT_TRUE(seen.names.empty());
}

TEST_F(Walk, GetCellsGivesSortedNameAndDescriptionRows)
{
    StringListP list = mdlStringList_create(0, 1);
    ASSERT_EQ(0, qxStringList_getCells(list, T(lib.wstring()).c_str(), 2, false, false));
    std::vector<std::wstring> members;
    for (long i = 0; i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        members.push_back(text ? text : L"");
    }
    // The list is flat with two members to a row, so three cells give six. Sorting ignores case,
    // and a missing description keeps its empty place so that names stay at even indexes.
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"", L"Mid", L"Middle", L"Zeta", L"Last"}), members);
    EXPECT_EQ(QX_ERROR, qxStringList_getCells(list, TEXT(""), 2, false, false));
    // The failed call must leave the rows of the earlier one in the list.
    EXPECT_EQ(6, mdlStringList_size(list));
    mdlStringList_destroy(list);
}

} // namespace
