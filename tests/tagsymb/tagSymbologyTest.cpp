// The symbology of displayed tags: read from tags placed on an element through the host, and
// matched against the feature the tag-symbology requirement names.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "featureKeyinParse.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlTag.h"
#include "qxStringDynamic.h"
#include "tests/common/forestFixture.h"
#include "tests/common/matchFixture.h"

namespace tagsymbtest {

using Record = std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>;
using foresttest::Forest;

// Places lines with attached tags in a test model, reads each line back into a symbology record
// and compares that record with feature definitions. The fixture supplies the steps in order:
// taggedLine writes the elements, readAt turns a position into a record, tagFeature registers the
// feature that tags are judged by, and match runs the comparison. Reading leaves two results that
// the comparison relies on: a keyin for the first displayed tag and the index of the first
// displayed tag that differs. Both sides depend on gSettings, so the fixture changes it for each
// test and puts it back afterwards.
struct TagSpec
{
    UInt32 colour;
    bool   displayed;
};

class TagSymbology : public dgntest::DgnFixture
{
protected:
    // The copy is taken when the fixture is constructed, ahead of the changes in SetUp, so
    // TearDown can put back the settings as they were before the test.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    // gSettings.featureForest holds only a copy of the head pointer, so the copy has to be renewed
    // once tagFeature has created the table.
    Forest                               forest;

    // The base SetUp has to run first, because the tag set is created in model3d, which this class
    // does not set up itself.
    void SetUp() override
    {
        DgnFixture::SetUp();
        DgnTagDefinition defs[3] = {};
        const wchar_t*   names[3] = {L"A", L"B", L"C"};
        for (int i = 0; i < 3; ++i)
        {
            std::wcscpy(defs[i].name, names[i]);
            // The same type that the tag values get later; tags A, B and C of the set differ in
            // name only.
            defs[i].value.type = MS_TAGTYPE_CHAR;
        }
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"PIPE", nullptr, defs, 3, model3d));
        gSettings.config.bCheckAttachedTags = 1;
        gSettings.featureForest = forest.head;
    }

    void TearDown() override
    {
        // This also drops the pointer to this fixture's forest, which is destroyed with the
        // fixture and must not be seen by a later test.
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    // a line carrying one tag per entry (tags A, B, C of set PIPE in turn); its position
    UInt32 taggedLine(const std::vector<TagSpec>& tags)
    {
        UInt32    pos = addLine({0, 0, 0}, {100, 0, 0});
        MSElement line;
        // The line is added and then read back because each tag is attached by the line's element
        // ID.
        EXPECT_EQ(SUCCESS, mdlElement_read(&line, model3d, pos));
        // One name per possible tag, so a vector of more than three entries would index past the
        // array.
        const wchar_t* names[3] = {L"A", L"B", L"C"};
        for (size_t i = 0; i < tags.size(); ++i)
        {
            DgnTagValue value{};
            value.type = MS_TAGTYPE_CHAR;
            std::wcscpy(value.stringValue, L"DN100");
            MSElement tag;
            // Tags stand 10 units apart along the line, so the third one is at x = 20.
            DPoint3d  at{10.0 * double(i), 0, 0};
            bool      displayed = tags[i].displayed;
            EXPECT_EQ(SUCCESS, mdlTag_create(&tag, nullptr, L"PIPE", names[i], &value, mdlElement_getID(&line), &at,
                                             nullptr, nullptr, nullptr, &displayed, model3d));
            // The colour is set in the element buffer and therefore has to come before the tag is
            // added to the model, or the stored tag would keep its old colour.
            EXPECT_EQ(SUCCESS, mdlElement_setSymbology(&tag, &tags[i].colour, nullptr, nullptr));
            EXPECT_NE(0u, mdlElement_addByModelRef(&tag, model3d));
        }
        return pos;
    }

    Record readAt(UInt32 pos)
    {
        Record          rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        MSElementDescr* d = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        // A failed EXPECT does not leave the function, so the descriptor is tested before use;
        // after a failed read the caller gets the record as it was constructed.
        if (d)
        {
            EXPECT_EQ(0, qxSymb_readFromElement(d, &d->el, pos, model3d, rec.get()));
        }
        mdlElmdscr_freeAll(&d);
        return rec;
    }

    // the table "TAGS" with a Text feature checking only colour; gSettings sees the forest
    QXLIB_SYMBOLOGYFEATURE* tagFeature(const char* name, UInt32 colour)
    {
        // The table is made once per test. A second call adds its feature beside the first, which
        // lets one test hold both "Red Tag" and "Colour Five".
        if (!forest.head)
            forest.table("TAGS");
        gSettings.featureForest = forest.head;
        QXLIB_SYMBOLOGYFEATURE* f = Forest::add(forest.head, name, 0, QXFEATURE_TYPE_Text);
        // Colour is the only symbology value switched on, so a tag's level, style or weight cannot
        // cause a mismatch.
        f->dialog.checks.iColour = 1;
        f->dialog.required.iColour = colour;
        for (int t : {7, 17, 37})
            f->dialog.checks.iElmTypes[t] = 1;
        forest.renumber();
        return f;
    }

    // a feature of the line that checks tag symbology against the named feature
    static std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> lineFeature(const char* tagFeatureName)
    {
        // Only the element type and the tag symbology are switched on. The line's own symbology
        // therefore adds nothing to the score, and the counts in the tests come from the tags
        // alone.
        auto f = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        f->iType = QXFEATURE_TYPE_Linear;
        f->checks.iElmTypes[3] = 1;
        f->checks.biTagSymbology = 1;
        std::strcpy(f->required.cTagSymbologyA, tagFeatureName);
        return f;
    }

    // The comparison hands back its text, flags and score through pointers; collect provides them
    // and packs them with the return value into one Outcome. With stopAtFirst the comparison ends
    // at the first difference.
    matchtest::Outcome match(const QXLIB_SYMBOLOGYDIALOG& feature, const QXLIB_ELEMENTSYMBOLOGY& element,
                             bool stopAtFirst = false)
    {
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymb_match(&feature, &element, 1.0, 0.0, 0.0, nullptr, list, true, flags, stopAtFirst, score,
                                 model3d);
        });
    }
};

