// Tag-set definitions in the file's tag-set table and tag elements attached to elements:
// definitions, placing and reading tags, and both forms of the design file.
#include <cwchar>
#include <fstream>
#include <sstream>
#include "host/test_dgn_fixture.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlTag.h"

namespace {

// Builds a definition with an empty default value, an id of 0 and the name plus "?" as its prompt,
// so "MAKER" prompts with "MAKER?". Callers fill in a default value afterwards where they need
// one.
DgnTagDefinition tagDef(const wchar_t* name, int type, UInt16 props = 0)
{
    DgnTagDefinition d{};
    std::wcsncpy(d.name, name, TAG_NAME_MAX);
    std::wcsncpy(d.prompt, (std::wstring(name) + L"?").c_str(), TAG_PROMPT_MAX);
    d.propsMask = props;
    d.value.type = type;
    return d;
}

DgnTagValue textValue(const wchar_t* text)
{
    DgnTagValue v{};
    v.type = MS_TAGTYPE_CHAR;
    std::wcsncpy(v.stringValue, text, TAG_STRING_MAX);
    return v;
}

// Stores the number in all three numeric fields and lets type say which one counts. The integer
// fields drop the fraction: 0.915 is 0 in both of them.
DgnTagValue numberValue(int type, double value)
{
    DgnTagValue v{};
    v.type = type;
    v.shortValue = Int16(value);
    v.longValue = Int32(value);
    v.doubleValue = value;
    return v;
}

std::vector<std::wstring> tagNames(const DgnTagDefinition* defs, int n)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < n; ++i)
        out.push_back(defs[i].name);
    return out;
}

// One tag as mdlTag_extract reports it, plus its position in the file. The strings and values are
// copies, so they stay valid after the element chain is freed.
struct ReadTag
{
    std::wstring set, tag;
    bool         displayed = false;
    DgnTagValue  value{};
    DPoint3d     origin{};
    RotMatrix    rotation{};
    TextSizeParam size{};
    TextParamWide params{};
    ElementId    target = 0;
    UInt32       filePos = 0;
};

// Each test starts with two sets in model3d: DOOR with five tags of mixed types and ROOM with one.
// The helpers place tags by the target's element id and read them back by its file position.
class Tags : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // The order matters: ids are given by position from 1, so COUNT is 3, and the tests index
        // the definitions in this order. NOTE is the one tag whose definition hides it.
        DgnTagDefinition door[] = {tagDef(L"WIDTH", MS_TAGTYPE_DOUBLE), tagDef(L"MAKER", MS_TAGTYPE_CHAR),
                                   tagDef(L"COUNT", MS_TAGTYPE_LINT), tagDef(L"NOTE", MS_TAGTYPE_CHAR, TAG_PROP_DISPLAY_OFF),
                                   tagDef(L"SIZE", MS_TAGTYPE_SINT)};
        // Defaults that a tag takes when it is placed without a value. The other definitions keep
        // the zeroed value from tagDef.
        std::wcscpy(door[1].value.stringValue, L"ACME");
        door[2].value.longValue = 7;
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its sets.
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"DOOR", L"Door report", door, 5, model3d));
        DgnTagDefinition room[] = {tagDef(L"NUMBER", MS_TAGTYPE_LINT)};
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"ROOM", nullptr, room, 1, model3d));
    }

    // Tags name their target by element id while addLine returns a file position; this turns the
    // one into the other. A null model means model3d.
    ElementId idAt(UInt32 pos, DgnModelRefP model = nullptr)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model ? model : model3d, pos));
        return mdlElement_getID(&el);
    }

    // Creates a tag and adds it to model3d, returning its file position, where 0 means that it was
    // not added. A null value takes the definition's default, and a null displayed takes the
    // definition's display setting.
    UInt32 addTag(const wchar_t* set, const wchar_t* tag, const DgnTagValue* value, ElementId target,
                  DPoint3d origin = {1, 2, 3}, const bool* displayed = nullptr)
    {
        MSElement el;
        TextSizeParam size{2.5, 4.0, 0, {}};
        TextParamWide params{};
        params.font = 3;
        params.just = 7;
        // A quarter turn about z. It differs from its own transpose, so swapped rows and columns
        // would show when it is read back.
        RotMatrix rot{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_EQ(SUCCESS, mdlTag_create(&el, nullptr, set, tag, value, target, &origin, &rot, &size, &params, displayed, model3d));
        return mdlElement_addByModelRef(&el, model3d);
    }

    /* every tag of the element at the position, read back */
    std::vector<ReadTag> tagsOf(UInt32 pos, DgnModelRefP model = nullptr)
    {
        model = model ? model : model3d;
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        MSElementDescr* chain = nullptr;
        // Starts at -1, a count no chain can have, so a call that leaves it unset fails the
        // comparison below.
        int n = -1;
        EXPECT_EQ(SUCCESS, mdlTag_getElementTags(&chain, &n, &el, model));
        std::vector<ReadTag> out;
        for (MSElementDescr* d = chain; d; d = d->h.next)
        {
            ReadTag t;
            // One more than the longest name, for the terminating zero.
            MSWChar set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
            EXPECT_EQ(SUCCESS, mdlTag_extract(set, tag, &t.displayed, &t.value, &t.origin, &t.rotation, &t.size, &t.params,
                                              &t.target, &d->el, model));
            t.set = set, t.tag = tag;
            // Comparable with what addTag returned, which lets a test check the order of the tags
            // as well as their contents.
            t.filePos = elementRef_getFilePos(d->h.elementRef);
            out.push_back(t);
        }
        EXPECT_EQ(int(out.size()), n);
        // The caller owns the chain. By now everything needed from it has been copied into out.
        mdlElmdscr_freeAll(&chain);
        return out;
    }
};

