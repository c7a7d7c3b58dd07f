// The answers kept while matching change nothing: over a drawing of every element kind and
// a forest with level, colour, weight and style ranges, wildcard-named cells and cells
// checked against their library, the first match, the candidate order and every score are
// the same with keeping on (twice, the second time from what was kept; with and without the
// forest indexed by element type and library lookups kept for the scan) and off. What a
// scan keeps of level names and library lookups is gone with it.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "comSymbCellCache.h"
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlCell.h"
#include "mdlColor.h"
#include "mdlColorTable.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"
#include "mdlScan.h"
#include "mdlTag.h"
#include "mdlTMatrix.h"
#include "mdlText.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxMath.h"
#include "tests/cell/cellFixture.h"
#include "tests/common/forestFixture.h"
#include "toolsServices.h"

namespace {

const int kCachingLevels = 6;
const int kCachingCells = 4;

/* Feature i: ranges over levels by name and by code, colours, weights and styles; every
   fifth a cell named by a wildcard (level 1 or the Perl level), every fifth one checked
   against its library; some serve shapes, texts, dimensions and ellipses. */
void cachingFeature(QXLIB_SYMBOLOGYDIALOG& f, int i)
{
    std::memset(&f, 0, sizeof f);
    QXLIB_SYMBOLOGYCHECKS&  c = f.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = f.required;
    std::snprintf(f.cNameA, sizeof f.cNameA, "F%d", i);
    std::snprintf(r.cLevelNameA, sizeof r.cLevelNameA, "Level %d", i % kCachingLevels);
    r.iColour = UInt32(i % 7);
    r.iWeight = UInt32(i % 4);
    std::snprintf(r.cLineStyleA, sizeof r.cLineStyleA, "%d", i % 3);
    c.iLevel = c.iColour = c.iWeight = c.iStyle = 1;
    c.iLevelRange = c.iColourRange = c.iWeightRange = c.iStyleRange = 1;
    if (i % 2)
        std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "%d-%d", 100 + i % kCachingLevels,
                      101 + i % kCachingLevels);
    else
        std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "Level %d*,Level ?", (i / 2) % kCachingLevels);
    std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%d-%d", i % 7, i % 7 + 2);
    std::snprintf(f.cWeightRangeA, sizeof f.cWeightRangeA, "%d,%d", i % 4, i % 4 + 1);
    std::snprintf(f.cStyleRangeA, sizeof f.cStyleRangeA, "%d,%d", i % 3, (i + 1) % 3);
    int type = QXFEATURE_TYPE_Linear, elementType = LINE_STRING_ELM;
    switch (i % 10)
    {
    case 1: type = QXFEATURE_TYPE_Shape, elementType = SHAPE_ELM; break;
    case 2: type = QXFEATURE_TYPE_Text, elementType = TEXT_ELM; break;
    case 3:
    case 8:
        type = QXFEATURE_TYPE_Cell, elementType = CELL_HEADER_ELM;
        c.iCellName = 1;
        std::snprintf(r.cCellNameA, sizeof r.cCellNameA, i % 20 == 3 ? "DOOR_%d*" : "^DOOR_[%d-9]$",
                      i % kCachingCells);
        break;
    case 4:
    case 9:
        type = QXFEATURE_TYPE_Cell, elementType = CELL_HEADER_ELM;
        c.iCellName = c.iCellLibrary = c.iCellLibraryChecksum = 1;
        std::snprintf(r.cCellNameA, sizeof r.cCellNameA, "DOOR_%d", i % kCachingCells);
        std::strcpy(r.cCellLibraryA, "doors.cel");
        break;
    case 6: type = QXFEATURE_TYPE_Dimension, elementType = DIMENSION_ELM; break;
    case 7: elementType = ELLIPSE_ELM; break;
    default:
        c.iElmTypes[LINE_ELM] = 1;
        break;
    }
    f.iType = type;
    r.iElementType = elementType;
    c.iElmTypes[elementType] = 1;
}

/* What one element gets from the forest. */
struct Answers
{
    std::string             first;
    std::vector<int>        order;      // candidate ids after the weighted scores
    std::vector<Int32>      weighted;   // matches, mismatches, score of each candidate
    std::vector<Int32>      simple;

    bool operator==(const Answers&) const = default;
};

