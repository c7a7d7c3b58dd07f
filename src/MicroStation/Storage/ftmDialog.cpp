/* The Feature Table Manager dialog: choosing the tables to load and refreshing the dialog
   while the Manager's key-ins change the store. */
#include "ftmDialog.h"
#include <cstring>
#include <string>
#include <vector>
#include "dgnData.h"
#include "errorMsg.h"
#include "fDict.h"
#include "featureForest.h"
#include "featureTables.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxList.h"
#include "qxListBox.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "server.h"
#include "users.h"

// Settings fields hold Windows-1252 and list rows hold wide text, so both pass through fromCp1252
// or fromWide before they are compared or logged.
typedef std::basic_string<TChar> TString;

// From FTM_EDIT_Create upwards ftmDialog_updateDialog puts up the edit form, below it the chooser.
// The order-by toggle also needs exactly FTM_EDIT_None.
Int32 ftmEditMode;
// Read in selectRowsByRights for a user who is no administrator outside management mode: when
// nonzero, the branded rows, or the locked rows of a user with the locked-tables right, are
// selected again at each update, whatever was clicked.
UInt8 ftmSelectBranded, ftmSelectLocked;

// Set while ftmDialog_updateDialog changes the selection itself, so that a state change of the
// list box does not start a second update inside the first. It is a plain flag and does not nest:
// the end of the chooser's update clears it, whoever set it.
static bool s_updateBlocked;
// Set by ftmDialog_open before the dialog exists, because the hooks and BrandButtons read it while
// the dialog is built. It keeps its last value after the dialog has closed.
static bool s_manageMode;
static char s_title[64];   /* the window title of dialog 22 (Windows-1252) */

// Access strings name the settings field behind an item as text. The compiler does not check them,
// so a renamed field of these structures must be renamed in the strings below as well.
#define FTM "gSettings.dialog.ftm."
#define EXPORT "gSettings.dialog.exportDialog."
#define ITEM(type, id, x, y, w, h, label, access) \
    {(type), (id), {(x), (y), (w), (h)}, (label), (access), FTMDIALOG_HOOK_Generic, 0, 0, nullptr, 0}

// Holds the items of both states; rights, brand and edit state decide later which are hidden.
// Cancel and EditCancel lie at the same place (252, 300), so showEditState and showChooserState
// must leave only one of them visible. The extents of Brand and Unbrand are only a starting point,
// since showChooserState may move the two up.
static const DialogItemRsc s_items[] = {
    {RTYPE_MenuBar, FTMDIALOG_ITEM_MenuBar, {0, 0, 320, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, FTMDIALOG_ITEM_TableList, {6, 18, 240, 180}, L"Feature Tables", nullptr, FTMDIALOG_HOOK_ListBox,
     0, 0, nullptr, 0},
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_DatabaseText, 6, 204, 240, 12, nullptr, FTM "cDatabaseStringA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_BrandedText, 6, 218, 240, 12, nullptr, FTM "cBrandedTablesStringA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_Versions, 6, 232, 240, 12, L"Versions:", FTM "cSelectedDictsA"),
    ITEM(RTYPE_Text, FTMDIALOG_ITEM_Vornel, 6, 246, 240, 12, nullptr, FTM "selected.cIsVORNELA"),
    ITEM(RTYPE_ToggleButton, FTMDIALOG_ITEM_AutoBrand, 6, 268, 160, 12, L"Brand automatically", FTM "biAutoBrand"),
    ITEM(RTYPE_ToggleButton, FTMDIALOG_ITEM_OrderBy, 6, 282, 160, 12, L"Order by description", FTM "orderBy"),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Create, 252, 18, 60, 14, L"~Create", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Rename, 252, 36, 60, 14, L"~Rename", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Delete, 252, 54, 60, 14, L"~Delete", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Properties, 252, 72, 60, 14, L"~Properties", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Explore, 252, 90, 60, 14, L"~Explore", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Brand, 180, 252, 60, 14, L"~Brand", nullptr),
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_Unbrand, 252, 252, 60, 14, L"~Unbrand", nullptr),
    {RTYPE_PushButton, FTMDIALOG_ITEM_Select, {180, 300, 60, 14}, L"OK", nullptr, FTMDIALOG_HOOK_Generic, 0,
     ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, FTMDIALOG_ITEM_Cancel, {252, 300, 60, 14}, L"Cancel", nullptr, FTMDIALOG_HOOK_Generic, 0,
     ACTIONBUTTON_CANCEL, nullptr, 0},
    ITEM(RTYPE_PushButton, FTMDIALOG_ITEM_EditCancel, 252, 300, 60, 14, L"Cancel", nullptr),
};

// The item count comes from the array's size, so a new item needs only its row above.
static const DialogBoxRsc s_dialog = {FTMDIALOG_ID, L"Feature Table Manager", 0, 0, {0, 0, 320, 320}, s_items,
                                      int(sizeof s_items / sizeof s_items[0])};

