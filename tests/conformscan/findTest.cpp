// Find by feature and the scan of the elements matching one feature, over a small drawing of
// lines, a complex chain and cells whose weights decide the matches.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "conformFind.h"
#include "conformScanFixture.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "host/testingFence.h"
#include "qxStringMatchWildcards.h"
#include "mdlFence.h"
#include "mdlTcb.h"
#include "scan.h"
#include "toolsFence.h"

using namespace conformscantest;

namespace {

// The weight the linear feature asks for. Lines of weight 0 never match it, so the weight alone
// decides which lines are found.
constexpr UInt32 kWeight = 5;

// Takes the element by value, so the caller's element is unchanged and the result can be added
// directly.
MSElement weighted(MSElement el, UInt32 weight, UInt32 colour = 0)
{
    el.hdr.dhdr.weight = weight;
    el.hdr.dhdr.color = colour;
    return el;
}

// Owns one zeroed feature, so flags, checks and names all start empty and a test sets only what it
// needs. The destructor frees the feature, so hand on f and not the box.
struct FeatureBox
{
    QXLIB_SYMBOLOGYFEATURE* f = static_cast<QXLIB_SYMBOLOGYFEATURE*>(calloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE)));
    ~FeatureBox() { free(f); }
};

// The drawing holds, in order, a line of weight 5, one of 0, a chain of 0, 5 and 5, a line of 5,
// the cell DOOR of 5 and 5, and the cell WINDOW of 0 and 0. With cell components unchecked the
// linear feature therefore has four matches: the first line, the chain's second and third
// components, and the last line.
class Find : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnFileP           file = nullptr;
    DgnModelRefP       model = nullptr;
    UInt32 first = 0, plain = 0, chain = 0, last = 0, cell = 0, window = 0;
    // These have to start at 0, because addComplex fills an id only while it is still 0.
    UInt64 firstId = 0, chainMatchId = 0, chainThirdId = 0, lastId = 0, cellLineId = 0;
    DICTIONARY_SETTINGS_CONFIG savedConfig{};
    ScanStatisticsS savedStats{};
    FeatureBox linear, cellFeature, other;

    void SetUp() override
    {
        savedConfig = gSettings.config;
        // The scan counts in global settings and one test resets a counter, so the statistics are
        // saved along with the configuration.
        savedStats = gSettings.dialog.tools.scanStats;
        gSettings.config.bCheckCells = 1;
        gSettings.config.bCheckComplexComponents = 1;
        gSettings.config.bCheckCellComponents = 0;
        gSettings.config.bAllowUnknownConformingCells = 0;
        gSettings.config.cCheckIgnoredLevelsP = nullptr;
        hostTesting::clearAnswers();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "find.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();

        MSElement el = weighted(lineElm(0, 0, 10, 0), kWeight);
        first = mdlElement_add(&el);
        // The id is read after the add, since the element gets it on being written to the model.
        firstId = mdlElement_getID(&el);
        el = weighted(lineElm(0, 5, 10, 5), 0);
        plain = mdlElement_add(&el);
        std::vector<UInt64> chainIds;
        chain = addComplex(true, {0, kWeight, kWeight}, &chainMatchId, nullptr, &chainIds);
        // Both the second and the third component have the wanted weight, but addComplex reports
        // only the first of them, so the third is taken from the full list.
        chainThirdId = chainIds.at(2);
        el = weighted(lineElm(0, 9, 10, 9), kWeight);
        last = mdlElement_add(&el);
        lastId = mdlElement_getID(&el);
        cell = addComplex(false, {kWeight, kWeight}, &cellLineId, L"DOOR");
        window = addComplex(false, {0, 0}, nullptr, L"WINDOW");

        // The feature asks for linear elements of weight 5 and checks nothing else, so colour and
        // level play no part in its matches.
        featureDefaults_setElmTypeMask(&linear.f->dialog, QXFEATURE_TYPE_Linear, false);
        linear.f->dialog.checks.iWeight = 1;
        linear.f->dialog.required.iWeight = kWeight;
        std::strcpy(linear.f->dialog.cNameA, "Kerb");
    }

    void TearDown() override
    {
        gSettings.config = savedConfig;
        gSettings.dialog.tools.scanStats = savedStats;
        hostTesting::raiseAbort(false);
        mdlSystem_closeDesignFile();
    }

    /* a chain (or a named cell) of lines with the given weights; *firstWeighted gets the id
       of the first component of weight kWeight, *ids (may be null) every component's */
    UInt32 addComplex(bool isChain, std::vector<UInt32> weights, UInt64* firstWeighted, const wchar_t* name = nullptr,
                      std::vector<UInt64>* ids = nullptr)
    {
        MSElement el;
        if (isChain)
            mdlComplexChain_createHeader(&el, 0);
        else
        {
            DPoint3d origin{0, 0, 0};
            mdlCell_create(&el, name, &origin, false);
        }
        MSElementDescr* d = nullptr;
        mdlElmdscr_new(&d, nullptr, &el);
        for (size_t i = 0; i < weights.size(); ++i)
        {
            el = weighted(lineElm(double(i), 20, double(i) + 1, 20), weights[i]);
            mdlElmdscr_appendElement(d, &el);
        }
        UInt32 pos = mdlElmdscr_add(d);
        mdlElmdscr_freeAll(&d);
        EXPECT_NE(0u, pos);
        // The element is read back because the components have their ids only in the model. The
        // list in ids is filled in this branch too, so it stays empty when firstWeighted is null.
        if (firstWeighted)
        {
            MSElementDescr* read = nullptr;
            mdlElmdscr_read(&read, pos, model, 0, nullptr);
            int k = 0;
            // k runs along with the components, which come back in the order they were appended,
            // so weights[k] belongs to component k. A failed read gives an empty loop.
            for (MSElementDescr* c = read ? read->h.firstElem : nullptr; c; c = c->h.next, ++k)
            {
                if (ids)
                    ids->push_back(mdlElement_getID(&c->el));
                if (weights[size_t(k)] == kWeight && !*firstWeighted)
                    *firstWeighted = mdlElement_getID(&c->el);
            }
            mdlElmdscr_freeAll(&read);
        }
        return pos;
    }

    UInt64 idAtPos(UInt32 pos)
    {
        MSElementDescr* d = nullptr;
        if (!mdlElmdscr_read(&d, pos, model, 0, nullptr))
            return 0;
        UInt64 id = mdlElement_getID(&d->el);
        mdlElmdscr_freeAll(&d);
        return id;
    }

    // The position is that of the element in the model, even for a match inside a chain or cell.
    // The offset then gives the component, counted from 1, and is 0 for a simple element.
    struct Result
    {
        UInt64 id;
        UInt32 position;
        UInt32 offset;
    };

    /* one find from resume with the caller's last found id and offset, which it updates */
    Result findNext(UInt32* resume, UInt64* lastFound, UInt32* offset, bool includeLast,
                    QXLIB_SYMBOLOGYFEATURE* feature = nullptr)
    {
        // The header starts with a marker value, so the check after the call shows that a find
        // without a fence or other option leaves it alone.
        UInt32 current = 0, header = 0xDEAD;
        UInt64 id = conformFind_byFeature(feature ? feature : linear.f, nullptr, model, resume, 0, &current, &header,
                                          lastFound, offset, false, false, false, false, false, false, false,
                                          includeLast, 0, 0);
        EXPECT_EQ(0xDEADu, header);
        return {id, current, *offset};
    }
};