int cachingWeighted(void* member, void* element)
{
    return member ? flatListFunc_getAdvancedMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                                       static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

int cachingSimple(void* member, void* element)
{
    return member ? flatListFunc_getMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                               static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

/* the file positions of the active model's elements of one type */
std::vector<UInt32> positionsOf(int type)
{
    struct Found
    {
        int                 type;
        std::vector<UInt32> at;
    } found{type, {}};
    ScanCriteriaP c = mdlScanCriteria_create();
    mdlScanCriteria_setModel(c, mdlModelRef_getActive());
    mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
    mdlScanCriteria_setElmDscrCallback(
        c,
        [](MSElementDescr* d, void* self, ScanCriteriaP) {
            auto& f = *static_cast<Found*>(self);
            if (mdlElement_getType(&d->el) == f.type)
                f.at.push_back(elementRef_getFilePos(d->h.elementRef));
            return 0;
        },
        &found);
    mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
    mdlScanCriteria_free(c);
    return found.at;
}

class MatchCaching : public celltest::CellFiles
{
protected:
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    foresttest::Forest                   forest;
    std::vector<LevelId>                 levels;
    std::vector<std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>> records;   // read with keeping on

    void SetUp() override
    {
        CellFiles::SetUp();
        std::vector<celltest::ModelSpec> doors;
        static const wchar_t* const names[kCachingCells] = {L"DOOR_0", L"DOOR_1", L"DOOR_2", L"DOOR_3"};
        for (const wchar_t* name : names)
            doors.push_back({name, true});
        writeLibrary(cells / "doors.cel", doors);
        openDrawing();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"MS_CELLLIST", (cells / "doors.cel").wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.iWildcardType = 4;
        gSettings.config.bCellCaching = 1;
        for (size_t i = 0; i < sizeof gSettings.config.weighting; ++i)
            gSettings.config.weighting[i] = static_cast<signed char>(i % 3 + 1);
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        gSettings.dialog.conform.scanType.iAllowRanges = 1;

        DgnModelRefP model = mdlModelRef_getActive();
        for (int i = 0; i < kCachingLevels; ++i)
        {
            LevelId id = 0;
            ASSERT_EQ(SUCCESS, mdlLevel_create(model, (L"Level " + std::to_wstring(i)).c_str(), UInt32(100 + i), &id));
            levels.push_back(id);
        }
        QXLIB_SYMBOLOGYFEATURE* groups[2] = {foresttest::Forest::group(forest.table("ROADS"), "Group"),
                                             foresttest::Forest::group(forest.table("BUILDINGS"), "Group")};
        auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < 60; ++i)
        {
            cachingFeature(*dialog, i);
            foresttest::Forest::add(groups[i % 2], "")->dialog = *dialog;
        }
        forest.renumber();
        gSettings.featureForest = forest.head;
        placeDrawing(model);
        readDrawing(model, records);
    }
    void TearDown() override
    {
        comSymb_setMatchCaching(true);
        gSettings = *saved;
        CellFiles::TearDown();
    }

    /* lines, line strings, shapes, ellipses, texts, cells of the library's names (and one
       more) and dimensions, over the levels and symbologies the features range over */
    void placeDrawing(DgnModelRefP model)
    {
        DimensionStylePtr style = DimensionStyle::Create(L"PLAIN", mdlModelRef_getDgnFile(model));
        ASSERT_TRUE(style && style->Add() == SUCCESS);
        const UInt32 dimStyle = style->GetID();
        for (int i = 0; i < 70; ++i)
        {
            const double x = 20.0 * i;
            DPoint3d     pts[5] = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}, {x, 0, 0}};
            LevelId      level = levels[size_t(i) % levels.size()];
            UInt32       colour = UInt32(i % 9), weight = UInt32(i % 5);
            Int32        lineStyle = Int32(i % 4);
            MSElement    el;
            switch (i % 7)
            {
            case 0: ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts)); break;
            case 1: ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3)); break;
            case 2: ASSERT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0)); break;
            case 3: ASSERT_EQ(SUCCESS, mdlEllipse_create(&el, nullptr, &pts[0], 5, 3, nullptr, 0)); break;
            case 4:
            {
                TextSizeParam size{1000, 1000, 0, {}};
                TextParamWide params{};
                ASSERT_EQ(SUCCESS,
                          mdlText_create(&el, nullptr, L"Main St", &pts[0], nullptr, &size, &params, nullptr, model));
                break;
            }
            case 5:
            {
                MSElement hdr, part;
                const std::wstring name = L"DOOR_" + std::to_wstring(i % (kCachingCells + 1));
                mdlCell_create(&hdr, name.c_str(), &pts[0], false);
                mdlElement_setProperties(&hdr, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                mdlLineString_create(&part, nullptr, pts, 3);
                mdlElement_setProperties(&part, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                mdlElement_setSymbology(&part, &colour, &weight, &lineStyle);
                MSElementDescr* cell = nullptr;
                ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
                mdlElmdscr_appendElement(cell, &part);
                mdlElmdscr_validate(cell, nullptr);
                ASSERT_NE(0u, mdlElmdscr_add(cell));
                mdlElmdscr_freeAll(&cell);
                continue;
            }
            default:
                ASSERT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(dimStyle),
                                                 UInt16(dimStyle >> 16), pts, 2));
                break;
            }
            mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            mdlElement_setSymbology(&el, &colour, &weight, &lineStyle);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
        }
    }

    using Records = std::vector<std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>>;

    /* The name of each record's first match (empty for none), pass after pass, each pass
       with its ranges switch: by a plain loop with nothing kept, or indexed in one forest and
       scan scope for all the passes, as a conform run asks. */
    static std::vector<std::string> firstMatchNames(QXLIB_SYMBOLOGYFEATURE* head, const Records& read,
                                                    DgnModelRefP model, bool indexed,
                                                    std::initializer_list<bool> passes)
    {
        comSymb_setMatchCaching(indexed);
        std::optional<ComSymbForestScope> forestScope;
        std::optional<ComSymbScanScope>   scanScope;
        if (indexed)
        {
            forestScope.emplace();
            scanScope.emplace(head);
        }
        std::vector<std::string> out;
        for (bool useRanges : passes)
            for (const auto& r : read)
            {
                ComSymbElementScope     scope;
                QXLIB_SYMBOLOGYFEATURE* hit = qxSymb_findMatchingFeatureExt(head, r.get(), useRanges, false, 1.0, 0.0,
                                                                            1.0, false, nullptr, model);
                out.push_back(hit ? hit->dialog.cNameA : "");
            }
        comSymb_setMatchCaching(true);
        return out;
    }

    /* every element read in file order, as a scan reads them; over a forest, each into one
       record reused from element to element, as a conform run reads */
    static void readDrawing(DgnModelRefP model, Records& out, QXLIB_SYMBOLOGYFEATURE* over = nullptr)
    {
        struct Reading
        {
            Records&                                out;
            std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> reused;
        } reading{out, nullptr};
        std::optional<ComSymbScanScope> scan;
        if (over)
        {
            scan.emplace(over);
            reading.reused = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
            std::memset(reading.reused.get(), 0xA5, sizeof *reading.reused);   // another element's values
        }
        else
            scan.emplace();
        ScanCriteriaP c = mdlScanCriteria_create();
        mdlScanCriteria_setModel(c, model);
        mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
        mdlScanCriteria_setElmDscrCallback(
            c,
            [](MSElementDescr* d, void* self, ScanCriteriaP) {
                auto& r = *static_cast<Reading*>(self);
                r.out.push_back(std::make_unique<QXLIB_ELEMENTSYMBOLOGY>());
                QXLIB_ELEMENTSYMBOLOGY* into = r.reused ? r.reused.get() : r.out.back().get();
                const UInt32 pos = d->h.elementRef ? elementRef_getFilePos(d->h.elementRef) : 0;
                qxSymb_readFromElement(d, &d->el, pos, mdlModelRef_getActive(), into);
                if (r.reused)
                    *r.out.back() = *into;
                return 0;
            },
            &reading);
        mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
        mdlScanCriteria_free(c);
    }

    Answers answersFor(const QXLIB_ELEMENTSYMBOLOGY& e)
    {
        DgnModelRefP model = mdlModelRef_getActive();
        Answers      a;
        ComSymbElementScope scope;   // as a conform run holds one element
        if (QXLIB_SYMBOLOGYFEATURE* hit = qxSymb_findMatchingFeatureExt(
                forest.head, &e, true, true, toolsDrawingScale_getEffective(), comSymb_getGlobalErrorUors(),
                tools_getErrorScale(model), false, nullptr, model))
            a.first = hit->dialog.cNameA;
        QXLIB_LINKEDLISTNODE* list = flatList_createList(forest.head, feature_getFeatureTypeBySym(&e));
        gSettings.dialog.conform.elementSymbology = e;
        auto* element = const_cast<QXLIB_ELEMENTSYMBOLOGY*>(&e);
        qxList_processMembers(list, cachingWeighted, element);
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            a.order.push_back(m->iId);
            a.weighted.insert(a.weighted.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        qxList_processMembers(list, cachingSimple, element);
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            a.simple.insert(a.simple.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        flatList_destroyList(&list);
        return a;
    }

    /* indexed: as a scan over an unchanging forest, which indexes it by element type and
       keeps library lookups while answers are kept */
    std::vector<Answers> allAnswers(bool indexed = true)
    {
        std::optional<ComSymbForestScope> forestScope;
        std::optional<ComSymbScanScope>   scanScope;
        if (indexed)
        {
            forestScope.emplace();
            scanScope.emplace(forest.head);
        }
        std::vector<Answers> out;
        for (const auto& r : records)
            out.push_back(answersFor(*r));
        return out;
    }

    std::vector<Answers> answersOf(Records& read)
    {
        records.swap(read);
        std::vector<Answers> out = allAnswers();
        records.swap(read);
        return out;
    }

    /* the drawing read whole and read over the forest gives the same first matches,
       candidate orders and scores, which differ from the previous ones (then these): what
       the forest now compares is read */
    void expectLeanAnswersAsWhole(const char* forestName, std::vector<Answers>& previous)
    {
        DgnModelRefP model = mdlModelRef_getActive();
        Records      whole, lean;
        readDrawing(model, whole);
        readDrawing(model, lean, forest.head);
        ASSERT_EQ(whole.size(), lean.size()) << forestName;
        const std::vector<Answers> expected = answersOf(whole), got = answersOf(lean);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(expected[i] == got[i]) << forestName << ": element " << i << " first " << expected[i].first
                                               << " / " << got[i].first;
        EXPECT_NE(previous, expected) << forestName;
        previous = expected;
    }
};

TEST_F(MatchCaching, KeptAnswersChangeNoMatchOrderOrScore)
{
    ASSERT_EQ(70u, records.size());
    comSymb_setMatchCaching(false);
    Records unkept;
    readDrawing(mdlModelRef_getActive(), unkept);
    ASSERT_EQ(records.size(), unkept.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(0, std::memcmp(records[i].get(), unkept[i].get(), sizeof *records[i])) << "record " << i;
    const std::vector<Answers> plain = allAnswers();
    comSymb_setMatchCaching(true);
    const std::vector<Answers> first = allAnswers(), again = allAnswers(), unindexed = allAnswers(false);

    /* the drawing reaches every kind of outcome, so the comparison covers them */
    size_t matched = 0, scored = 0;
    for (const Answers& a : plain)
    {
        matched += !a.first.empty();
        scored += !a.order.empty();
    }
    EXPECT_GT(matched, 0u);
    EXPECT_LT(matched, plain.size());
    EXPECT_GT(scored, 0u);
    for (size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_TRUE(plain[i] == first[i]) << "element " << i << " first " << plain[i].first << " / " << first[i].first;
        EXPECT_TRUE(plain[i] == again[i]) << "element " << i << " first " << plain[i].first << " / " << again[i].first;
        EXPECT_TRUE(plain[i] == unindexed[i]) << "element " << i << " first " << plain[i].first << " / "
                                              << unindexed[i].first;
    }
}

/* A list's weighted scores worked out with what its members share of the element made once
   (as a stop scores its list) are each candidate's scored alone: over every element of the
   drawing in turn, with answers kept or not, in a scan or not, with and without ranges. */
TEST_F(MatchCaching, ScoresSharingTheElementsSideAreThoseOfEachCandidateAlone)
{
    const struct
    {
        bool caching, scan, ranges;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, true}, {true, true, false}, {true, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "caching " << c.caching << ", scan " << c.scan << ", ranges " << c.ranges);
        comSymb_setMatchCaching(c.caching);
        gSettings.dialog.conform.scanType.iAllowRanges = c.ranges;
        std::optional<ComSymbForestScope> forestScope;
        std::optional<ComSymbScanScope>   scanScope;
        if (c.scan)
        {
            forestScope.emplace();
            scanScope.emplace(forest.head);
        }
        size_t scored = 0;
        for (size_t i = 0; i < records.size(); ++i)
        {
            const QXLIB_ELEMENTSYMBOLOGY& e = *records[i];
            QXLIB_LINKEDLISTNODE* list = flatList_createList(forest.head, feature_getFeatureTypeBySym(&e));
            std::vector<Int32>    alone, shared;
            const auto            scores = [&](std::vector<Int32>& out) {
                for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
                {
                    const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
                    out.insert(out.end(), {m->iId, m->score.iMatches, m->score.iMismatches, m->score.iScore});
                }
            };
            qxList_processMembers(list, cachingWeighted, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(&e));
            scores(alone);
            FLATLIST_SCORING scoring;
            flatList_beginScoring(&scoring, &e);
            for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
            {
                static_cast<QXLIB_FLATFEATURE*>(n->member)->score = QXLIB_MATCHSCORE{-1, -1, -1};
                EXPECT_EQ(0, flatListFunc_getAdvancedMatchScoreFor(static_cast<QXLIB_FLATFEATURE*>(n->member), &scoring));
            }
            scores(shared);
            flatList_destroyList(&list);
            EXPECT_EQ(alone, shared) << "element " << i << " on " << e.cLevelNameA << ", cell " << e.cCellNameA;
            scored += alone.size() / 4;
        }
        EXPECT_GT(scored, records.size());
    }
}

/* A scan over the forest reads only the parts of the record its features compare (no
   dimension values, tags, hatches, angles or enter-data fields for the first forest); the
   first match, the candidate order and every score are those of the whole record, also
   once features compare angles and data fields, tags, dimension values and model names,
   and the lean reading must read them. */
TEST_F(MatchCaching, AScanOverTheForestReadsWhatItsFeaturesCompare)
{
    /* one tag on every other line string */
    DgnModelRefP     model = mdlModelRef_getActive();
    DgnTagDefinition size{};
    std::wcscpy(size.name, L"SIZE");
    size.value.type = MS_TAGTYPE_CHAR;
    ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"PIPE", nullptr, &size, 1, model));
    const std::vector<UInt32> lineStrings = positionsOf(LINE_STRING_ELM);
    ASSERT_FALSE(lineStrings.empty());
    for (size_t i = 0; i < lineStrings.size(); i += 2)
    {
        MSElement line, tag;
        ASSERT_EQ(SUCCESS, mdlElement_read(&line, model, lineStrings[i]));
        DgnTagValue value{};
        value.type = MS_TAGTYPE_CHAR;
        std::wcscpy(value.stringValue, L"DN100");
        const DPoint3d at{0, 0, 0};
        ASSERT_EQ(SUCCESS, mdlTag_create(&tag, nullptr, L"PIPE", L"SIZE", &value, mdlElement_getID(&line), &at, nullptr,
                                         nullptr, nullptr, nullptr, model));
        ASSERT_NE(0u, mdlElement_addByModelRef(&tag, model));
    }
    gSettings.config.bCheckAttachedTags = 1;

    /* a text turned by 30 degrees, and a cell whose text holds an enter-data field */
    {
        const DPoint3d at{5000, 0, 0};
        RotMatrix      turned;
        mdlRMatrix_rotate(&turned, nullptr, 0, 0, std::numbers::pi / 6);
        TextSizeParam size{1000, 1000, 0, {}};
        TextParamWide params{};
        MSElement     text, hdr;
        ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"Turned", &at, &turned, &size, &params, nullptr, model));
        mdlElement_setProperties(&text, &levels[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&text, model));
        ASSERT_EQ(SUCCESS, mdlCell_create(&hdr, L"DOOR_1", &at, false));
        mdlElement_setProperties(&hdr, &levels[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* cell = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
        TextEDField field{1, 2, 0};
        TextEDParam ed{1, &field};
        ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"AB", &at, nullptr, &size, &params, &ed, model));
        mdlElement_setProperties(&text, &levels[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElmdscr_appendElement(cell, &text);
        mdlElmdscr_validate(cell, nullptr);
        ASSERT_NE(0u, mdlElmdscr_add(cell));
        mdlElmdscr_freeAll(&cell);
    }

    /* line strings in a custom line style, scaled or not, with user data of falling lengths:
       a shorter one follows a longer one in the record a scan reuses */
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(model), DGNTABLE_LineStyle, 12, L"DASHY",
                                                   nullptr, 0));
    for (int k = 0; k < 6; ++k)
    {
        const double x = 7000.0 + 100 * k;
        DPoint3d     pts[3] = {{x, 0, 0}, {x + 50, 0, 0}, {x + 50, 50, 0}};
        MSElement    line;
        ASSERT_EQ(SUCCESS, mdlLineString_create(&line, nullptr, pts, 3));
        mdlElement_setProperties(&line, &levels[size_t(k) % levels.size()], nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
        LineStyleParams params{};
        params.modifiers = k % 2 ? 0x1 : 0x0;
        params.scale = 2.5;
        ASSERT_EQ(SUCCESS, mdlElement_setLineStyle(&line, model, 0, L"DASHY", &params));
        const int          words = 6 - k;
        std::vector<UInt8> user(size_t(4 + 2 * words), UInt8(0x5A));
        auto*              header = reinterpret_cast<LinkageHeader*>(user.data());
        header->wtf = LINKAGE_USER_BIT;
        header->primaryID = 1234;
        mdlLinkage_setWords(header, 2 + words);
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&line, int(user.size()), user.data()));
        ASSERT_NE(0u, mdlElement_addByModelRef(&line, model));
    }

    struct Case
    {
        const char* forest;
        int (*edit)(QXLIB_SYMBOLOGYFEATURE*, void*);
        void* with = nullptr;
    };
    /* the model's name as an element carries it, for features that name it exactly */
    char modelName[sizeof QXLIB_ELEMENTSYMBOLOGY::cModelNameA] = {0};
    std::strcpy(modelName, records.front()->cModelNameA);
    ASSERT_NE(0, modelName[0]);
    const Case cases[] = {
        {"levels, symbology, ranges and cells", nullptr},
        /* the scale comes from the line style's parameters, the contents up to their length */
        {"and line-style scales and user data",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Linear)
             {
                 f.checks.iLineStyleScale = 1;
                 f.required.dLineStyleScale = node->iId % 2 ? 2.5 : 1.0;
             }
             if (node->iId % 3 == 1)
             {
                 f.checks.iUserData = f.checks.iUserDataContents = 1;
                 f.required.iAttributeId = 1234;
                 f.required.iUserDataMatchMode = node->iId % 2 ? COMSYMB_USERDATA_EQUALS : COMSYMB_USERDATA_STARTSWITH;
                 f.required.iUserDataLength = 8;
                 std::memset(f.required.cUserData, 0x5A, 8);
             }
             return 0;
         }},
        {"and the angle of texts, and enter-data fields of cells",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Text)
             {
                 f.checks.iAngle = 1;
                 f.required.dAngleZ = node->iId % 4 < 2 ? 30 : 0;
             }
             else if (f.iType == QXFEATURE_TYPE_Cell && node->iId % 2)
             {
                 f.checks.iDataFields = 1;
                 f.iDataFieldWildcardLevel = 1;
                 std::strcpy(f.required.cCellDataFieldsA, "1=A*");
             }
             return 0;
         }},
        {"and angles, data fields, and one tag set on line strings",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Linear && f.checks.iElmTypes[LINE_STRING_ELM])
             {
                 f.checks.biTagCount = 1;
                 f.required.dTagSetCount = 1;
                 f.required.iTagSetCountOperator = QXMATH_LOGIC_Equal;
             }
             return 0;
         }},
        {"and angles, data fields, tags, and dimension styles",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Dimension)
             {
                 f.checks.iDimStyle = 1;
                 std::strcpy(f.required.cDimStyleA, node->iId % 4 < 2 ? "PLAIN" : "OTHER");
             }
             return 0;
         }},
        /* a text written over a longer one must end where the element's own text does */
        {"and angles, data fields, tags, dimension styles, and model names",
         [](QXLIB_SYMBOLOGYFEATURE* node, void* name) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (node->iId % 3 == 0)
             {
                 f.checks.iModelName = 1;
                 std::strcpy(f.required.cModelNameA, node->iId % 2 ? static_cast<const char*>(name) : "Elsewhere");
             }
             return 0;
         },
         modelName},
    };
    std::vector<Answers> previous;
    for (const Case& c : cases)
    {
        if (c.edit)
            featureTable_modifyFeatureList(forest.head, c.edit, c.with);
        Records whole, lean;
        readDrawing(model, whole);
        readDrawing(model, lean, forest.head);
        ASSERT_EQ(whole.size(), lean.size()) << c.forest;
        records.swap(whole);
        const std::vector<Answers> expected = allAnswers();
        records.swap(lean);
        const std::vector<Answers> got = allAnswers();
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(expected[i] == got[i]) << c.forest << ": element " << i << " first " << expected[i].first
                                               << " / " << got[i].first;
        /* the edit changes answers, so it reaches what the lean reading left out before */
        if (!previous.empty())
        {
            EXPECT_NE(previous, expected) << c.forest;
        }
        previous = expected;
    }
}

/* A text's own values (characters, font, sizes, text style) are left out over a forest that
   compares none of them; once text features compare the characters, or the font and height,
   the lean reading reads them: the first match, the candidate order and every score are
   those of the whole record, and differ from those of the forest before. */
TEST_F(MatchCaching, AScanOverAForestThatComparesTextsReadsThem)
{
    Records before;
    readDrawing(mdlModelRef_getActive(), before);
    std::vector<Answers> previous = answersOf(before);
    struct Case
    {
        const char* forest;
        int (*edit)(QXLIB_SYMBOLOGYFEATURE*, void*);
    };
    const Case cases[] = {
        {"text strings",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Text)
             {
                 f.checks.iTextString = f.checks.iTextMatch = 1;
                 std::strcpy(f.required.cTextA, node->iId % 4 < 2 ? "Main*" : "Elsewhere");
             }
             return 0;
         }},
        {"fonts and text heights, not strings",
         [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
             QXLIB_SYMBOLOGYDIALOG& f = node->dialog;
             if (f.iType == QXFEATURE_TYPE_Text)
             {
                 f.checks.iTextString = f.checks.iTextMatch = 0;
                 f.checks.iTextFont = f.checks.iTextHeight = 1;
                 std::strcpy(f.required.cFontNameA, node->iId % 4 < 2 ? "0" : "1");
                 f.required.dTextHeight = node->iId % 3 ? 0 : 1000;
             }
             return 0;
         }},
    };
    for (const Case& c : cases)
    {
        featureTable_modifyFeatureList(forest.head, c.edit, nullptr);
        expectLeanAnswersAsWhole(c.forest, previous);
    }
}

/* A cell's placement (origin, scale, rotation) and its size (memory, components) are left
   out over a forest that compares none of them; once cell features compare the angles (with
   no library check, which reads the placement as well), the scales or the component count,
   the lean reading reads them. Library cells placed turned and scaled, some with more parts,
   give the comparisons something to tell apart. */