static const DialogItemRsc s_syncItems[] = {
    {RTYPE_ComboBox, FTMSYNCDIALOG_ITEM_Source, {90, 6, 180, 12}, L"Source database:", FTM "sync.cSourceDatabaseA",
     FTMDIALOG_HOOK_SyncCombo, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTMSYNCDIALOG_ITEM_Dest, {90, 24, 180, 12}, L"Destination database:",
     FTM "sync.cDestDatabaseA", FTMDIALOG_HOOK_SyncCombo, 0, 0, nullptr, 0},
    {RTYPE_PushButton, FTMDIALOG_ITEM_OK, {140, 46, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, FTMDIALOG_ITEM_Cancel, {210, 46, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL,
     nullptr, 0},
};

static const DialogBoxRsc s_syncDialog = {FTMSYNCDIALOG_ID, L"Synchronise Databases", 0, 0, {0, 0, 280, 66},
                                          s_syncItems, int(sizeof s_syncItems / sizeof s_syncItems[0])};

// Each toggle is tied by its access string to one field of the export settings, so the options are
// found there and not passed on by the dialog.
#define OPTION(id, y, label, field) \
    {RTYPE_ToggleButton, (id), {6, (y), 200, 12}, (label), EXPORT field, 0, 0, 0, nullptr, 0}

static const DialogItemRsc s_htmlItems[] = {
    OPTION(36701, 6, L"Full feature names", "iFullNames"),
    OPTION(36702, 20, L"Table name", "iTableName"),
    OPTION(36703, 34, L"Groups", "iGroups"),
    OPTION(36704, 48, L"Ranges", "iRanges"),
    OPTION(36705, 62, L"ByLevel values", "iByLevelValues"),
    OPTION(36706, 76, L"Features hidden in Drafting", "iHiddenInDraft"),
    OPTION(36707, 90, L"Features hidden everywhere", "iHiddenInAll"),
    OPTION(36708, 104, L"Open the file when done", "iOpenFile"),
    {RTYPE_PushButton, FTMDIALOG_ITEM_OK, {80, 124, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, FTMDIALOG_ITEM_Cancel, {150, 124, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL,
     nullptr, 0},
};

static const DialogBoxRsc s_htmlDialog = {FTMHTMLDIALOG_ID, L"Export Options", 0, 0, {0, 0, 216, 144}, s_htmlItems,
                                          int(sizeof s_htmlItems / sizeof s_htmlItems[0])};

// The entries point at the dialog structures and do not copy them; these are static, so the
// pointers stay valid for the whole run. A dialog can only be opened by its id if it has an entry
// here.
const MdlResourceEntry ftmDialog_resources[] = {
    {RTYPE_DialogBox, FTMDIALOG_ID, &s_dialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTMSYNCDIALOG_ID, &s_syncDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTMHTMLDIALOG_ID, &s_htmlDialog, sizeof(DialogBoxRsc)},
};
const int ftmDialog_resourceCount = int(sizeof ftmDialog_resources / sizeof ftmDialog_resources[0]);

/* The menus of dialog 22 and the key-ins their items send. */
static const MenuItemRsc s_tablesMenuItems[] = {
    {FTMDIALOG_MENUITEM_CreateFromDict, L"Create from ~Dictionary...", 0x0312110000000000ULL},
    {FTMDIALOG_MENUITEM_ImportDicts, L"~Import Dictionaries...", 0x0312120000000000ULL},
    {33783, L"~Export Selected as Dictionaries...", 0x0312130000000000ULL},
    {33780, L"Export ~All as Dictionaries...", 0x0312140000000000ULL},
    {FTMDIALOG_MENUITEM_CleanMatchTypes, L"~Clean Match Types", 0x03120D0000000000ULL},
    {33788, L"HTML Report of ~Selected...", 0x0312150000000000ULL},
    {33789, L"HTML Report of All...", 0x0312170000000000ULL},
    {33790, L"HTML Report per Selected Table...", 0x0312180000000000ULL},
    {33791, L"HTML Report per Table...", 0x0312160000000000ULL},
};
// Items with a named id are looked up again in updateMenus to be enabled or marked. Those with a
// bare number are not touched there and follow the state of their whole menu.
static const MenuItemRsc s_optionsMenuItems[] = {
    {FTMDIALOG_MENUITEM_Confirm, L"~Confirm Feature Tables", 0x03121C0000000000ULL},
    {FTMDIALOG_MENUITEM_Suggested, L"~Suggested Features", 0x03121A0000000000ULL},
    {FTMDIALOG_MENUITEM_MergeCss, L"~Merge CSS into HTML", 0x03121B0000000000ULL},
    {33792, L"Order by ~Name", 0x03121D0100000000ULL},
    {33793, L"Order by ~Description", 0x03121D0200000000ULL},
};
static const MenuItemRsc s_adminMenuItems[] = {
    {33794, L"~Synchronise Databases...", 0x0312190000000000ULL},
    {33795, L"Delete ~Cache File", 0x03120A0000000000ULL},
    {33796, L"Delete ~All Cache Files", 0x0312100000000000ULL},
    {33797, L"~Download Dictionaries", 0x03120C0000000000ULL},
};
// The count is worked out with sizeof, so items must be an array itself; a pointer would compile
// and give a wrong count.
#define MENU(id, label, items) {(id), (label), (items), int(sizeof(items) / sizeof((items)[0]))}
static const PulldownMenuRsc s_menus[] = {
    MENU(FTMDIALOG_MENU_Tables, L"~Tables", s_tablesMenuItems),
    MENU(FTMDIALOG_MENU_Options, L"~Options", s_optionsMenuItems),
    MENU(FTMDIALOG_MENU_Admin, L"~Administration", s_adminMenuItems),
};

namespace {

TString fromCp1252(const char* field, size_t size)
{
    // Four units for each source byte leave room for a TChar encoding that needs several units for
    // one character; the extra one is for the terminator.
    std::vector<TChar> text(size * 4 + 1);
    qxData_textFromCp1252Field(text.data(), text.size(), field, size);
    return text.data();
}

TString fromWide(const WChar* text)
{
    // A null text becomes an empty string. ModelBrand relies on this, as the texts it reads stay
    // null when there is no brand.
    if (!text)
        return TString();
    std::vector<TChar> out(std::wcslen(text) * 4 + 1);
    // The converter is given one unit less than the vector holds. The vector starts zeroed, so the
    // last unit remains a terminator even if the text fills the rest.
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    return out.data();
}

/* member of a comma (or blank) separated list, any case */
bool namedIn(const TString& list, const TString& name)
{
    // An empty list has no members. Callers for whom an empty allowed list means no restriction
    // must therefore test for empty first, as chooseAutomatically and autoBrand do.
    return !list.empty() && qxStringAsList_isMember(list.c_str(), name.c_str(), TEXT(", "), TEXT(" \t"), true);
}

// Counts the starts of names, so repeated separators and blanks at the ends add nothing: "A, B,,C"
// gives 3. A name written twice counts twice. The separators are the comma, blank and tab that
// namedIn also splits or trims at, so that both see the same names.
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
    // False when the brand could not be read; the texts are then empty and kind is normally still
    // -1, so test this before using the others.
    bool    branded = false;
    int     kind = -1;   /* 1 a discipline brand, 0 a database brand */
    TString tables, placeWord, placeName;
    TString discipline, database;
    // The locals have the names of the members, hence the this-> on the members. The read
    // allocates the three texts; they are copied first and then released with the host's own free,
    // so a ModelBrand owns nothing of the host's memory and can be copied freely.
    ModelBrand()
    {
        WChar *discipline = nullptr, *database = nullptr, *tables = nullptr;
        branded = dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, &discipline, &database, &tables,
                                                nullptr, nullptr, nullptr, &kind) == QX_SUCCESS;
        this->discipline = fromWide(discipline);
        this->database = fromWide(database);
        this->tables = fromWide(tables);
        dlmSystem_mdlFree(discipline);
        dlmSystem_mdlFree(database);
        dlmSystem_mdlFree(tables);
        // The place is worded for the warnings: a brand that names a database is reported by it,
        // and one without a database by its discipline.
        placeWord = this->database.empty() ? TEXT("Discipline") : TEXT("Database");
        placeName = this->database.empty() ? this->discipline : this->database;
    }
};

// Empty when the setting is null; users of this text take empty to mean that every table is
// allowed.
TString allowedNames()
{
    const TChar* allowed = gSettings.config.cAllowedTableNamesP;
    return allowed ? allowed : TEXT("");
}

// A snapshot of pointers into gSettings.dialog.ftm.pTableList, empty when there is no list. The
// records still belong to the list, so the result must not be kept across a reread that makes the
// list anew. List indexes start at 1, and null members are left out.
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
    // Merely creating a Selection resets the shared count, so one should be made only when the
    // choice is about to be gathered afresh.
    Selection() { gSettings.dialog.ftm.iNumSelected = 0; }
    // The record's mark, the sum and the count change for every record added, even if its name no
    // longer fits in the joined text. The existing marks of other records are not cleared here.
    void add(FEATURE_TABLE_INFO* info)
    {
        info->biSelected = 1;
        total += info->iNumFeatures;
        ++gSettings.dialog.ftm.iNumSelected;
        const size_t used = std::strlen(names);
        // A name goes in whole or not at all, counted with its comma. With 508 characters used, a
        // name of two still fits (508 + 1 + 2 = 511), while one of three is left out.
        if (used + (used ? 1 : 0) + std::strlen(info->cShortNameA) <= 511)
            std::snprintf(names + used, sizeof names - used, "%s%s", used ? "," : "", info->cShortNameA);
    }
    /* the working record: the names cut at a "," to fit its short name, and the total */
    void summarise() const
    {
        // Works on a copy, since the truncation shortens its text in place and names should stay
        // complete. The copy into the field is bounded and terminated separately, because strncpy
        // writes no terminator when the source fills the space.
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
    // Goes over the records once, marking the chosen ones and counting branded and locked tables
    // by whether the workspace allows them. The counts are then tested in a fixed order:
    // disallowed branded tables, missing branded tables, disallowed locked tables. The first that
    // applies is shown as a warning and gives false, upon which ftmDialog_open goes on to the
    // dialog. Marks set before a warning are not taken back.
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    const std::vector<FEATURE_TABLE_INFO*> records = tableRecords();
    const bool single = records.size() == 1;
    const TString allowed = allowedNames();
    Selection selection;
    int brandedAllowed = 0, brandedDisallowed = 0, lockedAllowed = 0, lockedDisallowed = 0;
    for (FEATURE_TABLE_INFO* info : records)
    {
        const TString name = fromCp1252(info->cShortNameA, sizeof info->cShortNameA);
        // An empty allowed list restricts nothing, so no table is disallowed then.
        const bool disallowed = !allowed.empty() && !namedIn(allowed, name);
        bool chosen = false;
        if (brand.branded && namedIn(brand.tables, name))
        {
            ++(disallowed ? brandedDisallowed : brandedAllowed);
            chosen = !disallowed;
        }
        // Tested apart from the brand, so a table both branded and locked counts on both sides.
        // The or keeps a choice already made by the brand.
        if (info->biLocked)
        {
            ++(disallowed ? lockedDisallowed : lockedAllowed);
            chosen = chosen || !disallowed;
        }
        // Only tables that neither brand nor lock has settled get here: the sole table of the
        // store, or one that is loaded already. Disallowed tables never do.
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
    // Disallowed branded tables have returned above, so a difference here means that names in the
    // brand do not match the store's records one for one. With the brand "A,B,C" and no record for
    // C, 2 is compared with 3 and the dialog follows.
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
    // The working record is filled only for a choice that stands; otherwise the dialog's own
    // update fills it.
    if (decided)
        selection.summarise();
    return decided;
}

/* every record's biSelected from the list box rows */
void readSelection(RawItemHdr* listBox)
{
    // Without rows, as when the list box could not be created, it returns before anything is
    // cleared and the earlier marks stay.
    StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
    if (!rows)
        return;
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    Selection selection;
    const long count = mdlStringList_size(rows);
    // All marks are cleared before the rows are read, so a record that no longer has a row ends up
    // unselected.
    for (FEATURE_TABLE_INFO* info : tableRecords())
        info->biSelected = 0;
    for (long row = 0; row < count; ++row)
    {
        MSWChar* name = nullptr;
        if (!mdlDialog_listBoxCellIsSelected(listBox, int(row), 0) ||
            mdlStringList_getMember(&name, nullptr, rows, row) != SUCCESS || !name)
            continue;
        // Rows and records are matched by name and not by position, because the rows may be sorted
        // by description and leave out tables.
        FEATURE_TABLE_INFO* info = ftm_findTableByName(ftm.pTableList, name);
        if (!info)
            continue;
        selection.add(info);
    }
    selection.summarise();
}

bool isAdministrator()
{
    return gSettings.currentUser.iRights & USERS_RIGHT_EditStandard;
}

/* The two status texts of the brand (or its absence) against the active store. */
void buildStatusTexts(const ModelBrand& brand)
{
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    const TString discipline = fromCp1252(login.Discipline, sizeof login.Discipline);
    const TString database = fromCp1252(login.cDatabaseNameA, sizeof login.cDatabaseNameA);
    // The starting point is the store of the login. A brand replaces this text only when it names
    // the active place, so the user can tell a brand that fits from one made elsewhere.
    const TChar* format = login.Type == STORAGE_MODE_DICTIONARY ? TEXT("Active discipline: '%s'")
                                                                : TEXT("Active Database '%s'");
    TString status = login.Type == STORAGE_MODE_DICTIONARY ? discipline : database;
    TString branded;
    if (brand.branded)
    {
        const bool disciplineBrand = brand.kind == 1;
        // The kind of the brand, not that of the login, decides which active name it is compared
        // with.
        const TString& active = disciplineBrand ? discipline : database;
        if (brand.discipline == active || brand.database == active)
        {
            format = disciplineBrand ? TEXT("Branded with discipline: '%s'") : TEXT("Branded with Database '%s'");
            status = active;
            branded = brand.tables;
        }
        else
        {
            if (disciplineBrand)
            {
                format = TEXT("Active discipline: '%s'");
                status = discipline;
            }
            // For a brand made elsewhere the place is put before the tables, giving a text such as
            // "Branded with X:A,B".
            const TString& place = disciplineBrand && !brand.discipline.empty() ? brand.discipline : brand.database;
            branded = TEXT("Branded with ") + place + TEXT(":") + brand.tables;
        }
    }
    std::vector<TChar> text(status.size() + 64);
    qxTChar_snprintf(text.data(), text.size() - 1, format, status.c_str());
    qxData_textToCp1252Field(ftm.cDatabaseStringA, sizeof ftm.cDatabaseStringA, text.data());
    std::vector<char> brandedA(branded.size() * 4 + 1);
    qxData_textToCp1252Field(brandedA.data(), brandedA.size(), branded.c_str());
    // Cuts a long list at a comma, so the text does not end in half a table name; the snprintf
    // then keeps to the size of the field.
    qxStringTruncate_atRightSeparatorA(brandedA.data(), ',', 200);
    std::snprintf(ftm.cBrandedTablesStringA, sizeof ftm.cBrandedTablesStringA, "%s", brandedA.data());
}

/* Which brand items the user gets, and whether they may be used. */
struct BrandButtons
{
    bool brandShown, brandEnabled, unbrandShown, unbrandEnabled, autoShown, autoEnabled;
    // Branding needs the brand right and an unbranded model; unbranding needs the right to modify
    // and a brand. A user with only the brand right still sees Unbrand, but disabled. The
    // automatic toggle also needs the setting and is not offered in management mode. On a branded
    // model it is enabled only with the right to modify, as autoBrand would have to remove the old
    // brand first.
    explicit BrandButtons(bool branded)
    {
        const UInt32 rights = gSettings.currentUser.iRights;
        const bool mayBrand = rights & USERS_RIGHT_Brand, mayModify = rights & USERS_RIGHT_ModifyBranding;
        brandShown = mayBrand;
        brandEnabled = !branded;
        unbrandShown = mayBrand || mayModify;
        unbrandEnabled = mayModify && branded;
        autoShown = mayBrand && gSettings.config.bBrandingAuto && !s_manageMode;
        autoEnabled = !branded || mayModify;
    }
};

// Gives -1 for an item the dialog does not have, which showItem and enableItem take as nothing to
// do; callers need not know which items exist.
int itemIndex(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    return item ? item->itemIndex : -1;
}

void showItem(MSDialog* db, UInt32 type, Int32 id, bool shown)
{
    const int index = itemIndex(db, type, id);
    if (index < 0)
        return;
    if (shown)
        mdlDialog_itemShow(db, index, false);
    else
        mdlDialog_itemHide(db, index, false);
}

void enableItem(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    const int index = itemIndex(db, type, id);
    if (index >= 0)
        mdlDialog_itemSetEnabledState(db, index, enabled, false);
}

void setButton(MSDialog* db, Int32 id, bool shown, bool enabled)
{
    showItem(db, RTYPE_PushButton, id, shown);
    enableItem(db, RTYPE_PushButton, id, enabled);
}

RawItemHdr* rawItem(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    return item ? item->rawItemP : nullptr;
}

void setMenuItem(MenuRef* menu, Int32 searchId, bool enabled)
{
    mdlDialog_textPDMItemSetEnabled(menu, mdlDialog_menuBarFindItem(menu, searchId), enabled);
}

/* The menus by the edit state and the rights; the prompt switches as check marks. */
void updateMenus(MSDialog* db, bool editing)
{
    RawItemHdr* bar = rawItem(db, RTYPE_MenuBar, FTMDIALOG_ITEM_MenuBar);
    if (!bar)
        return;
    // Runs at every update, so a menu is inserted only if the bar does not have it yet; otherwise
    // each update would add it again.
    for (const PulldownMenuRsc& menu : s_menus)
        if (!mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menu.id))
            mdlDialog_menuBarInsertMenu(bar, &menu, -1);
    const bool admin = isAdministrator();
    MenuRef* tables = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, FTMDIALOG_MENU_Tables);
    MenuRef* options = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, FTMDIALOG_MENU_Options);
    MenuRef* adminMenu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, FTMDIALOG_MENU_Admin);
    // While a table is being edited all three menus are off, so no key-in can change the store
    // under the open form. The single items need setting only when their menu is on.
    mdlDialog_menuSetEnabled(tables, !editing);
    mdlDialog_menuSetEnabled(options, !editing);
    mdlDialog_menuSetEnabled(adminMenu, !editing && admin);
    if (!editing)
    {
        for (Int32 id : {FTMDIALOG_MENUITEM_CreateFromDict, FTMDIALOG_MENUITEM_ImportDicts,
                         FTMDIALOG_MENUITEM_CleanMatchTypes})
            setMenuItem(tables, id, admin);
        setMenuItem(options, FTMDIALOG_MENUITEM_Suggested, admin);
    }
    // The check marks are set in both states, so they follow the settings even if a key-in changed
    // one since the last update.
    const auto& prompts = gSettings.dialog.tools.prompts.disabled;
    const std::pair<Int32, bool> marks[] = {{FTMDIALOG_MENUITEM_Confirm, prompts.ConfirmFeatureTables != 0},
                                            {FTMDIALOG_MENUITEM_Suggested, prompts.SuggestedFeatures != 0},
                                            {FTMDIALOG_MENUITEM_MergeCss, prompts.HTMLMergeCSS != 0}};
    for (const auto& [id, on] : marks)
        mdlDialog_textPDMItemSetMark(options, mdlDialog_menuBarFindItem(options, id), on ? 2 : 1);
}

