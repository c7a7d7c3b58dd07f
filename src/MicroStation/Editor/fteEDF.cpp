/*
 * Lets the user edit which text each data field of a cell must hold, and keeps the answer in the
 * working copy as one comma list of n=value items. The cell comes either from the feature's name
 * or the cell selector, or from an element in the drawing. Both routes fill a list model with one
 * row per field, show it for editing and turn the rows back into the string. The row position is
 * the field number n, so filling and reading must keep the same order. Only the drawing route
 * saves the feature afterwards. The counting functions read the stored string for the label.
 */
#include "fteEDF.h"
#include "featureRecord.h"
#include "fteDialog.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "qxDialog.h"
#include "qxTChar.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "comSymbWriteDataFields.h"
#include "dialog.h"
#include "featureSymbField.h"
#include "fteOptions.h"
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"

/* a list model row's match string, or "" */
static const MSWChar* fteEDF_rowMatch(ListModel* model, int index)
{
    ListRow*       row = mdlListModel_getRowAtIndex(model, index);
    ListCell*      cell = row ? mdlListRow_getCellAtIndex(row, FTEEDF_COL_Match) : nullptr;
    const MSWChar* text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    // The display text stands in for a cell without a string value. The result may point into the
    // model's own data, so copy it before the model is destroyed.
    if (!text && cell)
        text = mdlListCell_getDisplayText(cell);
    return text ? text : L"";
}

// Compares without regard to case. The loop stops at the end of the shorter name, and the final
// test then demands that both ended: "Door" equals "DOOR", but "Door" and "Door2" compare '\0'
// with '2' and differ.
static bool fteEDF_sameName(const MSWChar* a, const MSWChar* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b))
            return false;
    return *a == *b;
}

static void fteEDF_trimRight(std::wstring& text)
{
    // The empty test must come first, since back() on an empty string is undefined; a string of
    // blanks ends up empty.
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
}

// Works with two counts: element counts the texts that have fields and serves the label, number
// runs through all fields of the cell and picks the requirement. With one field in the first text
// and two in the second, the labels begin "1) ", "2-1) " and "2-2) ", and the numbers are 1, 2 and
// 3.
int fteEDF_setListModelFromCellAndString(ListModel* model, MSElementDescr* cell, const MSWChar* requirements)
{
    if (!model || !cell)
        return QX_ERROR;
    QXLIB_LINKEDLISTNODE* records = nullptr;
    if (comSymbWrite_collectDataFields(cell, mdlModelRef_getActive(), &records) != QX_SUCCESS || !records)
        return QX_ERROR;
    // Stays an error until a row has been added, so a cell whose records hold no fields is
    // reported as a failure.
    int status = QX_ERROR;
    int element = 0, number = 0;
    // The first node is passed over; records are taken from the second node on.
    for (QXLIB_LINKEDLISTNODE* node = records->next; node; node = node->next)
    {
        auto* rec = static_cast<const COMSYMB_DATAFIELD_RECORD*>(node->member);
        // Skipped before element is raised, so texts without fields leave no gap in the labels.
        if (!rec || rec->numFields <= 0)
            continue;
        ++element;
        const std::wstring text = rec->text ? rec->text : L"";
        size_t             previousEnd = 0;
        for (int f = 0; f < rec->numFields; ++f)
        {
            ++number;
            const TextEDField& field = rec->fields[f];
            // Field positions count from 1, string positions from 0. The start is held to the text
            // length because substr throws beyond it; a start of 0 is taken as the beginning.
            const size_t       start = std::min<size_t>(field.start ? field.start - 1u : 0u, text.size());
            wchar_t            head[32];
            if (rec->numFields == 1)
                std::swprintf(head, 32, L"%d) ", element);
            else
                std::swprintf(head, 32, L"%d-%d) ", element, f + 1);
            std::wstring label = head;
            // The label shows the text between the previous field and this one, then one
            // underscore per character of the field. For "NO: " followed by a field with start 5
            // and length 3 it is "1) NO: ___". A field at position 1 has nothing before it and
            // shows only its number.
            if (field.start != 1)
            {
                if (start > previousEnd)
                    label += text.substr(previousEnd, start - previousEnd);
                label.append(field.len, L'_');
            }
            if (label.size() > FTEEDF_LABEL_CHARS)
                label.resize(FTEEDF_LABEL_CHARS);
            // Serves twice: as the end of this field's contents just below and as the start of the
            // fixed text before the next field. It has to be set after the label is built, which
            // still needs the old value.
            previousEnd = std::min<size_t>(start + field.len, text.size());

            std::wstring match;
            if (requirements)
            {
                // A field without a stored value shows "*", which is left out again when the list
                // is written.
                wchar_t value[FTEEDF_VALUE_CHARS + 1] = L"";
                match = comSymbWrite_getDataFieldValue(value, requirements, number, FTEEDF_VALUE_CHARS) == QX_SUCCESS
                            ? value
                            : L"*";
            }
            else
            {
                match = text.substr(start, previousEnd - start);
                // Contents of spaces only ask for nothing and become "*", so they add no
                // requirement.
                if (match.find_first_not_of(L' ') == std::wstring::npos)
                    match = L"*";
            }
            fteEDF_trimRight(match);

            ListRow* row = mdlListRow_create(model);
            if (!row)
                break;
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Label), label.c_str(), true);
            ListCell* value = mdlListRow_getCellAtIndex(row, FTEEDF_COL_Match);
            mdlListCell_setStringValue(value, match.c_str(), true);
            mdlListCell_setInfoField(value, 0, Int32(field.len));
            mdlListCell_setEditor(value, RTYPE_Text, FTEEDF_ITEM_MatchEditor);
            status = mdlListModel_addRow(model, row) == SUCCESS ? QX_SUCCESS : QX_ERROR;
        }
    }
    comSymbWrite_freeDataFieldList(&records);
    return status;
}