TEST_F(MatchCaching, AScanOverAForestThatComparesCellPlacementsOrSizesReadsThem)
{
    DgnModelRefP model = mdlModelRef_getActive();
    for (int i = 0; i < 12; ++i)
    {
        const std::wstring name = L"DOOR_" + std::to_wstring(i % kCachingCells);
        const double       factor = i % 3 ? 1.0 : 2.5;
        DPoint3d           origin{20.0 * i, 100, 0}, scale{factor, i % 2 ? factor : 1.0, 1};
        RotMatrix          turn;
        mdlRMatrix_rotate(&turn, nullptr, 0, 0, (i % 4) * 30 * std::numbers::pi / 180);
        DgnFileP library = nullptr;
        ASSERT_EQ(SUCCESS, qxCell_findCell(name.c_str(), &library, CELL_SEARCH_LISTS));
        MSElementDescr* cell = nullptr;
        ASSERT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, &turn, nullptr, 0, 0,
                                              name.c_str(), library));
        for (int extra = 0; extra < i % 3; ++extra)
        {
            DPoint3d  pts[2] = {{20.0 * i, 100, 0}, {20.0 * i + 5, 105, 0}};
            MSElement part;
            ASSERT_EQ(SUCCESS, mdlLine_create(&part, nullptr, pts));
            mdlElmdscr_appendElement(cell, &part);
        }
        mdlElmdscr_validate(cell, nullptr);
        ASSERT_NE(0u, mdlElmdscr_add(cell));
        mdlElmdscr_freeAll(&cell);
    }
    Records before;
    readDrawing(model, before);
    std::vector<Answers> previous = answersOf(before);
    using Edit = void (*)(QXLIB_SYMBOLOGYDIALOG&, int);
    struct Case
    {
        const char* forest;
        Edit        edit;
    };
    const Case cases[] = {
        {"z angles, no library",
         [](QXLIB_SYMBOLOGYDIALOG& f, int id) {
             f.checks.iCellLibrary = f.checks.iCellLibraryChecksum = 0;
             f.checks.iAngle = 1;
             f.required.dAngleZ = (id % 3) * 30;
         }},
        {"x scales, not angles",
         [](QXLIB_SYMBOLOGYDIALOG& f, int id) {
             f.checks.iAngle = 0;
             f.checks.iCellXScale = 1;
             f.required.scale.x = id % 2 ? 2.5 : 1;
         }},
        {"component counts, not scales",
         [](QXLIB_SYMBOLOGYDIALOG& f, int id) {
             f.checks.iCellXScale = 0;
             f.checks.iMaxSize = 1;
             f.checks.biMaxSizeByMemory = 0;
             f.required.dComponentCount = id % 2 ? 2 : 3;
         }},
    };
    for (const Case& c : cases)
    {
        featureTable_modifyFeatureList(
            forest.head,
            [](QXLIB_SYMBOLOGYFEATURE* node, void* edit) {
                if (node->dialog.iType == QXFEATURE_TYPE_Cell)
                    static_cast<const Case*>(edit)->edit(node->dialog, node->iId);
                return 0;
            },
            const_cast<Case*>(&c));
        expectLeanAnswersAsWhole(c.forest, previous);
    }
}

/* what a scope kept of a level is gone with it: a level's new code counts in the next one */
TEST_F(MatchCaching, ALevelsNewCodeCountsInTheNextScope)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const auto   inRange = [&] {
        ComSymbElementScope scope;
        return comSymb_matchLevelInRangeString(L"100-101", L"Level 0", model);
    };
    EXPECT_TRUE(inRange());
    ASSERT_EQ(SUCCESS, mdlLevel_setCode(model, levels[0], 300));
    EXPECT_FALSE(inRange());
}

}

/* answers are kept by the field's address: a field edited in place, or a level field that
   names another level, is asked again, even inside one scope */
TEST_F(MatchCaching, AFieldEditedInPlaceIsAskedAgain)
{
    DgnModelRefP model = mdlModelRef_getActive();
    struct Step
    {
        const char*    range;
        const char*    level;   // null: a colour test of `number`, or with style a style test
        unsigned       number;
        bool           expected;
        const wchar_t* style = nullptr;
    };
    const Step steps[] = {
        {"Level 1", "Level 1", 0, true},     {"Level 2", "Level 1", 0, false}, {"Level 2", "Level 2", 0, true},
        {"100-101", "Level 1", 0, true},     {"100-101", "Level 3", 0, false}, {"Level ?", "Level 3", 0, true},
        {"", "Level 3", 0, false},           {"1-3", nullptr, 2, true},        {"1-3", nullptr, 5, false},
        {"5", nullptr, 5, true},             {"5", nullptr, 2, false},
        /* the same text as a style range, then edited; numbered and named styles */
        {"5", nullptr, 0, true, L"5"},       {"5", nullptr, 0, false, L"2"},   {"1-3", nullptr, 0, true, L"2"},
        {"1-3", nullptr, 0, false, L"5"},    {"1-3", nullptr, 0, true, L"02"}, {"0,2", nullptr, 0, true, L"0"},
        {"0,2", nullptr, 0, false, L"Dashed"},
    };
    char                range[256] = {0};
    char                level[1024] = {0};
    ComSymbElementScope scope;
    for (const Step& s : steps)
    {
        std::memset(range, 0, sizeof range);
        std::strcpy(range, s.range);
        bool got;
        if (s.level)
        {
            std::memset(level, 0, sizeof level);
            std::strcpy(level, s.level);
            got = comSymb_matchLevelInRangeField(range, sizeof range, level, sizeof level, model);
        }
        else if (s.style)
            got = comSymb_matchStyleInRangeField(range, sizeof range, s.style);
        else
            got = comSymb_matchColourInRangeField(range, sizeof range, s.number);
        EXPECT_EQ(s.expected, got) << s.range << " / " << (s.level ? s.level : s.style ? "style" : "colour") << " "
                                   << s.number;
    }
}

/* the index of a forest scope is gone with it: a feature edited between two scans counts in
   the next one, as in a search without the index */
TEST_F(MatchCaching, AForestEditedBetweenScopesCountsInTheNext)
{
    const auto firstMatch = [&](const QXLIB_ELEMENTSYMBOLOGY& e) {
        DgnModelRefP model = mdlModelRef_getActive();
        return qxSymb_findMatchingFeatureExt(forest.head, &e, true, true, toolsDrawingScale_getEffective(),
                                             comSymb_getGlobalErrorUors(), tools_getErrorScale(model), false, nullptr,
                                             model);
    };
    const auto indexed = [&](const QXLIB_ELEMENTSYMBOLOGY& e) {
        ComSymbForestScope scope;
        return firstMatch(e);
    };
    const QXLIB_ELEMENTSYMBOLOGY* element = nullptr;
    QXLIB_SYMBOLOGYFEATURE*       hit = nullptr;
    for (const auto& r : records)
        if ((hit = indexed(*r)) != nullptr)
        {
            element = r.get();
            break;
        }
    ASSERT_NE(nullptr, hit);
    struct Edit
    {
        const char* what;
        void (*apply)(QXLIB_SYMBOLOGYDIALOG&, const QXLIB_ELEMENTSYMBOLOGY&);
        /* an edit in a scope before, after which the feature still matches */
        void (*prepare)(QXLIB_SYMBOLOGYDIALOG&, const QXLIB_ELEMENTSYMBOLOGY&) = nullptr;
    };
    const Edit edits[] = {
        {"type no longer checked",
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY& e) { f.checks.iElmTypes[e.iElementType] = 0; }},
        {"another level, out of range",
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY&) {
             std::strcpy(f.required.cLevelNameA, "Elsewhere");
             std::strcpy(f.cLevelRangeA, "Elsewhere");
         }},
        /* range answers of an indexed feature are kept by the field's address: first matched
           through the range, then out of it */
        {"colour matched by its range, then out of it",
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY&) { std::strcpy(f.cColourRangeA, "200"); },
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY& e) {
             f.required.iColour = e.iColour + 100;
             std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%u", e.iColour);
         }},
        {"weight matched by its range, then out of it",
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY&) { std::strcpy(f.cWeightRangeA, "30"); },
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY& e) {
             f.required.iWeight = e.iWeight + 10;
             std::snprintf(f.cWeightRangeA, sizeof f.cWeightRangeA, "%u", e.iWeight);
         }},
        {"style matched by its range, then out of it",
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY&) { std::strcpy(f.cStyleRangeA, "6"); },
         [](QXLIB_SYMBOLOGYDIALOG& f, const QXLIB_ELEMENTSYMBOLOGY& e) {
             std::strcpy(f.required.cLineStyleA, "7");
             std::strcpy(f.cStyleRangeA, e.cLineStyleA);
         }},
    };
    for (const Edit& edit : edits)
    {
        QXLIB_SYMBOLOGYFEATURE* before = indexed(*element);
        ASSERT_NE(nullptr, before) << edit.what;
        const auto kept = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(before->dialog);
        if (edit.prepare)
        {
            edit.prepare(before->dialog, *element);
            ASSERT_EQ(before, indexed(*element)) << edit.what;
        }
        edit.apply(before->dialog, *element);
        QXLIB_SYMBOLOGYFEATURE* after = indexed(*element);
        comSymb_setMatchCaching(false);
        QXLIB_SYMBOLOGYFEATURE* walked = firstMatch(*element);
        comSymb_setMatchCaching(true);
        EXPECT_NE(before, walked) << edit.what;
        EXPECT_EQ(walked, after) << edit.what;
        before->dialog = *kept;
    }
}

/* a cell-name answer kept in a forest scope is the answer for that name: cells of several
   names, in turns, each get the feature their name matches */
TEST_F(MatchCaching, CellNamesAreAnsweredByNameInAScope)
{
    foresttest::Forest cells;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(cells.table("CELLS"), "Group");
    const char* const patterns[] = {"DOOR_1*", "DOOR_*", "*"};
    for (const char* pattern : patterns)
    {
        QXLIB_SYMBOLOGYFEATURE* f = foresttest::Forest::add(group, pattern, 0, QXFEATURE_TYPE_Cell);
        f->dialog.iType = QXFEATURE_TYPE_Cell;
        f->dialog.checks.iElmTypes[CELL_HEADER_ELM] = 1;
        f->dialog.checks.iCellName = 1;
        std::strcpy(f->dialog.required.cCellNameA, pattern);
        std::strcpy(f->dialog.cNameA, pattern);
    }
    cells.renumber();
    gSettings.config.iWildcardType = 1;
    struct Case
    {
        const char* name;
        const char* first;
    };
    const Case cases[] = {{"DOOR_1", "DOOR_1*"}, {"DOOR_2", "DOOR_*"}, {"WINDOW", "*"}};
    DgnModelRefP model = mdlModelRef_getActive();
    auto         e = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    e->iElementType = CELL_HEADER_ELM;
    ComSymbForestScope scope;
    for (int turn = 0; turn < 3; ++turn)
        for (int i = 0; i < 3; ++i)
        {
            const Case& c = cases[(i + turn) % 3];
            std::strcpy(e->cCellNameA, c.name);
            QXLIB_SYMBOLOGYFEATURE* hit = qxSymb_findMatchingFeatureExt(cells.head, e.get(), true, false, 1.0, 0, 1.0,
                                                                        false, nullptr, model);
            ASSERT_NE(nullptr, hit) << c.name;
            EXPECT_STREQ(c.first, hit->dialog.cNameA) << c.name << " in turn " << turn;
        }
}

/* The index keeps an element's first candidate by all that picks it: its type, level and
   cell names, colour and RGB, weight, style, closure and graphic-cell flag, with the RGB
   switch and the wildcard level. Elements that differ from one another in one of those,
   met in turns in one scope with the switches changed between turns, each get the first
   match of the plain loop: names of 16 bytes and of more bytes sharing those (the features
   of the longer ones first), a numbered style of four digits, and features compared in full
   that turn down an element whose key a matching one shares. */