TEST_F(Find, ConsecutiveFindsReturnEachMatchOnceWithItsPlace)
{
    // The three variables carry the search from one find to the next and are never reset here.
    // After the chain's second component they hold the chain's position and offset 2, so the next
    // find goes back into the same chain and returns offset 3.
    UInt32 resume = 0, offset = 0;
    UInt64 lastFound = 0;
    struct Step
    {
        UInt64 id;
        UInt32 position, offset;
    };
    const Step steps[] = {
        {firstId, first, 0},
        {chainMatchId, chain, 2},   /* the chain's second component, in the chain's place */
        {chainThirdId, chain, 3},   /* resumed in the chain: the components before stay behind */
        {lastId, last, 0},
        {0, 0, 0},                   /* the cell's components are not checked */
    };
    for (const Step& s : steps)
    {
        Result r = findNext(&resume, &lastFound, &offset, false);
        EXPECT_EQ(s.id, r.id) << s.position;
        // Once nothing is found only the id is checked; the other values are not compared.
        if (!s.id)
            break;
        EXPECT_EQ(s.position, r.position);
        EXPECT_EQ(s.offset, r.offset);
        EXPECT_EQ(s.id, lastFound);
        EXPECT_EQ(s.position, resume);
    }
}

TEST_F(Find, IncludeLastFoundFindsTheElementAtTheResumePositionAgain)
{
    struct Case
    {
        bool   include;
        UInt64 expect;
    };
    for (const Case& k : {Case{true, firstId}, Case{false, chainMatchId}})
    {
        // The search resumes at the first line, which is also the last one found. Including it
        // gives the same line again; leaving it out passes the plain line and stops at the chain's
        // second component.
        UInt32 resume = first, offset = 0;
        UInt64 lastFound = firstId;
        EXPECT_EQ(k.expect, findNext(&resume, &lastFound, &offset, k.include).id) << k.include;
    }
}

