// An active drawing with a few levels and an attached reference "ref.dgn" whose level table
// holds "WALLS" too and the level "REFONLY" that the drawing lacks. Elements lie on "WALLS"
// in both files, so that level is in use in each.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxLevel.h"
#include "qxStringDynamic.h"
#include "common/tempFolder.h"

namespace leveltest {

namespace fs = std::filesystem;

// With used set, addLevels also draws a line on the level.
struct LevelSpec
{
    const wchar_t* name;
    UInt32         code;
    bool           used;
};

class LevelFiles : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path     dir = temp.path();
    // The active drawing and its model. They are valid from SetUp until TearDown closes the file.
    DgnFileP     file = nullptr;
    DgnModelRefP model = nullptr;
    // The attached reference, to be passed where a test wants the other file's level table.
    DgnModelRefP ref = nullptr;

    void SetUp() override
    {
        DgnFileP refFile = nullptr;
        // The reference is built completely, saved and freed before the drawing exists, because
        // the drawing attaches it by file name.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), true));
        DgnModelRefP refRoot = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
        // WALLS has code 20 here and 10 in the drawing, so a result shows which file it came from.
        addLevels(refRoot, {{L"WALLS", 20, true}, {L"REFONLY", 200, false}});
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
        mdlDgnFileObj_free(&refFile);

        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        // Asked for after the file was made active, otherwise it would not be this drawing's
        // model.
        model = mdlModelRef_getActive();
        addLevels(model, {{L"WALLS", 10, true}, {L"Doors", 11, false}, {L"Door frames", 12, false},
                          {L"Text", 5, false}});
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"ref.dgn", L"Default", L"Ref1", nullptr, 1.0, 0));
    }

    // Runs before the members are destroyed, so the drawing is closed while its temporary folder
    // still exists.
    void TearDown() override { mdlSystem_closeDesignFile(); }

    // ASSERT returns from the function it stands in, so this has to be void. Tests may call it
    // again to add levels of their own.
    void addLevels(DgnModelRefP target, std::initializer_list<LevelSpec> levels)
    {
        for (const LevelSpec& l : levels)
        {
            LevelId id = 0;
            ASSERT_EQ(SUCCESS, mdlLevel_create(target, l.name, l.code, &id));
            if (!l.used)
                continue;
            MSElement el;
            // The shape does not matter; an element on the level is what makes it used.
            DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
            ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
            // The level alone is set; the null pointers leave the other properties as they are.
            mdlElement_setProperties(&el, &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, target));
        }
    }

    // Ids belong to one file's table, so the model decides whose id of a shared name such as WALLS
    // comes back.
    LevelId idOf(const wchar_t* name, DgnModelRefP in)
    {
        LevelId id = 0;
        EXPECT_EQ(SUCCESS, mdlLevel_getIdFromName(&id, in, LEVEL_NULL_ID, name));
        return id;
    }
};

/* a code mask with exactly these bits */
inline BitMask* maskOf(std::initializer_list<unsigned> bits)
{
    // The caller owns the mask and releases it with qxLevel_destroyLevelMask. An empty list gives
    // a mask with no bit set.
    BitMask* mask = nullptr;
    mdlBitMask_create(&mask, false);
    for (unsigned b : bits)
        qxLevel_setLevelMask(b, mask, QXLEVEL_MASK_SET);
    return mask;
}

// Goes up from bit 0, so the result is sorted and the lists compared with it have to be in rising
// order.
inline std::vector<unsigned> bitsOf(BitMask* mask)
{
    std::vector<unsigned> bits;
    for (UInt32 b = 0; b < mdlBitMask_getNumValidBits(mask); ++b)
        if (mdlBitMask_testBit(mask, b))
            bits.push_back(b);
    return bits;
}

/* the string, freed */
inline std::wstring take(wchar_t*& text)
{
    // A null pointer turns into a visible text, so the comparison fails readably instead of
    // reading through null.
    std::wstring s = text ? text : L"<null>";
    // The text was copied above; the parameter is a reference so that the caller's own pointer is
    // handed to the release.
    qxStringDynamic_freeW(&text);
    return s;
}

} // namespace leveltest