/* The edit form: the list and everything but 34009 ("~OK") and 34012 out of the way. */
void showEditState(MSDialog* db)
{
    enableItem(db, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, false);
    RawItemHdr* create = rawItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create);
    // The Create button doubles as the form's OK button: it is relabelled and made the default
    // here, and showChooserState has to undo both.
    if (create)
    {
        mdlDialog_itemSetLabel(db, create->itemP->itemIndex, L"~OK");
        mdlDialog_pushButtonSetDefault(create, true);
    }
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create, isAdministrator() && s_manageMode);
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_EditCancel, true);
    for (Int32 id : {FTMDIALOG_ITEM_Select, FTMDIALOG_ITEM_Rename, FTMDIALOG_ITEM_Delete, FTMDIALOG_ITEM_Properties,
                     FTMDIALOG_ITEM_Cancel, FTMDIALOG_ITEM_Explore, FTMDIALOG_ITEM_Brand, FTMDIALOG_ITEM_Unbrand})
        showItem(db, RTYPE_PushButton, id, false);
    showItem(db, RTYPE_ToggleButton, FTMDIALOG_ITEM_AutoBrand, false);
}

/* The chooser: the items of the rights and the brand, and the rows the list shows. */
void showChooserState(MSDialog* db, const BrandButtons& buttons)
{
    // The mirror of showEditState: whatever that hides or relabels must be restored here, or it
    // stays so after the form is closed. Rename, Delete and Properties are left to summariseRows,
    // since they depend on the number of selected rows.
    const bool manager = isAdministrator() && s_manageMode;
    enableItem(db, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, true);
    RawItemHdr* create = rawItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create);
    if (create)
    {
        mdlDialog_itemSetLabel(db, create->itemP->itemIndex, L"~Create");
        mdlDialog_pushButtonSetDefault(create, false);
    }
    if (RawItemHdr* select = rawItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Select))
        mdlDialog_pushButtonSetDefault(select, true);
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create, manager);
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Select, true);
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_EditCancel, false);
    showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Cancel, true);
    setButton(db, FTMDIALOG_ITEM_Brand, buttons.brandShown, buttons.brandEnabled);
    setButton(db, FTMDIALOG_ITEM_Unbrand, buttons.unbrandShown, buttons.unbrandEnabled);
    showItem(db, RTYPE_ToggleButton, FTMDIALOG_ITEM_AutoBrand, buttons.autoShown);
    enableItem(db, RTYPE_ToggleButton, FTMDIALOG_ITEM_AutoBrand, buttons.autoEnabled);

    // The list gives up rows to the brand items below it. Without brand buttons it shows 15 rows.
    // With them it shows 13 and the buttons move up to y 234. When the automatic toggle is shown
    // too, it shows 12 and the buttons are not moved.
    const bool anyBrandButton = buttons.brandShown || buttons.unbrandShown;
    int rowsShown = 15;
    bool moveButtons = false;
    if (s_manageMode)
    {
        moveButtons = anyBrandButton;
        rowsShown = anyBrandButton ? 13 : 15;
    }
    else if (anyBrandButton)
    {
        moveButtons = !buttons.autoShown;
        rowsShown = buttons.autoShown ? 12 : 13;
    }
    if (RawItemHdr* list = rawItem(db, RTYPE_ListBox, FTMDIALOG_ITEM_TableList))
        mdlDialog_listBoxSetRowsShown(list, rowsShown);
    if (moveButtons)
        for (Int32 id : {FTMDIALOG_ITEM_Brand, FTMDIALOG_ITEM_Unbrand})
            if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0))
            {
                // Only the vertical position changes; the copy keeps the item's own x, width and
                // height.
                Sextent extent = item->extent;
                extent.y = 234;
                mdlDialog_itemSetExtent(db, item->itemIndex, &extent, false);
            }
}