TEST_F(MatchCaching, ElementsOfOneKeyPartApartGetThePlainLoopsFirstMatch)
{
    using Dialog = QXLIB_SYMBOLOGYDIALOG;
    struct FeatureRow
    {
        const char* name;
        int         type, elementType;
        void (*set)(Dialog&);
    };
    static const FeatureRow features[] = {
        {"Level16", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iLevel = 1;
             std::strcpy(f.required.cLevelNameA, "LEVEL_SIXTEEN_16");
         }},
        {"Level17", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iLevel = 1;
             std::strcpy(f.required.cLevelNameA, "LEVEL_SIXTEEN_167");
         }},
        {"Blue12", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iColour = f.checks.iWeight = f.checks.iStyle = 1;
             f.required.iColour = 1, f.required.iWeight = 2;
             std::strcpy(f.required.cLineStyleA, "12");
         }},
        {"Rgb", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iColour = 1;
             f.required.iColour = 300;
             f.required.rgbColour[0] = 10, f.required.rgbColour[1] = 20, f.required.rgbColour[2] = 30;
         }},
        {"WeightRange", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iColour = f.checks.iWeight = f.checks.iWeightRange = 1;
             f.required.iColour = 2, f.required.iWeight = 5;
             std::strcpy(f.cWeightRangeA, "6,7");
         }},
        {"Dashed", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iStyle = 1;
             std::strcpy(f.required.cLineStyleA, "DASHED");
         }},
        {"Style1234", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iStyle = 1;
             std::strcpy(f.required.cLineStyleA, "1234");
         }},
        {"Class1", QXFEATURE_TYPE_Linear, LINE_ELM,
         [](Dialog& f) {
             f.checks.iColour = f.checks.iClass = 1;
             f.required.iColour = 4, f.required.iClass = 1;
         }},
        {"AnyLine", QXFEATURE_TYPE_Linear, LINE_ELM, [](Dialog&) {}},
        {"ClosedShape", QXFEATURE_TYPE_Shape, SHAPE_ELM,
         [](Dialog& f) {
             f.checks.iColour = 1;
             f.required.iColour = 1;
         }},
        {"AnyShape", QXFEATURE_TYPE_Linear, SHAPE_ELM, [](Dialog&) {}},
        {"Door", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM,
         [](Dialog& f) {
             f.checks.iCellName = f.checks.iColour = 1;
             f.required.iColour = 3;
             std::strcpy(f.required.cCellNameA, "DOOR_?");
         }},
        {"Cell17", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM,
         [](Dialog& f) {
             f.checks.iCellName = 1;
             std::strcpy(f.required.cCellNameA, "CELL_SIXTEEN_BYTE");
         }},
        {"Cell16", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM,
         [](Dialog& f) {
             f.checks.iCellName = 1;
             std::strcpy(f.required.cCellNameA, "CELL_SIXTEEN_BYT");
         }},
        {"Class2Cell", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM,
         [](Dialog& f) {
             f.checks.iCellName = f.checks.iClass = 1;
             f.required.iClass = 2;
             std::strcpy(f.required.cCellNameA, "*");
         }},
        {"AnyCell", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM, [](Dialog&) {}},
    };
    foresttest::Forest      local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("KEYS"), "Group");
    for (const FeatureRow& row : features)
    {
        QXLIB_SYMBOLOGYFEATURE* f = foresttest::Forest::add(group, row.name, 0, row.type);
        f->dialog.required.iElementType = row.elementType;
        f->dialog.checks.iElmTypes[row.elementType] = 1;
        row.set(f->dialog);
    }
    local.renumber();

    struct ElementRow
    {
        int         type;
        const char *level, *cell, *style;
        UInt32      colour, weight;
        UInt8       red;   /* of RGB (red, 20, 30) */
        bool        open, graphic;
        Int32       classNumber;
    };
    static const ElementRow elements[] = {
        {LINE_ELM, "Walls", "", "12", 1, 2, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "1", 1, 2, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "12", 1, 3, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "0", 301, 0, 10, false, false, 0},   /* another true colour of its RGB */
        {LINE_ELM, "Walls", "", "0", 301, 0, 11, false, false, 0},
        {LINE_ELM, "Walls", "", "0", 7, 0, 10, false, false, 0},   /* the RGB switch decides */
        {LINE_ELM, "Walls", "", "0", 2, 6, 0, false, false, 0},    /* ranges decide */
        {LINE_ELM, "Walls", "", "dashed", 0, 0, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "Dotted", 0, 0, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "1234", 0, 0, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "1235", 0, 0, 0, false, false, 0},
        {LINE_ELM, "Walls", "", "0", 4, 0, 0, false, false, 1},
        {LINE_ELM, "Walls", "", "0", 4, 0, 0, false, false, 0},
        {LINE_ELM, "LEVEL_SIXTEEN_16", "", "0", 0, 0, 0, false, false, 0},
        {LINE_ELM, "LEVEL_SIXTEEN_167", "", "0", 0, 0, 0, false, false, 0},
        {SHAPE_ELM, "Walls", "", "0", 1, 0, 0, false, false, 0},
        {SHAPE_ELM, "Walls", "", "0", 1, 0, 0, true, false, 0},
        {CELL_HEADER_ELM, "Walls", "DOOR_1", "0", 0, 0, 0, false, false, 0},
        {CELL_HEADER_ELM, "Walls", "DOOR_1", "0", 0, 0, 0, false, true, 0},   /* exempt from the colour */
        {CELL_HEADER_ELM, "Walls", "DOOR_OF_LONG_NAME", "0", 0, 0, 0, false, true, 0},
        {CELL_HEADER_ELM, "Walls", "DOOR_1", "0", 3, 0, 0, false, false, 0},
        {CELL_HEADER_ELM, "Walls", "DOOR_12", "0", 3, 0, 0, false, false, 0},
        {CELL_HEADER_ELM, "Walls", "CELL_SIXTEEN_BYT", "0", 0, 0, 0, false, true, 0},
        {CELL_HEADER_ELM, "Walls", "CELL_SIXTEEN_BYTE", "0", 0, 0, 0, false, true, 0},
        {CELL_HEADER_ELM, "LEVEL_SIXTEEN_16", "CELL_SIXTEEN_BYT", "0", 0, 0, 0, false, true, 0},
        {CELL_HEADER_ELM, "Walls", "WINDOW", "0", 0, 0, 0, false, true, 2},
        {CELL_HEADER_ELM, "Walls", "WINDOW", "0", 0, 0, 0, false, true, 0},
    };
    std::vector<std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>> records;
    for (const ElementRow& row : elements)
    {
        auto e = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        std::memset(e.get(), 0, sizeof *e);
        e->iElementType = row.type;
        std::strcpy(e->cLevelNameA, row.level);
        std::strcpy(e->cCellNameA, row.cell);
        std::strcpy(e->cLineStyleA, row.style);
        e->iColour = row.colour;
        e->iWeight = row.weight;
        e->rgbColour[0] = row.red, e->rgbColour[1] = 20, e->rgbColour[2] = 30;
        e->bOpen = row.open;
        e->iGraphicCell = row.graphic ? 1 : 0;
        e->iClass = row.classNumber;
        records.push_back(std::move(e));
    }
    /* the switches of each turn: the RGB switch, the wildcard level */
    const struct
    {
        int rgb, wildcards;
    } turns[] = {{0, 1}, {1, 1}, {0, 0}, {1, 4}, {0, 1}};
    DgnModelRefP model = mdlModelRef_getActive();
    auto         scanned = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();   /* one record for all, as a scan reads */
    const auto   pass = [&](bool useRanges, size_t turn) {
        gSettings.config.bCheckRgbColourMatch = turns[turn].rgb;
        gSettings.config.iWildcardType = turns[turn].wildcards;
        std::vector<std::string> out;
        for (size_t i = 0; i < records.size(); ++i)
        {
            *scanned = *records[(i + turn * 7) % records.size()];
            QXLIB_SYMBOLOGYFEATURE* hit = qxSymb_findMatchingFeatureExt(local.head, scanned.get(), useRanges, false,
                                                                        1.0, 0.0, 1.0, false, nullptr, model);
            out.push_back(hit ? hit->dialog.cNameA : "");
        }
        return out;
    };
    const size_t kTurns = sizeof turns / sizeof *turns;
    std::vector<std::string> plain, indexed;
    comSymb_setMatchCaching(false);
    for (bool useRanges : {false, true})
        for (size_t turn = 0; turn < kTurns; ++turn)
            for (std::string& name : pass(useRanges, turn))
                plain.push_back(std::move(name));
    comSymb_setMatchCaching(true);
    {
        ComSymbForestScope scope;
        for (bool useRanges : {false, true})
            for (size_t turn = 0; turn < kTurns; ++turn)
                for (std::string& name : pass(useRanges, turn))
                    indexed.push_back(std::move(name));
    }
    ASSERT_EQ(plain.size(), indexed.size());
    std::set<std::string> distinct;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        distinct.insert(plain[i]);
        const size_t turn = i / records.size() % kTurns;
        EXPECT_EQ(plain[i], indexed[i]) << "element " << (i % records.size() + turn * 7) % records.size()
                                        << " in turn " << turn << (i < plain.size() / 2 ? "" : ", ranges");
    }
    for (const FeatureRow& row : features)
        EXPECT_TRUE(distinct.count(row.name)) << row.name << " is no element's first match";
}

namespace {

/* one element read as a scan reads it, inside the scope the caller opened */
std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> readOneAt(UInt32 pos)
{
    DgnModelRefP    model = mdlModelRef_getActive();
    MSElementDescr* d = nullptr;
    auto            out = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    if (mdlElmdscr_read(&d, pos, model, false, nullptr) == 0)
        return nullptr;
    qxSymb_readFromElement(d, &d->el, pos, model, out.get());
    mdlElmdscr_freeAll(&d);
    return out;
}

UInt32 firstCellPosition()
{
    const std::vector<UInt32> cells = positionsOf(CELL_HEADER_ELM);
    return cells.empty() ? 0 : cells.front();
}

}

/* a scan over a forest reads a cell checksum only when one of its features checks it; a
   scan without a forest, and a read outside any scan, always read both (no forest compares
   angles or sizes, which a scan over it leaves at 0) */
TEST_F(MatchCaching, CellChecksumsAreReadWhenTheForestChecksThem)
{
    const UInt32 pos = firstCellPosition();
    ASSERT_NE(0u, pos);
    const auto outside = readOneAt(pos);
    ASSERT_TRUE(outside);
    ASSERT_NE(0u, outside->iCellGeometryChecksum);
    ASSERT_NE(0u, outside->iCellLevelChecksum);

    /* the same features checking the geometry, the levels, both or neither */
    const auto forestChecking = [](foresttest::Forest& out, bool geometry, bool levels) {
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(out.table("CHECKS"), "Group");
        auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < 10; ++i)
        {
            cachingFeature(*dialog, i);
            const bool cell = dialog->iType == QXFEATURE_TYPE_Cell;
            dialog->checks.iCellLibraryChecksum = cell && geometry ? 1 : 0;
            dialog->checks.iCellLevelChecksum = cell && levels ? 1 : 0;
            foresttest::Forest::add(group, "")->dialog = *dialog;
        }
        out.renumber();
    };
    foresttest::Forest plain, geometry, levels, both;
    forestChecking(plain, false, false);
    forestChecking(geometry, true, false);
    forestChecking(levels, false, true);
    forestChecking(both, true, true);
    ASSERT_TRUE(comSymb_forestChecksCells(forest.head));
    ASSERT_FALSE(comSymb_forestChecksCells(plain.head));

    struct Case
    {
        const char*             scan;
        QXLIB_SYMBOLOGYFEATURE* over;
        bool                    geometry, levels;
    };
    const Case cases[] = {
        {"no forest", nullptr, true, true},
        {"the fixture's forest, which checks the geometry", forest.head, true, false},
        {"a forest that checks the geometry", geometry.head, true, false},
        {"a forest that checks the levels", levels.head, false, true},
        {"a forest that checks both", both.head, true, true},
        {"a forest that checks neither", plain.head, false, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> read;
        {
            std::optional<ComSymbScanScope> scan;
            if (c.over)
                scan.emplace(c.over);
            else
                scan.emplace();
            read = readOneAt(pos);
        }
        ASSERT_TRUE(read) << c.scan;
        auto expected = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(*outside);
        if (!c.geometry)
            expected->iCellGeometryChecksum = 0;
        if (!c.levels)
            expected->iCellLevelChecksum = 0;
        if (c.over)
        {
            expected->dAngleX = expected->dAngleY = expected->dAngleZ = 0;
            expected->dMemorySizeKB = expected->dComponentCount = 0;
        }
        EXPECT_EQ(0, std::memcmp(expected.get(), read.get(), sizeof *read)) << c.scan;
    }
    /* the scope has ended: checksums again */
    const auto after = readOneAt(pos);
    EXPECT_EQ(outside->iCellGeometryChecksum, after->iCellGeometryChecksum);
}

/* the level names a scan kept are gone with it: a level renamed between two scans is read
   by its new name */
TEST_F(MatchCaching, ALevelRenamedBetweenScansIsReadByItsNewName)
{
    DgnModelRefP model = mdlModelRef_getActive();
    Records      before, after;
    readDrawing(model, before);
    ASSERT_EQ(SUCCESS, mdlLevel_setName(model, levels[1], L"Renamed"));
    readDrawing(model, after);
    ASSERT_EQ(before.size(), after.size());
    size_t renamed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (std::strcmp(before[i]->cLevelNameA, "Level 1") == 0)
        {
            EXPECT_STREQ("Renamed", after[i]->cLevelNameA) << "element " << i;
            ++renamed;
        }
        else
            EXPECT_STREQ(before[i]->cLevelNameA, after[i]->cLevelNameA) << "element " << i;
    EXPECT_GT(renamed, 0u);
}

/* while the add-in's level hook hears the level events, a run resumed at its stops takes up
   the level names they kept unchecked: a level renamed in the scan that stops, or at the
   stop, is still read by its new name after the resume */
TEST_F(MatchCaching, ALevelRenamedInAResumedRunIsReadByItsNewNameWhenTheHookHearsIt)
{
    DgnModelRefP model = mdlModelRef_getActive();
    SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
    comSymb_setLevelEventsHeard(true);
    static const char key[] = "resumed run";
    const auto        readIn = [&](bool renameInside, bool stop) {
        ComSymbForestScope forestScope(key, sizeof key);
        ComSymbScanScope   scan(forest.head);
        char               name[512] = {};
        comSymb_readLevelNameFromId(name, sizeof name, levels[1], model);
        if (renameInside)
        {
            EXPECT_EQ(SUCCESS, mdlLevel_setName(model, levels[1], L"Renamed"));
        }
        if (stop)
            comSymb_keepForestIndex();
        return std::string(name);
    };
    for (bool inScan : {true, false})
    {
        ASSERT_EQ(SUCCESS, mdlLevel_setName(model, levels[1], L"Level 1"));
        EXPECT_EQ("Level 1", readIn(false, true));
        EXPECT_EQ("Level 1", readIn(inScan, true)) << "resumed";   // read before the rename
        if (!inScan)
        {
            ASSERT_EQ(SUCCESS, mdlLevel_setName(model, levels[1], L"Renamed"));
        }
        EXPECT_EQ("Renamed", readIn(false, false)) << (inScan ? "renamed in the scan" : "renamed at the stop");
    }
    SystemCallback::SetLevelChangeFunction(nullptr);
    comSymb_setLevelEventsHeard(false);
    comSymb_dropKeptForestIndex();
}

/* A drawing of far more levels than the scan first keeps names for: the kept names grow
   while each level is read, and every name is the one a read keeping nothing gives. A
   level renamed between scans, at a stop of a resumed run or inside its scan (the add-in's
   hook hearing it) is read by its new name, whether its name was kept before the growth
   (a low id) or after it. */
TEST_F(MatchCaching, ManyLevelsAreReadByTheirNamesWhileTheKeptNamesGrowAndAfterRenames)
{
    DgnModelRefP model = mdlModelRef_getActive();
    SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
    comSymb_setLevelEventsHeard(true);
    std::vector<LevelId> many;
    for (int i = 0; i < 1040; ++i)
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, (L"Many_" + std::to_wstring(i)).c_str(), UInt32(3000 + i), &id));
        many.push_back(id);
    }
    const auto readName = [&](LevelId id) {
        char name[512] = {};
        comSymb_readLevelNameFromId(name, sizeof name, id, model);
        return std::string(name);
    };
    const auto plainNames = [&] {
        comSymb_setMatchCaching(false);
        std::vector<std::string> names;
        for (LevelId id : many)
            names.push_back(readName(id));
        comSymb_setMatchCaching(true);
        return names;
    };
    static const char key[] = "many levels";
    /* every level read three rounds over in the scope of a resumed run; inside runs after
       the first round */
    const auto scanNames = [&](bool stop, const std::function<void()>& inside) {
        ComSymbForestScope       forestScope(key, sizeof key);
        ComSymbScanScope         scan(forest.head);
        std::vector<std::string> names;
        for (int round = 0; round < 3; ++round)
        {
            names.clear();
            for (LevelId id : many)
                names.push_back(readName(id));
            if (round == 0 && inside)
                inside();
        }
        if (stop)
            comSymb_keepForestIndex();
        return names;
    };
    EXPECT_EQ(plainNames(), scanNames(false, nullptr));
    struct Case
    {
        const char* when;
        size_t      level;
    };
    const Case cases[] = {{"between scans", 3},   {"between scans", 1000}, {"at a stop", 5},
                          {"at a stop", 1001},    {"in the scan", 7},      {"in the scan", 1002}};
    int renames = 0;
    for (const Case& c : cases)
    {
        const std::string  when = c.when;
        const std::wstring renamed = L"Renamed_" + std::to_wstring(++renames);
        const auto         rename = [&] { ASSERT_EQ(SUCCESS, mdlLevel_setName(model, many[c.level], renamed.c_str())); };
        std::vector<std::string> scanned;
        if (when == "between scans")
        {
            scanNames(false, nullptr);
            rename();
            scanned = scanNames(false, nullptr);
        }
        else if (when == "at a stop")
        {
            scanNames(true, nullptr);
            rename();
            scanned = scanNames(false, nullptr);
        }
        else
        {
            scanNames(true, nullptr);
            scanned = scanNames(false, rename);
        }
        const std::vector<std::string> plain = plainNames();
        EXPECT_EQ("Renamed_" + std::to_string(renames), plain[c.level]) << when;
        EXPECT_EQ(plain, scanned) << when << ", level " << c.level;
    }
    SystemCallback::SetLevelChangeFunction(nullptr);
    comSymb_setLevelEventsHeard(false);
    comSymb_dropKeptForestIndex();
}

