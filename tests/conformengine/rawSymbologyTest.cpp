// A run answers a plain element like one it matched before (the same type and raw level,
// colour, weight and style) without reading it again, when the digests alone gave that match:
// an element one raw field away from a matched one is still read and searched, and stops
// where a plain loop over the forest finds no match. Each variant follows its matched element
// in the same resumed piece of the run.
#include "comSymbRead.h"
#include "featureCreate.h"
#include "mdlColor.h"
#include "mdlColorTable.h"
#include "featureElmTypes.h"
#include "mainHooks.h"
#include "mdlCallbacks.h"
#include "tests/common/conformRunFixture.h"
#include "tests/common/forestFixture.h"
#include "toolsServices.h"

namespace conformenginetest {

class RawSymbology : public EngineRun
{
protected:
    std::unique_ptr<foresttest::Forest> forest;
    QXLIB_SYMBOLOGYFEATURE*             kerbLine = nullptr;

    /* a feature of the element type that checks the level's name */
    QXLIB_SYMBOLOGYFEATURE* addLinear(const char* name, int elementType, const char* level)
    {
        QXLIB_SYMBOLOGYFEATURE* f = foresttest::Forest::add(forest->table("ROADS"), name);
        f->dialog.required.iElementType = elementType;
        f->dialog.checks.iElmTypes[elementType] = 1;
        f->dialog.checks.iLevel = 1;
        std::strcpy(f->dialog.required.cLevelNameA, level);
        return f;
    }
    /* line strings on CL of class 0, which only the whole comparison tells; lines on KERB
       of colour 3, weight 2 and style 1, nothing else compared */
    void loadTables() override
    {
        forest = std::make_unique<foresttest::Forest>();
        addLinear("CL CLASS 0", LINE_STRING_ELM, "CL")->dialog.checks.iClass = 1;
        kerbLine = addLinear("KERB LINE", LINE_ELM, "KERB");
        QXLIB_SYMBOLOGYDIALOG& d = kerbLine->dialog;
        d.checks.iColour = d.checks.iWeight = d.checks.iStyle = 1;
        d.required.iColour = 3;
        d.required.iWeight = 2;
        std::strcpy(d.required.cLineStyleA, "1");
        forest->renumber();
        gSettings.featureForest = forest->head;
    }
    void dropTables() override
    {
        comSymb_dropKeptForestIndex();
        gSettings.featureForest = nullptr;
        forest.reset();
    }

    struct Raw
    {
        int     type;
        LevelId level;
        UInt32  colour, weight;
        Int32   style;
        int     elementClass = 0;
    };
    UInt32 add(const Raw& r, double x)
    {
        DPoint3d  pts[3] = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}};
        MSElement el;
        if (r.type == LINE_ELM)
            mdlLine_create(&el, nullptr, pts);
        else
            mdlLineString_create(&el, nullptr, pts, 3);
        LevelId level = r.level;
        UInt32  colour = r.colour, weight = r.weight;
        Int32   style = r.style;
        int     elementClass = r.elementClass;
        mdlElement_setProperties(&el, &level, nullptr, &elementClass, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return mdlElement_addByModelRef(&el, model);
    }

    /* Matched line strings, enough for the run to answer from what it kept in the piece
       they are in: it does so only in a piece that has gone on a while without a stop. */
    static constexpr int kLongPiece = 100;
    void addLongMatchedPiece(double& x)
    {
        for (int i = 0; i < kLongPiece; ++i)
            add(Raw{LINE_STRING_ELM, cl, 0, 0, 0}, x += 20);
    }

    /* the element read outside any scan, against every feature in turn, caching off */
    bool plainMatch(UInt32 pos)
    {
        MSElementDescr* d = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model, 0, nullptr));
        auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        qxSymb_readFromElementExt(d, &d->el, pos, model, record.get(), QXSYMB_READ_ALL);
        mdlElmdscr_freeAll(&d);
        comSymb_setMatchCaching(false);
        const bool hit = featureTable_modifyFeatureList(
                             gSettings.featureForest,
                             [](QXLIB_SYMBOLOGYFEATURE* node, void* e) {
                                 return feature_matchBySymbology(node, static_cast<QXLIB_ELEMENTSYMBOLOGY*>(e), false,
                                                                 false, 1.0, comSymb_getGlobalErrorUors(), 1.0, false,
                                                                 nullptr, nullptr, nullptr, mdlModelRef_getActive())
                                            ? 1
                                            : 0;
                             },
                             record.get()) != nullptr;
        comSymb_setMatchCaching(true);
        return hit;
    }
};