TEST_F(TagSymbology, DisplayedTagsSetTheFirstKeyinAndTheFirstDifferingIndex)
{
    struct Case
    {
        const char*          name;
        std::vector<TagSpec> tags;
        // A differing index is at least 1, since the first displayed tag is the reference and
        // cannot differ from itself. That leaves 0 for a line without tags and -1 for tags that do
        // not differ.
        int                  differs;
        bool                 keyin;
    };
    // In the row with colours 5, 6 and 7, tag 0 is the reference, hidden tag 1 is not compared but
    // still uses up index 1, and tag 2 differs, which gives 2.
    const Case cases[] = {
        {"no tags", {}, 0, false},
        {"one displayed", {{5, true}}, -1, true},
        {"two alike", {{5, true}, {5, true}}, -1, true},
        {"two of different colour", {{5, true}, {6, true}}, 1, true},
        {"a hidden tag is skipped but counted", {{5, true}, {6, false}, {7, true}}, 2, true},
        {"a hidden tag's colour does not count", {{5, true}, {6, false}}, -1, true},
        {"hidden only", {{5, false}}, -1, false},
        {"the first displayed tag is the reference", {{6, false}, {5, true}, {5, true}}, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record r = readAt(taggedLine(c.tags));
        EXPECT_EQ(c.differs, r->iTagSymbologyDiffers);
        const std::string keyin = r->cTagKeyinA;
        EXPECT_EQ(c.keyin, !keyin.empty());
        // Without a keyin there is nothing to parse, and back() must not be called on an empty
        // string.
        if (!c.keyin)
            continue;
        // the colour of the first displayed tag, whole statements only, within the field
        EXPECT_LE(keyin.size(), 511u);
        EXPECT_EQ(';', keyin.back());
        // Parsing the keyin again checks what it means instead of how it is spelt. In each row
        // that gets here the first displayed tag has colour 5, so a 6 in the last row would mean
        // the hidden tag had been used.
        auto tagRecord = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        ASSERT_EQ(0, featureDefine_symbologyFromKeyin(tagRecord.get(), keyin.c_str(), QXFEATURE_TYPE_Text, false));
        EXPECT_EQ(5u, tagRecord->iColour);
    }
}

TEST_F(TagSymbology, AKeyinLongerThanTheFieldIsCutAfterItsLastWholeStatement)
{
    // a level name of 505 characters: its statement fits in 511, the next one does not
    const std::string longName(505, 'L');
    std::wstring      wideName(longName.begin(), longName.end());
    LevelId           level = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, wideName.c_str(), LEVEL_NULL_CODE, &level));
    UInt32    pos = addLine({0, 0, 0}, {100, 0, 0});
    MSElement line;
    ASSERT_EQ(SUCCESS, mdlElement_read(&line, model3d, pos));
    DgnTagValue value{};
    value.type = MS_TAGTYPE_CHAR;
    std::wcscpy(value.stringValue, L"DN100");
    MSElement tag;
    DPoint3d  at{0, 0, 0};
    bool      displayed = true;
    ASSERT_EQ(SUCCESS, mdlTag_create(&tag, nullptr, L"PIPE", L"A", &value, mdlElement_getID(&line), &at, nullptr,
                                     nullptr, nullptr, &displayed, model3d));
    // The level goes into the buffer before the tag is added, which is why this tag is built here
    // and not by taggedLine.
    mdlElement_setProperties(&tag, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(0u, mdlElement_addByModelRef(&tag, model3d));

    Record r = readAt(pos);
    // The exact comparison shows both that the long statement is complete and that no part of the
    // next one follows it.
    EXPECT_EQ("lv=" + longName + ";", std::string(r->cTagKeyinA));
}

