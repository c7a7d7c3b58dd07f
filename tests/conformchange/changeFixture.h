// The conform commands' drawing, stopped at its first element, with the change key-ins at
// hand: choosing a candidate row, reading the command logs and element symbology.
#pragma once
#include <cassert>
#include <fstream>
#include <sstream>
#include "conformChange.h"
#include "conformGlobal.h"
#include "dialogResources.h"
#include "flatList.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "mainHooks.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "tests/common/conformRunFixture.h"

namespace conformchangetest {

using conformenginetest::CommandsRun;
using conformenginetest::MatchRow;
using conformenginetest::beginsWith;
using conformenginetest::endsWith;

// Gives the change tests a running application, a fresh log folder and short helpers around the
// dialog. The suite setup attaches the add-in once, and the per-test setup then points the logs
// into the test's own folder. A test usually starts the run, chooses a row by name and sends a
// key-in, then reads weights by position or id and the recorded message boxes. Helpers that answer
// a prompt queue their step and have to be called before the key-in that opens it.
class Change : public CommandsRun
{
public:
    // the add-in's own resources and hooks: the prompts of the fixes are its dialogs
    static void SetUpTestSuite()
    {
        // Suite setup runs for every suite built on this fixture; the check keeps the application
        // from being attached and its hooks published a second time.
        if (!app)
        {
            app = hostTesting::attachApplication(L"CONFORMCHANGETEST", &mdlAppResources);
            // Made current before the hooks and dialog variables are published, so that they are
            // published under this application.
            hostTesting::setCurrentApplication(app);
            ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Dialog items reach the settings through the published name, so gSettings has to be
            // known to the dialog expressions before a prompt opens.
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        }
        CommandsRun::SetUpTestSuite();
    }

    // the text prompt's next answer: the text typed, or Cancel
    static void typeIntoPrompt(const std::wstring& text, bool ok = true)
    {
        // The step runs later, when the prompt is open, so text and ok are captured by value. On
        // Cancel the text is not typed at all.
        hostTesting::pushModalStep(DIALOGID_TextPrompt, [text, ok](MSDialog*) {
            std::string error;
            if (ok)
            {
                EXPECT_TRUE(hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, text,
                                                      &error))
                    << error;
            }
            EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, ok ? ITEMID_OK : ITEMID_Cancel, &error))
                << error;
        });
    }

    // Closes the cell libraries before the base fixture takes down what it set up.
    void TearDown() override
    {
        hostTesting::closeCellLibraries();
        CommandsRun::TearDown();
    }

    // a cell library of those cells, each a line on the default level
    void writeLibrary(const std::filesystem::path& path, std::initializer_list<const wchar_t*> names)
    {
        // Each name becomes one model of a new design file, holding a single line as the cell's
        // content. An existing cell name elsewhere is not touched.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const wchar_t* name : names)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            MSElement el = lineElm(LEVEL_DEFAULT_LEVEL_ID, 0, 0);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        // Saved once all models are in, because the tests attach the library by its path.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    // Runs after the base setup and adds the log folder below the test's directory.
    void SetUp() override
    {
        CommandsRun::SetUp();
        // A fatal failure in the base setup only returns from that function, so it is checked here
        // before anything is built on it.
        if (HasFatalFailure())
            return;
        // Command logs are off by default; a test that reads one raises the level to 2 itself.
        gSettings.log.iDebugLevel = 0;
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (dir / "logs").wstring().c_str(), CFGVAR_LEVEL_User);
        std::filesystem::create_directories(dir / "logs");
    }

    // Zero-based index of the first row with exactly this name, or -1 when no row has it.
    static int rowOf(const std::wstring& name)
    {
        std::vector<MatchRow> all = rows();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == name)
                return int(i);
        return -1;
    }
    // Returns false without touching the selection when the name is not listed, so callers assert
    // the result.
    static bool choose(const std::wstring& name)
    {
        const int row = rowOf(name);
        return row >= 0 && hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, row);
    }
    // the stopped run's own copy of a candidate: what change and change all write from
    static QXLIB_SYMBOLOGYDIALOG& candidateNamed(const char* name)
    {
        // The copy is taken from the run's candidate list and not from the loaded features. A
        // change made through it applies to the stopped run, while a change meant for the search
        // itself goes to featureNamed before conform_start.
        QXLIB_FLATFEATURE* member = flatList_getMemberById(gSettings.conformRun.candidateList, featureId(name));
        assert(member && member->ownCopy);   // a stopped run keeps its candidates
        return *member->ownCopy;
    }

    // 99 stands for an element that could not be read; the weights the tests compare are 2 and 4,
    // so it cannot pass for either.
    UInt32 weightAt(UInt32 pos)
    {
        MSElement el;
        UInt32    colour = 0, weight = 99;
        Int32     style = 0;
        if (mdlElement_read(&el, model, pos) == SUCCESS)
            mdlElement_getSymbology(&colour, &weight, &style, &el);
        return weight;
    }
    // Follows the element by id to its present file position. An id that is not found gives 99 as
    // well.
    UInt32 weightOf(UInt64 id)
    {
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), id);
        return ref ? weightAt(elementRef_getFilePos(ref)) : 99;
    }

    // A log that does not exist reads as an empty text; use logExists to tell the two apart.
    std::string logText(const char* name)
    {
        std::ifstream     in(dir / "logs" / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool logExists(const char* name) { return std::filesystem::exists(dir / "logs" / name); }


    // Texts of the boxes with this id, in the order they were recorded, since the last
    // clearMessageBoxes.
    static std::vector<std::wstring> boxTexts(int kind)
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            if (box.id == kind)
                out.push_back(box.text);
        return out;
    }
};

} // namespace conformchangetest
