// The Set tools with the feature table editor open: active settings from a feature,
// features from the active settings or from an element, an element from a feature.
#include <cstring>
#include <string>
#include "common/locateToolsFixture.h"
#include "host/testingDgn.h"
#include "mdlElement.h"
#include "mdlOutput.h"
#include "toolsLocate.h"
#include "toolsSet.h"

namespace locatetools {

// Exercises the four Set modes: active settings from a feature, a feature from the active settings
// or from an element, and an element from a feature. A test selects rows in the editor's list,
// sets the mode and either starts the tool and gives a data point or calls
// toolsSet_elementAndFeature directly. The mode and the selected rows are shared through gSettings
// and the list, so both have to be in place before the tool runs. Results are read from the
// feature forest, from the element in the file and from the host's boxes and messages.
class SetTools : public Tools
{
protected:
    // the Set tool of the mode, started as its key-in does
    static hostTesting::ToolRecord start(int mode)
    {
        // The command takes its mode from the settings, so it has to be stored first. The record
        // is returned by value and keeps the state right after the start even when the tool ends
        // later.
        gSettings.dialog.feature.iSettingsMode = mode;
        cmd_quillmarsh_tools_set(L"");
        return hostTesting::tool();
    }
    LevelId levelOf(UInt32 pos) const
    {
        // The element is read again from the model, so the level is the one actually written.
        // Using the old position relies on the tool rewriting the element in place.
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        LevelId level = 0;
        mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
        return level;
    }
};

// A group gives a box and no active settings, while a feature gives a message with its full name.
// After the successful data point the tool ends by itself.
TEST_F(SetTools, ActiveSettingsComeFromAFeatureNotAGroup)
{
    select({"Kerbs"});
    ASSERT_EQ(hostTesting::ToolRecord::Primitive, start(TOOLSSET_MODE_ActiveFromFeature).kind);
    ASSERT_TRUE(hostTesting::dataPoint());
    EXPECT_EQ(std::vector<std::wstring>{L"The selected item is a group. Please select a feature."},
              boxes(MSGBOX_OK_97));

    select({"Kerb"});
    // The first half has already used the host's log, so it is cleared to leave a single message
    // to count.
    hostTesting::clearEvents();
    ASSERT_EQ(hostTesting::ToolRecord::Primitive, start(TOOLSSET_MODE_ActiveFromFeature).kind);
    ASSERT_TRUE(hostTesting::dataPoint());
    const auto shown = messageCentre();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Active Settings set for 'ROADS.Kerbs.Kerb'", shown[0].text);
    EXPECT_EQ(OUTPUTMESSAGE_PRIORITY_Temporary, int(shown[0].number));
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
}

// Both directions ask before they change more than one feature, and the number in the text is the
// number of selected rows. Cancel has to leave the table unmodified and the features as they were.
TEST_F(SetTools, SeveralFeaturesAreAskedAboutFirst)
{
    select({"Kerb", "Kerb Dashed", "Centre Line"});
    ASSERT_EQ(hostTesting::ToolRecord::Primitive, start(TOOLSSET_MODE_FeatureFromActive).kind);
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    ASSERT_TRUE(hostTesting::dataPoint());
    EXPECT_EQ(std::vector<std::wstring>{L"Apply Active Settings to selected features (3) ?"},
              boxes(MSGBOX_OKCANCEL_13));
    EXPECT_FALSE(tableModified("ROADS"));

    const UInt32 line = addLine(text, 1, 0);
    select({"Kerb", "Centre Line"});
    // The question of the first half is dropped here, since the comparison below expects exactly
    // one.
    hostTesting::clearMessageBoxes();
    gSettings.dialog.feature.iSettingsMode = TOOLSSET_MODE_FeatureFromElement;
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, toolsSet_elementAndFeature(gSettings.featureForest, line, model, true));
    EXPECT_EQ(std::vector<std::wstring>{L"Apply element symbology to (2) selected features ?"},
              boxes(MSGBOX_OKCANCEL_13));
    EXPECT_EQ(1u, boxes(MSGBOX_OK_97).size());   // no row chosen
    EXPECT_STREQ("KERB", find("Kerb")->dialog.required.cLevelNameA);
}