// Shows a copy of the rows and, after OK, writes the string from the rows handed back. The
// caller's model is not changed, and out is written only once the answer is OK.
int fteEDF_showDataFieldsDialog(ListModel* model, MSWChar* out, int maxLength)
{
    if (!model || !out || maxLength < 0)
        return QX_ERROR;
    std::wstring prompt;
    TChar*       hints = nullptr;
    // The hints are optional: if they cannot be built, the prompt stays empty and the dialog is
    // still shown.
    if (qxStringMatch_buildWildcardHints(&hints, symbologyDialog.iDataFieldWildcardLevel) == QX_SUCCESS && hints)
    {
        const size_t         n = std::char_traits<TChar>::length(hints);
        // One element more than the text, all set to zero, so the converted string is terminated.
        std::vector<wchar_t> wide(n + 1, 0);
        qxTChar_towcs(wide.data(), hints, n);
        prompt = L"Enter the required characters for each Enter Data Field by selecting the row number and clicking "
                 L"the left button in the 'Match String' column to edit the text. Supported wildcard characters are "
                 L"described below:\n\n";
        prompt += wide.data();
    }
    qxStringDynamic_free(&hints);
    static const Int32 widths[] = {150, 210};
    /* the box takes over the model it shows and hands back its rows as a new one: the
       caller's model stays its own */
    ListModel* shown = mdlListModel_copy(model);
    const int  answer = qxDialogMsgBox_listBoxSelectOKCancel(nullptr, nullptr, nullptr, &shown, nullptr, prompt.c_str(),
                                                             L"Enter-Data-Field Requirements", nullptr,
                                                             L"Data Field #,Match String", nullptr, false, false, widths,
                                                             0, -1301);
    // An OK without a model counts as a cancel, as there are no rows to read. A model that did
    // come back is destroyed here too, since this function owns it.
    if (answer != ACTIONBUTTON_OK || !shown)
    {
        if (shown)
            mdlListModel_destroy(shown, true);
        return QX_ERROR;
    }
    std::wstring list;
    const int    rows = mdlListModel_getRowCount(shown);
    for (int i = 0; i < rows; ++i)
    {
        // Copied into a string because it is cut and trimmed below, and because the model is
        // destroyed after the loop.
        std::wstring match = fteEDF_rowMatch(shown, i);
        if (match.size() > FTEEDF_MATCH_CHARS)
            match.resize(FTEEDF_MATCH_CHARS);
        fteEDF_trimRight(match);
        // Rows without a requirement are left out, but the others keep their number, as it comes
        // from the row and not from the items written. Rows "*", "A1" and "" give just "2=A1".
        if (match.empty() || match == L"*")
            continue;
        std::wstring item = std::to_wstring(i + 1) + L'=';
        // Quotes inside a value are doubled, and an item with a comma or quote is then wrapped in
        // quotes, so that its comma does not separate. Row 2 with A,B becomes "2=A,B" in quotes;
        // row 3 with 5" first becomes 3=5"" and then "3=5""".
        for (wchar_t c : match)
        {
            item += c;
            if (c == L'"')
                item += L'"';
        }
        if (item.find_first_of(L",\"") != std::wstring::npos)
            item = L'"' + item + L'"';
        if (!list.empty())
            list += L',';
        list += item;
    }
    mdlListModel_destroy(shown, true);
    // Too long a list is not an error: the user is warned, the first maxLength characters are kept
    // and the call still succeeds. With a limit of 1023 and 1100 characters, the message names
    // both numbers.
    if (list.size() > size_t(maxLength))
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"There are too many definitions defined for the Enter Data Field requirements. The "
                                 L"current upper limit for Data Fields is %d characters, and the current length used "
                                 L"is %d.\n\nYou will need to reduce the number of requirements. Contact Olvenna "
                                 L"Software for more information.",
                                 maxLength, int(list.size()));
        list.resize(size_t(maxLength));
    }
    // The one extra character is the terminating null, which is why out needs room for maxLength +
    // 1.
    std::wmemcpy(out, list.c_str(), list.size() + 1);
    return QX_SUCCESS;
}