/* Range fields holding one text share its answers: each field still answers by its own
   text and kind, whichever asked first and whichever was edited since, as the plain
   matchers answer. */
TEST_F(MatchCaching, RangeFieldsOfOneTextAnswerByTheirOwnTextAndKind)
{
    DgnModelRefP model = mdlModelRef_getActive();
    enum Kind
    {
        Colour,
        Weight,
        Style,
        Level
    };
    struct Step
    {
        int         field;   // 0 or 1
        Kind        kind;
        const char* range;
        unsigned    number;    // colours and weights
        const char* text;      // styles and levels
        bool        expected;
    };
    const Step steps[] = {
        /* a number's answer is not a level's of the same position */
        {0, Colour, "100-101", 0, nullptr, false},
        {1, Level, "100-101", 0, "Level 0", true},
        {1, Level, "100-101", 0, "Level 3", false},
        {0, Colour, "100-101", 100, nullptr, true},
        /* shared, then one edited away, then the other edited to its new text */
        {0, Colour, "1-3", 2, nullptr, true},
        {1, Colour, "1-3", 2, nullptr, true},
        {1, Colour, "1-3", 5, nullptr, false},
        {1, Colour, "4-6", 5, nullptr, true},
        {0, Colour, "1-3", 5, nullptr, false},
        {0, Colour, "4-6", 2, nullptr, false},
        {0, Colour, "4-6", 5, nullptr, true},
        /* the same text as a weight and a style range */
        {1, Weight, "4-6", 5, nullptr, true},
        {0, Weight, "4-6", 2, nullptr, false},
        {1, Style, "4-6", 0, "5", true},
        {0, Style, "4-6", 0, "2", false},
        {0, Level, "Level ?", 0, "Level 3", true},
        {1, Level, "Level ?", 0, "Level 3", true},
        {1, Level, "Level 2", 0, "Level 3", false},
    };
    char ranges[2][256] = {};
    char level[1024] = {};
    const auto answer = [&](const Step& s) {
        char* range = ranges[s.field];
        std::memset(range, 0, sizeof ranges[0]);
        std::strcpy(range, s.range);
        std::memset(level, 0, sizeof level);
        if (s.kind == Level)
            std::strcpy(level, s.text);
        const std::wstring style = s.text ? std::wstring(s.text, s.text + std::strlen(s.text)) : L"";
        switch (s.kind)
        {
        case Colour: return comSymb_matchColourInRangeField(range, sizeof ranges[0], s.number);
        case Weight: return comSymb_matchWeightInRangeField(range, sizeof ranges[0], s.number);
        case Style: return comSymb_matchStyleInRangeField(range, sizeof ranges[0], style.c_str());
        default: return comSymb_matchLevelInRangeField(range, sizeof ranges[0], level, sizeof level, model);
        }
    };
    for (bool keeping : {false, true})
    {
        comSymb_setMatchCaching(keeping);   // nothing kept from before
        ComSymbElementScope scope;
        for (const Step& s : steps)
            EXPECT_EQ(s.expected, answer(s)) << (keeping ? "kept: " : "plain: ") << "field " << s.field << " "
                                             << s.range << " kind " << s.kind;
    }
    comSymb_setMatchCaching(true);
}

/* the level ids a scan kept by code are gone with it: after two levels' codes move between
   scans, a cell is still named by the level of its lowest code */
TEST_F(MatchCaching, LevelCodesMovedBetweenScansNameCellsByTheirNewLevels)
{
    DgnModelRefP model = mdlModelRef_getActive();
    Records      before, after;
    readDrawing(model, before);   // asks codes 100 and 101 for cells on levels 0 and 1
    ASSERT_EQ(SUCCESS, mdlLevel_setCode(model, levels[0], 300));
    ASSERT_EQ(SUCCESS, mdlLevel_setCode(model, levels[1], 100));
    readDrawing(model, after);
    ASSERT_EQ(before.size(), after.size());
    size_t moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_STREQ(before[i]->cLevelNameA, after[i]->cLevelNameA) << "element " << i;
        if (after[i]->iElementType == CELL_HEADER_ELM && std::strcmp(after[i]->cLevelNameA, "Level 1") == 0)
            ++moved;
    }
    EXPECT_GT(moved, 0u);
}

/* the colours a scan kept are gone with it: a colour table attached between two scans gives
   the next one its RGB */
TEST_F(MatchCaching, AColourTableAttachedBetweenScansGivesItsRgb)
{
    DgnModelRefP model = mdlModelRef_getActive();
    RgbColorDef  table[256];
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model));
    const RgbColorDef marked{1, 2, 3};
    ASSERT_FALSE(table[3].red == 1 && table[3].green == 2 && table[3].blue == 3);
    table[3] = marked;
    Records before, after;
    readDrawing(model, before);
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"marked"));
    readDrawing(model, after);
    ASSERT_EQ(before.size(), after.size());
    size_t coloured = 0;
    for (size_t i = 0; i < before.size(); ++i)
    {
        const UInt8 expected[3] = {marked.red, marked.green, marked.blue};
        if (after[i]->iColour == 3)
        {
            EXPECT_EQ(0, std::memcmp(expected, after[i]->rgbColour, 3)) << "element " << i;
            ++coloured;
        }
        else
            EXPECT_EQ(0, std::memcmp(before[i]->rgbColour, after[i]->rgbColour, 3)) << "element " << i;
    }
    EXPECT_GT(coloured, 0u);
}

/* library lookups kept by a scan are gone with it: a library removed between two scans is
   missing in the next one */
TEST_F(MatchCaching, ALibraryRemovedBetweenScansIsMissingInTheNext)
{
    const auto lookUp = [] {
        ComSymbScanScope scan;
        int              libraryFound = -1, cellFound = -1;
        UInt32           geometry = 0, levels = 0, components = 0;
        double           date = 0;
        for (int again = 0; again < 2; ++again)
            comSymbMatch_findCellInLibraryCached(L"doors.cel", L"DOOR_1", nullptr, &libraryFound, &cellFound,
                                                 &geometry, &levels, &date, nullptr, &components, false, false, true,
                                                 false);
        return std::make_pair(libraryFound, cellFound);
    };
    EXPECT_EQ(std::make_pair(1, 1), lookUp());
    std::filesystem::remove(cells / "doors.cel");
    EXPECT_EQ(std::make_pair(0, 0), lookUp());
}

/* Outside any scan a candidate list's scores look each library up once for the list: a
   list built after a library was added finds it, one built after it was removed no longer
   does, and each list scores as lookups made afresh with nothing kept. */