TEST_F(Find, CellComponentsAreSearchedOnlyWhenChecked)
{
    // Resuming at the last line leaves only the two cells to search, so any match has to come from
    // a cell component.
    UInt32 resume = last, offset = 0;
    UInt64 lastFound = lastId;
    EXPECT_EQ(0u, findNext(&resume, &lastFound, &offset, false).id);

    gSettings.config.bCheckCellComponents = 1;
    // The earlier find may have moved all three values, so they are set back before the same
    // search is repeated with the setting on.
    resume = last;
    offset = 0;
    lastFound = lastId;
    Result r = findNext(&resume, &lastFound, &offset, false);
    EXPECT_EQ(cellLineId, r.id);
    EXPECT_EQ(cell, r.position);
    // Both lines in DOOR have weight 5, so the first one is returned, as component 1.
    EXPECT_EQ(1u, r.offset);
}

TEST_F(Find, NothingIsFoundForNoFeatureOrAGroup)
{
    UInt32 resume = 0, offset = 0;
    UInt64 lastFound = 0;
    UInt32 current = 0;
    EXPECT_EQ(0u, conformFind_byFeature(nullptr, nullptr, model, &resume, 0, &current, nullptr, &lastFound, &offset,
                                        false, false, false, false, false, false, false, false, 0, 0));
    // The feature would match the first line, so the flag alone turns the result to 0.
    linear.f->iFlags |= QXFEATURE_FLAG_Group;
    EXPECT_EQ(0u, findNext(&resume, &lastFound, &offset, false).id);
    EXPECT_EQ(QX_ERROR, conformFind_setActiveSearchParams(nullptr, model, nullptr, nullptr, nullptr, 0, nullptr, 0, 0,
                                                          false, false, false, false, false, false, false, 0, 0));
}

/* args: std::vector<UInt64>* */
int collect(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 id, DgnModelRefP, int, va_list args)
{
    // The scan hands its trailing arguments on as a list without types, so the type named here has
    // to be exactly the one the caller passed: a pointer to a vector of ids.
    auto* ids = va_arg(args, std::vector<UInt64>*);
    EXPECT_EQ(id, mdlElement_getID(&element->el));
    ids->push_back(id);
    return 0;
}

