/* The import option dialogs 115 and 116 and their item hook. */
#include "fileHooks.h"
#include <string>
#include "dialogResources.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxStringDynamic.h"
#include "toolsEnterText.h"

// The three id tables, fh_guessSwitch and fh_guessWords are parallel: one index means the same
// type in each of them, so a new type needs an entry at the same place in all five.
const Int32 fileHooks_guessToggleIds[FILEHOOKS_GUESS_TYPES] = {35670, 35671, 35672, 35673,
                                                               35674, 35675, 35676, 35677};
// The ids skip 36775, as the button ids skip 34515, so an index cannot be had by subtracting the
// first id; it has to be looked up.
const Int32 fileHooks_guessTextIds[FILEHOOKS_GUESS_TYPES] = {36770, 36771, 36772, 36773,
                                                             36774, 36776, 36777, 36778};
const Int32 fileHooks_guessButtonIds[FILEHOOKS_GUESS_TYPES] = {34510, 34511, 34512, 34513,
                                                               34514, 34516, 34517, 34518};

namespace {

// The paths are joined from adjacent literals: FH_WORDS "cCellA" gives
// "gSettings.dialog.importDialog.guessFeatureType.strings.cCellA". Being text, they are not
// checked by the compiler and must be changed by hand when a settings member is renamed.
#define FH_IMPORT "gSettings.dialog.importDialog."
#define FH_DGNLIB FH_IMPORT "dgnlib."
#define FH_GUESS  FH_IMPORT "guessFeatureType."
#define FH_WORDS  FH_GUESS "strings."

// Each toggle made here carries the item hook, which is how its changes reach
// fileHooks_importItems. The combo boxes, texts, OK and Cancel have 0 there and rely on their
// field or action alone.
#define FH_TOGGLE(id, y, label, field) \
    {RTYPE_ToggleButton, (id), {6, (y), 220, 12}, (label), (field), FILEHOOKS_HOOKID_ImportItems, 0, 0, nullptr, 0}

const DialogItemRsc fh_dgnLibItems[] = {
    FH_TOGGLE(FILEHOOKS_ITEM_ImportLevels, 6, L"Import levels", FH_DGNLIB "biImportLevels"),
    {RTYPE_ComboBox, FILEHOOKS_ITEM_FeatureType, {110, 24, 150, 12}, L"Feature type:", FH_DGNLIB "iDefaultFeatureType",
     0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FILEHOOKS_ITEM_FeatureName, {110, 42, 150, 12}, L"Feature names:",
     FH_DGNLIB "iDefaultFeatureName", 0, 0, 0, nullptr, 0},
    FH_TOGGLE(FILEHOOKS_ITEM_ByLevelColour, 60, L"Require ByLevel colour", FH_DGNLIB "biByLevelColour"),
    FH_TOGGLE(FILEHOOKS_ITEM_ByLevelStyle, 78, L"Require ByLevel style", FH_DGNLIB "biByLevelStyle"),
    FH_TOGGLE(FILEHOOKS_ITEM_ByLevelWeight, 96, L"Require ByLevel weight", FH_DGNLIB "biByLevelWeight"),
    FH_TOGGLE(FILEHOOKS_ITEM_GuessType, 114, L"Guess feature type from level names", FH_IMPORT "biGuessFeatureType"),
    {RTYPE_PushButton, FILEHOOKS_ITEM_GuessOptions, {200, 132, 60, 14}, L"Options...", nullptr,
     FILEHOOKS_HOOKID_ImportItems, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {60, 156, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {150, 156, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

const DialogBoxRsc fh_dgnLibDialog = {FILEHOOKS_DIALOGID_DgnLibOptions, L"DGN Library Level Import Options", 0, 0,
                                      {0, 0, 270, 178}, fh_dgnLibItems,
                                      int(sizeof fh_dgnLibItems / sizeof fh_dgnLibItems[0])};

/* one row of dialog 116: the type's switch, its words and the button that edits them */
#define FH_GUESS_ROW(toggleId, textId, buttonId, y, label, toggle, words)                                      \
    FH_TOGGLE((toggleId), (y), (label), FH_GUESS toggle),                                                      \
        {RTYPE_Text, (textId), {90, (y), 200, 12}, nullptr, FH_WORDS words, 0, 0, 0, nullptr, 0},             \
    {                                                                                                          \
        RTYPE_PushButton, (buttonId), {296, (y), 20, 12}, L"...", nullptr, FILEHOOKS_HOOKID_ImportItems, 0, 0, \
            nullptr, 0                                                                                         \
    }

// The ids are written out again here and must agree with the tables at the top: the row that shows
// cNoteA has button 34516, which the lookup turns into index 5, the index of cNoteA in
// fh_guessWords. Rows are 18 units apart.
const DialogItemRsc fh_guessItems[] = {
    {RTYPE_Text, FILEHOOKS_ITEM_LevelMatch, {90, 6, 40, 12}, L"Level match:", FH_GUESS "iLevelMatchOpt", 0, 0, 0,
     nullptr, 0},
    FH_GUESS_ROW(35670, 36770, 34510, 24, L"Cell", "biCell", "cCellA"),
    FH_GUESS_ROW(35671, 36771, 34511, 42, L"Linear", "biLinear", "cLinearA"),
    FH_GUESS_ROW(35672, 36772, 34512, 60, L"Text", "biText", "cTextA"),
    FH_GUESS_ROW(35673, 36773, 34513, 78, L"Dimension", "biDim", "cDimA"),
    FH_GUESS_ROW(35674, 36774, 34514, 96, L"Hatch", "biHatch", "cHatchA"),
    FH_GUESS_ROW(35675, 36776, 34516, 114, L"Note", "biNote", "cNoteA"),
    FH_GUESS_ROW(35676, 36777, 34517, 132, L"3D Object", "bi3DObject", "c3DObjectA"),
    FH_GUESS_ROW(35677, 36778, 34518, 150, L"Any type", "biAnyType", "cAnyTypeA"),
    {RTYPE_PushButton, ITEMID_OK, {80, 174, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {180, 174, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

const DialogBoxRsc fh_guessDialog = {FILEHOOKS_DIALOGID_GuessOptions, L"Guess Feature Type Options", 0, 0,
                                     {0, 0, 322, 196}, fh_guessItems,
                                     int(sizeof fh_guessItems / sizeof fh_guessItems[0])};

// Returns the address of the live setting, not a copy. The index is not checked and must lie from
// 0 to FILEHOOKS_GUESS_TYPES - 1.
bool* fh_guessSwitch(int index)
{
    DICTIONARY_SETTINGS_IMPORT_GUESS& g = gSettings.dialog.importDialog.guessFeatureType;
    bool* switches[FILEHOOKS_GUESS_TYPES] = {&g.biCell, &g.biLinear, &g.biText, &g.biDim,
                                             &g.biHatch, &g.biNote, &g.bi3DObject, &g.biAnyType};
    return switches[index];
}

// Returns the settings' own text buffer. fh_editWords measures cCellA and applies that size to
// whichever buffer it gets, so the eight fields must keep one common size.
char* fh_guessWords(int index)
{
    DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS& s = gSettings.dialog.importDialog.guessFeatureType.strings;
    char* words[FILEHOOKS_GUESS_TYPES] = {s.cCellA,  s.cLinearA, s.cTextA,     s.cDimA,
                                          s.cHatchA, s.cNoteA,   s.c3DObjectA, s.cAnyTypeA};
    return words[index];
}

// Gives -1 for an id that is not in the table; test for it before using the result as an index.
int fh_indexOf(const Int32* ids, Int32 id)
{
    for (int i = 0; i < FILEHOOKS_GUESS_TYPES; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

/* The word list of one type in the pattern-list editor; OK stores it and commits it. */
void fh_editWords(MSDialog* db, int index)
{
    // This points into the settings, so the editor works on a separate list and the field is
    // written only after OK.
    char* field = fh_guessWords(index);
    const size_t fieldBytes = sizeof gSettings.dialog.importDialog.guessFeatureType.strings.cCellA;
    TChar text[sizeof gSettings.dialog.importDialog.guessFeatureType.strings.cCellA];
    qxData_textFromCp1252Field(text, fieldBytes, field, fieldBytes);
    // The editor gets the address of this pointer, so the list may come back changed or null; null
    // is taken as an empty list below.
    TChar* list = nullptr;
    if (qxStringDynamic_add(&list, text) != QX_SUCCESS)
        return;
    if (toolsEnterText_editStringPatterns(&list, TChar('`'), gSettings.dialog.importDialog.wildcardLevel) == QX_SUCCESS)
    {
        /* the field holds one character less than the editor's limit: cut at a whole word */
        std::basic_string<TChar> edited = list ? list : TEXT("");
        if (edited.size() > fieldBytes - 1)
        {
            // The search starts at the last index at which a cut still fits. With a field of 8
            // bytes, "AB`CDE`FG" has 9 characters where 7 fit; the separator found at index 6
            // leaves "AB`CDE".
            const size_t cut = edited.rfind(TChar('`'), fieldBytes - 1);
            // Without a separator in reach the first word alone is too long, and the list becomes
            // empty rather than holding part of a word.
            edited.resize(cut == std::basic_string<TChar>::npos ? 0 : cut);
        }
        qxData_textToCp1252Field(field, fieldBytes, edited.c_str());
        // The commit follows the write to the field, and the synchronisation then shows the stored
        // words in the text item bound to it.
        featureTable_commitChange(gSettings.featureForest);
        mdlDialog_itemsSynch(db);
    }
    qxStringDynamic_free(&list);
}

void fh_button(DialogItemMessage* message)
{
    /* a single click of the data button */
    if (message->u.button.buttonNumber != DATAPNT_BUTTON || message->u.button.clicked != 1)
        return;
    const Int32 id = message->dialogItemP->id;
    if (message->dialogId == FILEHOOKS_DIALOGID_DgnLibOptions)
    {
        if (id == FILEHOOKS_ITEM_GuessOptions)
            fileHooks_editImportOptions(&gSettings.dialog.importDialog);
        // Dialog 115 ends here, so its ids are never looked up among the buttons of dialog 116.
        return;
    }
    const int index = fh_indexOf(fileHooks_guessButtonIds, id);
    if (index >= 0)
        fh_editWords(message->db, index);
}

// Whatever is not dialog 115 is treated as dialog 116, so the hook belongs on these two dialogs
// only.
void fh_enable(MSDialog* db)
{
    if (mdlDialog_getDialogId(db) == FILEHOOKS_DIALOGID_DgnLibOptions)
        fileHooks_enableDgnLibOptions(db);
    else
        fileHooks_enableGuessTypeOptions(db);
}

// Tells whether a message for this item calls for the enabling rules. In dialog 115 one pass at
// the import-levels toggle's initialisation sets every dependent item, so the guess toggle counts
// only when it changes; the ByLevel toggles govern nothing and never count. In dialog 116 each
// toggle governs its own row.
bool fh_appliesTo(const DialogItemMessage* message)
{
    const Int32 id = message->dialogItemP->id;
    if (message->dialogId == FILEHOOKS_DIALOGID_DgnLibOptions)
        return id == FILEHOOKS_ITEM_ImportLevels || (message->messageType == DITEM_MESSAGE_STATECHANGED &&
                                                     id == FILEHOOKS_ITEM_GuessType);
    return message->dialogItemP->type == RTYPE_ToggleButton;
}

} // namespace

const MdlResourceEntry fileHooks_resources[] = {
    {RTYPE_DialogBox, FILEHOOKS_DIALOGID_DgnLibOptions, &fh_dgnLibDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FILEHOOKS_DIALOGID_GuessOptions, &fh_guessDialog, sizeof(DialogBoxRsc)},
};
// Written by hand: it must follow the number of entries in the table above.
const int fileHooks_resourceCount = 2;

void fileHooks_enableDgnLibOptions(MSDialog* db)
{
    const DICTIONARY_SETTINGS_IMPORTDIALOG& import = gSettings.dialog.importDialog;
    const bool levels = import.dgnlib.biImportLevels;
    qxDialog_itemEnable(db, FILEHOOKS_ITEM_FeatureType, RTYPE_ComboBox, levels);
    qxDialog_itemEnable(db, FILEHOOKS_ITEM_FeatureName, RTYPE_ComboBox, levels);
    for (Int32 id : {FILEHOOKS_ITEM_GuessType, FILEHOOKS_ITEM_ByLevelColour, FILEHOOKS_ITEM_ByLevelStyle,
                     FILEHOOKS_ITEM_ByLevelWeight})
        qxDialog_itemEnable(db, id, RTYPE_ToggleButton, levels);
    // The guess switch keeps its value while levels are off, so both are tested: guess on with
    // levels off still gives a disabled button.
    qxDialog_itemEnable(db, FILEHOOKS_ITEM_GuessOptions, RTYPE_PushButton, levels && import.biGuessFeatureType);
}

void fileHooks_enableGuessTypeOptions(MSDialog* db)
{
    for (int i = 0; i < FILEHOOKS_GUESS_TYPES; ++i)
    {
        const bool on = *fh_guessSwitch(i);
        qxDialog_itemEnable(db, fileHooks_guessTextIds[i], RTYPE_Text, on);
        qxDialog_itemEnable(db, fileHooks_guessButtonIds[i], RTYPE_PushButton, on);
    }
}

// The dialog's items are bound to gSettings by path and cannot be pointed at another record, which
// is why a foreign one has to pass through the settings' section. Null means the section itself.
int fileHooks_editImportOptions(DICTIONARY_SETTINGS_IMPORTDIALOG* record)
{
    DICTIONARY_SETTINGS_IMPORTDIALOG* own = &gSettings.dialog.importDialog;
    const bool foreign = record && record != own;
    // The whole import section is replaced, the DGN library options included, not just the guess
    // options that the dialog shows.
    if (foreign)
        *own = *record;
    // Preset to Cancel, so only an explicit OK counts as acceptance.
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, FILEHOOKS_DIALOGID_GuessOptions) != SUCCESS ||
        action != ACTIONBUTTON_OK)
        return QX_ERROR;
    if (foreign)
        *record = *own;
    return QX_SUCCESS;
}

void fileHooks_importItems(DialogItemMessage* message)
{
    // Claimed as understood first; the default branch takes the claim back for message types not
    // listed.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_DESTROY:
        break;
    case DITEM_MESSAGE_BUTTON:
        fh_button(message);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged && fh_appliesTo(message))
        {
            // The enabling rules read the settings, not the items, and run before the
            // synchronisation so that the redrawn dialog reflects them.
            fh_enable(message->db);
            mdlDialog_itemsSynch(message->db);
        }
        break;
    case DITEM_MESSAGE_INIT:
        if (fh_appliesTo(message))
            fh_enable(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