TEST_F(Tags, SetDefinitionsKeepTheirOrderAndAreFoundIgnoringCase)
{
    DgnTagDefinition* defs = nullptr;
    int n = 0;
    MSWChar report[512] = L"untouched";
    // The set was created as "DOOR"; asking for "door" must find the same one.
    ASSERT_EQ(SUCCESS, mdlTag_getSetDef(&defs, &n, report, L"door", model3d));
    EXPECT_EQ((std::vector<std::wstring>{L"WIDTH", L"MAKER", L"COUNT", L"NOTE", L"SIZE"}), tagNames(defs, n));
    EXPECT_STREQ(L"Door report", report);
    // SetUp left every id at 0, so the numbers 1 to 5 were given when the set was created.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(i + 1, defs[i].id);
    EXPECT_STREQ(L"ACME", defs[1].value.stringValue);
    EXPECT_EQ(7, defs[2].value.longValue);
    EXPECT_EQ(TAG_PROP_DISPLAY_OFF, defs[3].propsMask);
    EXPECT_STREQ(L"MAKER?", defs[1].prompt);
    // The definitions are allocated by mdlTag_getSetDef and released by the caller, with the count
    // that came with them.
    mdlTag_freeTagDefs(defs, n);

    /* an unknown set leaves the outputs alone */
    defs = reinterpret_cast<DgnTagDefinition*>(&n);
    // A marker value: the failed lookup must not reset it to 0.
    n = 42;
    EXPECT_NE(SUCCESS, mdlTag_getSetDef(&defs, &n, nullptr, L"WINDOW", model3d));
    EXPECT_EQ(42, n);

    /* the set list of the file shows both */
    StringList* names = mdlTagSet_getNameList(model3d);
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(2, mdlStringList_size(names));
    // The list belongs to the caller as well.
    mdlStringList_destroy(names);
}

