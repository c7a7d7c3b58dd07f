/* The Feature Table Manager dialog: choosing the tables to load. */
#include "ftmDialog.h"
#include <cstring>
#include <string>
#include <vector>
#include "dgnData.h"
#include "errorMsg.h"
#include "fDict.h"
#include "featureForest.h"
#include "featureTables.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "qxData.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "server.h"
#include "users.h"

typedef std::basic_string<TChar> TString;

static bool s_updateBlocked;
static bool s_manageMode;
static char s_title[64];   /* the window title of dialog 22 (Windows-1252) */

#define FTM "gSettings.dialog.ftm."
#define ITEM(type, id, x, y, w, h, label, access) \
    {(type), (id), {(x), (y), (w), (h)}, (label), (access), 0, 0, 0, nullptr, 0}

static const DialogItemRsc s_items[] = {
    {RTYPE_ListBox, FTMDIALOG_ITEM_TableList, {6, 6, 240, 180}, L"Feature Tables", nullptr, FTMDIALOG_HOOK_ListBox, 0,
     0, nullptr, 0},
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_DatabaseText, 6, 192, 240, 12, nullptr, FTM "cDatabaseStringA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_BrandedText, 6, 206, 240, 12, nullptr, FTM "cBrandedTablesStringA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_Versions, 6, 220, 240, 12, L"Versions:", FTM "cSelectedDictsA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_Vornel, 6, 248, 240, 12, nullptr, FTM "selected.cIsVORNELA"),
    ITEM(RTYPE_ToggleButton, FTMDIALOG_ITEM_AutoBrand, 6, 262, 160, 12, L"Brand automatically", FTM "biAutoBrand"),
    ITEM(RTYPE_ToggleButton, FTMDIALOG_ITEM_OrderBy, 6, 276, 160, 12, L"Order by description", FTM "orderBy"),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Create, 252, 6, 60, 14, L"~Create", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Rename, 252, 24, 60, 14, L"~Rename", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Delete, 252, 42, 60, 14, L"~Delete", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Properties, 252, 60, 60, 14, L"~Properties", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Brand, 252, 234, 60, 14, L"~Brand", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Unbrand, 252, 252, 60, 14, L"~Unbrand", nullptr),
    {RTYPE_PushButton, FTMDIALOG_ITEM_Select, {180, 296, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, FTMDIALOG_ITEM_Cancel, {252, 296, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr,
     0},
};

static const DialogBoxRsc s_dialog = {FTMDIALOG_ID, L"Feature Table Manager", 0, 0, {0, 0, 320, 316}, s_items,
                                      int(sizeof s_items / sizeof s_items[0])};

const MdlResourceEntry ftmDialog_resources[] = {{RTYPE_DialogBox, FTMDIALOG_ID, &s_dialog, sizeof(DialogBoxRsc)}};
const int ftmDialog_resourceCount = 1;

namespace {

TString fromCp1252(const char* field, size_t size)
{
    std::vector<TChar> text(size * 4 + 1);
    qxData_textFromCp1252Field(text.data(), text.size(), field, size);
    return text.data();
}

TString fromWide(const WChar* text)
{
    if (!text)
        return TString();
    std::vector<TChar> out(std::wcslen(text) * 4 + 1);
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    return out.data();
}

/* member of a comma (or blank) separated list, any case */
bool namedIn(const TString& list, const TString& name)
{
    return !list.empty() && qxStringAsList_isMember(list.c_str(), name.c_str(), TEXT(", "), TEXT(" \t"), true);
}

int countNames(const TString& list)
{
    int count = 0;
    bool inName = false;
    for (TChar c : list)
    {
        const bool separator = c == TEXT(',') || c == TEXT(' ') || c == TEXT('\t');
        if (!separator && !inName)
            ++count;
        inName = !separator;
    }
    return count;
}

/* The brand of the active model as this dialog reads it. */
struct ModelBrand
{
    bool    branded = false;
    TString tables, placeWord, placeName;
    TString discipline, database;
    ModelBrand()
    {
        WChar *discipline = nullptr, *database = nullptr, *tables = nullptr;
        branded = dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, &discipline, &database, &tables,
                                                nullptr, nullptr, nullptr, nullptr) == QX_SUCCESS;
        this->discipline = fromWide(discipline);
        this->database = fromWide(database);
        this->tables = fromWide(tables);
        dlmSystem_mdlFree(discipline);
        dlmSystem_mdlFree(database);
        dlmSystem_mdlFree(tables);
        placeWord = this->database.empty() ? TEXT("Discipline") : TEXT("Database");
        placeName = this->database.empty() ? this->discipline : this->database;
    }
};

TString allowedNames()
{
    const TChar* allowed = gSettings.config.cAllowedTableNamesP;
    return allowed ? allowed : TEXT("");
}

std::vector<FEATURE_TABLE_INFO*> tableRecords()
{
    std::vector<FEATURE_TABLE_INFO*> records;
    QXLIB_LINKEDLISTNODE* list = gSettings.dialog.ftm.pTableList;
    const int count = list ? qxList_getSize(list) : 0;
    for (int i = 1; i <= count; ++i)
        if (auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i)))
            records.push_back(info);
    return records;
}

