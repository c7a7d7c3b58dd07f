/* The import option dialogs: the DGN library level import options (dialog 115) and the
   guess-feature-type options (dialog 116), bound to gSettings.dialog.importDialog, with
   their one item hook. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

struct DICTIONARY_SETTINGS_IMPORTDIALOG;

#define FILEHOOKS_DIALOGID_DgnLibOptions 115
#define FILEHOOKS_DIALOGID_GuessOptions  116
#define FILEHOOKS_HOOKID_ImportItems     0xa140

/* dialog 115 */
#define FILEHOOKS_ITEM_ImportLevels    35685   /* toggle: dgnlib.biImportLevels */
#define FILEHOOKS_ITEM_GuessType       35686   /* toggle: biGuessFeatureType */
#define FILEHOOKS_ITEM_FeatureType     38140   /* combo: dgnlib.iDefaultFeatureType */
#define FILEHOOKS_ITEM_FeatureName     38141   /* combo: dgnlib.iDefaultFeatureName */
#define FILEHOOKS_ITEM_ByLevelColour   35680
#define FILEHOOKS_ITEM_ByLevelStyle    35681
#define FILEHOOKS_ITEM_ByLevelWeight   35682
#define FILEHOOKS_ITEM_GuessOptions    34509   /* push button: dialog 116 */

/* dialog 116, in the order Cell, Linear, Text, Dimension, Hatch, Note, 3D Object, Any type */
#define FILEHOOKS_GUESS_TYPES 8
extern const Int32 fileHooks_guessToggleIds[FILEHOOKS_GUESS_TYPES];   /* the bi... switches */
extern const Int32 fileHooks_guessTextIds[FILEHOOKS_GUESS_TYPES];     /* 36770-36774, 36776-36778 */
extern const Int32 fileHooks_guessButtonIds[FILEHOOKS_GUESS_TYPES];   /* 34510-34514, 34516-34518 */
#define FILEHOOKS_ITEM_LevelMatch      36779   /* guessFeatureType.iLevelMatchOpt */

/* Item hook 0xa140 of both dialogs: the guess-options button of 115 runs dialog 116 over
   the settings themselves; a word-list button of 116 edits its word list ('`'-separated) in
   the "Allowed String Patterns" editor, whose OK stores it (cut at a whole word to fit) and
   commits the change; a real change of a toggle re-applies the enabling rules and
   synchronises the dialog; initialisation applies them. Destroy is handled; every other
   message is not. */
void fileHooks_importItems(DialogItemMessage* message);

/* Dialog 115: the level options (38140, 38141, 35686, 35680-35682) enabled exactly when
   biImportLevels is on; the guess-options button when biGuessFeatureType is on too. */
void fileHooks_enableDgnLibOptions(MSDialog* db);
/* Dialog 116: each word text and word-list button enabled with its type's switch. */
void fileHooks_enableGuessTypeOptions(MSDialog* db);

/* Runs dialog 116 modally over the settings' own import section; a foreign record (not
   null, not that section) is copied in first and, on OK, the section copied back to it.
   0 on OK; QX_ERROR on Cancel or when the dialog cannot open, the section keeping what was
   edited. */
int fileHooks_editImportOptions(DICTIONARY_SETTINGS_IMPORTDIALOG* record);

extern const MdlResourceEntry fileHooks_resources[];
extern const int              fileHooks_resourceCount;