TEST_F(Tags, SetDefinitionsThatCannotBeMadeAreRefused)
{
    // A valid definition. In the cases that use it, the refusal must come from the name, the count
    // or an already defined set.
    DgnTagDefinition one[] = {tagDef(L"A", MS_TAGTYPE_CHAR)};
    // The names differ in case alone, which makes them the same tag.
    DgnTagDefinition twice[] = {tagDef(L"A", MS_TAGTYPE_CHAR), tagDef(L"a", MS_TAGTYPE_LINT)};
    DgnTagDefinition badType[] = {tagDef(L"A", 7)};
    DgnTagDefinition unnamed[] = {tagDef(L"", MS_TAGTYPE_CHAR)};
    // One character over the limit, the shortest name that is too long.
    const std::wstring longName(TAG_NAME_MAX + 1, L'N');
    struct Case
    {
        const char*             what;
        const MSWChar*          set;
        const DgnTagDefinition* defs;
        int                     n;
    } cases[] = {
        {"null name", nullptr, one, 1},
        {"empty name", L"", one, 1},
        {"name too long", longName.c_str(), one, 1},
        {"no definitions", L"NEW", one, 0},
        {"null definitions", L"NEW", nullptr, 1},
        {"set already defined", L"Door", one, 1},
        {"two tags of one name", L"NEW", twice, 2},
        {"unknown value type", L"NEW", badType, 1},
        {"unnamed tag", L"NEW", unnamed, 1},
    };
    // All cases run even if one fails, and the label tells which one it was.
    for (const Case& c : cases)
        EXPECT_NE(SUCCESS, mdlTag_createSetDef(c.set, nullptr, c.defs, c.n, model3d)) << c.what;
    DgnTagDefinition* defs = nullptr;
    int n = 0;
    // Four of the refused calls used the name NEW with bad definitions or none. Not finding it
    // shows that no half-made set was left behind.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_getSetDef(&defs, &n, nullptr, L"NEW", model3d));
    ASSERT_EQ(SUCCESS, mdlTag_getSetDef(&defs, &n, nullptr, L"DOOR", model3d));
    // Still the five from SetUp: the refused call for "Door" did not replace them with its single
    // definition.
    EXPECT_EQ(5, n);
    mdlTag_freeTagDefs(defs, n);
}

TEST_F(Tags, TagsAreFoundOnTheirElementInFileOrderWithWhatTheyWereMadeWith)
{
    UInt32 door = addLine({0, 0, 0}, {10, 0, 0});
    UInt32 other = addLine({0, 5, 0}, {10, 5, 0});
    ElementId doorId = idAt(door), otherId = idAt(other);
    DgnTagValue maker = textValue(L"Smith & \"Sons\"");
    DgnTagValue width = numberValue(MS_TAGTYPE_DOUBLE, 0.915);
    DgnTagValue size = numberValue(MS_TAGTYPE_SINT, -12);
    bool shown = true;
    UInt32 t1 = addTag(L"DOOR", L"WIDTH", &width, doorId);
    // Placed between the door's tags but on the other line, so reading the door has to skip it.
    UInt32 t2 = addTag(L"ROOM", L"NUMBER", nullptr, otherId);
    // Set and tag are given in lower case, and the origin differs from addTag's default so that it
    // can be recognised below.
    UInt32 t3 = addTag(L"door", L"maker", &maker, doorId, {4, 5, 6});
    UInt32 t4 = addTag(L"DOOR", L"NOTE", nullptr, doorId);            /* hidden by its definition */
    UInt32 t5 = addTag(L"DOOR", L"SIZE", &size, doorId, {0, 0, 0}, &shown);
    UInt32 t6 = addTag(L"DOOR", L"COUNT", nullptr, doorId);           /* the definition's default */
    // A position of 0 would mean that a tag was not added, and the order check below would then
    // mean nothing.
    ASSERT_TRUE(t1 && t2 && t3 && t4 && t5 && t6);

    std::vector<ReadTag> tags = tagsOf(door);
    // Must stop the test on failure, since the lines below index up to tags[4].
    ASSERT_EQ(5u, tags.size());
    EXPECT_EQ((std::vector<UInt32>{t1, t3, t4, t5, t6}),
              (std::vector<UInt32>{tags[0].filePos, tags[1].filePos, tags[2].filePos, tags[3].filePos, tags[4].filePos}));
    EXPECT_EQ(L"DOOR", tags[1].set);   /* the names as defined */
    EXPECT_EQ(L"MAKER", tags[1].tag);
    EXPECT_EQ(MS_TAGTYPE_CHAR, tags[1].value.type);
    EXPECT_STREQ(L"Smith & \"Sons\"", tags[1].value.stringValue);
    EXPECT_EQ(MS_TAGTYPE_DOUBLE, tags[0].value.type);
    EXPECT_DOUBLE_EQ(0.915, tags[0].value.doubleValue);
    EXPECT_EQ(-12, tags[3].value.shortValue);
    // Tag t6 was placed without a value, so this 7 comes from the definition of COUNT.
    EXPECT_EQ(7, tags[4].value.longValue);
    // Only NOTE is hidden. It was placed without a display flag and so follows its definition.
    EXPECT_EQ((std::vector<bool>{true, true, false, true, true}),
              (std::vector<bool>{tags[0].displayed, tags[1].displayed, tags[2].displayed, tags[3].displayed, tags[4].displayed}));
    for (const ReadTag& t : tags)
        EXPECT_EQ(doorId, t.target);
    EXPECT_DOUBLE_EQ(4, tags[1].origin.x);
    EXPECT_DOUBLE_EQ(6, tags[1].origin.z);
    EXPECT_DOUBLE_EQ(2.5, tags[1].size.width);
    EXPECT_DOUBLE_EQ(4.0, tags[1].size.height);
    EXPECT_DOUBLE_EQ(-1, tags[1].rotation.form3d[0][1]);
    EXPECT_DOUBLE_EQ(1, tags[1].rotation.form3d[1][0]);
    EXPECT_EQ(3u, tags[1].params.font);
    EXPECT_EQ(7, tags[1].params.just);

    std::vector<ReadTag> room = tagsOf(other);
    ASSERT_EQ(1u, room.size());
    EXPECT_EQ(L"NUMBER", room[0].tag);

    /* an element without tags, and one not yet in a file */
    UInt32 bare = addLine({0, 9, 0}, {1, 9, 0});
    EXPECT_TRUE(tagsOf(bare).empty());
    MSElement fresh;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    mdlLine_create(&fresh, nullptr, pts);
    // Starts as a non-null address, so the nullptr check below proves that the call sets the chain
    // even when there is nothing to return. Having no tags counts as success, with n at 0.
    MSElementDescr* chain = reinterpret_cast<MSElementDescr*>(&fresh);
    int n = -1;
    EXPECT_EQ(SUCCESS, mdlTag_getElementTags(&chain, &n, &fresh, model3d));
    EXPECT_EQ(0, n);
    EXPECT_EQ(nullptr, chain);
}