TEST_F(MatchCaching, ALibraryAddedOrRemovedCountsInTheNextCandidateList)
{
    foresttest::Forest      own;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("CELLS"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    const char* const       libraries[] = {"extra.cel", "doors.cel", "extra.cel", "extra.cel;doors.cel"};
    for (const char* library : libraries)
    {
        cachingFeature(*dialog, 4);   // a cell checked against its library
        std::strcpy(dialog->required.cCellNameA, "DOOR_1");
        std::strcpy(dialog->required.cCellLibraryA, library);
        foresttest::Forest::add(group, "")->dialog = *dialog;
    }
    own.renumber();
    const QXLIB_ELEMENTSYMBOLOGY* door = nullptr;
    for (const auto& r : records)
        if (r->iElementType == CELL_HEADER_ELM && std::strcmp(r->cCellNameA, "DOOR_1") == 0)
            door = r.get();
    ASSERT_NE(door, nullptr);

    auto scores = [&] {
        std::vector<Int32>    out;
        QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
        gSettings.dialog.conform.elementSymbology = *door;
        auto* element = const_cast<QXLIB_ELEMENTSYMBOLOGY*>(door);
        for (auto score : {cachingWeighted, cachingSimple})
        {
            qxList_processMembers(list, score, element);
            for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
            {
                const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
                out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
            }
        }
        flatList_destroyList(&list);
        return out;
    };
    auto afresh = [&] {
        comSymb_setMatchCaching(false);
        std::vector<Int32> out = scores();
        comSymb_setMatchCaching(true);
        return out;
    };
    const std::vector<Int32> missing = scores();
    EXPECT_EQ(afresh(), missing);
    writeLibrary(cells / "extra.cel", {{L"DOOR_0", true}, {L"DOOR_1", true}});
    const std::vector<Int32> added = scores();
    EXPECT_NE(added, missing);
    EXPECT_EQ(afresh(), added);
    std::filesystem::remove(cells / "extra.cel");
    EXPECT_EQ(scores(), missing);
}

/* What the scores kept of a library's cells goes with the lookups they came from: a library
   rewritten without a cell, or with it again, counts in the next list, and in the newest
   list scored again once a scan has looked its libraries up afresh; each time as lookups
   made with nothing kept. */
TEST_F(MatchCaching, ALibraryEditedCountsInTheNextScoresOfItsCells)
{
    foresttest::Forest      own;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("CELLS"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    for (int i = 0; i < 6; ++i)
    {
        cachingFeature(*dialog, 4);   // a cell checked against doors.cel
        std::snprintf(dialog->required.cCellNameA, sizeof dialog->required.cCellNameA, "DOOR_%d", i % 3);
        dialog->checks.iCellName = i < 4;   // else the element's own name is looked up
        dialog->checks.iCellLevelChecksum = i % 2;
        foresttest::Forest::add(group, "")->dialog = *dialog;
    }
    own.renumber();
    const QXLIB_ELEMENTSYMBOLOGY* door = nullptr;
    for (const auto& r : records)
        if (r->iElementType == CELL_HEADER_ELM && std::strcmp(r->cCellNameA, "DOOR_1") == 0)
            door = r.get();
    ASSERT_NE(door, nullptr);

    auto scored = [&](QXLIB_LINKEDLISTNODE* list) {
        std::vector<Int32> out;
        gSettings.dialog.conform.elementSymbology = *door;
        qxList_processMembers(list, cachingWeighted, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(door));
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        return out;
    };
    auto afresh = [&] {
        comSymb_setMatchCaching(false);
        QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
        std::vector<Int32>    out = scored(list);
        flatList_destroyList(&list);
        comSymb_setMatchCaching(true);
        return out;
    };
    auto lookedUpInAScan = [] {
        ComSymbScanScope scan;
        int              libraryFound = 0, cellFound = 0;
        comSymbMatch_findCellInLibraryCached(L"doors.cel", L"DOOR_1", nullptr, &libraryFound, &cellFound, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, false, false, true, false);
    };
    /* each a library of another size: a rewrite within the second of the last one is seen */
    const std::vector<celltest::ModelSpec> libraries[] = {
        {{L"DOOR_0", true}, {L"DOOR_2", true}},
        {{L"DOOR_0", true}, {L"DOOR_1", true}, {L"DOOR_2", true}, {L"DOOR_3", true}, {L"DOOR_4", true}},
        {{L"DOOR_2", true}},
    };
    QXLIB_LINKEDLISTNODE* newest = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
    std::vector<Int32>    previous = scored(newest);
    EXPECT_EQ(afresh(), previous);
    for (bool again : {false, true})
        for (const auto& cellsOfLibrary : libraries)
        {
            const char* how = again ? "the newest list after a scan" : "the next list";
            const auto  newList = [&] {
                flatList_destroyList(&newest);
                newest = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
            };
            if (again)
            {
                newList();   // scored before the edit, then again
                scored(newest);
            }
            writeLibrary(cells / "doors.cel", cellsOfLibrary);
            if (again)
                lookedUpInAScan();
            else
                newList();
            const std::vector<Int32> now = scored(newest);
            EXPECT_EQ(afresh(), now) << how << " of a library of " << cellsOfLibrary.size() << " cells";
            EXPECT_NE(previous, now) << how << " of a library of " << cellsOfLibrary.size() << " cells";
            previous = now;
        }
    flatList_destroyList(&newest);
}

/* A list after a list keeps the answers of its library lookups while what they came from
   stands: with the libraries, caches and their folders settled, the next list asks nothing
   again. A library rewritten, touched within its second or removed, a cache removed, the
   list variable changed, or the settings a cache depends on changed, and the next list
   looks up afresh, scoring as lookups made with nothing kept. */
TEST_F(MatchCaching, AListAfterAListKeepsItsLookupsWhileWhatTheyCameFromStands)
{
    foresttest::Forest      own;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("CELLS"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    const char* const       libraries[] = {"doors.cel", "", "extra.cel;doors.cel", "doors.cel", ""};
    for (int i = 0; i < 5; ++i)
    {
        cachingFeature(*dialog, 4);   // a cell checked against its library
        std::snprintf(dialog->required.cCellNameA, sizeof dialog->required.cCellNameA, "DOOR_%d", i % 3);
        std::strcpy(dialog->required.cCellLibraryA, libraries[i]);
        dialog->checks.iCellName = i != 3;   // else the element's own name is looked up
        dialog->checks.iCellLevelChecksum = i % 2;
        foresttest::Forest::add(group, "")->dialog = *dialog;
    }
    own.renumber();
    const QXLIB_ELEMENTSYMBOLOGY* door = nullptr;
    for (const auto& r : records)
        if (r->iElementType == CELL_HEADER_ELM && std::strcmp(r->cCellNameA, "DOOR_1") == 0)
            door = r.get();
    ASSERT_NE(door, nullptr);

    /* a new list's scores, and the key of the answers they were made under */
    auto scores = [&](unsigned long long* key) {
        std::vector<Int32>    out;
        QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
        gSettings.dialog.conform.elementSymbology = *door;
        qxList_processMembers(list, cachingWeighted, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(door));
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        if (key && list && list->next)
        {
            ComSymbLookupRound round(static_cast<QXLIB_FLATFEATURE*>(list->next->member)->iLookupRound);
            *key = comSymbMatch_getLookupKey();
        }
        flatList_destroyList(&list);
        return out;
    };
    auto afresh = [&] {
        comSymb_setMatchCaching(false);
        std::vector<Int32> out = scores(nullptr);
        comSymb_setMatchCaching(true);
        return out;
    };
    /* every file and folder under the libraries' folder, or the caches', an hour further back
       each time (a cache older than its library is built again) */
    int  hoursBack = 1000;
    auto settle = [&](const std::filesystem::path& root) {
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(hoursBack--);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            std::filesystem::last_write_time(entry.path(), when);
        std::filesystem::last_write_time(root, when);
    };
    const std::vector<celltest::ModelSpec> doors = {{L"DOOR_0", true}, {L"DOOR_1", true}, {L"DOOR_2", true}};
    const std::wstring                     cellList = (cells / "doors.cel").wstring();
    const DICTIONARY_SETTINGS_CONFIG       config = gSettings.config;
    const struct
    {
        const char*           name;
        std::function<void()> change;
        bool                  kept;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"the library rewritten",
         [&] {
             writeLibrary(cells / "doors.cel", {{L"DOOR_1", true}});
             settle(cells);
         },
         false},
        {"the library touched within its second",
         [&] { std::filesystem::last_write_time(cells / "doors.cel", std::filesystem::file_time_type::clock::now()); },
         false},
        {"the library removed", [&] { std::filesystem::remove(cells / "doors.cel"); }, false},
        {"another library added",
         [&] {
             writeLibrary(cells / "extra.cel", {{L"DOOR_0", true}, {L"DOOR_1", true}});
             settle(cells);
         },
         false},
        {"the caches removed",
         [&] {
             for (const auto& entry : std::filesystem::directory_iterator(dir / "cache"))
                 std::filesystem::remove_all(entry.path());
         },
         false},
        {"the list variable changed",
         [&] {
             hostTesting::defineCfgVar(L"MS_CELLLIST", (cells / "extra.cel").wstring().c_str(), CFGVAR_LEVEL_User);
         },
         false},
        {"hidden cells counted", [] { gSettings.config.bCheckHiddenCells = 1; }, false},
        {"font numbers in the checksums", [] { gSettings.config.bWatermarksCheckFontNums = 1; }, false},
    };
    for (const auto& c : cases)
    {
        gSettings.config = config;
        hostTesting::defineCfgVar(L"MS_CELLLIST", cellList.c_str(), CFGVAR_LEVEL_User);
        std::filesystem::remove(cells / "extra.cel");
        writeLibrary(cells / "doors.cel", doors);
        settle(cells);
        scores(nullptr);   // the caches built
        settle(dir / "cache");
        unsigned long long before = 0, kept = 0, after = 0;
        scores(&before);
        const std::vector<Int32> first = scores(&kept);
        EXPECT_EQ(before, kept) << c.name << ": settled, the next list asks nothing again";
        EXPECT_EQ(afresh(), first) << c.name;

        c.change();
        const std::vector<Int32> now = scores(&after);
        EXPECT_EQ(c.kept, after == kept) << c.name;
        EXPECT_EQ(afresh(), now) << c.name;
    }
    std::filesystem::remove(cells / "extra.cel");
}

/* The answers a list's scores keep for a pair of names (a cell name against its pattern,
   the partial scores of cell and level names) are kept from list to list: each later list
   scores as with nothing kept when the next element has other names, when the wildcard level
   changes, and when a feature's required cell or level name is edited in place, also to a
   name that differs from the element's in case alone or in length. */
TEST_F(MatchCaching, NameAnswersKeptFromListToListAreThoseMadeAfresh)
{
    foresttest::Forest      own;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("CELLS"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::vector<QXLIB_SYMBOLOGYFEATURE*> features;
    const char* const patterns[] = {"DOOR_1", "DOOR_?", "^DOOR_[2-9]$", "DOOR_3*", "WINDOW"};
    for (int i = 0; i < 10; ++i)
    {
        cachingFeature(*dialog, 3);   // a cell named by a pattern
        dialog->checks.iLevelRange = 0;
        std::strcpy(dialog->required.cCellNameA, patterns[i % 5]);
        std::snprintf(dialog->required.cLevelNameA, sizeof dialog->required.cLevelNameA, "Level %d", i % 3);
        features.push_back(foresttest::Forest::add(group, ""));
        features.back()->dialog = *dialog;
    }
    own.renumber();
    std::vector<const QXLIB_ELEMENTSYMBOLOGY*> cells;
    for (const auto& r : records)
        if (r->iElementType == CELL_HEADER_ELM)
            cells.push_back(r.get());
    ASSERT_GE(cells.size(), 4u);

    auto scores = [&](const QXLIB_ELEMENTSYMBOLOGY* e) {
        std::vector<Int32>    out;
        QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Cell);
        gSettings.dialog.conform.elementSymbology = *e;
        FLATLIST_SCORING scoring;
        flatList_beginScoring(&scoring, e);
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            auto* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            flatListFunc_getAdvancedMatchScoreFor(m, &scoring);
            out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        flatList_destroyList(&list);
        return out;
    };
    auto afresh = [&](const QXLIB_ELEMENTSYMBOLOGY* e) {
        comSymb_setMatchCaching(false);
        std::vector<Int32> out = scores(e);
        comSymb_setMatchCaching(true);
        return out;
    };
    const std::string elementLevel = cells[0]->cLevelNameA;
    std::string       shouted = elementLevel;
    for (char& ch : shouted)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    const struct
    {
        const char*           name;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", [] {}},
        {"the wildcard level changed", [] { gSettings.config.iWildcardType = 1; }},
        {"the wildcard level changed back", [] { gSettings.config.iWildcardType = 4; }},
        {"a required cell name edited", [&] { std::strcpy(features[0]->dialog.required.cCellNameA, "DOOR_2"); }},
        {"a pattern edited", [&] { std::strcpy(features[1]->dialog.required.cCellNameA, "WIN*"); }},
        {"a required level edited to the element's in other case",
         [&] { std::strcpy(features[2]->dialog.required.cLevelNameA, shouted.c_str()); }},
        {"a required level edited to a longer name",
         [&] { std::strcpy(features[3]->dialog.required.cLevelNameA, (elementLevel + "0").c_str()); }},
        {"a required level edited to the element's",
         [&] { std::strcpy(features[4]->dialog.required.cLevelNameA, elementLevel.c_str()); }},
    };
    for (const auto& c : cases)
    {
        c.change();
        for (const QXLIB_ELEMENTSYMBOLOGY* e : cells)
        {
            const std::vector<Int32> kept = scores(e);
            EXPECT_EQ(afresh(e), kept) << c.name << ": cell " << e->cCellNameA << " on " << e->cLevelNameA;
        }
    }
}

/* A ByLevel colour, weight or line style, the feature's or the element's, is scored by its
   level's symbology, whichever comparisons read the level: a list scored after the levels'
   symbology changed scores otherwise, and each list as with nothing kept. */
TEST_F(MatchCaching, AByLevelValueIsScoredByItsLevelsSymbology)
{
    const QXLIB_ELEMENTSYMBOLOGY* line = nullptr;
    for (const auto& r : records)
        if (r->iElementType == LINE_STRING_ELM && std::strcmp(r->cLevelNameA, "Level 1") == 0)
            line = r.get();
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 256; ++i)   // colours apart by their RGB
        gSettings.colourTable[mainSettings_colourTablePosition(UInt32(i))] = RgbColorDef{UInt8(i), UInt8(i), UInt8(i)};
    const UInt32 byLevel = 0xFFFFFFFFu;
    const struct
    {
        const char* name;
        UInt32      colour, weight;   // the feature's
        const char* style;
        UInt32      elementColour, elementWeight;
    } cases[] = {
        {"the feature's colour", byLevel, 1, "1", 5, 2},
        {"the element's colour", 3, 1, "1", byLevel, 2},
        {"the feature's weight", 3, byLevel, "1", 5, 2},
        {"the element's weight", 3, 1, "1", 5, byLevel},
        {"the feature's style", 3, 1, "ByLevel", 5, 2},
    };
    DgnModelRefP model = mdlModelRef_getActive();
    for (const auto& c : cases)
    {
        foresttest::Forest      own;
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("LINES"), "Group");
        auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < 3; ++i)
        {
            cachingFeature(*dialog, 0);   // a line on "Level 0"
            dialog->checks.iColourRange = dialog->checks.iWeightRange = dialog->checks.iStyleRange = 0;
            dialog->required.iColour = c.colour;
            dialog->required.iWeight = c.weight;
            std::strcpy(dialog->required.cLineStyleA, c.style);
            std::snprintf(dialog->required.cLevelNameA, sizeof dialog->required.cLevelNameA, "Level %d", i);
            foresttest::Forest::add(group, "")->dialog = *dialog;
        }
        own.renumber();
        QXLIB_ELEMENTSYMBOLOGY element = *line;
        element.iColour = c.elementColour;
        element.iWeight = c.elementWeight;
        std::strcpy(element.cLineStyleA, "2");

        auto scores = [&] {
            std::vector<Int32>    out;
            QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Linear);
            gSettings.dialog.conform.elementSymbology = element;
            FLATLIST_SCORING scoring;
            flatList_beginScoring(&scoring, &element);
            for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
            {
                auto* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
                flatListFunc_getAdvancedMatchScoreFor(m, &scoring);
                out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
            }
            flatList_destroyList(&list);
            return out;
        };
        auto afresh = [&] {
            comSymb_setMatchCaching(false);
            std::vector<Int32> out = scores();
            comSymb_setMatchCaching(true);
            return out;
        };
        auto paint = [&](UInt32 colour, Int32 style, UInt32 weight) {
            for (LevelId id : {levels[0], levels[1], levels[2]})
            {
                ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, id, &colour, &style, &weight));
                mainHooks_levelChange(model, id, LEVEL_CHANGE_ATTRIBUTE);
            }
        };
        paint(5, 2, 2);   // as the element's own values
        const std::vector<Int32> near = scores();
        EXPECT_EQ(afresh(), near) << c.name;
        paint(200, 6, 30);
        const std::vector<Int32> far = scores();
        EXPECT_EQ(afresh(), far) << c.name;
        EXPECT_NE(near, far) << c.name << " is scored by its level's symbology";
    }
}

/* A candidate list's scores keep what they read of levels for that list only: a level
   weight changed before the next list is scored counts in it, as it does with nothing
   kept. */
TEST_F(MatchCaching, ALevelsWeightChangedCountsInTheNextCandidateList)
{
    foresttest::Forest      own;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(own.table("LINES"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    for (int i = 0; i < 3; ++i)
    {
        cachingFeature(*dialog, 0);   // a line on "Level 0"
        dialog->checks.iWeightRange = 0;
        dialog->required.iWeight = 0xFFFFFFFFu;   // by level
        std::snprintf(dialog->required.cLevelNameA, sizeof dialog->required.cLevelNameA, "Level %d", i);
        foresttest::Forest::add(group, "")->dialog = *dialog;
    }
    own.renumber();
    const QXLIB_ELEMENTSYMBOLOGY* line = nullptr;
    for (const auto& r : records)
        if (r->iElementType == LINE_STRING_ELM && r->iWeight < 5)
            line = r.get();
    ASSERT_NE(line, nullptr);

    auto scores = [&] {
        std::vector<Int32>    out;
        QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Linear);
        gSettings.dialog.conform.elementSymbology = *line;
        qxList_processMembers(list, cachingWeighted, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(line));
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        flatList_destroyList(&list);
        return out;
    };
    auto afresh = [&] {
        comSymb_setMatchCaching(false);
        std::vector<Int32> out = scores();
        comSymb_setMatchCaching(true);
        return out;
    };
    DgnModelRefP             model = mdlModelRef_getActive();
    const std::vector<Int32> before = scores();
    EXPECT_EQ(afresh(), before);
    for (LevelId id : {levels[0], levels[1], levels[2]})
    {
        const UInt32 far = 31;
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, id, nullptr, nullptr, &far));
    }
    const std::vector<Int32> after = scores();
    EXPECT_NE(after, before);
    EXPECT_EQ(afresh(), after);

    // the newest list scored again after a level change the host reports
    QXLIB_LINKEDLISTNODE* list = flatList_createList(own.head, QXFEATURE_TYPE_Linear);
    auto rescore = [&] {
        std::vector<Int32> out;
        qxList_processMembers(list, cachingWeighted, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(line));
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            const QXLIB_FLATFEATURE* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
            out.insert(out.end(), {m->score.iMatches, m->score.iMismatches, m->score.iScore});
        }
        return out;
    };
    EXPECT_EQ(after, rescore());
    for (LevelId id : {levels[0], levels[1], levels[2]})
    {
        const UInt32 near = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, id, nullptr, nullptr, &near));
        mainHooks_levelChange(model, id, LEVEL_CHANGE_ATTRIBUTE);
    }
    EXPECT_EQ(before, rescore());
    flatList_destroyList(&list);
}

/* Over many levels the index finds a level's features by name and by what their level
   ranges start with: the first match of every element is still that of a plain loop with
   nothing kept, for names in other cases, ranges of every form, codes and names the level
   table does not know. */