// A group and a feature are selected together. The group is refused with a box, but the run goes
// on and still sets the feature, and the status is 0.
TEST_F(SetTools, FeaturesTakeTheElementsSymbologyAndKeepTheirNames)
{
    // 130 characters make a name long enough to show shortening if the whole record were copied
    // over the feature and the name not put back in full.
    const std::string longName(130, 'N');
    Feature* door = find("Door");
    std::strcpy(door->dialog.cNameA, longName.c_str());
    featureTable_initialise();
    const UInt32 line = addLine(text, 4, 1);
    select({"Kerbs", longName});
    gSettings.dialog.feature.iSettingsMode = TOOLSSET_MODE_FeatureFromElement;
    // Two rows are selected, so the question about several features comes up and needs an OK
    // before anything is changed.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(0, toolsSet_elementAndFeature(gSettings.featureForest, line, model, true));
    EXPECT_EQ(std::vector<std::wstring>{L"The currently selected feature is a group. Groups can not be used with the "
                                        L"'Set' tools."},
              boxes(MSGBOX_OK_97));
    // a cell feature set from a line takes the whole record, but keeps its whole name
    EXPECT_EQ(longName, door->dialog.cNameA);
    // The type changes along with the symbology: the cell feature Door becomes linear because it
    // was set from a line.
    EXPECT_EQ(QXFEATURE_TYPE_Linear, door->dialog.iType);
    EXPECT_EQ(4u, door->dialog.required.iColour);
    EXPECT_STREQ("TEXT", door->dialog.required.cLevelNameA);
    EXPECT_NE('\0', door->dialog.cKeyinA[0]);
    EXPECT_TRUE(tableModified("BUILDINGS"));
}

// Several rows may be selected, but an element can take only one feature, so the first row decides
// and no question is asked.
TEST_F(SetTools, AnElementIsRewrittenWithTheFirstSelectedFeatureOnly)
{
    const UInt32 line = addLine(text, 1, 0);
    select({"Kerb", "Centre Line"});
    ASSERT_EQ(hostTesting::ToolRecord::Modify, start(TOOLSSET_MODE_ElementFromFeature).kind);
    // The Set tool shares the locate machinery and registers its own function there; the data
    // point below reaches the element through it.
    EXPECT_EQ(toolsSet_elementAndFeature, toolsLocate_getLocateFuncP());
    hostTesting::setCursor(line);
    ASSERT_TRUE(hostTesting::dataPoint());
    // Kerb's level, not Centre Line's
    EXPECT_EQ(kerb, levelOf(line));
    EXPECT_TRUE(boxes(MSGBOX_OK_97).empty());

    // a group stops the tool
    select({"Kerbs", "Kerb"});
    const UInt32 other = addLine(text, 1, 0, 5000);
    // Kerbs is now the first selected row, and the tool does not go on to Kerb behind it. The
    // element has to keep its level.
    EXPECT_EQ(32768, toolsSet_elementAndFeature(gSettings.featureForest, other, model, true));
    EXPECT_EQ(text, levelOf(other));
}