// The host walks the selected cells, starting from row -1. A row met again directly after itself,
// as with several selected columns, is taken once.
std::vector<long> selectedRows(RawItemHdr* listBox)
{
    std::vector<long> rows;
    bool found = true;
    int row = -1, col = 0;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
    return rows;
}

// The text is part of the box's string list and is not freed by callers; it must be copied if it
// is needed after that list is destroyed. Null when the box has no list or the row cannot be read.
MSWChar* rowName(RawItemHdr* listBox, long row)
{
    MSWChar* name = nullptr;
    StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
    if (!rows || mdlStringList_getMember(&name, nullptr, rows, row) != SUCCESS)
        return nullptr;
    return name;
}

/* Fills the list box's empty string list with the store's rows (the icons of lockedTables
   and brandedTables, the disallowed tables left out, orderBy); for a user who is no
   administrator with an allowed list, only the allowed rows stay enabled. */
void fillRows(RawItemHdr* listBox, const char* lockedTables, const char* brandedTables)
{
    StringListP rows = listBox ? mdlDialog_listBoxGetStrListP(listBox) : nullptr;
    // The string list must already be set on the box, empty and with the six info fields, because
    // the rows are added to the box's own list.
    if (!rows)
        return;
    char disallowed[1024];
    qxData_textToCp1252Field(disallowed, sizeof disallowed, gSettings.config.cDisallowedTableNamesP);
    const bool byDescription = gSettings.dialog.ftm.orderBy == 1;
    // Both branches take the same locks, brands, exclusions and order; only the source differs,
    // dictionary files of the discipline folder or tables of the database.
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
    {
        WChar discipline[sizeof gSettings.login.Discipline];
        qxData_wideFromCp1252Field(discipline, sizeof gSettings.login.Discipline, gSettings.login.Discipline,
                                   sizeof gSettings.login.Discipline);
        fDict_copyFilesToSLP(rows, lockedTables, brandedTables, disallowed, byDescription,
                             gSettings.config.cDisciplinesDirW, discipline);
    }
    else
        server_copyTablesToSLP(rows, lockedTables, brandedTables, disallowed, byDescription);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);

    const TString allowed = allowedNames();
    const long count = mdlStringList_size(rows);
    // An empty list returns here too, as the range 0 to count - 1 below would end at -1.
    if (isAdministrator() || allowed.empty() || count == 0)
        return;
    // All rows are disabled first and the allowed ones enabled again by name. Disabled rows stay
    // in the list, unlike the disallowed tables, which got no row.
    mdlDialog_listBoxEnableCells(listBox, 0, int(count) - 1, 0, 0, false, false);
    for (long row = 0; row < count; ++row)
        if (MSWChar* name = rowName(listBox, row); name && namedIn(allowed, fromWide(name)))
            mdlDialog_listBoxEnableCells(listBox, int(row), int(row), 0, 0, true, false);
}

