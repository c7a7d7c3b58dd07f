// Feature records: the stored image, table roots, settings copies, flags, type names and
// the published working copy.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "featureRecord.h"
#include "host/testing.h"
#include "mdlHeap.h"
#include "mdlResource.h"
#include "qxData.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using Image = std::vector<UInt8>;

// An image with every field holding a pattern: byte i is (i * 7 + 1) & 0xFF, links and
// reserved stretches zero.
Image patternImage()
{
    // The vector starts zeroed and the loop begins at byte 32, so the four links in front stay
    // zero. Byte 32 gets 32 * 7 + 1 = 225, and later values wrap at 256.
    Image image(sizeof(Feature));
    for (size_t i = 32; i < image.size(); ++i)
        image[i] = UInt8(i * 7 + 1);
    // Positions count from the start of the whole record, so the macros below add the 32 link
    // bytes and the offset of the nested struct to the field's own offset.
    auto clear = [&](size_t from, size_t n) { memset(image.data() + from, 0, n); };
// A field counts as reserved by its name alone: #f makes the name a string, and rfind from
// position 0 is a prefix test. The symbology starts at 32 + 14016 = 14048 and, being 11880 bytes
// long, ends at 25928, where the flags begin.
#define CLEAR_SYMB(f, o) if (std::string(#f).rfind("reserved", 0) == 0) clear(32 + 14016 + (o), sizeof(QXLIB_ELEMENTSYMBOLOGY::f));
#define CLEAR_CHECKS(f, o) if (std::string(#f).rfind("reserved", 0) == 0) clear(32 + 13148 + (o), sizeof(QXLIB_SYMBOLOGYCHECKS::f));
#define CLEAR_DIALOG(f, o) if (std::string(#f).rfind("reserved", 0) == 0) clear(32 + (o), sizeof(QXLIB_SYMBOLOGYDIALOG::f));
    QXSYMB_FIELDS_(CLEAR_SYMB)
    QXFEATURE_CHECKS_FIELDS_(CLEAR_CHECKS)
    QXFEATURE_DIALOG_FIELDS_(CLEAR_DIALOG)
#undef CLEAR_SYMB
#undef CLEAR_CHECKS
#undef CLEAR_DIALOG
    clear(25940, 4);
    return image;
}

// Image -> record -> image through the settings copies is byte for byte; the links that
// an image carries are not taken over.
TEST(FeatureImage, ImageRecordImageIsByteIdentical)
{
    const Image image = patternImage();
    // Two images are needed: this one is the input with junk links, while the one with zero links
    // is what the round trip has to give.
    Image withLinks = image;
    memset(withLinks.data(), 0xEE, 32);           // meaningless links in a stored image

    QXLIB_SYMBOLOGYDIALOG settings;
    memcpy(&settings, withLinks.data() + 32, sizeof settings);
    Feature* f = static_cast<Feature*>(dlmSystem_mdlMalloc(sizeof(Feature)));
    ASSERT_NE(f, nullptr);
    // The filler makes a byte that the copy below leaves unwritten show up as 0xEE. Fresh heap
    // memory could hold the expected value there by chance.
    memset(f, 0xEE, sizeof *f);
    featureDefine_featureFromDialog(f, &settings);
    // This must follow the call above, which zeroes flags and ids. The 12 bytes run from 25928 up
    // to 25940, where the cleared tail of the pattern starts.
    memcpy(&f->iFlags, withLinks.data() + 25928, 12);

    Feature copy = *f;
    Image back(sizeof copy);
    memcpy(back.data(), &copy, sizeof copy);
    // The expected image has zero links, so links left at the 0xEE filler would fail in the first
    // 32 bytes.
    EXPECT_EQ(back, image);

    QXLIB_SYMBOLOGYDIALOG out;
    memset(&out, 0, sizeof out);
    // The way back yields the settings part alone, so it is compared with the image from byte 32
    // on.
    featureDefine_dialogFromFeature(&out, f);
    EXPECT_EQ(memcmp(&out, image.data() + 32, sizeof out), 0);
    dlmSystem_mdlFree(f);
}

