// The shell's key-ins run as the host runs their handlers, in a graphical run of the
// application "QUILLMARSH" with its menu on the command window.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingLaunch.h"
#include "command.h"
#include "dialogResources.h"
#include "mainSettingsDescr.h"
#include "qxDialogMsgBox.h"
#include "mdlCExpr.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "menu.h"
#include "users.h"
#include "mdlDialog.h"
#include "mdlSystem.h"

namespace commandtest {

namespace fs = std::filesystem;

// The table joins three resource sets: the message boxes, the application's dialogs and the main
// settings. It is built on the first call, and later calls return the same pointer.
inline const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), dialogResources_entries, dialogResources_entries + dialogResources_entryCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    // The table holds a pointer into the vector's storage, so the vector must not be changed after
    // this line. Both are static because the attached application goes on using them.
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// The members copy the parts of gSettings that a test may change. They are initialised before
// SetUp runs, so TearDown puts back the values from before the test. A derived fixture that
// overrides either method has to call this one too.
class Command : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    // Initialised from temp, so it must stay declared after it.
    fs::path           dir = temp.path();
    DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    UserProfile               user = gSettings.currentUser;
    decltype(gSettings.graphicsMode)  graphics = gSettings.graphicsMode;
    decltype(gSettings.iNonGraphical) nonGraphical = gSettings.iNonGraphical;

    void SetUp() override
    {
        // The application is attached once per process. Later tests just make it current again,
        // which matters after a test that attached another application.
        static MdlDescP app = [] {
            MdlDescP attached = hostTesting::attachApplication(L"QUILLMARSH", resources());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            return attached;
        }();
        hostTesting::setCurrentApplication(app);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        std::swprintf(gSettings.appTaskId, 64, L"QUILLMARSH");
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = 1;
        gSettings.iNonGraphical = 0;
        hostTesting::resetCfgVars();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        menu_removeMainMenu(MENUID_Quillmarsh);
        hostTesting::clearAnswers();
        hostTesting::clearKeyins();
        hostTesting::resetCfgVars();
        gSettings.login = login;
        gSettings.currentUser = user;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
    }
    // A failed assertion in here leaves this helper but not the calling test, which then carries
    // on.
    static void define(const wchar_t* name, const std::wstring& value, int level = CFGVAR_LEVEL_Application,
                       bool locked = false)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), level, locked));
    }
    static std::wstring value(const wchar_t* name)
    {
        WString text;
        // The marker text tells a variable that is not defined from one defined as empty.
        return mdlSystem_getCfgVar(&text, name) == SUCCESS ? std::wstring(text.c_str()) : L"<undefined>";
    }
    static std::vector<std::wstring> boxes(int id = 0)
    {
        std::vector<std::wstring> texts;
        // Id 0 takes the boxes of every id, in the order the host lists them.
        for (const auto& box : hostTesting::messageBoxes())
            if (id == 0 || box.id == id)
                texts.push_back(box.text);
        return texts;
    }
    static std::string read(const fs::path& path)
    {
        // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace commandtest