/* The rows of a new list box: the last loaded tables selected, and with the locked-tables
   right every row with an icon (locked or branded); the first last loaded one at the top. */
bool createRows(RawItemHdr* listBox)
{
    StringListP rows = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    if (!rows)
        return false;
    // Set on the box before fillRows, which fetches the list from there.
    mdlDialog_listBoxSetStrListP(listBox, rows, 1);
    const UserProfile& user = gSettings.currentUser;
    const bool lockedUser = user.iRights & USERS_RIGHT_LockFeatureTables;
    const ModelBrand brand;
    char branded[1024];
    qxData_textToCp1252Field(branded, sizeof branded, brand.tables.c_str());
    // Lock icons appear only for a user with the locked-tables right; for others null is passed
    // and the icon can only come from the brand.
    fillRows(listBox, lockedUser ? user.cLockedTablesA : nullptr, branded);
    const long count = mdlStringList_size(rows);
    // Starts from no selection, whatever the host may have selected in a new box. The count is
    // tested because the last row is count - 1.
    if (count > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, int(count) - 1, 0, 0, false, false);
    char lastLoaded[256];
    // Bounded copy with its own terminator, since strncpy adds none when the source fills the
    // buffer; names beyond 255 characters are not preselected.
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
        const bool hasIcon = fields && fields[FTM_ROW_Icon] != 0;
        const bool named = namedIn(lastNames, fromWide(name));
        if (named || (lockedUser && hasIcon))
            mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, true, false);
        // Only a last loaded table sets the top row. Rows selected for their icon alone do not
        // scroll the list, and without any last loaded table it starts at row 0.
        if (named && firstSelected < 0)
            firstSelected = int(row);
    }
    mdlDialog_listBoxSetTopRow(listBox, firstSelected < 0 ? 0 : firstSelected);
    return true;
}

