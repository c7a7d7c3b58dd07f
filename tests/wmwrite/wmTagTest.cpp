// Tags take part in a watermark's checksums as their target does: its lowest level, and
// whether it is a cell of the exclusion-cell list.
#include <gtest/gtest.h>
#include <cwchar>
#include "mdlTag.h"
#include "watermarkRead.h"
#include "wmread/wmreadFixture.h"

namespace wmtagtest {

// Checks that watermarkRead_elmIsCertifiable judges a tag by the element it is attached to. The
// fixture creates a second level and a tag set, and each case adds a target to the file and builds
// a tag for it in memory. The target's level or cell name then decides the result, while the tag's
// own level stays the same.
class TagTargets : public wmtest::Watermarks
{
protected:
    LevelId hidden = 0;

    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Hidden", 20, &hidden));
        DgnTagDefinition def{};
        std::wcsncpy(def.name, L"NAME", TAG_NAME_MAX);
        def.value.type = MS_TAGTYPE_CHAR;
        // tagOn refers to this set and tag by name, so the definition has to exist before a tag is
        // created.
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"A", nullptr, &def, 1, model3d));
    }

    /* a tag on the default level attached to the element at pos */
    MSElement tagOn(UInt32 pos)
    {
        MSElement target, tag;
        EXPECT_EQ(SUCCESS, mdlElement_read(&target, model3d, pos));
        DgnTagValue value{};
        value.type = MS_TAGTYPE_CHAR;
        std::wcscpy(value.stringValue, L"x");
        DPoint3d at{0, 0, 0};
        // The element ID is the tag's link to its target, so the target must already be in the
        // file.
        EXPECT_EQ(SUCCESS, mdlTag_create(&tag, nullptr, L"A", L"NAME", &value, mdlElement_getID(&target), &at, nullptr,
                                         nullptr, nullptr, nullptr, model3d));
        return tag;
    }
};

TEST_F(TagTargets, ATagFollowsItsTarget)
{
    struct Case
    {
        const char* what;
        UInt32      target;
        const TChar* exclusionCells;
        const TChar* excludedLevels;
        bool        certifiable;
    } cases[] = {
        {"on a line", addLine({0, 0, 0}, {1, 0, 0}), nullptr, nullptr, true},
        {"on a line on an excluded level", addLine({0, 0, 0}, {1, 0, 0}, hidden), nullptr, TEXT("Hidden"), false},
        {"on a cell of the exclusion list", addCell({}, L"Title Block"), TEXT("NORTH,\"TITLE BLOCK\""), nullptr,
         false},
        {"on a cell of the list, semicolons", addCell({}, L"NORTH"), TEXT("TREE;north"), nullptr, false},
        {"on another cell", addCell({}, L"TREE2"), TEXT("NORTH,TREE"), nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MSElement tag = tagOn(c.target);
        // The position is 0 because the tag was never added to the file.
        EXPECT_EQ(c.certifiable,
                  watermarkRead_elmIsCertifiable(&tag, 0, model3d, false, false, false, false, TEXT("WMARK"),
                                                 TEXT("MARKER"), c.exclusionCells, c.excludedLevels, nullptr));
    }

    /* the list does not keep a cell itself out: only its tags */
    MSElementDescr* cell = nullptr;
    UInt32 pos = addCell({}, L"NORTH");
    ASSERT_NE(0u, mdlElmdscr_read(&cell, pos, model3d, 0, nullptr));
    EXPECT_TRUE(watermarkRead_elmIsCertifiable(&cell->el, pos, model3d, false, false, false, false, TEXT("WMARK"),
                                               TEXT("MARKER"), TEXT("NORTH"), nullptr, nullptr));
    mdlElmdscr_freeAll(&cell);
}

} // namespace wmtagtest