TEST_F(Tags, DeletedMovedAndUndoneTagsFollowTheFile)
{
    UInt32 a = addLine({0, 0, 0}, {10, 0, 0});
    UInt32 b = addLine({0, 5, 0}, {10, 5, 0});
    ElementId aId = idAt(a), bId = idAt(b);
    DgnTagValue v = textValue(L"first");
    UInt32 t1 = addTag(L"DOOR", L"MAKER", &v, aId);
    UInt32 t2 = addTag(L"DOOR", L"WIDTH", nullptr, aId);
    ASSERT_EQ(2u, tagsOf(a).size());

    /* deleted: gone; undone: back */
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, t1));
    // Takes both the element as read and its position, hence the read just before.
    ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(&el, t1, false));
    // Asserted because the next line indexes the first tag.
    ASSERT_EQ(1u, tagsOf(a).size());
    EXPECT_EQ(L"WIDTH", tagsOf(a)[0].tag);
    // Takes back the delete, the latest change made to the file.
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(2u, tagsOf(a).size());

    /* a tag made again for another element and rewritten moves there */
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, t2));
    MSElement moved;
    DgnTagValue w = numberValue(MS_TAGTYPE_DOUBLE, 2.0);
    DPoint3d at{0, 0, 0};
    // The old tag is passed in as the second argument and the new target is bId. Rotation, size,
    // text parameters and display flag may all be null; the origin may not, as the refusal test
    // shows.
    ASSERT_EQ(SUCCESS, mdlTag_create(&moved, &el, L"DOOR", L"WIDTH", &w, bId, &at, nullptr, nullptr, nullptr, nullptr, model3d));
    // Replaces the tag at t2 instead of adding another, so line a loses it and line b gains it.
    ASSERT_NE(0u, mdlElement_rewrite(&moved, &el, t2));
    std::vector<ReadTag> onA = tagsOf(a), onB = tagsOf(b);
    ASSERT_EQ(1u, onA.size());
    EXPECT_EQ(L"MAKER", onA[0].tag);
    ASSERT_EQ(1u, onB.size());
    EXPECT_DOUBLE_EQ(2.0, onB[0].value.doubleValue);
}