TEST_F(TagSymbology, AMissingTagFeatureIsAddedWithoutSeparatorAndCountsOneMismatch)
{
    // The table exists and holds another feature, so the search fails on the feature name and not
    // on the table.
    tagFeature("Red Tag", 3);
    Record r = readAt(taggedLine({{5, true}}));

    wchar_t*         list = nullptr;
    // Starting from values other than zero shows that the call adds to the counts: mismatches go
    // from 1 to 2, while matches and score stay as they are.
    QXLIB_MATCHSCORE score{2, 1, 300};
    qxStringDynamic_addW(&list, L"Colour (3)");
    EXPECT_FALSE(comSymbMatch_tagSymbology("TAGS.Blue Tag", r->cTagKeyinA, &list, 1.0, 0.0, 0.0, nullptr, true,
                                           &score, model3d));
    EXPECT_EQ(std::wstring(L"Colour (3)tag feature not found (TAGS.Blue Tag)"), list);
    EXPECT_EQ(2, score.iMatches);
    EXPECT_EQ(2, score.iMismatches);
    EXPECT_EQ(300, score.iScore);
    qxStringDynamic_freeW(&list);
    // A missing feature name or a missing keyin gives no match, even when the caller passes
    // neither a list nor a score.
    EXPECT_FALSE(comSymbMatch_tagSymbology(nullptr, r->cTagKeyinA, nullptr, 1.0, 0, 0, nullptr, true, nullptr, model3d));
    EXPECT_FALSE(comSymbMatch_tagSymbology("TAGS.Red Tag", nullptr, nullptr, 1.0, 0, 0, nullptr, true, nullptr, model3d));

    // through the whole comparison: the flag and the text, nothing more
    auto    line = lineFeature("TAGS.Blue Tag");
    matchtest::Outcome o = match(*line, *r);
    EXPECT_FALSE(o.match);
    EXPECT_EQ(1, o.flags.biTagSymbology);
    EXPECT_EQ(L"tag feature not found (TAGS.Blue Tag)", o.text);
    EXPECT_EQ(1, o.score.iMismatches);
}