/* Each row's record takes the row's selection; a user who is no administrator outside
   management mode gets the switches' rows selected and, without the right to add other
   tables, loses any other selection. */
void selectRowsByRights(RawItemHdr* listBox, const ModelBrand& brand)
{
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    const UInt32 rights = gSettings.currentUser.iRights;
    const bool restricted = !isAdministrator() && !s_manageMode;
    StringListP rows = listBox ? mdlDialog_listBoxGetStrListP(listBox) : nullptr;
    // Counted again from the rows on each update, so the number cannot drift from the selection.
    ftm.iNumSelected = 0;
    const long count = rows ? mdlStringList_size(rows) : 0;
    for (long row = 0; row < count; ++row)
    {
        MSWChar* name = rowName(listBox, row);
        FEATURE_TABLE_INFO* info = name ? ftm_findTableByName(ftm.pTableList, name) : nullptr;
        if (!info)
            continue;
        // The order of the tests is the priority. A locked row is settled first, then a branded
        // one, and only rows that neither claims can lose their selection for want of the right to
        // add other tables. Administrators and management mode keep what was clicked.
        if (restricted)
        {
            const bool selected = mdlDialog_listBoxCellIsSelected(listBox, int(row), 0);
            if (ftmSelectLocked && info->biLocked && (rights & USERS_RIGHT_LockFeatureTables))
                mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, true, true);
            else if (ftmSelectBranded && namedIn(brand.tables, fromWide(name)))
                mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, true, true);
            else if (!(rights & USERS_RIGHT_AddOtherTables) && selected)
                mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, false, true);
        }
        // Read from the box again after the changes above and not taken from the value before, so
        // that the record holds the selection as it finally stands.
        info->biSelected = mdlDialog_listBoxCellIsSelected(listBox, int(row), 0);
        if (info->biSelected)
            ++ftm.iNumSelected;
    }
}

void copyRecord(DICTIONARY_SETTINGS_FTM_SELECTED& out, const FEATURE_TABLE_INFO& info)
{
    // Each copy takes the size of the destination, so the record's arrays must be at least as long
    // as those of the working record; keep the two structures in step when a field is resized.
    std::memcpy(out.cShortNameA, info.cShortNameA, sizeof out.cShortNameA);
    std::memcpy(out.cDescrA, info.cDescrA, sizeof out.cDescrA);
    std::memcpy(out.cCreatedA, info.cCreatedA, sizeof out.cCreatedA);
    std::memcpy(out.cModifiedA, info.cModifiedA, sizeof out.cModifiedA);
    std::memcpy(out.cCacheCreatedA, info.cCacheCreatedA, sizeof out.cCacheCreatedA);
    out.iNumFeatures = info.iNumFeatures;
    out.iMajorVersion = info.iMajorVersion;
    out.iMinorVersion = info.iMinorVersion;
    out.iIsVORNEL = info.iIsVORNEL;
    std::memcpy(out.cVersionA, info.cVersionA, sizeof out.cVersionA);
    std::memcpy(out.cIsVORNELA, info.cIsVORNELA, sizeof out.cIsVORNELA);
    out.biLocked = info.biLocked;
    out.biModified = info.biModified;
    out.biSelected = info.biSelected;
}