// A created record is zero everywhere no field is written.
TEST(FeatureImage, CreatedRootIsZeroOutsideItsFields)
{
    Feature* root = featureTable_createList(L"ROADS");
    ASSERT_NE(root, nullptr);
    Image image(sizeof *root);
    memcpy(image.data(), root, sizeof *root);
    // The name starts at 36, behind 32 link bytes and a four-byte type. ROADS fills 36 to 40, and
    // from 41 on, terminator included, the bytes must be zero again.
    const size_t nameEnd = 32 + 4 + 5;
    for (size_t i = 0; i < image.size(); ++i)
    {
        if (i >= 36 && i < nameEnd)
            continue;
        // 0x18 is the group bit 0x08 plus the open-folder bit 0x10. Stored little-endian it sits
        // wholly in byte 25928, and 25929 to 25931 stay zero.
        if (i == 25928)
            EXPECT_EQ(image[i], 0x18);
        else
            ASSERT_EQ(image[i], 0) << "byte " << i;
    }
    EXPECT_EQ(root->iFlags, 0x18u);
    EXPECT_EQ(root->iId, 0);
    EXPECT_EQ(root->iParentId, 0);
    EXPECT_EQ(root->dialog.iType, 0);
    EXPECT_TRUE(!root->pNext && !root->pPrevious && !root->pFirstChild && !root->pParent);
    EXPECT_STREQ(root->dialog.cNameA, "ROADS");
    EXPECT_TRUE(feature_isGroup(root));
    dlmSystem_mdlFree(root);
}

TEST(FeatureTable, RootNameIsCutToTheField)
{
    // Of the 300 characters 254 are kept, with one byte left for the terminator. The first
    // character would take two bytes in UTF-8, starting with 0xC3, so finding 0xC9 tells the two
    // encodings apart.
    std::wstring longName(300, L'N');
    longName[0] = L'\u00C9';
    Feature* root = featureTable_createList(longName.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(strlen(root->dialog.cNameA), 254u);
    EXPECT_EQ(UInt8(root->dialog.cNameA[0]), 0xC9);   // single-byte stored text
    dlmSystem_mdlFree(root);

    // A null name still gives a full root with the usual flags and an empty name.
    Feature* unnamed = featureTable_createList(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->dialog.cNameA, "");
    EXPECT_EQ(unnamed->iFlags, 0x18u);
    dlmSystem_mdlFree(unnamed);
}

// The no-element-type test covers exactly the 111 entries.
TEST(FeatureChecks, AcceptsNoElementTypeCoversExactlyTheList)
{
    QXLIB_SYMBOLOGYDIALOG d{};
    EXPECT_TRUE(feature_acceptsNoElmType(&d));
    // Neighbours of the list are set to catch a test that runs one entry too far at either end.
    d.checks.iLineSpacing = 1;                   // the switch right behind the list
    d.checks.iFillColour = 1;                    // and the one before it
    EXPECT_TRUE(feature_acceptsNoElmType(&d));
    // First entry, one in the middle and the last: a list of 111 ends at index 110.
    for (int t : {0, 17, 110})
    {
        QXLIB_SYMBOLOGYDIALOG one{};
        one.checks.iElmTypes[t] = 1;
        EXPECT_FALSE(feature_acceptsNoElmType(&one)) << t;
    }
    // Without settings there is no accepted type to find, so the answer is the same as for an
    // empty list.
    EXPECT_TRUE(feature_acceptsNoElmType(nullptr));
}

TEST(FeatureTypes, Names)
{
    struct Case { int type; const TChar* name; };
    // The table covers the gaps 4 and 5 as well as one number past each end, -1 and 11, which
    // share the fallback name.
    const Case cases[] = {
        {0, TEXT("Cell")}, {1, TEXT("Linear")}, {2, TEXT("Shape")}, {3, TEXT("Text")},
        {4, TEXT("Unknown")}, {5, TEXT("Unknown")}, {6, TEXT("Dimension")}, {7, TEXT("Note")},
        {8, TEXT("Hatch")}, {9, TEXT("3D Object")}, {10, TEXT("Any Element")}, {11, TEXT("Unknown")},
        {-1, TEXT("Unknown")}};
    // The result is copied into a string at once, because the next round overwrites the shared
    // buffer.
    for (const Case& c : cases)
        EXPECT_EQ(std::basic_string<TChar>(feature_getFeatureTypeName(c.type)), c.name) << c.type;
    // one buffer: the next call replaces the text the first returned
    TChar* first = feature_getFeatureTypeName(0);
    TChar* second = feature_getFeatureTypeName(9);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::basic_string<TChar>(first), TEXT("3D Object"));
}

