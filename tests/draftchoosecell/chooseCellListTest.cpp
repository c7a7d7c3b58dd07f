// The cell selector's list: the library's cells filtered by name, description or either.
#include <cstring>
#include "cell/cellFixture.h"
#include "draftChooseCell.h"
#include "mainSettings.h"
#include "mdlStringList.h"

using namespace celltest;

namespace {

// Puts a four-cell library on disk for the list test, which builds the list from it and reads the
// names back through rows(). The base SetUp runs first because the library path is made from its
// cells folder.
class ChooseCellList : public CellFiles
{
protected:
    fs::path library;
    void SetUp() override
    {
        CellFiles::SetUp();
        library = cells / "doors.cel";
        writeLibrary(library, {{L"DOOR", true, L"single leaf"},
                               {L"Gate", true, L"garden door"},
                               {L"Hatch", true, L"casement"},
                               {L"Plan", false}});
    }

    // Collects the first member of each pair, since a row takes two list members; six members give
    // three names. A null text becomes an empty name, so the row still counts.
    std::vector<std::wstring> rows(StringListP list)
    {
        std::vector<std::wstring> names;
        for (long i = 0; i + 1 < mdlStringList_size(list); i += 2)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            names.push_back(text ? text : L"");
        }
        return names;
    }
};

TEST_F(ChooseCellList, FilterModeChoosesTheColumnsSearched)
{
    // "do" occurs in the name DOOR and in the description "garden door", so modes 1 and 2 each
    // find a different cell and mode 3 finds both. Mode 0 ignores the filter. Plan, the one cell
    // written with false, is expected in no case.
    const struct
    {
        int                       mode;
        const TChar*              filter;
        std::vector<std::wstring> names;
    } cases[] = {
        {1, TEXT("do"), {L"DOOR"}},                   // names, any case
        {2, TEXT("DO"), {L"Gate"}},                   // descriptions
        {3, TEXT("do"), {L"DOOR", L"Gate"}},          // either
        {0, TEXT("do"), {L"DOOR", L"Gate", L"Hatch"}},
        {1, TEXT(""), {L"DOOR", L"Gate", L"Hatch"}},
    };
    StringListP list = mdlStringList_create(0, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(QX_SUCCESS, draftChooseCellHooks_buildCells(list, T(library.wstring()).c_str(), c.filter, c.mode));
        // The same list serves all cases, so this also shows that a build replaces the earlier
        // rows instead of adding to them.
        EXPECT_EQ(c.names, rows(list));
    }
    // a missing library empties the list
    EXPECT_EQ(QX_ERROR, draftChooseCellHooks_buildCells(list, T((cells / "none.cel").wstring()).c_str(), nullptr, 0));
    EXPECT_EQ(0, mdlStringList_size(list));
    EXPECT_EQ(QX_ERROR, draftChooseCellHooks_buildCells(list, nullptr, nullptr, 0));
    mdlStringList_destroy(list);
}

TEST(ChooseCellFilter, ClearFilterEmptiesTheDialogWhoseIconWasUsedLast)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& draft = gSettings.dialog.draft.chooseCell;
    // The settings are global, so both blocks are copied here and put back at the end.
    const DICTIONARY_SETTINGS_DRAFT_CHOOSECELL savedDraft = draft;
    const auto savedConform = gSettings.dialog.conform.chooseCell;
    const struct
    {
        int  lastDialog;
        bool draftEmptied, conformEmptied;
    } cases[] = {{100, true, false}, {49, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lastDialog);
        draft.iLastFilterDialogId = c.lastDialog;
        draft.iNumCells = 1;
        std::strcpy(draft.cFilterStringA, "door");
        std::strcpy(gSettings.dialog.conform.chooseCell.cFilterStringA, "gate");
        const Point2d size{1, 1};
        // Three zeroed bytes make the 1 by 1 image. The test does not free them itself; the image
        // calls take care of that.
        UInt8* pixel = static_cast<UInt8*>(dlmSystem_mdlCalloc(3, 1));
        ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(0, pixel, &size));
        cmd_quillmarsh_draftcmd_selectcell_clearfilter(L"");
        EXPECT_STREQ(c.draftEmptied ? "" : "door", draft.cFilterStringA);
        EXPECT_STREQ(c.conformEmptied ? "" : "gate", gSettings.dialog.conform.chooseCell.cFilterStringA);
        EXPECT_EQ(c.draftEmptied, draftChooseCell_getImage(0) == nullptr);
        // When the conform filter is the one cleared, the draft image is still held, so it is
        // released before the next case sets its own.
        draftChooseCell_freeAllImages();
    }
    draft = savedDraft;
    gSettings.dialog.conform.chooseCell = savedConform;
}

} // namespace
