// A standard's disciplines on disk for the file operations: native disciplines "Roads" (two
// dictionary files, an empty "Backup" sub-folder and "Roads.cfg") and "Rail", a File DSN
// "Sea" with "Sea.cfg", a report disciplines folder and the administration configuration
// file. The new-discipline dialog (98) and the product's message boxes are the test's
// application resources; a test scripts what the user types into them.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "comConfig.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"

namespace disciplinefiletest {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening a stream does not. Binary mode keeps "\n" as one
// byte on every platform, so readFile returns exactly the text given here.
inline void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, just like an empty one, so a test that cares about the
// difference must check existence too.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything is static because the table holds pointers: to the entries, and through them to
// newDialog. The entries are complete before the table takes their address, and they must not grow
// afterwards.
inline const MdlResourceTable* resources()
{
    static const DialogBoxRsc newDialog = {DISCIPLINEFILE_DIALOGID_New, L"New Discipline", 0, 0, {0, 0, 200, 80},
                                           nullptr, 0};
    // Copies the message box resources and appends the new-discipline dialog, so that one table
    // serves both kinds of dialog.
    static const std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.push_back({RTYPE_DialogBox, DISCIPLINEFILE_DIALOGID_New, &newDialog, sizeof newDialog});
        return all;
    }();
    static const MdlResourceTable table = {entries.data(), static_cast<int>(entries.size())};
    return &table;
}

class DisciplineFiles : public ::testing::Test
{
protected:
    // Must stay ahead of the paths below, which are built from it in declaration order.
    qmtest::TempFolder        temp;
    fs::path                  disciplines = temp / "Standards" / "Main" / "Disciplines";
    fs::path                  reports = temp / "Reports";
    fs::path                  dsn = temp / "dsn";
    fs::path                  adminCfg = temp / "server" / "admin.cfg";
    // This and the next two copies are taken at construction, before SetUp changes the settings,
    // and TearDown writes them back.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    UserProfile               savedUser = gSettings.currentUser;
    bool                      savedGraphics = gSettings.graphicsMode;
    static inline MdlDescP    app = nullptr;

