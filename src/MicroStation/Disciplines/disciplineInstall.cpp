#include "disciplineInstall.h"
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <set>
#include "disciplineCatalogue.h"
#include "disciplines.h"
#include "disciplinesUpdate.h"
#include "login.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlTrackBar.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "winBase.h"
#include "winCrt.h"
#include "winShellZip.h"

#define INSTALL_TITLE         L"Update Disciplines"
#define INSTALL_BAR_TITLE     L"Updating Disciplines"
#define INSTALL_CANCEL_PROMPT L"Are you sure that you want to cancel processing ?"
#define INSTALL_CHOICE_ERROR  L"WARNING: Only one version of each discipline can be chosen."
#define INSTALL_SAVE_ERROR    L"ERROR: Cannot save content to file. Please check that the destination path is correct:\n '"
#define INSTALL_LOCKED_ERROR  L"ERROR: Another installation of this discipline is under way. Please try again later."
#define INSTALL_LOCK_ERROR    L"ERROR: Cannot create the lock file '"
#define INSTALL_ICON_Choice   (-1304)
#define INSTALL_ICON_Report   (-1301)
#define INSTALL_BAR_MASK      15
#define INSTALL_COLUMN_WIDTH  80
#define INSTALL_COLUMN_CHARS  256

namespace {

/* The install under way: what the track bar's callbacks share. */
struct DisciplineInstallJob
{
    std::wstring                     folder;   /* the disciplines folder, with its separator */
    std::vector<DisciplineUpdateRow> rows;
    size_t                           index = 0;
    std::vector<std::wstring>        successes;
    std::vector<std::wstring>        errors;
    std::wstring                     statusText;
    TrackBarControlParms             parms{};
};
DisciplineInstallJob s_installJob;

const wchar_t* const kInstallColumnNames[DISCIPLINEINSTALL_COLUMNS - 1] = {L"Discipline Name", L"Description", L"Version",
                                                                     L"Installed Version", L"Modified"};

#define INSTALL_BUTTON(id, x, label)                                                                            \
    {RTYPE_PushButton, id, {x, 186, 60, 14}, label, nullptr, DISCIPLINEINSTALL_HOOK_Items, 0, 0, nullptr, 0}

const DialogItemRsc kUpdateItems[] = {
    {RTYPE_ListBox, DISCIPLINEINSTALL_ITEM_List, {6, 6, 468, 172}, nullptr, nullptr, DISCIPLINEINSTALL_HOOK_Items, 0,
     0, nullptr, 0},
    INSTALL_BUTTON(DISCIPLINEINSTALL_ITEM_SelectAll, 6, L"Select All"),
    INSTALL_BUTTON(DISCIPLINEINSTALL_ITEM_SelectNone, 72, L"Select None"),
    INSTALL_BUTTON(DISCIPLINEINSTALL_ITEM_Invert, 138, L"Invert"),
    INSTALL_BUTTON(DISCIPLINEINSTALL_ITEM_Install, 348, L"Install"),
    INSTALL_BUTTON(DISCIPLINEINSTALL_ITEM_Cancel, 414, L"Cancel"),
};

const DialogBoxRsc kUpdateBox = {DISCIPLINEINSTALL_DIALOG_ID, INSTALL_TITLE, 0, 0, {0, 0, 480, 206},
                                 kUpdateItems, int(sizeof kUpdateItems / sizeof kUpdateItems[0])};

RawItemHdr* installListBox(MSDialog* db)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DISCIPLINEINSTALL_ITEM_List, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

int installRowCount(RawItemHdr* listBox)
{
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    return model ? mdlListModel_getRowCount(model) : 0;
}

void installSelectRows(RawItemHdr* listBox, int rows, bool select)
{
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, DISCIPLINEINSTALL_COLUMNS - 1, select, false);
}

std::wstring installCellText(ListRow* row, int column)
{
    const MSWChar* text = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, column));
    return text ? text : L"";
}