/* Chosen records: marked, counted in iNumSelected, their features summed and their names
   joined while the text stays within 511 characters. */
struct Selection
{
    Int32 total = 0;
    char  names[512] = "";
    Selection() { gSettings.dialog.ftm.iNumSelected = 0; }
    void add(FEATURE_TABLE_INFO* info)
    {
        info->biSelected = 1;
        total += info->iNumFeatures;
        ++gSettings.dialog.ftm.iNumSelected;
        const size_t used = std::strlen(names);
        if (used + (used ? 1 : 0) + std::strlen(info->cShortNameA) <= 511)
            std::snprintf(names + used, sizeof names - used, "%s%s", used ? "," : "", info->cShortNameA);
    }
    /* the working record: the names cut at a "," to fit its short name, and the total */
    void summarise() const
    {
        DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
        char text[512];
        std::memcpy(text, names, sizeof text);
        qxStringTruncate_atRightSeparatorA(text, ',', 64);
        std::strncpy(selected.cShortNameA, text, sizeof selected.cShortNameA - 1);
        selected.cShortNameA[sizeof selected.cShortNameA - 1] = 0;
        selected.iNumFeatures = total;
    }
};

/* The choice without the dialog; true when it was made. */
bool chooseAutomatically(const ModelBrand& brand, bool loaded)
{
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    const std::vector<FEATURE_TABLE_INFO*> records = tableRecords();
    const bool single = records.size() == 1;
    const TString allowed = allowedNames();
    Selection selection;
    int brandedAllowed = 0, brandedDisallowed = 0, lockedAllowed = 0, lockedDisallowed = 0;
    for (FEATURE_TABLE_INFO* info : records)
    {
        const TString name = fromCp1252(info->cShortNameA, sizeof info->cShortNameA);
        const bool disallowed = !allowed.empty() && !namedIn(allowed, name);
        bool chosen = false;
        if (brand.branded && namedIn(brand.tables, name))
        {
            ++(disallowed ? brandedDisallowed : brandedAllowed);
            chosen = !disallowed;
        }
        if (info->biLocked)
        {
            ++(disallowed ? lockedDisallowed : lockedAllowed);
            chosen = chosen || !disallowed;
        }
        if (!disallowed && !chosen)
        {
            WChar wideName[sizeof info->cShortNameA];
            qxData_wideFromCp1252Field(wideName, sizeof info->cShortNameA, info->cShortNameA,
                                       sizeof info->cShortNameA);
            chosen = single || (loaded && ftm_findTableByName(gSettings.tableList, wideName));
        }
        if (!chosen)
            continue;
        selection.add(info);
    }

    if (brandedDisallowed > 0)
    {
        errorMsg_logMessageV(MSGBOX_OK_120, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: Some of the branded feature tables are not allowed in the current "
                                  "workspace. To resolve this you need to either change to the correct workspace "
                                  "where these tables are allowed; or re-brand with feature tables that are allowed "
                                  "in this workspace. Otherwise, you may not be able to certify your drawings.\n\n"
                                  "The branded tables are:\n '%s'\n\nin %s:\n '%s'\n\nThe allowed tables in this "
                                  "workspace are:\n '%s'.\n\n"),
                             brand.tables.c_str(), brand.placeWord.c_str(), brand.placeName.c_str(), allowed.c_str());
        return false;
    }
    if (brand.branded && brandedAllowed != countNames(brand.tables))
    {
        errorMsg_logMessageV(MSGBOX_OK_120, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: Could not load all feature tables for this file. If the feature tables "
                                  "have been changed then this file needs to be re-branded. \n\nThe required tables "
                                  "are:\n '%s'\n\nin %s:\n '%s'\n\nSee your Quillmarsh Administrator for more "
                                  "information."),
                             brand.tables.c_str(), brand.placeWord.c_str(), brand.placeName.c_str());
        return false;
    }
    if (lockedDisallowed > 0)
    {
        const TString locked =
            fromCp1252(gSettings.currentUser.cLockedTablesA, sizeof gSettings.currentUser.cLockedTablesA);
        errorMsg_logMessageV(MSGBOX_OK_120, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: Could not load all feature tables. Some of the locked feature tables are "
                                  "not allowed in the current workspace. To resolve this you need to change to the "
                                  "correct workspace where these tables are allowed. \n\nThe allowed tables in this "
                                  "workspace are:\n '%s'\n\nThe tables you are locked into using are:\n '%s'\n\nSee "
                                  "your Quillmarsh Administrator for more information."),
                             allowed.c_str(), locked.c_str());
        return false;
    }
    /* a single table that is disallowed leaves nothing chosen: the user chooses in the dialog */
    const bool decided = lockedAllowed > 0 || brandedAllowed > 0 || (single && ftm.iNumSelected > 0) ||
                         (loaded && ftm.iNumSelected > 0);
    if (decided)
        selection.summarise();
    return decided;
}

