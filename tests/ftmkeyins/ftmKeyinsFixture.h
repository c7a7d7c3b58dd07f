// The Manager's key-ins over the native store of the Manager's fixture (discipline Roads of
// the standard Main), run as their handlers are by the host.
#pragma once
#include <string>
#include <vector>
#include "ftmdialog/ftmFixture.h"
#include "cmdFtm.h"
#include "ftm.h"
#include "ftmDialog.h"

namespace ftmkeyinstest {

namespace fs = std::filesystem;

class Keyins : public ftmtest::ManagerFixture
{
protected:
    DICTIONARY_SETTINGS_DIALOG savedDialog = gSettings.dialog;

    void SetUp() override
    {
        ManagerFixture::SetUp();
        ftmEditMode = FTM_EDIT_None;
    }
    void TearDown() override
    {
        ftmEditMode = FTM_EDIT_None;
        ManagerFixture::TearDown();
        gSettings.dialog = savedDialog;
    }

    // the names of the loaded tables, in order
    static std::string loaded()
    {
        std::string names;
        for (int i = 1; gSettings.tableList && i <= qxList_getSize(gSettings.tableList); ++i)
        {
            auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
            names += (names.empty() ? "" : ",") + std::string(info->cShortNameA) + (info->pRoot ? "" : "(no tree)");
        }
        return names;
    }
    static std::vector<std::wstring> boxTexts(int id = 0)
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            if (id == 0 || box.id == id)
                texts.push_back(box.text);
        return texts;
    }
};

} // namespace ftmkeyinstest