bool installIsFolder(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

/* The part of the URL after its last '/' or '\' (the whole URL without either). */
std::wstring installArchiveName(const std::wstring& url)
{
    const size_t cut = url.find_last_of(L"/\\");
    return cut == std::wstring::npos ? url : url.substr(cut + 1);
}

/* What FindFirstFileW reports for a path: its attributes, or 0 when nothing is there. */
DWORD installAttributes(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    return data.dwFileAttributes ? data.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
}

/* Paths below a folder, relative, each folder before what it holds; a link is listed as
   a file and never followed. */
struct InstallTree
{
    std::vector<std::wstring> folders, files;
};

void installListTree(const std::wstring& root, const std::wstring& relative, InstallTree& tree)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(((relative.empty() ? root : root + L"/" + relative) + L"/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
    {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = relative.empty() ? name : relative + L"/" + name;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        {
            tree.folders.push_back(path);
            installListTree(root, path, tree);
        }
        else
            tree.files.push_back(path);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

/* Removes a folder of this install's, with what it holds; true when it is gone. A second
   pass takes what a file briefly held by another program (a scanner, an indexer) kept. */
bool installRemoveTree(const std::wstring& root)
{
    for (int pass = 0; pass < 2 && installAttributes(root); ++pass)
    {
        InstallTree tree;
        installListTree(root, L"", tree);
        for (const std::wstring& file : tree.files)
            _wremove((root + L"/" + file).c_str());
        for (auto folder = tree.folders.rbegin(); folder != tree.folders.rend(); ++folder)
            _wrmdir((root + L"/" + *folder).c_str());
        _wrmdir(root.c_str());
    }
    return !installAttributes(root);
}

std::wstring installFolded(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

/* The discipline of an earlier install's scratch folder
   ("~<name>.unpacking", "~<name>.replaced", numbered or not), else empty. */
std::wstring installEarlierOf(const std::wstring& found)
{
    if (!disciplines_isInstallScratch(found.c_str()))
        return std::wstring();
    std::wstring name = found.substr(1);
    const size_t dot = name.find_last_of(L'.');
    if (name.find_first_not_of(L"0123456789", dot + 1) == std::wstring::npos)
        name.erase(dot);
    for (const std::wstring end : {L".unpacking", L".replaced"})
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            return name.substr(0, name.size() - end.size());
    return std::wstring();
}

/* The stem of the names an install of the named discipline keeps beside it: "~" and a
   hash of the name without regard to case, short whatever the name's length, the same for
   the same name in any case, so the next install finds what an interrupted one left. */
std::wstring installStem(const std::wstring& name)
{
    uint32_t hash = 2166136261u;
    for (wchar_t c : installFolded(name))
    {
        hash ^= uint32_t(c);
        hash *= 16777619u;
    }
    wchar_t text[16] = L"";
    std::swprintf(text, 16, L"~%08x", unsigned(hash));
    return text;
}

/* The names beside the discipline: kind ".new" the stage the archive is unpacked into,
   ".old" the installed folder set aside while the stage takes its place, ".install" the
   path whose lock file (".lock") the install holds. */
std::wstring installScratch(const std::wstring& folder, const std::wstring& name, const wchar_t* kind)
{
    return folder + installStem(name) + kind;
}

/* Finishes what an interrupted install of the discipline left, its lock held: set aside
   with no discipline in its place, the old folder goes back; the stage and the folder set
   aside (and an earlier install's "~<name>.unpacking" and "~<name>.replaced") are removed.
   False when something could not be put back or removed. */
bool installRecover(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring target = folder + name, stage = installScratch(folder, name, L".new"),
                       aside = installScratch(folder, name, L".old");
    if (!installAttributes(target) && installIsFolder(aside) && _wrename(aside.c_str(), target.c_str()) != 0)
        return false;
    bool ok = (!installAttributes(stage) || installRemoveTree(stage)) &&
              (!installAttributes(aside) || installRemoveTree(aside));
    std::vector<std::wstring> earlier;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"~*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring found = data.cFileName;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                installFolded(installEarlierOf(found)) == installFolded(name))
                earlier.push_back(folder + found);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    for (const std::wstring& path : earlier)
        ok = installRemoveTree(path) && ok;
    return ok;
}

/* A copy of a file; false (and no copy) when it cannot be read or written whole. */
bool installCopyFile(const std::wstring& from, const std::wstring& to)
{
    FILE* in = _wfopen(from.c_str(), L"rb");
    FILE* out = in ? _wfopen(to.c_str(), L"wb") : nullptr;
    bool ok = in && out;
    char buffer[65536];
    while (ok)
    {
        const size_t got = std::fread(buffer, 1, sizeof buffer, in);
        if (got && std::fwrite(buffer, 1, got, out) != got)
            ok = false;
        if (got < sizeof buffer)
        {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    if (in)
        std::fclose(in);
    if (out && std::fclose(out) != 0)
        ok = false;
    if (!ok && out)
        _wremove(to.c_str());
    return ok;
}

/* Makes the stage the whole new discipline: the installed files the archive lacks are
   copied in, and what the archive holds under a name the installed one spells in another
   case takes the installed spelling (the platform's names ignore case). A file where the
   other has a folder, or a link in the installed discipline, stops the install. */
bool installFillStage(const std::wstring& target, const std::wstring& stage)
{
    InstallTree installed, staged;
    installListTree(target, L"", installed);
    installListTree(stage, L"", staged);
    std::map<std::wstring, std::pair<std::wstring, bool>> inStage;   /* folded: spelling, folder */
    for (const std::wstring& folder : staged.folders)
        inStage[installFolded(folder)] = {folder, true};
    for (const std::wstring& file : staged.files)
        inStage[installFolded(file)] = {file, false};
    /* the stage's spelling of a path whose parents already take the installed spelling */
    auto respell = [&inStage, &stage](const std::wstring& from, const std::wstring& to, bool folder) {
        if (_wrename((stage + L"/" + from).c_str(), (stage + L"/" + to).c_str()) != 0)
            return false;
        if (folder)
            for (auto& entry : inStage)
                if (entry.second.first.compare(0, from.size() + 1, from + L"/") == 0)
                    entry.second.first = to + entry.second.first.substr(from.size());
        return true;
    };
    for (const std::wstring& folder : installed.folders)
    {
        auto there = inStage.find(installFolded(folder));
        if (installAttributes(target + L"/" + folder) & FILE_ATTRIBUTE_REPARSE_POINT)
            return false;
        if (there == inStage.end())
        {
            if (_wmkdir((stage + L"/" + folder).c_str()) != 0)
                return false;
        }
        else if (!there->second.second ||
                 (there->second.first != folder && !respell(there->second.first, folder, true)))
            return false;
    }
    for (const std::wstring& file : installed.files)
    {
        auto there = inStage.find(installFolded(file));
        if (installAttributes(target + L"/" + file) & FILE_ATTRIBUTE_REPARSE_POINT)
            return false;
        if (there == inStage.end())
        {
            if (!installCopyFile(target + L"/" + file, stage + L"/" + file))
                return false;
        }
        else if (there->second.second || (there->second.first != file && !respell(there->second.first, file, false)))
            return false;
    }
    return true;
}

/* Puts the whole stage in the discipline's place: the installed folder is renamed aside,
   the stage into its place, and the old one removed; each step leaves the old discipline
   or the new one in place, or (between the renames) the old one aside, which the next
   install puts back. */
bool installSwap(const std::wstring& stage, const std::wstring& target, const std::wstring& aside)
{
    const bool replacing = installAttributes(target) != 0;
    if (replacing && _wrename(target.c_str(), aside.c_str()) != 0)
        return false;
    if (_wrename(stage.c_str(), target.c_str()) != 0)
    {
        if (replacing)
            _wrename(aside.c_str(), target.c_str());
        return false;
    }
    if (replacing)
        installRemoveTree(aside);
    return true;
}

std::vector<TChar> installTText(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

/* Takes the lock file of the discipline whose stem is given, without asking: null when
   another install holds it (held true) or it cannot be made. */
FILE* installLock(const std::wstring& folder, const std::wstring& stem, bool& held)
{
    const std::vector<TChar> path = installTText(folder + stem + L".install");
    FILE* lock = login_createLockFile(path.data(), false);
    held = !lock && qxFile_checkLockFile(path.data(), nullptr, nullptr, nullptr) == QXFILE_LOCKFILE_Locked;
    return lock;
}

/* Releases it as qxFile_deleteLockFile does (removed while still held, then closed)
   without asking: the install runs under the track bar, and a lock file left behind is
   taken over by the next install. */
void installUnlock(FILE*& lock, const std::wstring& folder, const std::wstring& stem)
{
    const std::wstring file = folder + stem + L".lock";
    if (_wremove(file.c_str()) != 0)
        _wremove(file.c_str());
    std::fclose(lock);
    lock = nullptr;
}

/* Finishes what interrupted installs left in the disciplines folder, whichever discipline
   they were of, each under that discipline's lock: the discipline of a stem is the folder
   of that hash, else the name in the manifest of its folder set aside. Scratch of a
   discipline that cannot be told, or one being installed now, is left to its next install. */
void installRecoverAll(const std::wstring& folder)
{
    std::map<std::wstring, std::wstring> names;   /* stem: discipline */
    std::set<std::wstring>               stems;   /* stems with something left */
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> earlier;
    do
    {
        const std::wstring found = data.cFileName;
        if (found == L"." || found == L"..")
            continue;
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && !disciplines_isInstallScratch(found.c_str()))
            names[installStem(found)] = found;
        else if (isFolder && !installEarlierOf(found).empty())
            earlier.push_back(installEarlierOf(found));
        else if (found.size() == 14 && found[0] == L'~' && found.find_first_not_of(L"0123456789abcdef", 1) == 9 &&
                 (isFolder || found.compare(9, 5, L".lock") == 0))
            stems.insert(found.substr(0, 9));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const std::wstring& name : earlier)
    {
        stems.insert(installStem(name));
        names.emplace(installStem(name), name);
    }
    for (const std::wstring& stem : stems)
    {
        auto known = names.find(stem);
        std::wstring name = known != names.end() ? known->second : disciplineCatalogue_manifestName(folder + stem + L".old");
        if (!disciplines_isSafeName(name.c_str()) || installStem(name) != stem)
            name.clear();
        bool  held = false;
        FILE* lock = installLock(folder, stem, held);
        if (!lock)
            continue;
        if (!name.empty())
            installRecover(folder, name);
        else if (installAttributes(folder + stem + L".new"))
            installRemoveTree(folder + stem + L".new");
        installUnlock(lock, folder, stem);
    }
}

void installRow(const DisciplineUpdateRow& row, const std::wstring& tempFolder)
{
    DisciplineInstallJob& job = s_installJob;
    const std::wstring prefix = row.name + L" " + row.version + L" : ";
    const std::wstring archiveName = installArchiveName(row.url);
    const std::wstring archive = tempFolder + archiveName;
    /* the name comes from the server: it must stay one file of the temporary folder */
    if (!disciplines_isSafeName(archiveName.c_str()))
    {
        job.errors.push_back(prefix + INSTALL_SAVE_ERROR + archive + L"'");
        return;
    }
    std::wstring errorText;
    if (!DisciplineUpdateManager::instance()->download(row.url, archive, errorText))
    {
        job.errors.push_back(prefix + errorText);
        return;
    }
    const std::wstring target = job.folder + row.name;
    if (!disciplines_isSafeName(row.name.c_str()) || job.folder.size() < 2 ||
        !installIsFolder(job.folder.substr(0, job.folder.size() - 1)))
    {
        job.errors.push_back(prefix + L"Missing directory");
        return;
    }
    /* one install of a discipline at a time: another (here or on another computer) holds
       the discipline's lock file */
    const std::wstring stem = installStem(row.name);
    bool               held = false;
    FILE*              lock = installLock(job.folder, stem, held);
    if (!lock)
    {
        job.errors.push_back(prefix + (held ? std::wstring(INSTALL_LOCKED_ERROR)
                                            : INSTALL_LOCK_ERROR + job.folder + stem + L".lock'"));
        return;
    }
    /* unpacked beside the discipline and made whole there, then put in its place in one
       rename: an archive failing half-way, or an install cut short, leaves the installed
       discipline as it was */
    const std::wstring stage = installScratch(job.folder, row.name, L".new"),
                       aside = installScratch(job.folder, row.name, L".old");
    const bool recovered = installRecover(job.folder, row.name);
    const DWORD there = installAttributes(target);
    if (recovered && there && (!(there & FILE_ATTRIBUTE_DIRECTORY) || (there & FILE_ATTRIBUTE_REPARSE_POINT)))
    {
        installUnlock(lock, job.folder, stem);
        job.errors.push_back(prefix + L"Missing directory");
        return;
    }
    const bool ok = recovered && _wmkdir(stage.c_str()) == 0 &&
                    disciplines_unzipArchive(archive.c_str(), stage.c_str()) &&
                    (!there || installFillStage(target, stage)) && installSwap(stage, target, aside);
    if (installAttributes(stage))
        installRemoveTree(stage);
    installUnlock(lock, job.folder, stem);
    if (ok)
        job.successes.push_back(row.name + L" " + row.version);
    else
        job.errors.push_back(prefix + L"error unzipping file : " + archive);
}

} // namespace

const MdlResourceEntry disciplineInstall_resources[] = {
    {RTYPE_DialogBox, DISCIPLINEINSTALL_DIALOG_ID, &kUpdateBox, sizeof(DialogBoxRsc)},
};
const int disciplineInstall_resourceCount = int(sizeof disciplineInstall_resources / sizeof disciplineInstall_resources[0]);

void DisciplineUpdateManager::fillListBox(RawItemHdr* listBox)
{
    if (!listBox)
        return;
    for (const wchar_t* name : kInstallColumnNames)
        mdlDialog_listBoxInsertColumn(listBox, -1, INSTALL_COLUMN_WIDTH, INSTALL_COLUMN_CHARS, 0, name);
    ListModel* model = mdlListModel_create(DISCIPLINEINSTALL_COLUMNS);
    if (!model)
        return;
    mdlDialog_listBoxSetInfo(listBox, DISCIPLINEINSTALL_LIST_INFO);
    for (const DisciplineUpdateRow& update : buildUpdateRows())
    {
        ListRow* row = mdlListRow_create(model);
        const std::wstring modified = update.serverModified ? L"server" : update.clientModified ? L"client" : L"";
        const std::wstring* texts[DISCIPLINEINSTALL_COLUMNS - 1] = {&update.name, &update.description, &update.version,
                                                                    &update.installedVersion, &modified};
        mdlListCell_setIcon(mdlListRow_getCellAtIndex(row, 0), RTYPE_Icon, DISCIPLINEINSTALL_ICON_Off, nullptr);
        for (int c = 1; c < DISCIPLINEINSTALL_COLUMNS; ++c)
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, c), texts[c - 1]->c_str(), true);
        mdlListModel_addRow(model, row);
    }
    mdlDialog_listBoxSetListModelP(listBox, model, DISCIPLINEINSTALL_COLUMNS);
}

void DisciplineUpdateManager::updateListIcons(RawItemHdr* listBox)
{
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    if (!model)
        return;
    const int rows = mdlListModel_getRowCount(model);
    for (int r = 0; r < rows; ++r)
    {
        const bool selected = mdlDialog_listBoxCellIsSelected(listBox, r, 0);
        mdlListCell_setIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 0), RTYPE_Icon,
                            selected ? DISCIPLINEINSTALL_ICON_On : DISCIPLINEINSTALL_ICON_Off, nullptr);
    }
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
}

bool DisciplineUpdateManager::takeChoice(RawItemHdr* listBox, std::wstring& errorText)
{
    errorText.clear();
    chosen.clear();
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    const int rows = model ? mdlListModel_getRowCount(model) : 0;
    for (int r = 0; r < rows; ++r)
        if (mdlDialog_listBoxCellIsSelected(listBox, r, 0))
        {
            ListRow* row = mdlListModel_getRowAtIndex(model, r);
            chosen.push_back({installCellText(row, 1), installCellText(row, 3)});
        }
    std::set<std::wstring> seen;
    for (const DisciplineChoice& choice : chosen)
        if (!seen.insert(choice.name).second)
            errorText += INSTALL_CHOICE_ERROR;
    return errorText.empty();
}

void disciplineUpdateHooks_items(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    const bool onList = message->dialogItemP && message->dialogItemP->id == DISCIPLINEINSTALL_ITEM_List;
    RawItemHdr* listBox = installListBox(message->db);
    DisciplineUpdateManager* manager = DisciplineUpdateManager::instance();
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    case DITEM_MESSAGE_SYNCHRONIZE:
        /* a list box synchronised again keeps its columns and rows */
        if (onList && message->messageType == DITEM_MESSAGE_SYNCHRONIZE && !mdlDialog_listBoxGetListModelP(listBox))
            manager->fillListBox(listBox);
        if (!onList || message->messageType == DITEM_MESSAGE_SYNCHRONIZE)
            mdlWindow_titleSet(message->db, INSTALL_TITLE);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (onList && listBox)
        {
            ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
            mdlDialog_listBoxSetListModelP(listBox, nullptr, 0);
            if (model)
                mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
    case DITEM_MESSAGE_STATECHANGED:
    {
        const int transition = message->messageType == DITEM_MESSAGE_BUTTON ? message->u.button.buttonTrans
                                                                             : message->u.stateChanged.reallyChanged;
        if (transition != BUTTONTRANS_UP || !message->dialogItemP)
            break;
        const int rows = installRowCount(listBox);
        switch (message->dialogItemP->id)
        {
        case DISCIPLINEINSTALL_ITEM_List:
            manager->updateListIcons(listBox);
            break;
        case DISCIPLINEINSTALL_ITEM_SelectAll:
            installSelectRows(listBox, rows, true);
            manager->updateListIcons(listBox);
            break;
        case DISCIPLINEINSTALL_ITEM_SelectNone:
            installSelectRows(listBox, rows, false);
            manager->updateListIcons(listBox);
            break;
        case DISCIPLINEINSTALL_ITEM_Invert:
            for (int r = 0; r < rows; ++r)
                mdlDialog_listBoxSelectCells(listBox, r, r, 0, DISCIPLINEINSTALL_COLUMNS - 1,
                                             !mdlDialog_listBoxCellIsSelected(listBox, r, 0), false);
            manager->updateListIcons(listBox);
            break;
        case DISCIPLINEINSTALL_ITEM_Install:
        {
            std::wstring errorText;
            if (manager->takeChoice(listBox, errorText))
                mdlDialog_actionButtonPress(message->db, ACTIONBUTTON_OK);
            else
                qxDialogMsgBox_promptOKCancel(nullptr, INSTALL_TITLE, errorText.c_str(), nullptr, nullptr, nullptr,
                                              INSTALL_ICON_Choice);
            break;
        }
        case DISCIPLINEINSTALL_ITEM_Cancel:
            mdlDialog_actionButtonPress(message->db, ACTIONBUTTON_CANCEL);
            break;
        default:
            break;
        }
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

bool disciplines_showUpdateDialog(const std::wstring& availableFile)
{
    DisciplineUpdateManager* manager = DisciplineUpdateManager::instance();
    /* what interrupted installs left is finished before the installed versions are read */
    std::wstring folder = gSettings.config.cDisciplinesDirW;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        installRecoverAll(folder + L'/');
    else if (!folder.empty())
        installRecoverAll(folder);
    if (!manager->readAvailable(availableFile))
        return false;
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, DISCIPLINEINSTALL_DIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
        return false;
    std::vector<DisciplineUpdateRow> rows = manager->chosenPackages();
    if (rows.empty())
        return false;
    DisciplineInstallJob& job = s_installJob;
    job = DisciplineInstallJob();
    job.folder = gSettings.config.cDisciplinesDirW;
    if (!job.folder.empty() && job.folder.back() != L'/' && job.folder.back() != L'\\')
        job.folder += L'/';
    job.rows = std::move(rows);
    mdlDialog_trackBarStartProcessing(disciplines_installStep, disciplines_installEnd, disciplines_installCancel,
                                      INSTALL_CANCEL_PROMPT, &job.parms, INSTALL_BAR_TITLE);
    return false;
}

bool disciplines_installStep()
{
    DisciplineInstallJob& job = s_installJob;
    wchar_t tempFolder[MAXDIRLENGTH] = L"";
    if (job.index >= job.rows.size() || !disciplines_getTempDir(tempFolder))
        return true;
    const DisciplineUpdateRow& row = job.rows[job.index];
    job.statusText = L"Downloading " + row.url;
    job.parms.updateMask = INSTALL_BAR_MASK;
    job.parms.percentComplete = int(job.index * 100 / job.rows.size());
    job.parms.statusText = job.statusText.c_str();
    mdlDialog_trackBarUpdateControlParms(&job.parms);
    std::wstring folder = tempFolder;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    installRow(row, folder);
    if (job.index + 1 >= job.rows.size())
        return true;
    ++job.index;
    return false;
}

void disciplines_installEnd()
{
    DisciplineInstallJob& job = s_installJob;
    mdlDialog_trackBarStopProcessing();
    std::wstring report;
    if (!job.successes.empty())
    {
        report += L"The following disciplines were successfully installed:\n";
        for (const std::wstring& success : job.successes)
            report += success + L"\r\n";
    }
    if (!job.errors.empty())
    {
        report += L"\r\nThe following errors have occurred: \n";
        for (const std::wstring& error : job.errors)
            report += error + L"\r\n";
    }
    qxDialogMsgBox_promptOKCancel(nullptr, INSTALL_TITLE, report.c_str(), nullptr, nullptr, nullptr,
                                  INSTALL_ICON_Report);
    DisciplineUpdateManager::destroyInstance();
}

void disciplines_installCancel()
{
    s_installJob.errors.push_back(L"User canceled.");
    disciplines_installEnd();
}

namespace {

/* Every entry of the archive, folder by folder through the Shell's items: a name that is
   no plain file name (empty, ".", "..", a drive, a separator, a character or a device name
   Windows refuses), a link, or one name twice (in any case) refuses the archive before
   anything is copied, whatever the platform's unzip would do with it. Folders whose names
   differ only by case are one folder to the platform, so only a file meeting a file or a
   folder of its name is twice. seen holds every path met so far, case folded, with
   whether it is a folder. */
bool unzipItemsSafe(FolderItems* items, const std::wstring& folder, int depth, std::map<std::wstring, bool>& seen)
{
    long count = 0;
    if (!items || depth > DISCIPLINEINSTALL_MAX_DEPTH || FAILED(items->get_Count(&count)))
        return false;
    for (long i = 0; i < count; ++i)
    {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        FolderItem* item = nullptr;
        if (FAILED(items->Item(index, &item)) || !item)
            return false;
        BSTR         name = nullptr;
        VARIANT_BOOL link = VARIANT_TRUE, isFolder = VARIANT_FALSE;
        bool ok = SUCCEEDED(item->get_Name(&name)) && name && SUCCEEDED(item->get_IsLink(&link)) &&
                  link == VARIANT_FALSE && SUCCEEDED(item->get_IsFolder(&isFolder)) && disciplines_isSafeName(name);
        std::wstring path;
        if (ok)
        {
            path = folder + L"/" + name;
            for (wchar_t& c : path)
                c = wchar_t(std::towlower(c));
            const auto met = seen.emplace(path, isFolder != VARIANT_FALSE);
            ok = met.second || (met.first->second && isFolder != VARIANT_FALSE);
        }
        if (ok && isFolder != VARIANT_FALSE)
        {
            IDispatch*   dispatch = nullptr;
            Folder*      sub = nullptr;
            FolderItems* subItems = nullptr;
            ok = SUCCEEDED(item->get_GetFolder(&dispatch)) && dispatch &&
                 SUCCEEDED(dispatch->QueryInterface(IID_Folder, reinterpret_cast<void**>(&sub))) && sub &&
                 SUCCEEDED(sub->Items(&subItems)) && unzipItemsSafe(subItems, path, depth + 1, seen);
            if (subItems)
                subItems->Release();
            if (sub)
                sub->Release();
            if (dispatch)
                dispatch->Release();
        }
        SysFreeString(name);
        item->Release();
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool disciplines_unzipArchive(const wchar_t* zipFile, const wchar_t* folder)
{
    if (!zipFile || !folder)
        return false;
    const HRESULT initialised = CoInitialize(nullptr);
    IShellDispatch* shell = nullptr;
    Folder* archive = nullptr;
    Folder* destination = nullptr;
    FolderItems* items = nullptr;
    std::map<std::wstring, bool> seen;
    bool ok = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER, IID_IShellDispatch,
                                   reinterpret_cast<void**>(&shell))) &&
        shell)
    {
        VARIANT path;
        VariantInit(&path);
        path.vt = VT_BSTR;
        path.bstrVal = SysAllocString(zipFile);
        shell->NameSpace(path, &archive);
        VariantClear(&path);
        path.vt = VT_BSTR;
        path.bstrVal = SysAllocString(folder);
        shell->NameSpace(path, &destination);
        VariantClear(&path);
        long count = 0;
        if (archive && destination && SUCCEEDED(archive->Items(&items)) && items &&
            SUCCEEDED(items->get_Count(&count)) && count >= 1 && unzipItemsSafe(items, L"", 0, seen))
        {
            VARIANT what, options;
            VariantInit(&what);
            VariantInit(&options);
            what.vt = VT_DISPATCH;
            what.pdispVal = items;
            options.vt = VT_I4;
            options.lVal = DISCIPLINEINSTALL_COPY_OPTIONS;
            ok = SUCCEEDED(destination->CopyHere(what, options));
        }
    }
    if (items)
        items->Release();
    if (destination)
        destination->Release();
    if (archive)
        archive->Release();
    if (shell)
        shell->Release();
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return ok;
}