TEST_F(MatchCaching, ManyLevelsGiveThePlainLoopsFirstMatch)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const int    kLevels = 120;
    std::vector<LevelId> many;
    for (int i = 0; i < kLevels; ++i)
    {
        wchar_t name[32];
        std::swprintf(name, 32, i % 4 == 3 ? L"wall_x%d" : i % 9 == 5 ? L"Z\u00F6ne %d" : L"Wall_%d", i);
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, name, UInt32(300 + i), &id));
        many.push_back(id);
    }
    static const char* const ranges[] = {
        "WALL_1*",        "wall_2?",      "Wall_3,WALL_X1*", " wall_4 , Wall_5* ", "300-310", "*",
        "Wall_1[0-4]",    "Z\xF6ne*",     "W*1",             "WALL_X",             "",        "Wall_6*,,wall_7",
        "Level 1*",       "WALL_X3*,307", "wall_x|Wall_8*",  "_W*",                "Wall_1,WALL_1*", "WALL_X1,Wall_10",
    };
    const size_t kRanges = sizeof ranges / sizeof *ranges;
    foresttest::Forest local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("WALLS"), "Group");
    auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    for (int i = 0; i < 96; ++i)
    {
        QXLIB_SYMBOLOGYDIALOG& f = *dialog;
        std::memset(&f, 0, sizeof f);
        std::snprintf(f.cNameA, sizeof f.cNameA, "W%d", i);
        f.iType = QXFEATURE_TYPE_Linear;
        f.required.iElementType = LINE_ELM;
        f.checks.iElmTypes[LINE_ELM] = 1;
        f.checks.iLevel = i != 95;   /* the last one takes any level */
        f.checks.iLevelRange = i % 3 != 0;
        /* required names in other cases, of other levels, unknown or not ASCII */
        std::snprintf(f.required.cLevelNameA, sizeof f.required.cLevelNameA,
                      i % 5 == 0 ? "WALL_%d" : i % 5 == 1 ? "wall_%d" : i % 5 == 2 ? "Z\xF6ne %d" : "Gone_%d",
                      (i * 7) % kLevels);
        std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "%s", ranges[size_t(i) % kRanges]);
        f.required.iColour = UInt32(size_t(i) / kRanges % 4);   /* each range with each colour */
        f.checks.iColour = 1;
        foresttest::Forest::add(group, "")->dialog = f;
    }
    local.renumber();
    for (int i = 0; i < kLevels * 2; ++i)
    {
        const double x = 20.0 * i;
        DPoint3d     pts[2] = {{x, 50, 0}, {x + 10, 50, 0}};
        LevelId      level = many[size_t(i) % many.size()];
        UInt32       colour = UInt32((i + i / kLevels) % 4);
        MSElement    el;
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
    }
    Records read;
    readDrawing(model, read);
    /* a level text that names a level by its code, and one no level has */
    for (const char* text : {"305", "Nowhere_1"})
    {
        read.push_back(std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(*read.back()));
        std::strcpy(read.back()->cLevelNameA, text);
    }
    const std::vector<std::string> plain = firstMatchNames(local.head, read, model, false, {false, true}),
                                   indexed = firstMatchNames(local.head, read, model, true, {false, true});
    ASSERT_EQ(plain.size(), indexed.size());
    size_t matched = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        matched += !plain[i].empty();
        EXPECT_EQ(plain[i], indexed[i]) << "element " << i % read.size() << " on "
                                        << read[i % read.size()]->cLevelNameA << (i < read.size() ? "" : ", ranges");
    }
    EXPECT_GT(matched, read.size() / 4);
    EXPECT_LT(matched, plain.size());
}

/* Level names of 15, 16 and 17 bytes, and hundreds of one length that agree in their first
   24: each element's list is its own level's, met in turn and again, and its first match
   that of a plain loop with nothing kept. */
TEST_F(MatchCaching, LongLevelNamesAlikeInTheirFirstBytesFindTheirOwnLists)
{
    DgnModelRefP             model = mdlModelRef_getActive();
    std::vector<std::string> names = {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR"};
    for (int i = 0; i < 300; ++i)
        names.push_back("Road_Centerline_Existing_" + std::to_string(1000 + i));
    std::vector<LevelId> levels;
    for (size_t i = 0; i < names.size(); ++i)
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, std::wstring(names[i].begin(), names[i].end()).c_str(),
                                           UInt32(700 + i), &id));
        levels.push_back(id);
    }
    foresttest::Forest      local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("LONG"), "Group");
    auto                    dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    for (size_t i = 0; i < names.size(); ++i)
    {
        QXLIB_SYMBOLOGYDIALOG& f = *dialog;
        std::memset(&f, 0, sizeof f);
        std::snprintf(f.cNameA, sizeof f.cNameA, "L%zu", i);
        f.iType = QXFEATURE_TYPE_Linear;
        f.required.iElementType = LINE_ELM;
        f.checks.iElmTypes[LINE_ELM] = 1;
        f.checks.iLevel = f.checks.iColour = 1;
        std::snprintf(f.required.cLevelNameA, sizeof f.required.cLevelNameA, "%s", names[i].c_str());
        f.required.iColour = UInt32(i % 2);
        foresttest::Forest::add(group, "")->dialog = f;
    }
    local.renumber();
    for (size_t i = 0; i < 2 * names.size(); ++i)
    {
        const double x = 20.0 * double(i % 100), y = 20.0 * double(i / 100);
        DPoint3d     pts[2] = {{x, 500 + y, 0}, {x + 10, 500 + y, 0}};
        LevelId      level = levels[i % levels.size()];
        UInt32       colour = UInt32(i / names.size());
        MSElement    el;
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
    }
    Records read;
    readDrawing(model, read);
    const std::vector<std::string> plain = firstMatchNames(local.head, read, model, false, {false, true}),
                                   indexed = firstMatchNames(local.head, read, model, true, {false, true});
    ASSERT_EQ(plain.size(), indexed.size());
    size_t matched = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        matched += !plain[i].empty();
        EXPECT_EQ(plain[i], indexed[i]) << "element " << i % read.size() << " on " << read[i % read.size()]->cLevelNameA;
    }
    EXPECT_GE(matched, 2 * names.size());   /* each line drawn here matches in each pass */
    EXPECT_LT(matched, plain.size());
}

/* A drawing using 1,040 levels with three element types, each element also read in eight
   colours: more keys than the known starts first have room for, so their table grows while
   the scan goes on. Every first match, met once and again after the growth, is that of a
   plain loop with nothing kept. */
TEST_F(MatchCaching, AThousandLevelsInUseGiveThePlainLoopsFirstMatch)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const int    kLevels = 1040;
    std::vector<LevelId> many;
    for (int i = 0; i < kLevels; ++i)
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, (L"Wide_" + std::to_wstring(i)).c_str(), UInt32(2000 + i), &id));
        many.push_back(id);
    }
    foresttest::Forest local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("WIDE"), "Group");
    auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    static const int elementTypes[] = {LINE_ELM, LINE_STRING_ELM, SHAPE_ELM};
    for (int i = 0; i < 240; ++i)
    {
        QXLIB_SYMBOLOGYDIALOG& f = *dialog;
        std::memset(&f, 0, sizeof f);
        std::snprintf(f.cNameA, sizeof f.cNameA, "W%d", i);
        const int type = elementTypes[i % 3];
        f.iType = type == SHAPE_ELM ? QXFEATURE_TYPE_Shape : QXFEATURE_TYPE_Linear;
        f.required.iElementType = type;
        f.checks.iElmTypes[type] = 1;
        f.checks.iLevel = f.checks.iColour = 1;
        f.checks.iLevelRange = f.checks.iColourRange = i % 2;
        std::snprintf(f.required.cLevelNameA, sizeof f.required.cLevelNameA, "Wide_%d", (i * 13) % kLevels);
        std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "Wide_%d*", i % 120);
        f.required.iColour = UInt32(i % 5);
        std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%d-%d", i % 5, i % 5 + 1);
        foresttest::Forest::add(group, "")->dialog = f;
    }
    local.renumber();
    for (int i = 0; i < kLevels * 3; ++i)
    {
        const double x = 20.0 * (i % 100), y = 20.0 * (i / 100);
        DPoint3d     pts[5] = {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}};
        LevelId      level = many[size_t(i) % many.size()];
        UInt32       colour = UInt32(i % 7);
        MSElement    el;
        switch (i % 3)
        {
        case 0: ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts)); break;
        case 1: ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3)); break;
        default: ASSERT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0)); break;
        }
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
    }
    Records drawn, read;
    readDrawing(model, drawn);
    for (const auto& r : drawn)
        for (UInt32 colour = 0; colour < 8; ++colour)
        {
            read.push_back(std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(*r));
            read.back()->iColour = colour;
        }
    const std::vector<std::string> plain = firstMatchNames(local.head, read, model, false, {true}),
                                   indexed = firstMatchNames(local.head, read, model, true, {true, true});
    ASSERT_EQ(2 * plain.size(), indexed.size());
    size_t matched = 0;
    for (size_t i = 0; i < indexed.size(); ++i)
    {
        matched += !indexed[i].empty();
        EXPECT_EQ(plain[i % plain.size()], indexed[i])
            << "element " << i % read.size() << " on " << read[i % read.size()]->cLevelNameA << " pass " << i / read.size();
    }
    EXPECT_GT(matched, indexed.size() / 20);
    EXPECT_LT(matched, indexed.size());
}

/* A cell whose key (type, level and cell names, colour, weight, numbered style, graphic-cell
   flag) is that of one met before may be answered by that one's first candidate alone, but
   only where that feature's comparison reads nothing else of the cell. Each row's feature
   checks the name and one value the key does not hold; the cells of a row share their key
   and differ in that value alone, met in turns in one scope: each gets the plain loop's
   first match, and a cell met again is compared, not answered by its key. Features checking
   no more than the name, colour, weight and style are answered by the key when met again. */
TEST_F(MatchCaching, ACellIsAnsweredByItsKeyOnlyWhereTheKeyHoldsAllItsFeatureCompares)
{
    using Dialog = QXLIB_SYMBOLOGYDIALOG;
    using Record = QXLIB_ELEMENTSYMBOLOGY;
    struct Row
    {
        const char* what;
        bool        graphic;   /* the cells' kind */
        bool        byKey;     /* a cell met again is answered by its key */
        void (*set)(Dialog&);
        void (*meets)(Record&);
        void (*fails)(Record&);
    };
    static const Row rows[] = {
        {"name alone", true, true, [](Dialog&) {}, [](Record&) {},
         [](Record& e) { std::strcpy(e.cCellNameA, "WINDOW"); }},
        {"name, colour and weight ranges, graphic cell", true, true,
         [](Dialog& f) {
             f.checks.iColour = f.checks.iColourRange = f.checks.iWeight = f.checks.iStyle = 1;
             f.required.iColour = 5;
             std::strcpy(f.cColourRangeA, "6");
             std::strcpy(f.required.cLineStyleA, "DASHED");
         },
         [](Record&) {}, [](Record& e) { std::strcpy(e.cCellNameA, "DOOR_12"); }},
        {"name, colour range and numbered style, point cell", false, true,
         [](Dialog& f) {
             f.checks.iColour = f.checks.iColourRange = f.checks.iStyle = 1;
             f.required.iColour = 5;
             std::strcpy(f.cColourRangeA, "0-1");
             std::strcpy(f.required.cLineStyleA, "0");
         },
         [](Record&) {}, [](Record& e) { std::strcpy(e.cLineStyleA, "2"); }},
        {"named style, point cell", false, false,
         [](Dialog& f) {
             f.checks.iStyle = 1;
             std::strcpy(f.required.cLineStyleA, "DASHED");
         },
         [](Record& e) { std::strcpy(e.cLineStyleA, "dashed"); },
         [](Record& e) { std::strcpy(e.cLineStyleA, "DOTTED"); }},
        {"annotation cell", true, false,
         [](Dialog& f) {
             f.checks.iAnnotationCell = 1;
             f.required.iCellFlags = QXSYMB_CELL_ANNOTATION;
         },
         [](Record& e) { e.iCellFlags = QXSYMB_CELL_ANNOTATION; }, [](Record&) {}},
        {"annotation scale", true, false,
         [](Dialog& f) {
             f.checks.iAnnotationScale = 1;
             f.required.iAnnotationScaleOn = 1;
         },
         [](Record& e) { e.iAnnotationScaleOn = 1; }, [](Record&) {}},
        {"X scale", true, false,
         [](Dialog& f) {
             f.checks.iCellXScale = 1;
             f.required.scale.x = 2;
         },
         [](Record& e) { e.scale.x = 2; }, [](Record& e) { e.scale.x = 3; }},
        {"proportional scale", true, false, [](Dialog& f) { f.checks.biScaleLock = 1; },
         [](Record&) {}, [](Record& e) { e.scale.y = 2; }},
        {"Z angle", true, false,
         [](Dialog& f) {
             f.checks.iAngle = 1;
             f.required.dAngleZ = 30;
         },
         [](Record& e) { e.dAngleZ = 30; }, [](Record& e) { e.dAngleZ = 45; }},
        {"tags required", true, false,
         [](Dialog& f) {
             f.checks.iCellTags = 1;
             f.biCellTagsRequired = 1;
         },
         [](Record& e) { e.dTagSetCount = 1; }, [](Record&) {}},
        {"data fields", true, false,
         [](Dialog& f) {
             f.checks.iDataFields = 1;
             std::strcpy(f.required.cCellDataFieldsA, "1=A");
         },
         [](Record& e) { std::strcpy(e.cCellDataFieldsA, "1=A"); },
         [](Record& e) { std::strcpy(e.cCellDataFieldsA, "1=B"); }},
        {"class", true, false,
         [](Dialog& f) {
             f.checks.iClass = 1;
             f.required.iClass = 2;
         },
         [](Record& e) { e.iClass = 2; }, [](Record&) {}},
        {"graphic group", true, false,
         [](Dialog& f) {
             f.checks.iGraphicGroup = 1;
             f.required.iGraphicGroup = 5;
         },
         [](Record& e) { e.iGraphicGroup = 5; }, [](Record&) {}},
        {"library definition's date", true, false,
         [](Dialog& f) {
             f.checks.iCellLibrary = f.checks.iCellLibraryDate = 1;
             std::strcpy(f.required.cCellLibraryA, "doors.cel");
             std::strcpy(f.required.cCellNameA, "DOOR_1");   /* looked up by the required name */
         },
         [](Record& e) { e.dLastModified = 4.0e12; }, [](Record&) {}},
    };
    gSettings.config.iWildcardType = 1;
    DgnModelRefP model = mdlModelRef_getActive();
    for (const Row& row : rows)
    {
        foresttest::Forest      local;
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("CELLS"), "Group");
        for (const char* name : {"Checked", "Fallback"})
        {
            QXLIB_SYMBOLOGYFEATURE* f = foresttest::Forest::add(group, name, 0, QXFEATURE_TYPE_Cell);
            f->dialog.required.iElementType = CELL_HEADER_ELM;
            f->dialog.checks.iElmTypes[CELL_HEADER_ELM] = 1;
            if (std::strcmp(name, "Checked") == 0)
            {
                f->dialog.checks.iCellName = 1;
                std::strcpy(f->dialog.required.cCellNameA, "DOOR_?");
                row.set(f->dialog);
            }
        }
        local.renumber();
        Record base;
        std::memset(&base, 0, sizeof base);
        base.iElementType = CELL_HEADER_ELM;
        std::strcpy(base.cLevelNameA, "Level 1");
        std::strcpy(base.cCellNameA, "DOOR_1");
        std::strcpy(base.cLineStyleA, "0");
        base.iGraphicCell = row.graphic ? 1 : 0;
        base.scale = DPoint3d{1, 1, 1};
        auto meets = std::make_unique<Record>(base), fails = std::make_unique<Record>(base);
        row.meets(*meets);
        row.fails(*fails);
        const Record* const turns[] = {fails.get(), meets.get(), fails.get(), meets.get(), meets.get()};
        auto       scanned = std::make_unique<Record>();   /* one record for all, as a scan reads */
        const auto firstMatch = [&](const Record& e) {
            *scanned = e;
            QXLIB_SYMBOLOGYFEATURE* hit =
                qxSymb_findMatchingFeatureExt(local.head, scanned.get(), true, false, 1.0, 0.0, 1.0, false, nullptr, model);
            return std::string(hit ? hit->dialog.cNameA : "");
        };
        std::vector<std::string> plain;
        comSymb_setMatchCaching(false);
        for (const Record* e : turns)
            plain.push_back(firstMatch(*e));
        comSymb_setMatchCaching(true);
        EXPECT_EQ((std::vector<std::string>{"Fallback", "Checked", "Fallback", "Checked", "Checked"}), plain)
            << row.what;
        ComSymbForestScope scope;
        for (size_t i = 0; i < std::size(turns); ++i)
            EXPECT_EQ(plain[i], firstMatch(*turns[i])) << row.what << ", turn " << i;
        EXPECT_EQ(row.byKey, comSymb_lastAnswerByStartKey() != 0) << row.what;
    }
}

