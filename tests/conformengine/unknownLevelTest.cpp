// An element on a level the level table lacks is checked like any other: it stops the run
// as unmatched, with its level shown by number, whatever ignored levels the run has; a list
// of level codes, which cannot name it, leaves it out.
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

TEST_F(EngineRun, AnElementOnALevelTheTableLacksStopsAsUnmatched)
{
    const LevelId missing = 77;
    addLine(kerb, 3, 2);
    const UInt32 unnamed = addLine(missing, 3, 2, 2000);
    const UInt32 fooLine = addLine(foo, 1, 1, 4000);
    addLine(cl, 0, 0, 6000);
    TChar ignoreFoo[] = TEXT("FOO");

    // numbers in the level text are level codes: a level the table lacks has none, so a
    // list of codes leaves it out
    const struct
    {
        const char* what;
        const char* levels;
        TChar*      ignored;
        int         stops, matched;
        bool        unnamedFirst;   // the first stop: the unnamed line, else the FOO line
    } cases[] = {
        {"all levels", "<ALL>", nullptr, 2, 2, true},
        {"all levels, FOO ignored", "<ALL>", ignoreFoo, 1, 2, true},
        {"no level text, FOO ignored", "", ignoreFoo, 1, 2, true},
        {"the table's codes", "0-100", nullptr, 1, 2, false},
        {"the table's codes, FOO ignored", "0-100", ignoreFoo, 0, 2, false},
        {"codes of no level", "1-9", nullptr, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, c.levels);
        gSettings.config.cCheckIgnoredLevelsP = c.ignored;
        conform_start(model);
        if (c.stops == 0)
        {
            EXPECT_EQ(0u, position().unmatchedElementId);
            continue;
        }
        const UInt32 first = c.unnamedFirst ? unnamed : fooLine;
        EXPECT_EQ(idAt(first), position().unmatchedElementId);
        if (position().unmatchedElementId != idAt(first))
            continue;
        if (c.unnamedFirst)
        {
            EXPECT_EQ(L"Unmatched Linear Feature:\nLevel: '77'; Colour: 3; Style: 0; Weight: 2; No Fill\nElement ID: " +
                          std::to_wstring(idAt(unnamed)),
                      message());
        }
        for (int i = 0; i < 10 && position().unmatchedElementId; ++i)
            next();
        EXPECT_EQ(L"End of design file.\n\n" + std::to_wstring(c.stops) + L" unmatched feature(s)\n0 changed\n0 ignored\n",
                  message());
        EXPECT_EQ(c.matched, count(SCAN_STAT_MATCHED));
    }
    gSettings.config.cCheckIgnoredLevelsP = nullptr;
}

} // namespace conformenginetest