TEST_F(Find, MatchingElementsReachTheCallbackUnlessAnotherListClaimsThem)
{
    /* another list whose feature claims the line of colour 4 */
    MSElement el = weighted(lineElm(0, 30, 10, 30), kWeight, 4);
    mdlElement_add(&el);
    // The line has weight 5 and colour 4, so both features match it: linear by weight and other by
    // colour. The remaining lines have colour 0 and match linear alone.
    UInt64 claimed = mdlElement_getID(&el);
    featureDefaults_setElmTypeMask(&other.f->dialog, QXFEATURE_TYPE_Linear, false);
    other.f->dialog.checks.iColour = 1;
    other.f->dialog.required.iColour = 4;

    struct Case
    {
        bool exclude;
        std::vector<UInt64> expect;
    };
    const Case cases[] = {
        {false, {firstId, chainMatchId, chainThirdId, lastId, claimed}},
        {true, {firstId, chainMatchId, chainThirdId, lastId}},
    };
    // The second feature is passed in both rounds. With exclude off it has no effect and the fifth
    // line is reported; with it on that line is left out and the order of the others stays the
    // same.
    for (const Case& k : cases)
    {
        std::vector<UInt64> ids;
        EXPECT_EQ(0, scan_processMatchingFeatures(linear.f, model, nullptr, false, false, false, false, 0, 0, nullptr,
                                                  collect, other.f, k.exclude, &ids));
        EXPECT_EQ(k.expect, ids) << k.exclude;
    }
    EXPECT_EQ(QX_ERROR, scan_processMatchingFeatures(nullptr, model, nullptr, false, false, false, false, 0, 0,
                                                     nullptr, collect, nullptr, false, nullptr));
}

TEST_F(Find, APlainCellNameBecomesTheHostsCellTest)
{
    // With simple wildcards the star in DO* stands for any ending. Such a name cannot be given to
    // the host as a plain test, so both DOOR and WINDOW are compared and only DOOR matches.
    gSettings.config.iWildcardType = QXSTRING_WILDCARD_Simple;
    featureDefaults_setElmTypeMask(&cellFeature.f->dialog, QXFEATURE_TYPE_Cell, false);
    cellFeature.f->dialog.checks.iCellName = 1;
    struct Case
    {
        const char* name;
        Int32       scanned;   /* cells compared: the host passes only DOOR for a plain name */
    };
    for (const Case& k : {Case{"DOOR", 1}, Case{"DO*", 2}})
    {
        std::strcpy(cellFeature.f->dialog.required.cCellNameA, k.name);
        // The counter adds up over scans, so it is zeroed before each one to give the number for
        // this name only.
        gSettings.dialog.tools.scanStats.counts[SCAN_STAT_SCANNED] = 0;
        std::vector<UInt64> ids;
        EXPECT_EQ(0, scan_processMatchingFeatures(cellFeature.f, model, nullptr, false, false, false, false, 0, 0,
                                                  nullptr, collect, nullptr, false, &ids));
        EXPECT_EQ((std::vector<UInt64>{idAtPos(cell)}), ids) << k.name;
        EXPECT_EQ(k.scanned, gSettings.dialog.tools.scanStats.counts[SCAN_STAT_SCANNED]) << k.name;
    }
}