/* A drawing of many cells: names of the library and others, of 16 bytes and longer, graphic
   and point cells, scaled, unevenly scaled and turned, over levels, colours, weights and
   styles. Over a forest whose cell features check the name alone or with the symbology
   (answered by the key once matched) and features checking what the key does not hold
   (scale, angle, annotation), each cell, read as a scan reads it and met in three passes
   in one scope, gets the plain loop's first match of its whole reading. */
TEST_F(MatchCaching, ManyCellsAnsweredByTheirKeysGetThePlainLoopsFirstMatch)
{
    using Dialog = QXLIB_SYMBOLOGYDIALOG;
    struct FeatureRow
    {
        const char* name;
        const char* pattern;   /* null: the name is not checked */
        void (*set)(Dialog&);
    };
    static const FeatureRow features[] = {
        {"Door12", "DOOR_1?", [](Dialog&) {}},
        {"BigDoor", "DOOR_3",
         [](Dialog& f) {
             f.checks.iCellXScale = 1;
             f.required.scale.x = 2;
         }},
        {"EvenDoor", "DOOR_0", [](Dialog& f) { f.checks.biScaleLock = 1; }},
        {"AnnotatedDoor", "DOOR_?",
         [](Dialog& f) {
             f.checks.iAnnotationCell = 1;
             f.required.iCellFlags = QXSYMB_CELL_ANNOTATION;
         }},
        {"Fifteen", "CELL_*", [](Dialog&) {}},
        {"TurnedCell", "*",
         [](Dialog& f) {
             f.checks.iAngle = 1;
             f.required.dAngleZ = 30;
         }},
        {"BluePoint", "*",
         [](Dialog& f) {
             f.checks.iLevel = f.checks.iLevelRange = 1;
             std::strcpy(f.required.cLevelNameA, "Level 2");
             std::strcpy(f.cLevelRangeA, "Level 3*");
             f.checks.iColour = f.checks.iColourRange = f.checks.iWeight = f.checks.iStyle = 1;
             f.required.iColour = 1;
             std::strcpy(f.cColourRangeA, "2");
             f.required.iWeight = 1;
             std::strcpy(f.required.cLineStyleA, "1");
         }},
        {"StyledPoint", "*",
         [](Dialog& f) {
             f.checks.iStyle = f.checks.iStyleRange = 1;
             std::strcpy(f.required.cLineStyleA, "2");
             std::strcpy(f.cStyleRangeA, "3");
         }},
        {"Door", "DOOR_?",
         [](Dialog& f) {
             f.checks.iLevel = f.checks.iLevelRange = 1;
             std::strcpy(f.required.cLevelNameA, "Level 1");
             std::strcpy(f.cLevelRangeA, "Level 0*,Level 4");
         }},
        {"AnyCell", nullptr, [](Dialog&) {}},
    };
    foresttest::Forest      local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("CELLS"), "Group");
    for (const FeatureRow& row : features)
    {
        QXLIB_SYMBOLOGYFEATURE* f = foresttest::Forest::add(group, row.name, 0, QXFEATURE_TYPE_Cell);
        f->dialog.required.iElementType = CELL_HEADER_ELM;
        f->dialog.checks.iElmTypes[CELL_HEADER_ELM] = 1;
        if (row.pattern)
        {
            f->dialog.checks.iCellName = 1;
            std::strcpy(f->dialog.required.cCellNameA, row.pattern);
        }
        row.set(f->dialog);
    }
    local.renumber();

    static const wchar_t* const names[] = {L"DOOR_0", L"DOOR_1",           L"DOOR_12",           L"door_2",
                                           L"WINDOW", L"CELL_FIFTEEN_BY", L"CELL_NAME_CUT_AT_15", L"DOOR_3"};
    const struct
    {
        double x, y, turn;   /* scale, and the turn in degrees */
    } placings[] = {{1, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 30}};
    DgnModelRefP model = mdlModelRef_getActive();
    for (int i = 0; i < 192; ++i)
    {
        const double x = 20.0 * (i % 16), y = 20.0 * (i / 16);
        DPoint3d     pts[3] = {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 5, 0}};
        LevelId      level = levels[size_t(i) % levels.size()];
        UInt32       colour = UInt32(i % 3), weight = UInt32(i % 2);
        Int32        style = Int32(i % 4);
        const auto&  placing = placings[size_t(i / 8) % std::size(placings)];
        MSElement    hdr, part;
        ASSERT_EQ(SUCCESS, mdlCell_create(&hdr, names[size_t(i) % std::size(names)], &pts[0], i % 3 == 1));
        mdlElement_setProperties(&hdr, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&hdr, &colour, &weight, &style);
        ASSERT_EQ(SUCCESS, mdlLineString_create(&part, nullptr, pts, 3));
        mdlElement_setProperties(&part, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&part, &colour, &weight, &style);
        MSElementDescr* cell = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
        mdlElmdscr_appendElement(cell, &part);
        Transform move;
        mdlTMatrix_getIdentity(&move);
        mdlTMatrix_scale(&move, &move, placing.x, placing.y, 1);
        RotMatrix turn;
        mdlRMatrix_rotate(&turn, nullptr, 0, 0, placing.turn * std::numbers::pi / 180);
        mdlTMatrix_rotateByRMatrix(&move, &move, &turn);
        mdlTMatrix_setOrigin(&move, &pts[0]);
        ASSERT_EQ(SUCCESS, mdlElmdscr_transform(&cell, &move));
        mdlElmdscr_validate(cell, nullptr);
        ASSERT_NE(0u, mdlElmdscr_add(cell));
        mdlElmdscr_freeAll(&cell);
    }
    Records whole, lean;
    readDrawing(model, whole);
    readDrawing(model, lean, local.head);
    ASSERT_EQ(whole.size(), lean.size());
    gSettings.config.iWildcardType = 1;
    const auto firstMatch = [&](const QXLIB_ELEMENTSYMBOLOGY& e) {
        ComSymbElementScope     scope;
        QXLIB_SYMBOLOGYFEATURE* hit =
            qxSymb_findMatchingFeatureExt(local.head, &e, true, false, 1.0, 0.0, 1.0, false, nullptr, model);
        return std::string(hit ? hit->dialog.cNameA : "");
    };
    std::vector<std::string> plain;
    comSymb_setMatchCaching(false);
    for (const auto& r : whole)
        if (r->iElementType == CELL_HEADER_ELM)
            plain.push_back(firstMatch(*r));
    comSymb_setMatchCaching(true);
    std::vector<const QXLIB_ELEMENTSYMBOLOGY*> cells;
    for (const auto& r : lean)
        if (r->iElementType == CELL_HEADER_ELM)
            cells.push_back(r.get());
    ASSERT_EQ(plain.size(), cells.size());
    std::set<std::string> distinct(plain.begin(), plain.end());
    for (const FeatureRow& row : features)
        if (std::strcmp(row.name, "AnnotatedDoor") != 0)
        {
            EXPECT_TRUE(distinct.count(row.name)) << row.name << " is no cell's first match";
        }
    size_t byKey = 0;
    {
        ComSymbForestScope forestScope;
        ComSymbScanScope   scanScope(local.head);
        for (int pass = 0; pass < 3; ++pass)
            for (size_t k = 0; k < cells.size(); ++k)
            {
                const size_t i = pass == 1 ? cells.size() - 1 - k : k;
                EXPECT_EQ(plain[i], firstMatch(*cells[i])) << "cell " << i << " (" << cells[i]->cCellNameA << " on "
                                                           << cells[i]->cLevelNameA << ") pass " << pass;
                byKey += comSymb_lastAnswerByStartKey() != 0;
            }
    }
    EXPECT_GT(byKey, cells.size());   /* the cells met again are mostly answered by their keys */
}

/* A cell feature answered by a cell's key is kept with the known starts, which a resumed run
   takes up at its next scope. What the answer rests on besides the key, changed between two
   scopes of such a run, counts in the next: the feature's name pattern or checks edited (the
   forest noted changed), the wildcard level, the ranges switch. The cell then gets the plain
   loop's first match. */
TEST_F(MatchCaching, ACellAnsweredByItsKeyInAResumedRunCountsWhatChangedAtTheStop)
{
    using Dialog = QXLIB_SYMBOLOGYDIALOG;
    struct Change
    {
        const char* what;
        bool        graphic;
        void (*before)(Dialog&, bool& useRanges);   /* the feature still takes the cell */
        void (*after)(Dialog&, bool& useRanges);
        bool        forestNoted;
    };
    static const Change changes[] = {
        {"pattern edited", true, [](Dialog&, bool&) {},
         [](Dialog& f, bool&) { std::strcpy(f.required.cCellNameA, "WINDOW_?"); }, true},
        {"a colour check added", false, [](Dialog&, bool&) {},
         [](Dialog& f, bool&) {
             f.checks.iColour = 1;
             f.required.iColour = 1;
         },
         true},
        {"a scale check added", true, [](Dialog&, bool&) {},
         [](Dialog& f, bool&) {
             f.checks.iCellXScale = 1;
             f.required.scale.x = 2;
         },
         true},
        {"wildcard level without wildcards", true, [](Dialog&, bool&) {},
         [](Dialog&, bool&) { gSettings.config.iWildcardType = 0; }, false},
        {"ranges switched off", false,
         [](Dialog& f, bool& useRanges) {
             f.checks.iColour = f.checks.iColourRange = 1;
             f.required.iColour = 1;
             std::strcpy(f.cColourRangeA, "3");
             useRanges = true;
         },
         [](Dialog&, bool& useRanges) { useRanges = false; }, false},
    };
    foresttest::Forest      local;
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(local.table("CELLS"), "Group");
    QXLIB_SYMBOLOGYFEATURE* checked = foresttest::Forest::add(group, "Checked", 0, QXFEATURE_TYPE_Cell);
    QXLIB_SYMBOLOGYFEATURE* fallback = foresttest::Forest::add(group, "Fallback", 0, QXFEATURE_TYPE_Cell);
    for (QXLIB_SYMBOLOGYFEATURE* f : {checked, fallback})
    {
        f->dialog.required.iElementType = CELL_HEADER_ELM;
        f->dialog.checks.iElmTypes[CELL_HEADER_ELM] = 1;
    }
    Dialog& d = checked->dialog;
    d.checks.iCellName = 1;
    std::strcpy(d.required.cCellNameA, "DOOR_?");
    local.renumber();
    const auto plainFeature = std::make_unique<Dialog>(d);

    auto e = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    std::memset(e.get(), 0, sizeof *e);
    e->iElementType = CELL_HEADER_ELM;
    std::strcpy(e->cLevelNameA, "Level 1");
    std::strcpy(e->cCellNameA, "DOOR_1");
    std::strcpy(e->cLineStyleA, "0");
    e->iColour = 3;
    e->scale = DPoint3d{1, 1, 1};
    DgnModelRefP model = mdlModelRef_getActive();
    bool         useRanges = false;
    const auto   firstMatch = [&] {
        QXLIB_SYMBOLOGYFEATURE* hit =
            qxSymb_findMatchingFeatureExt(local.head, e.get(), useRanges, false, 1.0, 0.0, 1.0, false, nullptr, model);
        return std::string(hit ? hit->dialog.cNameA : "");
    };
    static const char key[] = "cells of a resumed run";
    /* one scope of the run, to its stop; whether its second answer came from the key */
    const auto scopeToStop = [&](bool* byKey = nullptr) {
        ComSymbForestScope scope(key, sizeof key);
        const std::string  first = firstMatch(), again = firstMatch();
        if (byKey)
            *byKey = comSymb_lastAnswerByStartKey() != 0;
        comSymb_keepForestIndex();
        EXPECT_EQ(first, again);
        return first;
    };
    for (const Change& change : changes)
    {
        gSettings.config.iWildcardType = 1;
        useRanges = false;
        d = *plainFeature;
        change.before(d, useRanges);
        e->iGraphicCell = change.graphic ? 1 : 0;
        feature_noteForestChanged();
        bool byKey = false;
        ASSERT_EQ("Checked", scopeToStop()) << change.what;
        EXPECT_EQ("Checked", scopeToStop(&byKey)) << change.what << ": taken up";
        EXPECT_TRUE(byKey) << change.what;
        change.after(d, useRanges);
        if (change.forestNoted)
            feature_noteForestChanged();
        comSymb_setMatchCaching(false);
        const std::string plain = firstMatch();
        comSymb_setMatchCaching(true);
        EXPECT_EQ("Fallback", plain) << change.what;
        EXPECT_EQ(plain, scopeToStop()) << change.what;
    }
    d = *plainFeature;
    comSymb_dropKeptForestIndex();
}
