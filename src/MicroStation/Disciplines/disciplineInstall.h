/* The Update Disciplines dialog and the installation of the chosen disciplines.

   disciplines_showUpdateDialog(availableFile) reads the list into the update manager,
   runs dialog 97 modally and, on OK with a choice, installs the chosen versions one a
   step under the host's track bar ("Updating Disciplines"): each archive is downloaded
   into the client's temporary folder and becomes <disciplines folder>/<name>. The report
   lists what was installed and what failed, then the manager is deleted.

   An install is whole or nothing, also when cut short: it holds the discipline's lock file
   (a second install of it is refused with a message), unpacks into a stage beside the
   discipline ("~<hash>.new"), copies in the installed files the archive lacks (a name the
   archive spells in another case takes the installed spelling), then renames the installed
   folder aside ("~<hash>.old") and the stage into its place. The dialog first finishes what
   interrupted installs left: a folder set aside with nothing in its place goes back, the
   rest is removed. Such folders are never disciplines (disciplines_isInstallScratch).

   A downloaded discipline brings data only: nothing of an archive is run or processed as
   configuration, and an archive whose entries would land outside the discipline's own
   folder (absolute names, "..", links) is refused whole with nothing written. */
#pragma once
#include <string>
#include <vector>

struct DialogItemMessage;
struct MdlResourceEntry;
struct RawItemHdr;

#define DISCIPLINEINSTALL_DIALOG_ID      97
#define DISCIPLINEINSTALL_HOOK_Items     0xA12A
#define DISCIPLINEINSTALL_ITEM_List      36832
#define DISCIPLINEINSTALL_ITEM_Install   34473
#define DISCIPLINEINSTALL_ITEM_Cancel    34474
#define DISCIPLINEINSTALL_ITEM_SelectAll 34475
#define DISCIPLINEINSTALL_ITEM_SelectNone 34476
#define DISCIPLINEINSTALL_ITEM_Invert    34477
#define DISCIPLINEINSTALL_ICON_Off       39009
#define DISCIPLINEINSTALL_ICON_On        39010
#define DISCIPLINEINSTALL_LIST_INFO      0x118810C
#define DISCIPLINEINSTALL_COLUMNS        6
/* the option flags of the unpacking: silent, no confirmation, no error interface */
#define DISCIPLINEINSTALL_COPY_OPTIONS   1556
/* The deepest folder of an archive whose names are checked; a deeper archive is refused */
#define DISCIPLINEINSTALL_MAX_DEPTH      64

extern const MdlResourceEntry disciplineInstall_resources[];
extern const int              disciplineInstall_resourceCount;

/* ---- used by the download's poll timer ---- */
/* Reads the list, shows the dialog and starts the install; always false. */
bool disciplines_showUpdateDialog(const std::wstring& availableFile);

/* The item hook of dialog 97 (hook id 0xA12A). */
void disciplineUpdateHooks_items(DialogItemMessage* message);

/* Track-bar functions of the install: one chosen row a step (true after the last, or when
   the temporary folder cannot be built); the end stops the bar, shows the report
   (box -1301, also when empty) and deletes the manager; cancel adds "User canceled." to the
   errors and ends. */
bool disciplines_installStep();
void disciplines_installEnd();
void disciplines_installCancel();

/* Unpacks the zip archive into the existing folder through the Shell's folder objects;
   false for an archive without entries, one whose entry names are not plain names, links
   or names twice in a folder (refused here before the copy), one the platform's checks
   refuse (nothing written then), a path that names no folder or archive, or a failed
   write. */
bool disciplines_unzipArchive(const wchar_t* zipFile, const wchar_t* folder);