// Without the edit right the two modes that change a feature fall back to mode 0, which only reads
// one, and start its tool with message 23. Without the editor no tool starts, but the chosen mode
// stays.
TEST_F(SetTools, EditingRightsAndTheEditorDecideTheTool)
{
    select({"Kerb"});
    struct Case
    {
        const char* what;
        int         mode;
        UInt32      rights;
        bool        editorOpen;
        hostTesting::ToolRecord::Kind kind;
        int         commandMessage;
        int         modeAfter;
    };
    const Case cases[] = {
        {"element from feature", TOOLSSET_MODE_ElementFromFeature, USERS_RIGHT_EditStandard, true,
         hostTesting::ToolRecord::Modify, 24, 3},
        {"feature from element", TOOLSSET_MODE_FeatureFromElement, USERS_RIGHT_EditStandard, true,
         hostTesting::ToolRecord::Modify, 16, 2},
        {"feature from element, no right", TOOLSSET_MODE_FeatureFromElement, 0, true,
         hostTesting::ToolRecord::Primitive, 23, 0},
        {"feature from active, no right", TOOLSSET_MODE_FeatureFromActive, 0, true,
         hostTesting::ToolRecord::Primitive, 23, 0},
        {"without the editor", TOOLSSET_MODE_ElementFromFeature, USERS_RIGHT_EditStandard, false,
         hostTesting::ToolRecord::None, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.currentUser.iRights = c.rights;
        // The case without the editor has to be the last one, because the editor is not opened
        // again. The rows are taken off the list box before they are freed.
        if (!c.editorOpen)
            if (MSDialog* editor = fteDialog_getDBP())
            {
                RawItemHdr* list = fteDialog_getListBoxP();
                if (ListModel* shown = mdlDialog_listBoxGetListModelP(list))
                {
                    mdlDialog_listBoxSetListModelP(list, nullptr, 1);
                    mdlListModel_destroy(shown, true);
                }
                mdlWindow_close(editor, 0);
            }
        const hostTesting::ToolRecord tool = start(c.mode);
        EXPECT_EQ(c.kind, tool.kind);
        EXPECT_EQ(c.commandMessage, tool.commandMessage);
        EXPECT_EQ(c.modeAfter, gSettings.dialog.feature.iSettingsMode);
        // Ends the tool of this case, so that the last one, which expects no tool at all, doesn't
        // find an earlier one still running.
        mdlState_startDefaultCommand();
    }
}

// Each key-in stores its mode, 0 to 3, and queues the one Set command, which reads the mode when
// it runs.
TEST_F(SetTools, TheModeKeyinsQueueTheSetTool)
{
    struct Case
    {
        void (*keyin)(const MSWChar*);
        int mode;
    };
    const Case cases[] = {{cmd_quillmarsh_tools_set_activefromfeature, 0},
                          {cmd_quillmarsh_tools_set_featurefromactive, 1},
                          {cmd_quillmarsh_tools_set_featurefromelement, 2},
                          {cmd_quillmarsh_tools_set_elementfromfeature, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        hostTesting::clearEvents();
        c.keyin(L"");
        EXPECT_EQ(c.mode, gSettings.dialog.feature.iSettingsMode);
        EXPECT_EQ(std::vector<UInt64>{TOOLSSET_CMD_Set}, queued());
    }
}

} // namespace locatetools

namespace locatetools {

// A picked element gets a box that names the likely cause, while a run over a selection set speaks
// of some elements. Both return 0, so the failure shows in the box and the unchanged level.
TEST_F(SetTools, ARewriteThatFailsIsReportedByHowTheElementWasChosen)
{
    const UInt32 line = addLine(text, 1, 0);
    select({"Kerb"});
    gSettings.dialog.feature.iSettingsMode = TOOLSSET_MODE_ElementFromFeature;
    // The line is drawn before the file becomes read-only, since it could not be added afterwards.
    hostTesting::setFileReadOnly(file, true);
    struct Case
    {
        const char*  what;
        bool         single;
        std::wstring box;
    };
    const Case cases[] = {
        {"picked", true,
         L"WARNING: The element could not be rewritten. Please ensure that the active design file is not opened as "
         L"read-only."},
        {"from the selection set", false,
         L"Some elements could not be changed. Try each element individually to determine what the problem is."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(0, toolsSet_elementAndFeature(gSettings.featureForest, line, model, c.single));
        EXPECT_EQ(std::vector<std::wstring>{c.box}, boxes(MSGBOX_OK_97));
        EXPECT_EQ(text, levelOf(line));
    }
    // The loop uses EXPECT throughout, so this line is reached and the file made writable again
    // even when a case fails.
    hostTesting::setFileReadOnly(file, false);
}

} // namespace locatetools