TEST_F(TagSymbology, TheTagFeatureDecidesAndItsDifferencesAndCountsAreAdded)
{
    tagFeature("Red Tag", 3);
    tagFeature("Colour Five", 5);
    // Each record comes from a line of its own with a single tag, so the two differ in tag colour
    // only.
    Record red = readAt(taggedLine({{3, true}}));
    Record five = readAt(taggedLine({{5, true}}));

    {
        SCOPED_TRACE("matching tag");
        matchtest::Outcome o = match(*lineFeature("TAGS.Red Tag"), *red);
        EXPECT_TRUE(o.match);
        EXPECT_EQ(L"", o.text);
        EXPECT_EQ(0, o.flags.biTagSymbology);
        EXPECT_EQ(2, o.score.iMatches);   // the tag's colour, then the tag symbology itself
        EXPECT_EQ(200, o.score.iScore);
    }
    {
        SCOPED_TRACE("differing tag");
        // The text names the colour the feature requires, 3, and not the 5 found on the tag.
        matchtest::Outcome o = match(*lineFeature("TAGS.Red Tag"), *five);
        EXPECT_FALSE(o.match);
        EXPECT_EQ(L"Tag symbology: (Colour (3))", o.text);
        EXPECT_EQ(1, o.flags.biTagSymbology);
        EXPECT_EQ(0, o.flags.iColour);   // the inner comparison sets no flags
        EXPECT_EQ(0, o.score.iMatches);
        EXPECT_EQ(1, o.score.iMismatches);
    }
    {
        SCOPED_TRACE("direct call adds the inner counts to the caller's");
        wchar_t*         list = nullptr;
        // The inner comparison finds one mismatch and no match, so 4 and 0 become 4 and 1.
        QXLIB_MATCHSCORE score{4, 0, 400};
        EXPECT_FALSE(comSymbMatch_tagSymbology("TAGS.Red Tag", five->cTagKeyinA, &list, 1.0, 0, 0, nullptr, true,
                                               &score, model3d));
        EXPECT_EQ(std::wstring(L"Tag symbology: (Colour (3))"), list);
        EXPECT_EQ(4, score.iMatches);
        EXPECT_EQ(1, score.iMismatches);
        qxStringDynamic_freeW(&list);
    }
    {
        SCOPED_TRACE("no tags: not examined");
        Record  bare = readAt(taggedLine({}));
        // The named feature does not exist, which counts as a mismatch when tags are examined. A
        // match therefore shows that the feature was not even looked up.
        matchtest::Outcome o = match(*lineFeature("TAGS.Nowhere"), *bare);
        EXPECT_TRUE(o.match);
        EXPECT_EQ(0, o.score.iMismatches);
    }
    {
        SCOPED_TRACE("attached tags not checked");
        // The same feature and record failed to match above; only this setting makes the
        // difference.
        gSettings.config.bCheckAttachedTags = 0;
        matchtest::Outcome o = match(*lineFeature("TAGS.Red Tag"), *five);
        EXPECT_TRUE(o.match);
        gSettings.config.bCheckAttachedTags = 1;
    }
}

TEST_F(TagSymbology, TagsOfMoreThanOneSymbologyNeverMatch)
{
    tagFeature("Red Tag", 3);
    // The first tag fits the feature and the second does not, so the mismatch can come only from
    // the differing index and not from the keyin.
    Record mixed = readAt(taggedLine({{3, true}, {4, true}}));
    ASSERT_EQ(1, mixed->iTagSymbologyDiffers);

    matchtest::Outcome o = match(*lineFeature("TAGS.Red Tag"), *mixed);
    EXPECT_FALSE(o.match);
    EXPECT_EQ(L"Tag symbology: (Multiple tag symbologies defined)", o.text);
    EXPECT_EQ(1, o.flags.biTagSymbology);
    EXPECT_EQ(1, o.score.iMatches);      // the first tag's colour
    EXPECT_EQ(1, o.score.iMismatches);

    // The flag is set before the comparison stops, so a caller that wants no text can still see
    // which check failed.
    matchtest::Outcome stopped = match(*lineFeature("TAGS.Red Tag"), *mixed, true);
    EXPECT_FALSE(stopped.match);
    EXPECT_EQ(1, stopped.flags.biTagSymbology);
    EXPECT_EQ(L"", stopped.text);   // stopping comes before the text
}

}