/* every record's biSelected from the list box rows */
void readSelection(RawItemHdr* listBox)
{
    StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
    if (!rows)
        return;
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    Selection selection;
    const long count = mdlStringList_size(rows);
    for (FEATURE_TABLE_INFO* info : tableRecords())
        info->biSelected = 0;
    for (long row = 0; row < count; ++row)
    {
        MSWChar* name = nullptr;
        if (!mdlDialog_listBoxCellIsSelected(listBox, int(row), 0) ||
            mdlStringList_getMember(&name, nullptr, rows, row) != SUCCESS || !name)
            continue;
        FEATURE_TABLE_INFO* info = ftm_findTableByName(ftm.pTableList, name);
        if (!info)
            continue;
        selection.add(info);
    }
    selection.summarise();
}

/* The rows of the store's tables, the last loaded ones selected. */
bool fillListBox(RawItemHdr* listBox)
{
    StringListP rows = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    if (!rows)
        return false;
    const UserProfile& user = gSettings.currentUser;
    const bool lockedUser = user.iRights & USERS_RIGHT_LockFeatureTables;
    const ModelBrand brand;
    char branded[1024], disallowed[1024];
    qxData_textToCp1252Field(branded, sizeof branded, brand.tables.c_str());
    const char* locked = lockedUser ? user.cLockedTablesA : nullptr;
    qxData_textToCp1252Field(disallowed, sizeof disallowed, gSettings.config.cDisallowedTableNamesP);
    const bool byDescription = gSettings.dialog.ftm.orderBy == 1;
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
    {
        WChar discipline[sizeof gSettings.login.Discipline];
        qxData_wideFromCp1252Field(discipline, sizeof gSettings.login.Discipline, gSettings.login.Discipline,
                                   sizeof gSettings.login.Discipline);
        fDict_copyFilesToSLP(rows, locked, branded, disallowed, byDescription, gSettings.config.cDisciplinesDirW,
                             discipline);
    }
    else
        server_copyTablesToSLP(rows, locked, branded, disallowed, byDescription);
    mdlDialog_listBoxSetStrListP(listBox, rows, 1);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    const long count = mdlStringList_size(rows);
    const int last = int(count) - 1;
    if (last >= 0)
        mdlDialog_listBoxSelectCells(listBox, 0, last, 0, 0, false, false);
    const TString allowed = allowedNames();
    if (!(user.iRights & USERS_RIGHT_Administrator) && !allowed.empty() && last >= 0)
        mdlDialog_listBoxEnableCells(listBox, 0, last, 0, 0, false, false);
    char lastLoaded[256];
    std::strncpy(lastLoaded, gSettings.dialog.feature.cLastShortNameListA, sizeof lastLoaded - 1);
    lastLoaded[sizeof lastLoaded - 1] = 0;
    const TString lastNames = fromCp1252(lastLoaded, sizeof lastLoaded);
    int firstSelected = -1;
    for (long row = 0; row < count; ++row)
    {
        MSWChar* name = nullptr;
        InfoField* fields = nullptr;
        if (mdlStringList_getMember(&name, &fields, rows, row) != SUCCESS || !name)
            continue;
        const TString rowName = fromWide(name);
        if (!(user.iRights & USERS_RIGHT_Administrator) && namedIn(allowed, rowName))
            mdlDialog_listBoxEnableCells(listBox, int(row), int(row), 0, 0, true, false);
        const bool hasIcon = fields && fields[FTM_ROW_Icon] != 0;
        if (namedIn(lastNames, rowName) || (lockedUser && hasIcon))
        {
            mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, true, false);
            if (firstSelected < 0)
                firstSelected = int(row);
        }
    }
    mdlDialog_listBoxSetTopRow(listBox, firstSelected < 0 ? 0 : firstSelected);
    return true;
}