TEST_F(Tags, TagsThatCannotBeMadeOrReadAreRefused)
{
    MSElement el;
    DPoint3d at{0, 0, 0};
    // WIDTH is defined as a double, so a long integer value does not fit it.
    DgnTagValue wrongType = numberValue(MS_TAGTYPE_LINT, 3);
    // An unknown set and, in the next call, an unknown tag in a known set give the same NOTFOUND.
    // Bad arguments for a known tag give BADARG.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_create(&el, nullptr, L"WINDOW", L"WIDTH", nullptr, 0, &at, nullptr, nullptr, nullptr, nullptr, model3d));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_create(&el, nullptr, L"DOOR", L"HEIGHT", nullptr, 0, &at, nullptr, nullptr, nullptr, nullptr, model3d));
    EXPECT_EQ(MDLERR_BADARG, mdlTag_create(&el, nullptr, L"DOOR", L"WIDTH", &wrongType, 0, &at, nullptr, nullptr, nullptr, nullptr, model3d));
    // The value is null in this call, which is allowed; the missing origin is what gets it
    // refused.
    EXPECT_EQ(MDLERR_BADARG, mdlTag_create(&el, nullptr, L"DOOR", L"WIDTH", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, model3d));

    /* reading: another element type, and a tag whose set the file does not define */
    UInt32 line = addLine({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, line));
    // Every output may be null, as the next extract also relies on for all but one, so what is
    // refused here is the line element itself.
    EXPECT_EQ(MDLERR_BADARG, mdlTag_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el, model3d));
    // A good tag that is never written to the file. It is used to read the same element against
    // two different files.
    ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, L"DOOR", L"WIDTH", nullptr, idAt(line), &at, nullptr, nullptr, nullptr, nullptr, model3d));
    DgnFileP other = nullptr;
    // The new file has no DOOR set. A tag's names are looked up in the file of the model passed
    // in, so the same element cannot be read through otherModel.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&other, dgntest::wide(dir / "other.dgn").c_str(), true));
    DgnModelRefP otherModel = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&otherModel, other, 0));
    // The marker text must survive, since a failed extract may not write to its outputs.
    MSWChar set[TAG_NAME_MAX + 1] = L"untouched";
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_extract(set, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el, otherModel));
    EXPECT_STREQ(L"untouched", set);
    mdlDgnFileObj_free(&other);
}

TEST_F(Tags, ChangingADefinitionKeepsItsNameIdAndThePlacedValues)
{
    UInt32 line = addLine({0, 0, 0}, {1, 0, 0});
    // Placed with the default 7 while COUNT is still a long integer; the end of the test checks
    // that this tag does not change.
    UInt32 tag = addTag(L"DOOR", L"COUNT", nullptr, idAt(line));
    ASSERT_NE(0u, tag);

    DgnTagDefinition def{};
    ASSERT_EQ(SUCCESS, mdlTag_getTagDef(&def, L"door", L"count", model3d));
    EXPECT_EQ(3, def.id);
    EXPECT_EQ(MS_TAGTYPE_LINT, def.value.type);
    // Name and id are deliberately different from those of COUNT. The definition to change is
    // chosen by the set and tag arguments, and these two members must have no effect.
    DgnTagDefinition changed = tagDef(L"IGNORED", MS_TAGTYPE_CHAR);
    std::wcscpy(changed.value.stringValue, L"many");
    changed.id = 99;
    ASSERT_EQ(SUCCESS, mdlTag_setTagDef(&changed, L"DOOR", L"COUNT", model3d));
    ASSERT_EQ(SUCCESS, mdlTag_getTagDef(&def, L"DOOR", L"COUNT", model3d));
    EXPECT_STREQ(L"COUNT", def.name);
    EXPECT_EQ(3, def.id);
    // The value type and the default do change, here from the long integer 7 to the text "many".
    EXPECT_EQ(MS_TAGTYPE_CHAR, def.value.type);
    EXPECT_STREQ(L"many", def.value.stringValue);
    // Confirms that the name inside the struct was not taken over as a rename or as a new tag.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_getTagDef(&def, L"DOOR", L"IGNORED", model3d));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlTag_setTagDef(&changed, L"DOOR", L"HEIGHT", model3d));

    std::vector<ReadTag> tags = tagsOf(line);
    ASSERT_EQ(1u, tags.size());
    EXPECT_EQ(L"COUNT", tags[0].tag);
    // A placed tag carries its own type and value, so it stays a long integer although its
    // definition is now text.
    EXPECT_EQ(MS_TAGTYPE_LINT, tags[0].value.type);
    EXPECT_EQ(7, tags[0].value.longValue);
    /* new tags take the new default */
    DgnTagValue wrong = numberValue(MS_TAGTYPE_LINT, 1);
    MSElement el;
    DPoint3d at{0, 0, 0};
    EXPECT_EQ(MDLERR_BADARG, mdlTag_create(&el, nullptr, L"DOOR", L"COUNT", &wrong, 0, &at, nullptr, nullptr, nullptr, nullptr, model3d));
}

