// The one-element pick with its tags and user-data readers, and the pre-locate filters.
#include <cstring>
#include "common/locateToolsFixture.h"
#include "fteOptions.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlLocate.h"
#include "toolsLocate.h"

namespace locatetools {

using Readers = Tools;

// Checks the pick of a single element for its tags, the callbacks that copy tags and user data
// into the symbology settings, and the two pre-locate filters. The first test takes the whole path
// from toolsLocate_readTags through a data point to the message and the queued return to the
// options page. The others call the callbacks and filters directly with records filled by hand.
// The check switches in the settings decide which values a callback may write, and the filters
// depend on the search type set just before they are called.
TEST_F(Readers, AnUntaggedElementSendsTheUserBackToTheTagPage)
{
    QXLIB_SYMBOLOGYDIALOG settings{};
    settings.checks.biTagCount = settings.checks.biTagSets = 1;
    const UInt32 line = addLine(kerb, 3, 2);
    ASSERT_EQ(0, toolsLocate_readTags(&settings));
    const hostTesting::ToolRecord tool = hostTesting::tool();
    EXPECT_EQ(hostTesting::ToolRecord::Modify, tool.kind);
    EXPECT_EQ(27, tool.promptMessage);
    hostTesting::setCursor(line);
    ASSERT_TRUE(hostTesting::dataPoint());
    const auto shown = messageCentre();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Element is not tagged", shown[0].text);
    EXPECT_EQ(L"The selected element does have any attached tags.", shown[0].detail);
    EXPECT_EQ(2, shown[0].value);
    EXPECT_EQ(std::vector<UInt64>{FTEOPTIONS_CMD_ReadTags}, queued());
    // Both tag switches are on, so the count left at zero shows that an element without tags
    // writes nothing into the settings.
    EXPECT_EQ(0.0, settings.required.dTagSetCount);
}

// Only the count and value switches are on. The count 2 and the value 300 are therefore copied,
// while the set name and the tag name in the record have to be passed over.
TEST_F(Readers, TagsAreCopiedUnderTheirSwitchesOnly)
{
    QXLIB_ELEMENTSYMBOLOGY read{};
    read.dTagSetCount = 2;
    std::strcpy(read.cTagSetsA, "PIPE");
    std::strcpy(read.cTagNamesA, "DIAMETER");
    std::strcpy(read.cTagValuesA, "300");
    QXLIB_SYMBOLOGYDIALOG settings{};
    settings.checks.biTagCount = 1;
    settings.checks.biTagValues = 1;
    // An earlier value under a switch that is off shows that the callback leaves such a field
    // alone instead of clearing it.
    std::strcpy(settings.required.cTagSetsA, "KEPT");
    EXPECT_EQ(0, toolsLocate_readTagsCallback(&settings, &read, 0, model));
    EXPECT_EQ(2.0, settings.required.dTagSetCount);
    // The operator is written together with the count; the settings started out zeroed, so the 2
    // comes from the callback.
    EXPECT_EQ(2, int(settings.required.iTagSetCountOperator));
    EXPECT_STREQ("300", settings.required.cTagValuesA);
    EXPECT_STREQ("KEPT", settings.required.cTagSetsA);
    EXPECT_STREQ("", settings.required.cTagNamesA);
}

// Data of 254 bytes is kept whole and compared for equality. From 255 bytes on the stored part may
// be just the beginning, so the mode changes to starts-with; 300 bytes are cut to 255.
TEST_F(Readers, UserDataIsCutAt255BytesAndThenMatchedByItsStart)
{
    struct Case
    {
        int length;
        int kept;
        int mode;
    };
    const Case cases[] = {{10, 10, QXSYMB_USERDATA_EQUALS}, {254, 254, QXSYMB_USERDATA_EQUALS},
                          {255, 255, QXSYMB_USERDATA_STARTSWITH}, {300, 255, QXSYMB_USERDATA_STARTSWITH}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        QXLIB_ELEMENTSYMBOLOGY read{};
        read.iAttributeId = 0x5A5A;
        read.iUserDataLength = c.length;
        // The whole source buffer is filled, beyond the stated length too, so copying too many
        // bytes would leave a 'u' where the zero is expected.
        std::memset(read.cUserData, 'u', sizeof read.cUserData);
        QXLIB_SYMBOLOGYDIALOG settings{};
        settings.checks.iUserData = 1;
        settings.checks.iUserDataContents = 1;
        EXPECT_EQ(0, toolsLocate_readUserDataCallback(&settings, &read, 0, model));
        EXPECT_EQ(0x5A5A, settings.required.iAttributeId);
        EXPECT_EQ(c.kept, settings.required.iUserDataLength);
        EXPECT_EQ(c.mode, settings.required.iUserDataMatchMode);
        EXPECT_EQ('u', settings.required.cUserData[c.kept - 1]);
        // The zero stands right after the kept bytes, at index 255 for the longest case, so the
        // target needs room for 256 bytes.
        EXPECT_EQ(0, settings.required.cUserData[c.kept]);
    }
}

TEST_F(Readers, TheFiltersAcceptWhatTheirToolsMayLocate)
{
    MSElement line;
    DPoint3d  pts[2] = {{0, 0, 0}, {1000, 0, 0}};
    mdlLine_create(&line, nullptr, pts);
    MSElement named, orphan;
    DPoint3d  origin{0, 0, 0};
    mdlCell_create(&named, L"DOOR", &origin, false);
    mdlCell_create(&orphan, L"", &origin, false);
    // The shared cell is a copy of the named one with another type, so the two differ in nothing
    // but the type the filter sees.
    MSElement shared = named;
    shared.ehdr.type = SHARED_CELL_ELM;

    // Both filters have the same signature, which lets one table run them; the variables give them
    // short names for its rows.
    int (*const standard)(int, MSElement*, DgnModelRefP, UInt32, DPoint3d*, int) = toolsLocate_preLocateFilter;
    int (*const cells)(int, MSElement*, DgnModelRefP, UInt32, DPoint3d*, int) = toolsLocate_cellPreLocateFilter;
    struct Case
    {
        const char* what;
        decltype(standard) filter;
        bool        allowOrphans;
        int         action;
        MSElement*  element;
        int         answer;
    };
    // Orphan cells are cells without a name. The standard filter lets them through when the search
    // allows them or when the action is a snap. The cell filter rejects an orphan even when
    // orphans are allowed, and rejects a line except for snapping.
    const Case cases[] = {
        {"a line", standard, false, LOCATE_ACTION_Identify, &line, LOCATE_ELEMENT_ACCEPT},
        {"an orphan cell", standard, false, LOCATE_ACTION_Identify, &orphan, LOCATE_ELEMENT_REJECT},
        {"an orphan cell, allowed", standard, true, LOCATE_ACTION_AutoLocate, &orphan, LOCATE_ELEMENT_ACCEPT},
        {"an orphan cell, snapped to", standard, false, LOCATE_ACTION_Snap, &orphan, LOCATE_ELEMENT_ACCEPT},
        {"nothing read", standard, false, LOCATE_ACTION_Identify, nullptr, LOCATE_ELEMENT_ACCEPT},
        {"cells: a named cell", cells, false, LOCATE_ACTION_Identify, &named, LOCATE_ELEMENT_ACCEPT},
        {"cells: a shared cell", cells, false, LOCATE_ACTION_Identify, &shared, LOCATE_ELEMENT_ACCEPT},
        {"cells: an orphan cell", cells, true, LOCATE_ACTION_Identify, &orphan, LOCATE_ELEMENT_REJECT},
        {"cells: a line", cells, false, LOCATE_ACTION_Identify, &line, LOCATE_ELEMENT_REJECT},
        {"cells: a line, snapped to", cells, false, LOCATE_ACTION_Snap, &line, LOCATE_ELEMENT_ACCEPT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Whether orphans are allowed is not an argument of the filter but state kept by the
        // search type, so it has to be set anew before each call.
        toolsLocate_setSearchType(gSettings.supportedElementTypes, QX_SUPPORTED_ELEMENT_TYPES, c.allowOrphans, false);
        EXPECT_EQ(c.answer, c.filter(c.action, c.element, model, 0, nullptr, 0));
    }
}

} // namespace locatetools