/* The working record from the selected rows: one row's record whole, several rows'
   names (cut at a "," to fit) and their features summed. */
void summariseRows(MSDialog* db, RawItemHdr* listBox, bool vornel)
{
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    const std::vector<long> rows = listBox ? selectedRows(listBox) : std::vector<long>();
    const bool manager = isAdministrator() && s_manageMode;
    // Renaming, deleting and properties work on one table, so their buttons go when several rows
    // are selected. Creating the Selection resets the count made by selectRowsByRights, and the
    // loop builds it up again.
    if (rows.size() > 1)
    {
        for (Int32 id : {FTMDIALOG_ITEM_Rename, FTMDIALOG_ITEM_Delete, FTMDIALOG_ITEM_Properties})
            showItem(db, RTYPE_PushButton, id, false);
        Selection selection;
        for (long row : rows)
            if (MSWChar* name = rowName(listBox, row))
                if (FEATURE_TABLE_INFO* info = ftm_findTableByName(ftm.pTableList, name))
                    selection.add(info);
        selection.summarise();
    }
    else
    {
        showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Rename, manager);
        showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Delete, manager);
        showItem(db, RTYPE_PushButton, FTMDIALOG_ITEM_Properties, true);
        MSWChar* name = rows.empty() ? nullptr : rowName(listBox, rows[0]);
        // With no row selected nothing is copied, and the working record stays as
        // ftmDialog_updateDialog cleared it.
        if (FEATURE_TABLE_INFO* info = name ? ftm_findTableByName(ftm.pTableList, name) : nullptr)
            copyRecord(ftm.selected, *info);
    }
    // Shown and enabled are separate matters: without a selection the buttons stay in place but
    // cannot be pressed, OK included.
    for (Int32 id : {FTMDIALOG_ITEM_Select, FTMDIALOG_ITEM_Rename, FTMDIALOG_ITEM_Delete, FTMDIALOG_ITEM_Properties})
        enableItem(db, RTYPE_PushButton, id, !rows.empty());
    showItem(db, RTYPE_Text, FTMDIALOG_ITEM_Vornel, vornel);
}

/* After OK: brands the model with the chosen tables when automatic branding is on. */
void autoBrand(bool wasBranded, bool noAutoBrand)
{
    const UInt32 rights = gSettings.currentUser.iRights;
    // Needs all of these at once: the setting, the right, the user's toggle and a caller that does
    // not forbid it.
    if (!gSettings.config.bBrandingAuto || !(rights & USERS_RIGHT_Brand) || !gSettings.dialog.ftm.biAutoBrand ||
        noAutoBrand)
        return;
    const TString allowed = allowedNames();
    TString refused;
    // Any disallowed table stops the branding as a whole. This is checked before the old brand is
    // removed, so a refused selection leaves the model's brand as it was.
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
        // A branded model keeps its brand unless the user may modify it; otherwise the old brand
        // goes first and the new one is then stored.
        if (!(rights & USERS_RIGHT_ModifyBranding))
            return;
        ftm_unbrandAll();
    }
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    WChar standard[sizeof login.cStandardA], database[sizeof login.cDatabaseNameA], discipline[sizeof login.Discipline];
    qxData_wideFromCp1252Field(standard, sizeof login.cStandardA, login.cStandardA, sizeof login.cStandardA);
    qxData_wideFromCp1252Field(database, sizeof login.cDatabaseNameA, login.cDatabaseNameA, sizeof login.cDatabaseNameA);
    qxData_wideFromCp1252Field(discipline, sizeof login.Discipline, login.Discipline, sizeof login.Discipline);
    // The selection comes from the biSelected marks, which readSelection set from the rows when
    // the dialog was destroyed.
    ftm_brandSelected(gSettings.dialog.ftm.pTableList, standard, database, discipline, true);
}

} // namespace