/* Fills a list from the cell, lets the user edit it and stores the result as the working
   copy's requirements. */
static int fteEDF_editFromCell(QXLIB_SYMBOLOGYDIALOG* settings, MSElementDescr* cell, const MSWChar* requirements)
{
    ListModel* model = mdlListModel_create(FTEEDF_COLUMNS);
    if (!model)
        return QX_ERROR;
    int status = fteEDF_setListModelFromCellAndString(model, cell, requirements);
    if (status == QX_SUCCESS)
    {
        std::vector<MSWChar> out(FTEEDF_REQUIREMENT_CHARS + 1, 0);
        status = fteEDF_showDataFieldsDialog(model, out.data(), FTEEDF_REQUIREMENT_CHARS);
        // Only OK replaces the stored requirements; after a cancel or a failure the field keeps
        // its old string.
        if (status == QX_SUCCESS)
            symbText_toField(settings->required.cCellDataFieldsA, sizeof settings->required.cCellDataFieldsA,
                             out.data());
    }
    mdlListModel_destroy(model, true);
    return status;
}

// Runs in two stages, first settling which cell is meant and then editing its fields. The outcome
// of the first stage decides whether the second has a definition to load.
int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG* settings, const char* text)
{
    if (!settings)
        return QX_ERROR;
    QXLIB_ELEMENTSYMBOLOGY& r = settings->required;
    MSWChar cell[512] = {}, library[256] = {};
    bool    attached = false;
    if (settings->checks.iCellLibrary && r.cCellLibraryA[0])
    {
        WChar path[256] = {}, wanted[256] = {};
        symbText_fromField(wanted, 256, r.cCellLibraryA, sizeof r.cCellLibraryA);
        // Success matters twice: the path found becomes the library given to the selector, and the
        // selector is then not allowed any other library.
        attached = qxCell_attachLibrary(path, wanted, nullptr, false, false) == QX_SUCCESS;
        if (attached)
            std::wcsncpy(library, path, 255);
    }
    symbText_fromField(cell, 512, r.cCellNameA, sizeof r.cCellNameA);
    // The stored name may be a wildcard pattern. The name found is used only to load the cell; the
    // pattern stays in the feature, as nothing is written back on this branch.
    WChar found[512] = {};
    if (settings->checks.iCellName && cell[0] &&
        qxCell_findCellWithWildcards(found, cell, nullptr, nullptr, false, false, gSettings.config.iWildcardType) ==
            QX_SUCCESS &&
        found[0])
        std::wcsncpy(cell, found, 511);
    else
    {
        DIALOG_CELLSELECTION pick = {};
        // The selector is given the local buffers, and cell is read again after the call. An empty
        // name counts as no choice even if the call succeeds.
        pick.cellName = cell;
        pick.library = library;
        pick.allowAnyLibrary = !attached;
        pick.allowAnyCell = !settings->checks.iCellName;
        pick.drawingScaleMode = 2;
        if (dialog_getCellFromSelector(&pick) != QX_SUCCESS || !cell[0])
        {
            qxDialog_openMessageBox(-97, L"A cell must be selected before you can define the required Data Fields.",
                                    MSGBOX_ICON_WARNING);
            return QX_ERROR;
        }
        // Stored before the data fields are edited, so the chosen cell remains even if the user
        // cancels the list that follows.
        symbText_toField(r.cCellNameA, sizeof r.cCellNameA, cell);
    }
    if (!settings->checks.iDataFields)
        return QX_SUCCESS;
    MSElementDescr* descr = nullptr;
    // Origin zero, scale one and no rotation load the cell as it is defined; only its texts matter
    // here.
    DPoint3d        origin{0, 0, 0}, scale{1, 1, 1};
    RotMatrix       rotation;
    mdlRMatrix_getIdentity(&rotation);
    if (qxCell_getElmDscrExt(&descr, cell, &origin, &scale, &rotation, 0, false, false, false, mdlModelRef_getActive(), false) !=
            QX_SUCCESS ||
        !descr)
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"A definition for cell '%ls' could not be found.\n\nMake sure the cell exists in the "
                                 L"appropriate library, and the correct cell library is defined in your active cell "
                                 L"search path.",
                                 cell);
        return QX_ERROR;
    }
    // Null and empty text mean different things and must stay apart. Null fills the rows from the
    // cell's contents, an empty string is a requirement list without items and gives "*" in each
    // row.
    std::vector<MSWChar> requirements;
    if (text)
    {
        requirements.assign(std::strlen(text) + 1, 0);
        symbText_fromField(requirements.data(), requirements.size(), text, std::strlen(text));
    }
    const int status = fteEDF_editFromCell(settings, descr, text ? requirements.data() : nullptr);
    mdlElmdscr_freeAll(&descr);
    return status;
}

