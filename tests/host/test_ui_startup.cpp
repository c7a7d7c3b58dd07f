// What an application's start-up asks of the host beyond commands and dialogs: clipboard
// formats, native-window set-up, and the failures tests can ask the host for.
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlCExpr.h"
#include "mdlClipboard.h"
#include "mdlDialog.h"
#include "mdlNativeWindow.h"
#include "mdlResource.h"
#include "mdlSystem.h"

namespace {

// Checks what the host answers to start-up calls, and that failures a test asks for last until
// they are withdrawn. The failure switches change the state of the host and not of a single call,
// so a test turns one on, makes the call that should fail, turns it off and makes the call again.
// A switch left on could reach later tests.
TEST(StartupServices, AClipboardFormatKeepsItsIdWhateverTheCase)
{
    UInt32 listBox = mdlClipboard_registerClipboardFormat(L"Startup FTE Listbox");
    // Ids of registered clipboard formats start at 0xC000 on Windows, and 0 below means no format
    // was registered.
    EXPECT_GE(listBox, 0xC000u);
    EXPECT_EQ(listBox, mdlClipboard_registerClipboardFormat(L"startup fte LISTBOX"));
    EXPECT_NE(listBox, mdlClipboard_registerClipboardFormat(L"Startup other format"));
    EXPECT_EQ(0u, mdlClipboard_registerClipboardFormat(L""));
    EXPECT_EQ(0u, mdlClipboard_registerClipboardFormat(nullptr));

    EXPECT_EQ(SUCCESS, mdlNativeWindow_initialize(L"Startup"));
    EXPECT_EQ(MDLERR_BADARG, mdlNativeWindow_initialize(L""));
}

TEST(StartupServices, FailuresHoldUntilTakenBack)
{
    static const MdlResourceTable none = {nullptr, 0};
    hostTesting::attachApplication(L"FAILURES", &none);
    RscFileHandle file = 0;
    // The flags are set anew for every case, so the last one also takes the failures back. The two
    // access modes fail with different codes.
    struct Case
    {
        bool      readWriteFails, readOnlyFails;
        StatusInt readWrite, readOnly;
    } cases[] = {
        {true, true, MDLERR_ACCESSVIOLATION, MDLERR_NOSUCHFILE},
        {true, false, MDLERR_ACCESSVIOLATION, SUCCESS},
        {false, false, SUCCESS, SUCCESS},
    };
    for (const Case& c : cases)
    {
        hostTesting::failOwnResourceOpen(c.readWriteFails, c.readOnlyFails);
        StatusInt rw = mdlResource_openFile(&file, nullptr, RSC_READWRITE);
        EXPECT_EQ(c.readWrite, rw);
        if (rw == SUCCESS)
            mdlResource_closeFile(file);
        StatusInt ro = mdlResource_openFile(&file, nullptr, RSC_READONLY);
        EXPECT_EQ(c.readOnly, ro);
        if (ro == SUCCESS)
            mdlResource_closeFile(file);
    }

    hostTesting::failSymbolSets(MDLERR_INSFMEMORY);
    // Cleared first, so the code seen afterwards must come from this call.
    mdlErrno = 0;
    EXPECT_EQ(nullptr, mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true));
    EXPECT_EQ(MDLERR_INSFMEMORY, mdlErrno);
    hostTesting::failSymbolSets(0);
    EXPECT_NE(nullptr, mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true));

    hostTesting::failHookPublish(MDLERR_BADARG);
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_hookPublish(0, nullptr));
    hostTesting::failHookPublish(SUCCESS);
    EXPECT_EQ(SUCCESS, mdlDialog_hookPublish(0, nullptr));
    hostTesting::unloadApplications();
}

} // namespace