TEST_F(Find, FeaturesWithoutElementsAreMarked)
{
    FeatureBox group;
    group.f->iFlags = QXFEATURE_FLAG_Group;
    featureDefaults_setElmTypeMask(&other.f->dialog, QXFEATURE_TYPE_Linear, false);
    other.f->dialog.checks.iWeight = 1;
    // No line in the drawing has weight 9, so this feature is the one without elements. All three
    // calls still return 0: finding nothing is no error, and a group is passed over without a
    // mark.
    other.f->dialog.required.iWeight = 9;
    EXPECT_EQ(0, featureFunc_checkNotFound(linear.f, nullptr));
    EXPECT_EQ(0, featureFunc_checkNotFound(other.f, nullptr));
    EXPECT_EQ(0, featureFunc_checkNotFound(group.f, nullptr));
    EXPECT_FALSE(linear.f->iFlags & QXFEATURE_FLAG_NotFound);
    EXPECT_TRUE(other.f->iFlags & QXFEATURE_FLAG_NotFound);
    EXPECT_FALSE(group.f->iFlags & QXFEATURE_FLAG_NotFound);

    /* an abort stops the walk */
    other.f->iFlags = 0;
    hostTesting::raiseAbort(true);
    EXPECT_EQ(QX_ERROR, featureFunc_checkNotFound(other.f, nullptr));
    EXPECT_FALSE(other.f->iFlags & QXFEATURE_FLAG_NotFound);

    std::vector<UInt64> ids;
    // The differences member carries the vector for the ids, and the callback casts it back. The
    // arguments have to outlive the call, since the callback reaches them through a pointer.
    FEATURE_MATCHSCAN_ARGS args{model, &ids, false, false, false, 0, 0, nullptr, nullptr, false};
    args.callback = [](QXLIB_SYMBOLOGYFEATURE*, MSElementDescr*, UInt64 id, DgnModelRefP, int, va_list va) {
        auto* a = va_arg(va, FEATURE_MATCHSCAN_ARGS*);
        static_cast<std::vector<UInt64>*>(a->differences)->push_back(id);
        return 0;
    };
    EXPECT_EQ(0, featureFunc_addFeatureToSelectionSet(linear.f, &args));
    EXPECT_EQ((std::vector<UInt64>{firstId, chainMatchId, chainThirdId, lastId}), ids);
    // A group adds nothing, so the list keeps the four ids from the call before.
    EXPECT_EQ(0, featureFunc_addFeatureToSelectionSet(group.f, &args));
    EXPECT_EQ(4u, ids.size());
}

} // namespace

TEST_F(Find, TheFenceLimitsTheSearchByTheFeatureSettingsFenceMode)
{
    MSElement shape;
    // The fence spans heights 8 to 10 and reaches one unit past the last line at both ends. The
    // first line at 0, the plain one at 5 and the components at 20 all lie outside it.
    DPoint3d pts[5] = {{-1, 8, 0}, {11, 8, 0}, {11, 10, 0}, {-1, 10, 0}, {-1, 8, 0}};   /* round the last line only */
    mdlShape_create(&shape, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
    const Int32 savedMode = gSettings.dialog.feature.iFenceMode;
    const UInt32 savedFlags = tcb->flags, savedFence = tcb->fenceFlags;
    struct Case
    {
        int    mode;
        UInt64 expect;
    };
    // Inside mode leaves only the last line. Void mode turns the area round, so the first line, at
    // height 0, is the first match.
    for (const Case& k : {Case{TOOLSFENCE_MODE_INSIDE, lastId}, Case{TOOLSFENCE_MODE_VOID, firstId}})
    {
        gSettings.dialog.feature.iFenceMode = k.mode;
        // Every round starts from the beginning of the model. The call differs from findNext in
        // its second flag, which is on here and makes the search use the fence.
        UInt32 resume = 0, offset = 0, current = 0, header = 0;
        UInt64 lastFound = 0;
        EXPECT_EQ(k.expect, conformFind_byFeature(linear.f, nullptr, model, &resume, 0, &current, &header, &lastFound,
                                                  &offset, false, true, false, false, false, false, false, false, 0, 0))
            << k.mode;
    }
    // Put back by hand because TearDown restores only the configuration and the scan statistics,
    // not the fence mode or the host's flags.
    gSettings.dialog.feature.iFenceMode = savedMode;
    tcb->flags = savedFlags;
    tcb->fenceFlags = savedFence;
    hostTesting::resetFence();
}