TEST_F(RawSymbology, AnElementOneRawFieldFromAMatchedOneStopsWhereThePlainLoopDoes)
{
    const Raw kerbLine{LINE_ELM, kerb, 3, 2, 1}, clString{LINE_STRING_ELM, cl, 0, 0, 0};
    const struct
    {
        const char* field;
        Raw         matched, raw;
    } variants[] = {
        {"type", kerbLine, {LINE_STRING_ELM, kerb, 3, 2, 1}},
        {"level", kerbLine, {LINE_ELM, cl, 3, 2, 1}},
        {"colour", kerbLine, {LINE_ELM, kerb, 4, 2, 1}},
        {"weight", kerbLine, {LINE_ELM, kerb, 3, 1, 1}},
        {"style", kerbLine, {LINE_ELM, kerb, 3, 2, 2}},
        {"class", clString, {LINE_STRING_ELM, cl, 0, 0, 0, 1}},
    };
    std::vector<UInt64> expected;
    double              x = 0;
    for (const auto& v : variants)
    {
        addLongMatchedPiece(x);
        ASSERT_TRUE(plainMatch(add(v.matched, x += 20))) << v.field;
        const UInt32 pos = add(v.raw, x += 20);
        ASSERT_FALSE(plainMatch(pos)) << v.field;
        expected.push_back(idAt(pos));
    }
    ASSERT_TRUE(plainMatch(add(kerbLine, x += 20)));
    EXPECT_EQ(expected, runToEnd());
    EXPECT_EQ(Int32(std::size(variants)) * (1 + kLongPiece) + 1, count(SCAN_STAT_MATCHED));
}

/* With the RGB switch on, what a line's colour index gives is read afresh in each piece of
   the run: a colour table attached at a stop turns the lines after it down, though a line
   like them was matched before it. */
TEST_F(RawSymbology, AColourTableAttachedAtAStopCountsForTheLinesAfterIt)
{
    /* level events heard, as in the add-in: the level names then hold from one piece to the next */
    SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
    comSymb_setLevelEventsHeard(true);
    RgbColorDef table[256];
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model));
    gSettings.config.bCheckRgbColourMatch = 1;
    kerbLine->dialog.required.iColour = 9;   // by its RGB alone
    kerbLine->dialog.required.rgbColour[0] = table[3].red;
    kerbLine->dialog.required.rgbColour[1] = table[3].green;
    kerbLine->dialog.required.rgbColour[2] = table[3].blue;
    feature_noteForestChanged();
    const Raw line{LINE_ELM, kerb, 3, 2, 1}, other{LINE_ELM, foo, 3, 2, 1};
    double    x = 0;
    addLongMatchedPiece(x);
    const UInt32 first = add(line, x += 20), stop = add(other, x += 20);
    addLongMatchedPiece(x);
    const UInt32 second = add(line, x += 20);
    ASSERT_TRUE(plainMatch(first));
    ASSERT_FALSE(plainMatch(stop));

    conform_start(model);
    ASSERT_EQ(idAt(stop), position().unmatchedElementId);
    table[3] = RgbColorDef{1, 2, 3};
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"marked"));
    next();
    EXPECT_EQ(idAt(second), position().unmatchedElementId);
    /* after the run: the plain loop's own search drops what the run kept */
    EXPECT_FALSE(plainMatch(second));
    SystemCallback::SetLevelChangeFunction(nullptr);
    comSymb_setLevelEventsHeard(false);
}

/* A level renamed at a stop: the lines on it after the stop are read by its new name,
   though a line like them was matched before it; with the add-in's level hook hearing the
   rename and with nobody hearing it. */
TEST_F(RawSymbology, ALevelRenamedAtAStopCountsForTheLinesAfterIt)
{
    const Raw line{LINE_ELM, kerb, 3, 2, 1}, other{LINE_ELM, foo, 3, 2, 1};
    for (bool heard : {false, true})
    {
        SCOPED_TRACE(heard ? "heard" : "not heard");
        SystemCallback::SetLevelChangeFunction(heard ? mainHooks_levelChange : nullptr);
        comSymb_setLevelEventsHeard(heard);
        ASSERT_EQ(SUCCESS, mdlLevel_setName(model, kerb, L"KERB"));
        double x = heard ? 10000 : 0;
        addLongMatchedPiece(x);
        const UInt32 first = add(line, x += 20), stop = add(other, x += 20);
        addLongMatchedPiece(x);
        const UInt32 second = add(line, x += 20);
        ASSERT_TRUE(plainMatch(first));

        conform_start(model);
        while (position().unmatchedElementId && position().unmatchedElementId != idAt(stop))
            next();
        ASSERT_EQ(idAt(stop), position().unmatchedElementId);
        ASSERT_EQ(SUCCESS, mdlLevel_setName(model, kerb, L"KERB 2"));
        next();
        EXPECT_EQ(idAt(second), position().unmatchedElementId);
        EXPECT_FALSE(plainMatch(second));
    }
    SystemCallback::SetLevelChangeFunction(nullptr);
    comSymb_setLevelEventsHeard(false);
}

} // namespace conformenginetest