    static void SetUpTestSuite()
    {
        // Runs once for each suite built on this fixture. The handle is shared by all of them, so
        // the application is attached only the first time.
        if (!app)
            app = hostTesting::attachApplication(L"DISCIPLINEFILETEST", resources());
    }
    void SetUp() override
    {
        // The application is attached once but made current for each test, as another suite may
        // have selected its own in between.
        hostTesting::setCurrentApplication(app);
        writeFile(disciplines / "Roads" / "Kerbs.DICT", "kerbs");
        writeFile(disciplines / "Roads" / "Signs.DICT", "signs");
        fs::create_directories(disciplines / "Roads" / "Backup");
        writeFile(disciplines / "Roads.cfg", "ROADS = 1\n");
        fs::create_directories(disciplines / "Rail");
        writeFile(dsn / "Sea.dsn", "[ODBC]\nDRIVER=SQLite3\nDatabase=" + (temp / "sea.db").string() + "\n");
        // Plain text and no real database: the DSN and the file it names can be handled as files,
        // but not connected to.
        writeFile(temp / "sea.db", "the database");
        writeFile(disciplines / "Sea.cfg", "SEA = 1\n");
        fs::create_directories(reports);
        writeFile(adminCfg, "ADMIN = 1\n");
        // The order matters: old variables are dropped, the new ones defined, and only then does
        // readConfig take them over into gSettings. A variable defined later has no effect on the
        // settings until readConfig runs again.
        hostTesting::resetCfgVars();
        define(L"_QUILLMARSH_DISCIPLINES_DIR", disciplines.wstring() + L"/");
        define(L"_QUILLMARSH_REPORT_DISCIPLINES_DIR", reports.wstring() + L"/");
        define(L"_QUILLMARSH_FILEDSN_DIR", dsn.wstring() + L"/");
        define(L"_QUILLMARSH_CONFIG_FILE", adminCfg.wstring());
        define(L"QUILLMARSH_LOG_FILE_DIR", (temp / "log").wstring());
        readConfig();
        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        std::strcpy(gSettings.login.cStandardA, "Main");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.currentUser = UserProfile{};
        // The full name contains double quotes, so code that puts it inside quoted text has to
        // cope with them.
        std::strcpy(gSettings.currentUser.cFullNameA, "Jo \"JB\" Bloggs");
        gSettings.dialog.disciplines = DICTIONARY_SETTINGS_DISCIPLINES{};
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
        // Answers and dialog steps left in the queues by an earlier test would otherwise be used
        // up by the first box of this one.
        hostTesting::clearAnswers();
        hostTesting::clearScript();
        hostTesting::clearEvents();
        hostTesting::clearKeyins();
    }
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        // Frees what the configuration owns before the struct is overwritten; the other way round
        // the pointers would be lost.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.login = savedLogin;
        gSettings.currentUser = savedUser;
        gSettings.graphicsMode = savedGraphics;
        gSettings.dialog.disciplines = DICTIONARY_SETTINGS_DISCIPLINES{};
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearScript();
        hostTesting::resetCfgVars();
    }
    static void define(const wchar_t* name, const std::wstring& value)
    {
        hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User);
    }
    static void readConfig()
    {
        // Frees the previous values first, so a test can define further variables and call this
        // again. The disciplines code is then told to reread its own.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        comConfig_getVariables(&gSettings);
        discipline_rereadConfigVariables();
    }

    /* the next new-discipline dialog: the name and copy-from typed, closed with OK */
    static void typeNew(const std::string& name, const std::string& copyFrom)
    {
        // The step runs later, when the dialog opens, so the strings are captured by value. They
        // go straight into the dialog's settings fields, cut to the field size, and the dialog is
        // closed without pressing a button.
        hostTesting::pushModalStep(DISCIPLINEFILE_DIALOGID_New, [name, copyFrom](MSDialog*) {
            std::snprintf(gSettings.dialog.disciplines.cEditNameA, sizeof gSettings.dialog.disciplines.cEditNameA, "%s", name.c_str());
            std::snprintf(gSettings.dialog.disciplines.cEditCopyFromA, sizeof gSettings.dialog.disciplines.cEditCopyFromA, "%s",
                          copyFrom.c_str());
            hostTesting::closeDialog(DISCIPLINEFILE_DIALOGID_New, ACTIONBUTTON_OK);
        });
    }
    /* the next text prompt: the text typed, then OK (or Cancel) */
    static void typeText(const std::wstring& text, bool ok = true)
    {
        // Unlike typeNew, this works through the dialog's own items. The text is entered before
        // Cancel as well, so a test can show that it is then ignored.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [text, ok](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, text);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
        });
    }
    /* ids and texts of the boxes shown, in order */
    static std::vector<std::pair<int, std::wstring>> boxes()
    {
        std::vector<std::pair<int, std::wstring>> shown;
        for (const auto& box : hostTesting::messageBoxes())
            shown.emplace_back(box.id, box.text);
        return shown;
    }
    // Matches the beginning of the text only, so a test can leave out a changing tail such as a
    // path. An empty start matches any box with that id.
    static bool shown(int id, const std::wstring& start)
    {
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == id && box.text.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // One line per box, meant for the message of a failed check.
    static std::string boxList()
    {
        std::string out;
        for (const auto& box : hostTesting::messageBoxes())
            out += std::to_string(box.id) + ": " + hostTesting::toUtf8(box.text) + "\n";
        return out;
    }

    /* the command numbers queued, in order */
    static std::vector<hostTesting::HostEvent> queued()
    {
        std::vector<hostTesting::HostEvent> out;
        // Other kinds of host event are passed over; the order of queuing is kept.
        for (const auto& event : hostTesting::events())
            if (event.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(event);
        return out;
    }

    /* a host string list of the paths */
    struct Paths
    {
        // Owned by this object and destroyed with it, so the list pointer is valid only while the
        // Paths lives, and a copy must not be made.
        StringList* list = mdlStringList_create(0, 1);
        explicit Paths(const std::vector<fs::path>& paths)
        {
            for (const fs::path& path : paths)
            {
                mdlStringList_insertMember(nullptr, list, -1, 1);
                // The new member was appended at the end, so its index is the size less one: 0 for
                // the first path, 1 for the second.
                mdlStringList_setMember(list, mdlStringList_size(list) - 1, path.wstring().c_str(), nullptr);
            }
        }
        ~Paths() { mdlStringList_destroy(list); }
    };
};

} // namespace disciplinefiletest
