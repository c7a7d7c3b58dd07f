/* Dropdown groups: a group flagged QXFEATURE_FLAG_Dropdown is one Drafting menu entry that
   opens dialog 103, one option button per nesting level (at most eight); the choice made at
   each level is remembered (gSettings.dialog.draft.dropDown), so picking the group again
   drafts the same leaf at once. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxFeature.h"

struct DRAFT_DIALOG_SETTINGS;

#define DRAFTDROPDOWN_DIALOGID          103
#define DRAFTDROPDOWN_ITEM_FirstLevel   37290   /* option buttons 37290 to 37297, levels 0 to 7 */
#define DRAFTDROPDOWN_LEVELS            8
#define DRAFTDROPDOWN_ITEM_DraftAgain   39195
#define DRAFTDROPDOWN_ITEM_Edge         39196
#define DRAFTDROPDOWN_HOOK_Dialog       0xa136
#define DRAFTDROPDOWN_HOOK_Item         0xa12d

/* draftDropdown_setFlag modes */
#define DRAFTDROPDOWN_Clear  0
#define DRAFTDROPDOWN_Set    1
#define DRAFTDROPDOWN_Toggle 2

/* Command numbers of the dropdown key-ins. */
#define DRAFTDROPDOWN_CMD_Set         0x031B1C0100000000ULL
#define DRAFTDROPDOWN_CMD_Clear       0x031B1C0200000000ULL
#define DRAFTDROPDOWN_CMD_Toggle      0x031B1C0300000000ULL
#define DRAFTDROPDOWN_CMD_DraftAgain  0x031B1C0700000000ULL
#define DRAFTDROPDOWN_CMD_ClearParent 0x031B1C0800000000ULL
/* the Drafting menus are built again */
#define DRAFTDROPDOWN_CMD_RebuildMenus 0x031B0A0000000000ULL

/* Changes the feature's dropdown flag (mode clear, set or toggle); with recurse every member
   of a group takes the group's resulting state, member by member (nested groups and their
   members too), stopping at the first failure. 0; QX_ERROR for a null feature. */
int draftDropdown_setFlag(QXLIB_SYMBOLOGYFEATURE* feature, int mode, bool recurse);
/* With a non-zero decimal id in the argument: draftDropdown_setFlag on that feature
   (QX_ERROR when there is none). Without one: on each selected feature of the current
   Drafting dialog's list box while it is shown, each deselected in turn, stopping at the
   first failure. Always queues the menu rebuild. */
int draftDropdown_command(const MSWChar* argument, int mode, bool recurse);
/* Closes dialog 103; true when it was open. */
bool draftDropdown_closeDialog();
/* Opens dialog 103 again for the group (QX_ERROR when that fails), clears the drafting
   chain state and drafts the leaf the remembered path leads to in the Drafting dialog and
   the slot's table root; without one the host's default command starts and the
   draft-again button is disabled. */
int draftDropdown_draft(MSDialog* draftDialog, QXLIB_SYMBOLOGYFEATURE* group, DRAFT_DIALOG_SETTINGS* slot);
/* The feature the remembered path leads to from depth under list; null for a feature
   without the dropdown flag, an unset id or depth 8. */
QXLIB_SYMBOLOGYFEATURE* draftDropdown_getLastChild(QXLIB_SYMBOLOGYFEATURE* list, int depth);
/* Adds one entry (member name, member id) per offered member of the parent to the option
   button: no separators, no members without the dropdown flag, none flagged 0x2000, 0x4000
   or 0x200. *width (dialog units) becomes at least each label's width plus 32. The number
   of entries. */
int draftDropdown_insertMenuItem(MSDialog* db, RawItemHdr* optionButton, int level, QXLIB_SYMBOLOGYFEATURE* root,
                                 int parentId, int* width);
/* Rebuilds the option buttons of the group: changedItem 0 forgets the whole path and
   rebuilds every level; an option button of level n forgets the levels below n and rebuilds
   them. Levels without entries are hidden; the dialog is sized to the widest level. */
int draftDropdown_rebuildOptionItems(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, int groupId, int changedItem);
/* Does nothing; 0. */
int draftDropdown_resize(MSDialog* db, int width, int height);
/* Drafts the feature the remembered path leads to with dialog 103 as title window.
   QX_ERROR when dialog 103 is closed, the path ends nowhere or at a separator. */
int draftDropdown_draftCurrent();

void draftDropdownHook_dialog(DialogMessage* message);
void draftDropdownHook_item(DialogItemMessage* message);

/* Key-in handlers. */
void draftCmd_setDropdown(const MSWChar* unparsed);
void draftCmd_clearDropdown(const MSWChar* unparsed);
void draftCmd_toggleDropdown(const MSWChar* unparsed);
void draftCmd_draftDropdown(const MSWChar* unparsed);
void draftCmd_clearDropdownParent(const MSWChar* unparsed);

extern const MdlResourceEntry draftDropdown_resources[];
extern const int              draftDropdown_resourceCount;