/* Definitions and tags outlive the file: saved and opened again, and through the text form. */
TEST_F(Tags, DefinitionsAndTagsRoundTripThroughBothFileForms)
{
    UInt32 line = addLine({0, 0, 0}, {10, 0, 0});
    // A letter outside ASCII and embedded quotes, which the text form has to encode and escape.
    DgnTagValue maker = textValue(L"Zoë \"Z\" Ltd");
    DgnTagValue width = numberValue(MS_TAGTYPE_DOUBLE, 0.915);
    addTag(L"DOOR", L"MAKER", &maker, idAt(line));
    addTag(L"DOOR", L"WIDTH", &width, idAt(line));
    std::vector<ReadTag> before = tagsOf(line);
    ASSERT_EQ(2u, before.size());

    std::wstring saved = dgntest::wide(dir / "saved.dgn");
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(file, saved.c_str(), 0));
    // The conversions form a chain: saved.dgn to text1, text1 to compound2, compound2 to text2.
    std::string text1 = (dir / "saved.dgn.txt").string(), text2 = (dir / "again.dgn.txt").string();
    std::string compound2 = (dir / "again.dgn").string(), err;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((dir / "saved.dgn").string(), text1, &err)) << err;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(text1, compound2, &err)) << err;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(compound2, text2, &err)) << err;
    // Binary mode, so the comparison below sees the exact bytes with no newline translation.
    auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string text = slurp(text1);
    // Equal text before and after a trip through the other form shows that nothing the text form
    // holds was lost or reordered.
    EXPECT_EQ(text, slurp(text2));
    EXPECT_NE(std::string::npos, text.find("table tag-set id=1 name=\"DOOR\""));
    /* a text value is readable in the text form */
    EXPECT_NE(std::string::npos, text.find("text=\"Zoë \\\"Z\\\" Ltd\"")) << text;

    // Checks the directly saved file and the one rebuilt from text in the same way.
    for (const std::wstring& path : {saved, dgntest::wide(compound2)})
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&f, path.c_str(), true));
        DgnModelRefP m = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m, f, 0));
        DgnTagDefinition* defs = nullptr;
        int n = 0;
        ASSERT_EQ(SUCCESS, mdlTag_getSetDef(&defs, &n, nullptr, L"DOOR", m));
        EXPECT_EQ((std::vector<std::wstring>{L"WIDTH", L"MAKER", L"COUNT", L"NOTE", L"SIZE"}), tagNames(defs, n));
        EXPECT_STREQ(L"ACME", defs[1].value.stringValue);
        mdlTag_freeTagDefs(defs, n);
        // The position from the original file is used again here, so both copies must keep the
        // line at the same place.
        std::vector<ReadTag> after = tagsOf(line, m);
        ASSERT_EQ(2u, after.size());
        // MAKER was added first and so comes first, as tags are returned in file order.
        EXPECT_STREQ(maker.stringValue, after[0].value.stringValue);
        EXPECT_DOUBLE_EQ(0.915, after[1].value.doubleValue);
        // The target is an element id, so it has to be the same in the copy for the tag to stay on
        // its line.
        EXPECT_EQ(before[0].target, after[0].target);
        // Frees the file only after the last use of m, which was loaded from it.
        mdlDgnFileObj_free(&f);
    }
}

} // namespace