TEST(FeatureFlags, AccessorsAndPredicates)
{
    Feature f{};
    featureFunc_setFlag(&f, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Selected);
    // One matching bit is enough: Selected is set and Temporary is not, yet the check for both
    // together succeeds.
    EXPECT_TRUE(featureFunc_checkFlag(&f, QXFEATURE_FLAG_Selected | QXFEATURE_FLAG_Temporary));
    EXPECT_FALSE(featureFunc_checkFlag(&f, QXFEATURE_FLAG_Temporary));
    // Toggling works bit by bit, so in one call Selected goes off and Temporary comes on, while
    // Group is left as it was.
    featureFunc_toggleFlag(&f, QXFEATURE_FLAG_Selected | QXFEATURE_FLAG_Temporary);
    EXPECT_EQ(f.iFlags, UInt32(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Temporary));
    featureFunc_clearFlag(&f, QXFEATURE_FLAG_Temporary);
    EXPECT_EQ(f.iFlags, UInt32(QXFEATURE_FLAG_Group));

    // The bits are written as numbers rather than by their constants, since they are part of the
    // stored record and must keep their values.
    struct Setter { int (*set)(Feature*, bool); UInt32 flag; };
    const Setter setters[] = {
        {featureFunc_setFlagged, 0x20}, {featureFunc_setFolderOpen, 0x10}, {featureFunc_setSelected, 0x80},
        {featureFunc_setSpecialOps, 0x100}, {featureFunc_setTemporary, 0x800}, {featureFunc_setNotFound, 0x1000}};
    for (const Setter& s : setters)
    {
        Feature g{};
        g.iFlags = 0x40000;                      // an unrelated bit stays
        EXPECT_EQ(s.set(&g, true), 0);
        EXPECT_EQ(g.iFlags, 0x40000u | s.flag);
        EXPECT_EQ(s.set(&g, false), 0);
        EXPECT_EQ(g.iFlags, 0x40000u);
        EXPECT_EQ(s.set(nullptr, true), 0);
    }

    // A dropdown needs 0x10000 together with the group bit 0x8. For hidden, one of 0x40, 0x200 or
    // 0x2000 is enough, and the last row holds bits that affect none of the three.
    struct Case { UInt32 flags; bool group, dropdown, hidden; };
    const Case cases[] = {
        {0, false, false, false},
        {0x8, true, false, false},
        {0x10000, false, false, false},          // dropdown without the group flag
        {0x10008, true, true, false},
        {0x40, false, false, true}, {0x200, false, false, true}, {0x2000, false, false, true},
        {0x4000 | 0x20 | 0x800, false, false, false},
    };
    for (const Case& c : cases)
    {
        Feature g{};
        g.iFlags = c.flags;
        EXPECT_EQ(feature_isGroup(&g), c.group) << c.flags;
        EXPECT_EQ(feature_isDropdown(&g), c.dropdown) << c.flags;
        EXPECT_EQ(feature_isHidden(&g), c.hidden) << c.flags;
    }
    EXPECT_FALSE(feature_isGroup(nullptr) || feature_isDropdown(nullptr) || feature_isHidden(nullptr));
    EXPECT_FALSE(featureFunc_checkFlag(nullptr, ~0u));
    // The results are joined by OR, so the sum is 0 just when all three calls on a null record
    // returned 0.
    EXPECT_EQ(featureFunc_setFlag(nullptr, 1) | featureFunc_clearFlag(nullptr, 1) | featureFunc_toggleFlag(nullptr, 1), 0);
}

TEST(FeatureCopies, FromDialogZeroesLinksFlagsAndIds)
{
    Feature parent{};
    Feature f{};
    // Links, flags and ids start out non-zero so that the zeroing by the copy can be seen.
    f.pParent = f.pNext = &parent;
    f.iFlags = 0xFFFF;
    f.iId = 7;
    f.iParentId = 3;
    QXLIB_SYMBOLOGYDIALOG d{};
    d.iType = QXFEATURE_TYPE_Text;
    qxData_textToCp1252Field(d.cNameA, sizeof d.cNameA, TEXT("Labels"));
    EXPECT_EQ(featureDefine_featureFromDialog(&f, &d), 0);
    EXPECT_TRUE(!f.pParent && !f.pNext);
    EXPECT_EQ(f.iFlags, 0u);
    EXPECT_EQ(f.iId, 0);
    EXPECT_EQ(f.iParentId, 0);
    EXPECT_EQ(memcmp(&f.dialog, &d, sizeof d), 0);
    // null records are ignored
    EXPECT_EQ(featureDefine_featureFromDialog(nullptr, &d), 0);
    // The calls with a null argument must leave f as the good copy above made it, which the type
    // check at the end confirms.
    EXPECT_EQ(featureDefine_featureFromDialog(&f, nullptr), 0);
    EXPECT_EQ(featureDefine_dialogFromFeature(nullptr, &f), 0);
    EXPECT_EQ(featureDefine_dialogFromFeature(&d, nullptr), 0);
    EXPECT_EQ(f.dialog.iType, QXFEATURE_TYPE_Text);
}