/* After OK: brands the model with the chosen tables when automatic branding is on. */
void autoBrand(bool wasBranded, bool noAutoBrand)
{
    const UInt32 rights = gSettings.currentUser.iRights;
    if (!gSettings.config.bBrandingAuto || !(rights & USERS_RIGHT_Brand) || !gSettings.dialog.ftm.biAutoBrand ||
        noAutoBrand)
        return;
    const TString allowed = allowedNames();
    TString refused;
    for (const FEATURE_TABLE_INFO* info : tableRecords())
    {
        const TString name = fromCp1252(info->cShortNameA, sizeof info->cShortNameA);
        if (info->biSelected && !allowed.empty() && !namedIn(allowed, name))
            refused += (refused.empty() ? TEXT("") : TEXT("\n")) + name;
    }
    if (!refused.empty())
    {
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: Automatic branding has been skipped due to the selection of disallowed "
                                  "tables for this workspace. Disallowed tables include:\n\n%s"),
                             refused.c_str());
        return;
    }
    if (wasBranded)
    {
        if (!(rights & USERS_RIGHT_ModifyBranding))
            return;
        ftm_unbrandAll();
    }
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    WChar standard[sizeof login.cStandardA], database[sizeof login.cDatabaseNameA], discipline[sizeof login.Discipline];
    qxData_wideFromCp1252Field(standard, sizeof login.cStandardA, login.cStandardA, sizeof login.cStandardA);
    qxData_wideFromCp1252Field(database, sizeof login.cDatabaseNameA, login.cDatabaseNameA, sizeof login.cDatabaseNameA);
    qxData_wideFromCp1252Field(discipline, sizeof login.Discipline, login.Discipline, sizeof login.Discipline);
    ftm_brandSelected(gSettings.dialog.ftm.pTableList, standard, database, discipline, true);
}

} // namespace

void ftmHooks_listBox(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (!fillListBox(listBox))
            message->u.create.createFailed = true;
        break;
    case DITEM_MESSAGE_INIT:
        if (s_title[0])
        {
            WChar title[sizeof s_title];
            qxData_wideFromCp1252Field(title, sizeof s_title, s_title, sizeof s_title);
            mdlWindow_titleSet(message->db, title);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        /* the rows go with the dialog: the choice is read from them first */
        readSelection(listBox);
        if (StringListP rows = mdlDialog_listBoxGetStrListP(listBox))
        {
            mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
            mdlStringList_destroy(rows);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

int ftmDialog_open(const wchar_t* title, bool manageMode, bool autoSelect, int /*reserved1*/, int /*reserved2*/,
                   bool noAutoBrand)
{
    s_manageMode = manageMode;
    const ModelBrand brand;
    const bool loaded = !featureTable_isEmpty(gSettings.featureForest);
    const UserProfile& user = gSettings.currentUser;
    const bool lockedOnly =
        (user.iRights & USERS_RIGHT_LockFeatureTables) && !(user.iRights & USERS_RIGHT_AddOtherTables);
    const bool oneTable = tableRecords().size() == 1;
    if (!manageMode && autoSelect &&
        ((brand.branded && !gSettings.config.bBrandingDisableAutoload) || oneTable || lockedOnly ||
         (loaded && gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables == 0)))
    {
        if (chooseAutomatically(brand, loaded))
            return FTMDIALOG_Chosen;
    }

    if (title)
        qxData_wideToCp1252Field(s_title, sizeof s_title, title);
    int action = 0;
    if (mdlDialog_openModal(&action, 0, FTMDIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
        return FTMDIALOG_NotChosen;
    autoBrand(brand.branded, noAutoBrand);
    return FTMDIALOG_Chosen;
}

MSDialog* ftmDialog_find()
{
    return mdlDialog_find(FTMDIALOG_ID, nullptr);
}

RawItemHdr* ftmDialog_getListBox()
{
    MSDialog* dialog = ftmDialog_find();
    if (!dialog)
        return nullptr;
    DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0);
    return item ? item->rawItemP : nullptr;
}

void ftmDialog_blockUpdate(bool flag)
{
    s_updateBlocked = flag;
}

bool ftmDialog_isUpdateBlocked()
{
    return s_updateBlocked;
}

bool ftmDialog_isManageMode()
{
    return s_manageMode;
}