// Checks that the picked cell fits the feature before reading its fields. The descriptor belongs
// to this function from the read on, so each way out after that has to free it.
int fteEDF_readDataFieldsFromCell(UInt32 filePosition, DgnModelRefP model)
{
    MSElementDescr* descr = nullptr;
    // This read reports failure with 0, the reverse of the QX_SUCCESS tests around it.
    if (mdlElmdscr_read(&descr, filePosition, model, 0, nullptr) == 0 || !descr)
        return QX_ERROR;
    QXLIB_SYMBOLOGYDIALOG&  settings = symbologyDialog;
    QXLIB_ELEMENTSYMBOLOGY& r = settings.required;
    WChar                   name[QXCELL_NAME_SIZE] = L"";
    if (qxCell_extractName(name, &descr->el) != QX_SUCCESS)
    {
        mdlElmdscr_freeAll(&descr);
        return QX_ERROR;
    }
    SYMB_FIELD_WIDE_VAR(wanted, r.cCellNameA);
    bool wrong = false;
    // The name is compared without regard to case, and only under the cell-name check. The library
    // is looked at only if the name has passed, so the user gets one warning at a time.
    if (settings.checks.iCellName && !fteEDF_sameName(wanted.s, name))
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"WARNING: The current feature is defined with the cell name '%ls', but you have "
                                 L"chosen a cell with name '%ls'.\n\nYou need to choose a cell with the correct name "
                                 L"in order to read the Enter Data Fields correctly.",
                                 wanted.s, name);
        wrong = true;
    }
    else if (settings.checks.iCellLibrary)
    {
        SYMB_FIELD_WIDE_VAR(library, r.cCellLibraryA);
        // The library must be attached first, as the existence test names only the cell.
        if (qxCell_attachLibrary(nullptr, library.s, nullptr, false, false) != QX_SUCCESS ||
            !qxCell_existsInLibrary(name))
        {
            qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                     L"WARNING: The cell you have chosen: '%ls' is not defined in the cell library "
                                     L"'%ls'.\n\nYou need to choose a cell that matches the the current feature in "
                                     L"order to read the Enter Data Fields correctly.",
                                     name, library.s);
            wrong = true;
        }
    }
    if (wrong)
    {
        mdlElmdscr_freeAll(&descr);
        // Starts the pick again through the input queue, so this call can return before the
        // command runs.
        mdlInput_sendCommand(FTEOPTIONS_CMD_ReadDataFieldsFromCell, L"", INPUTQ_EOQ, nullptr, true);
        return QX_ERROR;
    }
    int status = QX_SUCCESS;
    if (settings.checks.iDataFields)
    {
        ListModel* list = mdlListModel_create(FTEEDF_COLUMNS);
        status = list ? fteEDF_setListModelFromCellAndString(list, descr, nullptr) : QX_ERROR;
        // Runs before the list is shown, so the default command is already active while the user
        // edits and also if filling the list failed.
        mdlState_startDefaultCommand();
        if (status == QX_SUCCESS)
        {
            std::vector<MSWChar> out(FTEEDF_REQUIREMENT_CHARS + 1, 0);
            status = fteEDF_showDataFieldsDialog(list, out.data(), FTEEDF_REQUIREMENT_CHARS);
            if (status == QX_SUCCESS)
            {
                symbText_toField(r.cCellDataFieldsA, sizeof r.cCellDataFieldsA, out.data());
                // The string must be in the working copy before it is saved. This happens only
                // after OK.
                fteDialog_saveChanges();
            }
        }
        if (list)
            mdlListModel_destroy(list, true);
    }
    mdlElmdscr_freeAll(&descr);
    return status;
}