// The working copy published once under its record's type name reaches every nested field
// through access strings.
TEST(FeaturePublication, WorkingCopyIsReachedThroughAccessStrings)
{
    // Nested structs are looked up by type, so each struct on the way to a field needs its own
    // entry. The last path below, for example, passes through the settings, the symbology and the
    // matrix.
    const MdlResourceEntry entries[] = {
        {RTYPE_CExprType, 1, &QXLIB_SYMBOLOGYDIALOG_cexprType, 0},
        {RTYPE_CExprType, 2, &QXLIB_SYMBOLOGYCHECKS_cexprType, 0},
        {RTYPE_CExprType, 3, &QXLIB_ELEMENTSYMBOLOGY_cexprType, 0},
        {RTYPE_CExprType, 4, &QXLIB_TERMINATORSYMBOL_cexprType, 0},
        {RTYPE_CExprType, 5, &TextParamWide_cexprType, 0},
        {RTYPE_CExprType, 6, &TextSizeParam_cexprType, 0},
        {RTYPE_CExprType, 7, &LineStyleParams_cexprType, 0},
        {RTYPE_CExprType, 8, &RotMatrix_cexprType, 0},
        {RTYPE_CExprType, 9, &DPoint3d_cexprType, 0},
    };
    const MdlResourceTable resources = {entries, 9};
    MdlDescP app = hostTesting::attachApplication(L"RECORDS", &resources);
    // The set is created with the same visibility that the reads and writes below ask for.
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
    ASSERT_EQ(mdlDialog_publishComplexVariable(set, "QXLIB_SYMBOLOGYDIALOG", "symbologyDialog", &symbologyDialog), SUCCESS);

    // The working copy is a global shared with other code, so it is cleared before the test values
    // go in.
    memset(&symbologyDialog, 0, sizeof symbologyDialog);
    symbologyDialog.required.iColour = 5;
    symbologyDialog.checks.iElmTypes[17] = 1;
    symbologyDialog.required.dimNoteSymbol.iFont = 42;
    symbologyDialog.required.scale.y = 2.5;
    symbologyDialog.required.rotMatrix.form3d[1][2] = 0.5;
    struct Case { const char* access; double value; };
    const Case cases[] = {
        {"symbologyDialog.required.iColour", 5},
        {"symbologyDialog.checks.iElmTypes[17]", 1},
        {"symbologyDialog.required.dimNoteSymbol.iFont", 42},
        {"symbologyDialog.required.scale.y", 2.5},
        {"symbologyDialog.required.rotMatrix.form3d[1][2]", 0.5},
    };
    for (const Case& c : cases)
    {
        CExprValue v{};
        ASSERT_EQ(mdlCExpression_getValue(&v, nullptr, c.access, VISIBILITY_DIALOG_BOX), SUCCESS) << c.access;
        // Integer fields come back as a long and floating ones as a double. Both are brought to
        // double, which holds these small integers exactly.
        double got = v.type == CEXPR_VALUE_DOUBLE ? v.val.valDouble : double(v.val.valLong);
        EXPECT_EQ(got, c.value) << c.access;
    }
    CExprValue text{};
    text.type = CEXPR_VALUE_STRINGA;
    text.val.valStringA = "Walls";
    ASSERT_EQ(mdlCExpression_setValue(&text, "symbologyDialog.cNameA", VISIBILITY_DIALOG_BOX), SUCCESS);
    EXPECT_STREQ(symbologyDialog.cNameA, "Walls");
    // the record's texts are Windows-1252 through access strings too (the key-in text item)
    ASSERT_EQ(hostTesting::writeAccessString("symbologyDialog.cKeyinA", L"place Stra\u00dfe \u00d8"), SUCCESS);
    // The literal is split after \xdf because a hex escape takes in as many hex digits as follow,
    // and the e would become part of it.
    EXPECT_STREQ(symbologyDialog.cKeyinA, "place Stra\xdf" "e \xd8");
    std::strcpy(symbologyDialog.required.cLevelNameA, "\xc4nderung");
    std::wstring level;
    ASSERT_EQ(hostTesting::readAccessString(&level, "symbologyDialog.required.cLevelNameA"), SUCCESS);
    EXPECT_EQ(level, L"\u00c4nderung");
    // The list has 111 entries, so index 111 is the first one outside and must give an index error
    // instead of the byte behind the list.
    CExprValue none{};
    EXPECT_EQ(mdlCExpression_getValue(&none, nullptr, "symbologyDialog.checks.iElmTypes[111]", VISIBILITY_DIALOG_BOX),
              CEXPR_ERR_INDEX);

    // The symbol set is released before the application it was made under is unloaded.
    mdlCExpression_freeSet(set);
    hostTesting::unloadApplication(app, 0);
}

} // namespace
