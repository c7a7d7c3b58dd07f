// The import settings, logged in with the edit right, and the add-in's dialogs and hooks
// as the host loads them, for the preview and settings-file tests.
#pragma once
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "users.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace csvpreviewfixture {

namespace fs = std::filesystem;

// The GDM header (113) and ODBC import (112) dialogs, for as long as the add-in's
// resources have none: the items the CSV item hook serves there.
#define CSVPREVIEW_ITEM(type, id, y, access) {(type), (id), {10, (y), 100, 12}, nullptr, (access), 0xa042, 0, 0, nullptr, 0}
const DialogItemRsc kGdmItems[] = {
    CSVPREVIEW_ITEM(RTYPE_ToggleButton, 35690, 6, "gSettings.dialog.importDialog.iHaveSisterFile"),
    CSVPREVIEW_ITEM(RTYPE_Text, 36313, 24, nullptr),
    CSVPREVIEW_ITEM(RTYPE_PushButton, 34080, 42, nullptr),
};
// The ids 38037 and 38036 each occur three times, one pair per row at y 24, 42 and 60, so an id
// alone does not identify one of these items.
const DialogItemRsc kOdbcItems[] = {
    CSVPREVIEW_ITEM(RTYPE_SpinBox, 38652, 6, "gSettings.dialog.importDialog.dNumColumns"),
    CSVPREVIEW_ITEM(RTYPE_ComboBox, 38037, 24, nullptr), CSVPREVIEW_ITEM(RTYPE_ComboBox, 38036, 24, nullptr),
    CSVPREVIEW_ITEM(RTYPE_ComboBox, 38037, 42, nullptr), CSVPREVIEW_ITEM(RTYPE_ComboBox, 38036, 42, nullptr),
    CSVPREVIEW_ITEM(RTYPE_ComboBox, 38037, 60, nullptr), CSVPREVIEW_ITEM(RTYPE_ComboBox, 38036, 60, nullptr),
};
// The last number is the item count and must match the array: 3 here, and 7 below for one spin box
// plus three pairs of combo boxes.
const DialogBoxRsc kGdm = {113, L"GDM Header", 0, 0, {0, 0, 200, 80}, kGdmItems, 3};
const DialogBoxRsc kOdbc = {112, L"ODBC Import", 0, 0, {0, 0, 200, 100}, kOdbcItems, 7};

inline const std::vector<MdlResourceEntry>& resources()
{
    // Built on first use and kept for the whole process, because the table handed to the host
    // points into this vector's storage.
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        for (const DialogBoxRsc* d : {&kGdm, &kOdbc})
        {
            bool has = false;
            for (const MdlResourceEntry& e : v)
                has = has || (e.type == RTYPE_DialogBox && e.id == d->id);
            // The search over v has ended by now, so growing it invalidates no iterator in use.
            // The size covers only the box record; its items are reached through the pointer
            // inside it.
            if (!has)
                v.push_back({RTYPE_DialogBox, d->id, d, sizeof *d});
        }
        return v;
    }();
    return all;
}

class CsvPreview : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // The member is shared by every suite derived from this fixture, so a later suite finds it
        // set and does not attach or publish a second time.
        if (app)
            return;
        table = {resources().data(), int(resources().size())};
        app = hostTesting::attachApplication(L"CSVPREVIEWTEST", &table);
        mainHooks_publishHooks();
        mainUtility_publishCommands();
        // the dialogs' items are bound to the settings record
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // The name published must stay "gSettings", since the items' access strings start with it,
        // as in gSettings.dialog.importDialog.dNumColumns.
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::clearEvents();
        // Has to come before reset(), or TearDown would restore the test values instead of the
        // earlier ones.
        saved = gSettings.dialog.importDialog;
        std::memcpy(savedLastFile, gSettings.lastImportFile, sizeof savedLastFile);
        reset();
    }
    // logged in with the edit right, the import settings at known values
    static void reset()
    {
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings();
        std::strcpy(s.cSeparatorA, "{Comma}");
        std::strcpy(s.cTextQualifierA, "\"");
        std::strcpy(s.cCommentSymbolsA, "#");
        s.cSkipCharsA[0] = 0;
        std::strcpy(s.cCharEncodingA, "UTF-8");
        s.dSkipLines = 0;
        s.dNumColumns = 8;
        s.dPreviewLines = 30;
        // Fills every column slot, not just the 8 in use, so a test that raises dNumColumns still
        // meets known values. Column 0 gets field type 2 and column 7 gets type 9, while the index
        // array keeps the columns in their original order.
        for (int i = 0; i < IMPORT_COLUMNS_MAX; ++i)
        {
            s.iFieldTypesA[i] = i + 2;
            s.iColWidthsA[i] = 10;
            s.iColumnIndexA[i] = i;
        }
        s.dialog.importCSV = {};
    }
    void TearDown() override
    {
        // Dialogs close before the settings are restored, so anything written to the record on
        // closing is overwritten by the saved copy. One that is not open is skipped.
        for (Int32 id : {FILECSV_DIALOGID_Preview, FILECSV_DIALOGID_ColumnList, 112, 113})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        hostTesting::clearScript();
        gSettings.dialog.importDialog = saved;
        std::memcpy(gSettings.lastImportFile, savedLastFile, sizeof savedLastFile);
        // Login and rights are not saved by SetUp; they go back to fixed logged-out values.
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
    }

    static DICTIONARY_SETTINGS_IMPORTDIALOG& settings() { return gSettings.dialog.importDialog; }

    fs::path writeFile(const std::string& name, const std::string& text)
    {
        const fs::path path = temp / name;
        // Binary mode keeps line endings exactly as the test wrote them. The temporary stream
        // closes at the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // the preview open on the file, as the import leaves it
    MSDialog* openPreview(const fs::path& file)
    {
        std::wcsncpy(gSettings.lastImportFile, file.wstring().c_str(), 255);
        fileCSV_importCSV(&gSettings, gSettings.lastImportFile, false);
        return mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr);
    }
    static RawItemHdr* previewList(MSDialog* db)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FILECSV_ITEM_PreviewList, 0);
        return item ? item->rawItemP : nullptr;
    }
    static std::wstring cellText(MSDialog* db, int row, int column)
    {
        // Walks model, row, cell and text, stopping at the first null. A missing row or cell
        // therefore reads as an empty string, the same as a cell without text; use rowCount to
        // tell them apart.
        ListModel* model = mdlDialog_listBoxGetListModelP(previewList(db));
        ListRow* r = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
        ListCell* c = r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
        const MSWChar* text = c ? mdlListCell_getDisplayText(c) : nullptr;
        return text ? text : L"";
    }
    static int rowCount(MSDialog* db)
    {
        return mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(previewList(db)));
    }

    qmtest::TempFolder temp;
    DICTIONARY_SETTINGS_IMPORTDIALOG saved{};
    MSWChar savedLastFile[256] = {};
};

} // namespace csvpreviewfixture
