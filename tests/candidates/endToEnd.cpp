// One drawing and two feature tables, end to end: each element read from the file, its
// first matching feature found from the forest head, and an unmatched element's
// candidates ranked by every score method.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "flatList.h"
#include "host/test_dgn_fixture.h"
#include "host/testingText.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"
#include "tests/common/forestFixture.h"
#include "tests/common/roadsAndBuildings.h"
#include "toolsServices.h"

namespace {

using foresttest::Feature;
using foresttest::Forest;
using TString = std::basic_string<TChar>;

constexpr UInt16 STYLE_SWITCH = 0x8000;   // the text follows its text style

// Each case runs the same path: an add helper writes an element to the drawing and returns its
// file position, read() loads it back into rec, and firstMatch() searches the forest that
// gSettings points to. The settings are global, so SetUp changes them for the test and TearDown
// puts the saved copy back.
class EndToEnd : public dgntest::DgnFixture
{
protected:
    // Copied when the fixture object is constructed, which is before SetUp changes anything in
    // gSettings.
    std::unique_ptr<DICTIONARY_SETTINGS>    saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    // One record serves every read(), so a reference from an earlier read shows the newest
    // element.
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    Forest                                  f;
    DgnModelRefP                            model = nullptr;
    LevelId                                 kerb = 0, cl = 0, doors = 0, text = 0;
    UInt32                                  textStyle = 0;

    // The base SetUp comes first because the model and the file used below are its members. The
    // settings that are pinned here keep the results from depending on what gSettings held before.
    void SetUp() override
    {
        DgnFixture::SetUp();
        model = model3d;
        // Clears the whole config block, so the wildcard type has to be set after this line or it
        // would be lost.
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.iWildcardType = 1;
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        gSettings.dialog.conform.scanType.iAllowRanges = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"KERB", 10, &kerb));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"CL", 11, &cl));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"DOORS", 12, &doors));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"TEXT", 13, &text));
        const double uors = qxDgnFile_getUnitsByModel(model);
        TextParamWide params{};
        params.just = 2;
        // The style carries justification 2 and the sizes 2 and 3 master units, the same values
        // addText() gives its text, so a text and its style agree.
        std::vector<UInt8> entry = hostTesting::textStyleEntry(params, 2 * uors, 3 * uors);
        textStyle = 1;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, textStyle, L"STD", entry.data(),
                                                       UInt32(entry.size())));
        buildTables();
    }
    // Settings go back before the members are destroyed, so gSettings no longer points into f when
    // f goes. This also undoes the element symbology that the ranking test stores.
    void TearDown() override
    {
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    // gSettings gets just a pointer to the head of f, so f must outlive every search made through
    // the settings.
    void buildTables()
    {
        roadsandbuildings::build(f);
        gSettings.featureForest = f.head;
    }

    UInt32 addLine(LevelId level, UInt32 colour, UInt32 weight, Int32 style)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return mdlElement_addByModelRef(&el, model);
    }
    // Builds a header with one line as its component, both on the given level, and writes them as
    // one descriptor.
    UInt32 addCell(const wchar_t* name, LevelId level)
    {
        MSElement hdr, line;
        DPoint3d origin{0, 0, 0}, pts[2] = {{0, 0, 0}, {100, 0, 0}};
        mdlCell_create(&hdr, name, &origin, false);
        mdlElement_setProperties(&hdr, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlLine_create(&line, nullptr, pts);
        mdlElement_setProperties(&line, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
        mdlElmdscr_appendElement(cell, &line);
        // Follows the append, because the header of a complex element has to agree with the
        // components below it.
        mdlElmdscr_validate(cell, nullptr);
        const UInt32 pos = mdlElmdscr_add(cell);
        // The descriptor still belongs to this function after it is written, and the position has
        // been kept by then.
        mdlElmdscr_freeAll(&cell);
        return pos;
    }
    UInt32 addText(const wchar_t* chars, LevelId level)
    {
        const double  uors = qxDgnFile_getUnitsByModel(model);
        TextParamWide params{};
        params.just = 2;
        params.textStyleId = textStyle;
        // Adds the style bit to the flags; textStyleId names the table entry that SetUp made.
        params.flags2 |= STYLE_SWITCH;
        TextSizeParam size{2 * uors, 3 * uors, 0, {}};
        DPoint3d      origin{5, 5, 0};
        MSElement     el;
        EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, chars, &origin, nullptr, &size, &params, nullptr, model));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }

    // the element at pos read from the file into rec
    QXLIB_ELEMENTSYMBOLOGY& read(UInt32 pos)
    {
        // Without clearing, fields that the reader leaves alone would keep the values of the
        // element read before. A failed read gives back this cleared record.
        std::memset(rec.get(), 0, sizeof *rec);
        MSElementDescr* d = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model, 0, nullptr));
        // EXPECT lets the function go on after a failed read, so the pointer is tested before it
        // is used.
        if (d)
        {
            EXPECT_EQ(0, qxSymb_readFromElement(d, &d->el, pos, model, rec.get()));
        }
        mdlElmdscr_freeAll(&d);
        return *rec;
    }

    // the full name of the first feature that matches, "" for none
    std::string firstMatch(const QXLIB_ELEMENTSYMBOLOGY& e)
    {
        // The search takes the drawing scale and the tolerances from the same settings and model
        // that SetUp prepared, and gives one feature or null.
        Feature* hit = qxSymb_findMatchingFeatureExt(gSettings.featureForest, &e, false, true,
                                                     toolsDrawingScale_getEffective(), comSymb_getGlobalErrorUors(),
                                                     tools_getErrorScale(model), false, nullptr, model);
        if (!hit)
            return "";
        char name[1024];
        feature_buildFullPathNameA(name, hit, true, false);
        return name;
    }
};

