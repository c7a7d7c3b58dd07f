// A table whose texts hold every character the format has to survive, written to a
// dictionary file, read back and written again.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "dictFixture.h"
#include "featureEdit.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "qxData.h"

namespace dictroundtriptest {

using namespace dictfixture;
using foresttest::Forest;

// the key-in as the editor keeps it: parsed, then rebuilt from the settings
void setKeyin(Feature* f, const char* typed)
{
    wchar_t wide[512];
    qxData_wideFromCp1252Field(wide, 512, typed, std::strlen(typed) + 1);
    featureKeyin_getDialogFromKeyin(&f->dialog, wide, false, false, false, nullptr, nullptr);
    featureKeyin_getKeyinFromDialog(&f->dialog, f->dialog.cKeyinA);
}

TEST(DictRoundTrip, AwkwardTextsComeBackAndTheFileIsWrittenTheSame)
{
    hostTesting::clearMessageBoxes();
    gSettings.graphicsMode = true;
    const std::string awkward = "Kerb; edge, no. 7 \"q\" \\\"b\\\" \xE9\xFC\x80";
    Forest forest;
    Feature* root = forest.table("Roads");
    Feature* group = Forest::group(root, (awkward + " group").c_str());
    Feature* kerb = Forest::add(group, (awkward + "\nname").c_str(), 0, QXFEATURE_TYPE_Text);
    kerb->dialog.required.iElementType = 17;
    kerb->dialog.checks.iElmTypes[17] = 1;
    kerb->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
    kerb->dialog.required.iGraphicCell = 1;
    kerb->dialog.required.iDraftScaleMode = kerb->dialog.required.iCellScaleMode = 1;
    std::strcpy(kerb->dialog.cDescrA, (awkward + "\r\ndescription").c_str());
    kerb->dialog.checks.iTextStyleRange = 1;
    std::strcpy(kerb->dialog.cTextStyleRangeA, "Notes \"A\"; v1.2");
    // names with blanks, full stops, ";" and quotes, in the key-in and in the extra info
    const char* const levelName = "Road Edge. No; \"7\"";
    const char* const fontName = "Times New Roman 1.5; \"B\"";
    kerb->dialog.checks.iLevel = 1;
    std::strcpy(kerb->dialog.required.cLevelNameA, levelName);
    kerb->dialog.checks.iTextFont = 1;
    std::strcpy(kerb->dialog.required.cFontNameA, fontName);
    kerb->dialog.checks.iLevelRange = 1;
    std::strcpy(kerb->dialog.cLevelRangeA, levelName);
    // a statement of the user's, quoted for its ";" with its quotes doubled: the stored
    // key-in holds backslash-quote pairs
    setKeyin(kerb, "tw=2.5;\n\"echo Kerb; no. 7, \"\"q\"\" \\\"\"b\\\"\" \xE9\xFC\x80\";\n");
    const std::string keyin = kerb->dialog.cKeyinA;
    ASSERT_NE(std::string::npos, keyin.find("\"echo Kerb; no. 7, \"\"q\"\" \\\"\"b\\\"\" \xE9\xFC\x80\"")) << keyin;
    forest.renumber();

    qmtest::TempFolder temp;
    FEATURE_TABLE_INFO info = tableInfo(root, (awkward + "\r\ntable").c_str());
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(temp / "a.dict").c_str(), "Acme \xE9", FDICT_FORMAT));

    Feature* target = featureTable_createList(L"Target");
    ASSERT_EQ(0, fDict_loadDictionary(target, 0, wpath(temp / "a.dict").c_str(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // both checksums hold
    Feature* groupBack = target->pFirstChild;
    ASSERT_NE(nullptr, groupBack);
    EXPECT_EQ(awkward + " group", groupBack->dialog.cNameA);
    Feature* back = groupBack->pFirstChild;
    ASSERT_NE(nullptr, back);
    // a line break inside a text is written as a blank
    EXPECT_EQ(awkward + " name", back->dialog.cNameA);
    EXPECT_EQ(awkward + " description", back->dialog.cDescrA);
    EXPECT_EQ(keyin, back->dialog.cKeyinA);
    EXPECT_EQ(1, back->dialog.checks.iTextStyleRange);
    EXPECT_STREQ("Notes \"A\"; v1.2", back->dialog.cTextStyleRangeA);
    EXPECT_STREQ(levelName, back->dialog.required.cLevelNameA);
    EXPECT_STREQ(fontName, back->dialog.required.cFontNameA);
    EXPECT_STREQ(levelName, back->dialog.cLevelRangeA);
    EXPECT_DOUBLE_EQ(2.5, back->dialog.required.dTextWidth);

    char descr[256];
    ASSERT_EQ(0, fDict_getFileInfo(wpath(temp / "a.dict").c_str(), descr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(awkward + " table", descr);   // a CR LF is one blank

    info.pRoot = target;
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(temp / "b.dict").c_str(), "Acme \xE9", FDICT_FORMAT));
    EXPECT_EQ(readBytes(temp / "a.dict"), readBytes(temp / "b.dict"));
    featureTable_destroyList(&target);
    gSettings.graphicsMode = false;
}

} // namespace dictroundtriptest