void ftmHooks_listBox(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    // Taken as handled from the start; the default case withdraws it for messages not treated
    // here.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (!createRows(listBox))
            message->u.create.createFailed = true;
        break;
    case DITEM_MESSAGE_DESTROY:
        /* the rows go with the dialog: the choice is read from them first */
        readSelection(listBox);
        if (StringListP rows = mdlDialog_listBoxGetStrListP(listBox))
        {
            // Detached from the box before it is destroyed, so that the box never refers to a
            // freed list.
            mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
            mdlStringList_destroy(rows);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        // A double click on a row presses OK. It waits for the release of the second click, so the
        // press does not come in the middle of a click.
        if (message->u.button.clicked == 2 && message->u.button.buttonTrans == BUTTONTRANS_UP)
        {
            const int select = itemIndex(message->db, RTYPE_PushButton, FTMDIALOG_ITEM_Select);
            if (select >= 0)
                mdlDialog_pushButtonPress(message->db, select);
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Changes made by ftmDialog_updateDialog itself, or while a caller blocks updates, are let
        // pass without a new update.
        if (message->u.stateChanged.reallyChanged && !s_updateBlocked)
            ftmDialog_updateDialog(message->db, false);
        break;
    case DITEM_MESSAGE_INIT:
        if (s_title[0])
        {
            WChar title[sizeof s_title];
            qxData_wideFromCp1252Field(title, sizeof s_title, s_title, sizeof s_title);
            mdlWindow_titleSet(message->db, title);
        }
        // The rows were made at creation, so only the state is brought up to date and the list is
        // not built again.
        ftmDialog_updateDialog(message->db, false);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void ftmDialog_recreateListBox(RawItemHdr* listBox, const char* lockedTables, const char* brandedTables)
{
    if (!listBox)
        return;
    // The selected names are noted as text before the old list goes, because row numbers mean
    // nothing in the new list and the names belong to the old one.
    TChar* noted = nullptr;
    if (StringListP old = mdlDialog_listBoxGetStrListP(listBox))
    {
        for (long row : selectedRows(listBox))
            if (MSWChar* name = rowName(listBox, row))
                qxStringDynamic_listAppendExtV(&noted, TEXT(","), nullptr, false, TEXT("%s"), fromWide(name).c_str());
        mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
        mdlStringList_destroy(old);
    }
    StringListP rows = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    // Without a new list the box is left with none; rowName, fillRows and readSelection each cope
    // with that.
    if (!rows)
    {
        qxStringDynamic_free(&noted);
        return;
    }
    mdlDialog_listBoxSetStrListP(listBox, rows, 1);
    fillRows(listBox, lockedTables, brandedTables);

    /* the previously selected table (when it was one) back at the top */
    const TString selection = noted ? noted : TEXT("");
    int top = 0;
    for (long row = 0; row < mdlStringList_size(rows); ++row)
        if (MSWChar* name = rowName(listBox, row); name && fromWide(name) == selection)
        {
            top = int(row);
            break;
        }
    mdlDialog_listBoxSetTopRow(listBox, top);
    // Selected by name, so a table that has gone from the store simply drops out of the selection.
    if (noted)
        qxListBox_setSelectionAsList(noted, listBox, 0, TEXT(","));
    qxStringDynamic_free(&noted);
}

int ftmDialog_getSelectionsString(TChar** out, int* count, QXLIB_LINKEDLISTNODE* list)
{
    // Zeroed before the checks, so the caller has a valid count even on QX_ERROR.
    if (count)
        *count = 0;
    // Refused while the dialog is not open, although the names come from the records' marks and
    // not from the rows.
    if (!out || !list || !ftmDialog_find())
        return QX_ERROR;
    int selected = 0;
    for (int i = 1; i <= qxList_getSize(list); ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        if (!info || !info->biSelected)
            continue;
        // Appends to the growing string, so text already in *out stays in front of the new names.
        qxStringDynamic_listAppendExtV(out, TEXT(","), nullptr, false, TEXT("%s"),
                                       fromCp1252(info->cShortNameA, sizeof info->cShortNameA).c_str());
        ++selected;
    }
    if (count)
        *count = selected;
    return selected > 0 ? QX_SUCCESS : QX_ERROR;
}

int ftmDialog_updateDialog(MSDialog* dialog, bool recreateList)
{
    DICTIONARY_SETTINGS_FTM& ftm = gSettings.dialog.ftm;
    bool versioning = false, vornel = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_USEDICTVERSIONING"), &versioning);
    qxConfig_getBoolean(TEXT("_QUILLMARSH_SUPPORT_VORNEL"), &vornel);
    /* an editor that could not lock a table, or that is open read-only, stays read-only
       whatever the option says */
    const UInt8 readOnly = ftm.biOpenReadOnly || gSettings.dialog.fte.bLockReadOnly ||
                           (fteDialog_getDBP() && fteDialog_openedReadOnly(nullptr));
    fteDialog_openedReadOnly(&readOnly);
    ftm.selected.iNumFeatures = 0;

    const ModelBrand brand;
    buildStatusTexts(brand);
    const BrandButtons buttons(brand.branded);
    // Without a dialog only the settings behind it are refreshed: the status texts, the read-only
    // state and the versions text.
    if (dialog)
    {
        const bool editing = ftmEditMode >= FTM_EDIT_Create;
        updateMenus(dialog, editing);
        if (editing)
            showEditState(dialog);
        else
        {
            // Cleared before summariseRows fills it again from the rows. The edit form skips this,
            // so the working record keeps its texts while a table is being edited.
            ftm.selected = DICTIONARY_SETTINGS_FTM_SELECTED{};
            showChooserState(dialog, buttons);
            RawItemHdr* listBox = rawItem(dialog, RTYPE_ListBox, FTMDIALOG_ITEM_TableList);
            // The order matters: the records first take the selection from the rows as they are,
            // then the list may be rebuilt, and the block ends before summariseRows, which only
            // reads the rows.
            s_updateBlocked = true;
            selectRowsByRights(listBox, brand);
            if (recreateList)
            {
                char branded[1024];
                qxData_textToCp1252Field(branded, sizeof branded, brand.tables.c_str());
                ftmDialog_recreateListBox(listBox, gSettings.currentUser.cLockedTablesA, branded);
            }
            s_updateBlocked = false;
            summariseRows(dialog, listBox, vornel);
        }
        const UInt16 attributes = editing ? 0 : 4;
        for (Int32 id : {FTMDIALOG_ITEM_DatabaseText, FTMDIALOG_ITEM_BrandedText})
            if (RawItemHdr* text = rawItem(dialog, RTYPE_Text, id))
                mdlDialog_textSetInfo(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &attributes, nullptr, false);
        showItem(dialog, RTYPE_ToggleButton, FTMDIALOG_ITEM_OrderBy, s_manageMode && ftmEditMode == FTM_EDIT_None);
        showItem(dialog, RTYPE_Text, FTMDIALOG_ITEM_Versions, versioning);
        mdlDialog_itemsSynch(dialog);
    }
    // Comes last, since it goes by the biSelected marks that the steps above bring up to date.
    ftm_buildSelectedDictVersString(ftm.pTableList, ftm.cSelectedDictsA, int(sizeof ftm.cSelectedDictsA));
    return 0;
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
    // The automatic choice is tried outside management mode for a branded model, unless that is
    // switched off, for a store with one table, for a user bound to locked tables, or when tables
    // are loaded and ConfirmFeatureTables is 0. If it does not succeed the dialog opens as usual.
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
    // A dialog that could not be opened counts the same as a cancelled one.
    if (mdlDialog_openModal(&action, 0, FTMDIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
        return FTMDIALOG_NotChosen;
    // brand was read before the dialog opened, so wasBranded describes the model as it was then.
    autoBrand(brand.branded, noAutoBrand);
    return FTMDIALOG_Chosen;
}

// Null while the dialog is not open; other functions here use it as the test for that.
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

// For callers that change rows or selection themselves. They must pass false again afterwards, or
// clicks in the list no longer refresh the dialog.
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