// Walks the text once and counts an item when it reaches a separator or the end. For 1=A,"2=B,C",
// the comma inside the quotes is passed over and the blank after the last comma is ignored, giving
// 2. A doubled quote flips the state twice and so leaves it unchanged.
int fteEDF_countQuotedItems(const char* text, char separator)
{
    if (!text)
        return 0;
    int  count = 0;
    bool quoted = false, item = false;
    for (const char* p = text;; ++p)
    {
        // The end of the text closes the last item even if a quote is still open, so that item is
        // counted as well.
        if (*p == '\0' || (*p == separator && !quoted))
        {
            count += item;
            item = false;
            if (*p == '\0')
                break;
            continue;
        }
        if (*p == '"')
            quoted = !quoted;
        // A quote is not a blank, so an item made of two quotes alone counts as one.
        if (*p != ' ' && *p != '\t')
            item = true;
    }
    return count;
}

// The comma has to match the separator fteEDF_showDataFieldsDialog writes.
int fteEDF_countRequirements(const char* requirements)
{
    return fteEDF_countQuotedItems(requirements, ',');
}

void fteEDF_updateLabel()
{
    MSDialog* cell = mdlDialog_find(FTEDIALOG_OPTS_Cell, nullptr);
    // Both the dialog and the label item are needed; without either there is nothing to update and
    // the string is not read.
    if (!cell || !mdlDialog_itemGetByTypeAndId(cell, RTYPE_Label, FTEEDF_ITEM_Label, 0))
        return;
    const int count = fteEDF_countRequirements(symbologyDialog.required.cCellDataFieldsA);
    TChar     label[64];
    if (count == 0)
        qxTChar_sprintf(label, TEXT("%s"), TEXT("<No Data Fields Defined>"));
    else if (count == 1)
        qxTChar_sprintf(label, TEXT("%s"), TEXT("One Mandatory Data Field"));
    else
        qxTChar_sprintf(label, TEXT("%d Mandatory Data Fields"), count);
    qxDialog_itemSetLabel(cell, RTYPE_Label, FTEEDF_ITEM_Label, label);
}