// All five elements are written while the table is initialised, and each is read back in the loop.
// The last row differs from the first in weight alone, 4 instead of 2, and that is enough to match
// nothing.
TEST_F(EndToEnd, EachElementFindsItsFirstFeatureInWalkOrder)
{
    struct Row
    {
        const char* what;
        UInt32      pos;
        const char* feature;
    } rows[] = {
        {"kerb line", addLine(kerb, 3, 2, 0), "ROADS.Kerbs.Kerb"},
        {"dashed kerb line: the first in walk order", addLine(kerb, 3, 2, 2), "ROADS.Kerbs.Kerb"},
        {"door cell", addCell(L"door_1", doors), "BUILDINGS.Door"},
        {"street label", addText(L"Main St", text), "BUILDINGS.Label"},
        {"heavy kerb line", addLine(kerb, 3, 4, 0), ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.feature, firstMatch(read(r.pos))) << r.what;
}

// Serves for both the expected rows and the rows collected from the list, so the two can be
// compared field by field.
struct Ranked
{
    std::string name;
    std::string shown[3];   // by score methods 0, 1 and 2
    int         matches, mismatches, score;   // method 2
};

// Takes the line of weight 4 that matches no feature, lists the features of its type and scores
// that list twice, once by the advanced and once by the simple function. No other read() may come
// in between, because e refers to the shared rec.
TEST_F(EndToEnd, AnUnmatchedLineRanksItsLinearCandidates)
{
    const QXLIB_ELEMENTSYMBOLOGY& e = read(addLine(kerb, 3, 4, 0));
    ASSERT_EQ("", firstMatch(e));
    const int elmType = feature_getFeatureTypeBySym(&e);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, elmType);

    QXLIB_LINKEDLISTNODE* list = flatList_createList(gSettings.featureForest, elmType);
    ASSERT_NE(nullptr, list);
    gSettings.dialog.conform.elementSymbology = e;   // as conform checking holds it

    std::vector<Ranked> got;
    // Starts after the head node. The names are copied, since the list is destroyed before the
    // comparison.
    for (QXLIB_LINKEDLISTNODE* n = list->next; n; n = n->next)
        got.push_back({static_cast<QXLIB_FLATFEATURE*>(n->member)->dialog->cNameA, {}, 0, 0, 0});
    // Formats the current score of each node into the entry of got with the same index, which
    // relies on scoring leaving the list order as it was.
    auto show = [&](int method) {
        size_t i = 0;
        for (QXLIB_LINKEDLISTNODE* n = list->next; n; n = n->next, ++i)
        {
            const auto* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            TChar       text[16];
            flatList_formatScore(text, 16, &m->score, method);
            std::string shown;
            // Narrowing character by character is enough for the expected texts, which hold
            // digits, spaces and percent signs.
            for (const TChar* p = text; *p; ++p)
                shown += char(*p);
            got[i].shown[method] = shown;
            // The counts are taken with method 2 alone, so they are those of the advanced pass.
            if (method == 2)
            {
                got[i].matches = m->score.iMatches;
                got[i].mismatches = m->score.iMismatches;
                got[i].score = m->score.iScore;
            }
        }
    };
    // Captures nothing, so it converts to the plain function pointer the list wants. A null member
    // scores 0 and is not passed on.
    const QXLIST_ProcessFunc advanced = [](void* m, void* r) {
        return m ? flatListFunc_getAdvancedMatchScore(static_cast<QXLIB_FLATFEATURE*>(m),
                                                      static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(r))
                 : 0;
    };
    const QXLIST_ProcessFunc simple = [](void* m, void* r) {
        return m ? flatListFunc_getMatchScore(static_cast<QXLIB_FLATFEATURE*>(m),
                                              static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(r))
                 : 0;
    };
    qxList_processMembers(list, advanced, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(&e));
    // Has to run before the simple pass, because both passes work on the score in the same nodes.
    show(2);
    qxList_processMembers(list, simple, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(&e));
    show(1);
    show(0);
    // Destroyed before the checks, so a failed ASSERT below cannot leave the list allocated.
    flatList_destroyList(&list);

    // The method 2 percentages agree with score over matches plus mismatches, cut to a whole
    // number: Kerb has 293 / 3 = 97.67, shown as 97%, and Kerb Dashed 468 / 5 = 93.6, shown as
    // 93%. The order is the list's own, not a ranking: Kerb has the best percentage and stands
    // last.
    const Ranked want[] = {
        {"Centre Line", {"01", "50%", "  0%"}, 0, 1, 0},
        {"Kerb Dashed", {"03", "60%", " 93%"}, 3, 2, 468},
        {"Kerb", {"03", "75%", " 97%"}, 2, 1, 293},
    };
    // Stops the test on a different count, since the loop indexes want by the size of got.
    ASSERT_EQ(std::size(want), got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(want[i].name, got[i].name);
        for (int method = 0; method < 3; ++method)
            EXPECT_EQ(want[i].shown[method], got[i].shown[method]) << got[i].name << " method " << method;
        EXPECT_EQ(want[i].matches, got[i].matches) << got[i].name;
        EXPECT_EQ(want[i].mismatches, got[i].mismatches) << got[i].name;
        EXPECT_EQ(want[i].score, got[i].score) << got[i].name;
    }
}

}
