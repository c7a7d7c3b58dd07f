/* The View Report actions: a selected report row becomes a search target (a feature of the
   loaded tables, or a record made from the row's symbology columns), the conform engine's
   find walks the drawing for it, and the first and every further match is conformed to a
   chosen feature, deleted or dropped, with one question per run and a summary at the end. */
#include "viewRepActions.h"
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>
#include "admin.h"
#include "comSymbRead.h"
#include "conformByRanges.h"
#include "conformDisplay.h"
#include "conformFind.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureText.h"
#include "featureTextRead.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCell.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxFileSearch.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "scan.h"
#include "toolsFeature.h"
#include "toolsServices.h"
#include "users.h"
#include "viewRep.h"

namespace {

// This id and the list box id below repeat VIEWREP_DIALOG_ID and VIEWREP_ITEM_ListBox of
// viewRep.h, so a change of one has to be made in both places.
constexpr Int32  kViewRepDialogId = 36;
constexpr Int32  kViewRepListId = 36806;
// Counts characters without the terminator, so a wide buffer filled with this limit must hold 512.
constexpr int    kNameChars = 511;
constexpr int    kMsgPriorityInfo = 15;
// Palette entries for the text of handled rows: markRow takes the first in row mode 2 and the
// second in row mode 3.
constexpr int    kPaletteDone = 4, kPaletteDoneToo = 10;
/* the add-in's command names framing a delete or drop run */
constexpr int    kMsgCmdDeleteAll = 5, kMsgCmdDropAll = 7;

// The outs are written even when the search fails, with null for whatever was not reached. The
// result is true only when the list model was found, which implies that the dialog and the list
// box exist too.
bool findReportList(MSDialog** dialog, RawItemHdr** listBox, ListModel** model)
{
    MSDialog*   db = mdlDialog_find(kViewRepDialogId, nullptr);
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, kViewRepListId, 0) : nullptr;
    ListModel*  list = item ? mdlDialog_listBoxGetListModelP(item->rawItemP) : nullptr;
    if (dialog)
        *dialog = db;
    if (listBox)
        *listBox = item ? item->rawItemP : nullptr;
    if (model)
        *model = list;
    return list != nullptr;
}

// Gives a reference into the shared scan counters, so callers can raise a count in place.
// viewRep_processSelectedRows zeroes the counters at the start of a run and the summary functions
// read them after it.
Int32& stat(int index)
{
    return gSettings.dialog.tools.scanStats.counts[index];
}

// Takes the cell's string value and falls back to the display text when that is null or empty. A
// missing cell gives an empty string, so callers cannot tell it from an empty one and need no null
// test.
std::wstring cellText(const ListRow* row, int column)
{
    const ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    const MSWChar*  text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    if (!text || !*text)
        text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
    return text ? std::wstring(text) : std::wstring();
}

bool sameName(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    // At least one text has ended here, so the comparison holds only when both have. "Feature"
    // against "Feature_Type" stops at the terminator and '_' and is false, which keeps column
    // titles with a common start apart.
    return *a == *b;
}

/* Whether label names a part of the combined item head rather than an item of its own:
   a combined colour's style and weight, a line spacing's type, an offset's extension. */
bool partOfItem(const std::wstring& head, const std::wstring& label)
{
    const wchar_t* l = label.c_str();
    // The head must be longer than the six letters of "colour": "Line Colour" takes a following
    // Style or Weight as its own part, while a bare "Colour" does not. "Text Colour" is excluded
    // by name, so a Style after it starts a new item.
    if (sameName(l, L"Style") || sameName(l, L"Weight"))
        return head.size() > 6 && sameName(head.c_str() + head.size() - 6, L"colour") &&
               !sameName(head.c_str(), L"Text Colour");
    if (sameName(l, L"Type"))
        return sameName(head.c_str(), L"Line Spacing");
    return sameName(l, L"Extension") && sameName(head.c_str(), L"extension line offset");
}

/* A report row's description, whose items the report joins with ", " as it joins the
   parts of a combined item, in the "; " form the description reader takes: an item
   begins at a ", " outside quotes followed by "<label>:" that is not a part of the item
   before it. */
std::wstring itemsOfReportDescription(const std::wstring& text)
{
    // Worked example: in "Line Colour: 3, Style: 0, Level: A" the first ':' makes "Line Colour"
    // the head. "Style" is a part of that head, so its comma stays; "Level" is not, so its comma
    // becomes ';' and "Level" becomes the head. The result is "Line Colour: 3, Style: 0; Level:
    // A".
    std::wstring out, head;
    bool         quoted = false;
    size_t       labelAt = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // Quotes toggle, and while they are open neither ':' nor ", " has a meaning, so a quoted
        // name may contain both without being split.
        if (c == L'\'')
            quoted = !quoted;
        else if (c == L':' && !quoted && head.empty())
            head = text.substr(labelAt, i - labelAt);
        // Anything but a comma followed by a space is copied as it is. The length test comes
        // before text[i + 1] is read, so a comma at the very end is plain text.
        if (quoted || c != L',' || i + 1 >= text.size() || text[i + 1] != L' ')
        {
            out += c;
            continue;
        }
        size_t end = i + 2;
        // The scan stops when end - i reaches 48, which allows a label of at most 46 characters.
        // Text that runs longer before its ':' is not taken as a label and the comma stays a
        // comma.
        while (end < text.size() && end - i < 48 &&
               (std::iswalnum(text[end]) || text[end] == L' ' || text[end] == L'-' || text[end] == L'_'))
            ++end;
        const std::wstring label = end < text.size() && text[end] == L':' ? text.substr(i + 2, end - i - 2) : L"";
        // An empty label means that no ':' closed the scanned text, as in a list of plain values.
        // A label that starts with a space comes from a comma with two spaces. Neither starts an
        // item.
        if (label.empty() || label[0] == L' ' || partOfItem(head, label))
        {
            out += c;
            continue;
        }
        // Only the comma is replaced. The space after it is copied by the next pass, which gives
        // the "; " between items.
        out += L';';
        head = label;
        labelAt = i + 2;
    }
    return out;
}

// The buffer needs room for chars + 1 characters even when the text is short, because wcsncpy
// fills the rest up to chars with zeros. The terminator is set by hand since wcsncpy adds none to
// a text that is cut. A null buffer means that the caller does not want the value.
void copyCut(wchar_t* out, const std::wstring& text, size_t chars)
{
    if (!out)
        return;
    std::wcsncpy(out, text.c_str(), chars);
    out[chars] = 0;
}

// Cuts the text to a number of wide characters first and then converts it into the 8-bit field,
// whose size in bytes is passed separately.
void toField(char* field, size_t bytes, const std::wstring& text, size_t chars)
{
    qxData_wideToCp1252Field(field, bytes, text.substr(0, chars).c_str());
}

std::vector<TChar> tcharOfWide(const std::wstring& text)
{
    // Four TChars are allowed for each wide character. The buffer starts zeroed and its last
    // element is kept out of the converter's limit, so the result is terminated even when it is
    // full.
    std::vector<TChar> out(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

std::wstring wideOfTChar(const TChar* text)
{
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    // Sizes the string to the converted length, which removes the spare place that was reserved
    // for the terminator.
    out.resize(qxTChar_towcs(out.data(), text, out.size() - 1));
    return out;
}

// Reads the number in front of the first stop character and reports where that stop is, or npos
// when there is none and the whole text was used. "2.5x3" with the stops "xX" gives 2.5 and the
// position 3. Text without a number gives 0.
double firstNumber(const std::wstring& text, const wchar_t* stops, size_t* end)
{
    const size_t stop = text.find_first_of(stops);
    const std::wstring token = text.substr(0, stop);
    if (end)
        *end = stop;
    return std::wcstod(token.c_str(), nullptr);
}

/* One row's attribute column into the settings; true when the column is one of them.
   Sizes stay in working units, the units features keep them in. */
bool readAttribute(const wchar_t* title, const std::wstring& value, QXLIB_SYMBOLOGYDIALOG* s, DgnModelRefP model)
{
    QXLIB_SYMBOLOGYCHECKS&  c = s->checks;
    QXLIB_ELEMENTSYMBOLOGY& r = s->required;
    // The feature type is looked up by its name, and the element type and the type mask are then
    // derived from it. The Element_Type column below can go the other way, from a number to a
    // feature type.
    if (sameName(title, L"Feature_Type"))
    {
        feature_getFeatureTypeByName(s, value.c_str(), gSettings.config.bCheckShapesAsLinear != 0);
        r.iElementType = featureDefaults_getElmTypeFromFeatureType(s->iType);
        featureDefaults_setElmTypeMask(s, s->iType, gSettings.config.bCheckShapesAsLinear != 0);
    }
    else if (sameName(title, L"Element_Type"))
    {
        wchar_t* end = nullptr;
        const long type = std::wcstol(value.c_str(), &end, 10);
        // The value counts as a number only when wcstol used all of it: "17" is an element type,
        // while "Text" or "17a" is handled as a type name. Empty values do not get here, as
        // viewRep_findFeatureFromRow skips them.
        if (end && !*end)
            r.iElementType = Int32(type);
        else
        {
            toField(r.cElementTypeNameA, sizeof r.cElementTypeNameA, value, 63);
            feature_getFeatureTypeByName(s, value.c_str(), gSettings.config.bCheckShapesAsLinear != 0);
            r.iElementType = featureDefaults_getElmTypeFromFeatureType(s->iType);
        }
        // For a number the feature type follows from the element type; for a name the branch above
        // has already set both. The masks are built after this, because they depend on the final
        // iType.
        if (end && !*end)
            s->iType = featureDefaults_getFeatureTypeFromElmType(r.iElementType, false,
                                                                 gSettings.config.bCheckShapesAsLinear != 0);
        featureDefaults_setElmTypeMask(s, s->iType, gSettings.config.bCheckShapesAsLinear != 0);
        feature_setElmTypeMask(s);
    }
    else if (sameName(title, L"MSLevel"))
    {
        toField(r.cLevelNameA, sizeof r.cLevelNameA, value, kNameChars);
        c.iLevel = 1;
    }
    else if (sameName(title, L"Line_Style"))
    {
        toField(r.cLineStyleA, sizeof r.cLineStyleA, value, sizeof r.cLineStyleA - 1);
        c.iStyle = 1;
    }
    else if (sameName(title, L"Line_Colour"))
    {
        unsigned colour = 0;
        // An unreadable colour leaves its check off, so it does not restrict the search. The
        // function still returns true because the column is a known one. Weight and font below
        // work the same way.
        if (qxSymb_getColourFromString(&colour, r.rgbColour, value.c_str()) != QX_SUCCESS)
            return true;
        r.iColour = colour;
        c.iColour = 1;
    }
    else if (sameName(title, L"Line_Weight"))
    {
        int weight = 0;
        if (qxSymb_getWeightFromString(&weight, value.c_str()) != QX_SUCCESS)
            return true;
        r.iWeight = UInt32(weight);
        c.iWeight = 1;
    }
    else if (sameName(title, L"Text_Size"))
    {
        size_t       x = 0;
        const double width = firstNumber(value, L"xX", &x);
        // A size is expected as width, x, height. "0.5x0.75" sets the width to 0.5, finds the x at
        // position 3 and reads the height from "0.75". Without an x neither value nor check is
        // changed.
        if (x == std::wstring::npos)
            return true;
        r.dTextWidth = width;
        r.dTextHeight = firstNumber(value.substr(x + 1), L";,\r\n", nullptr);
        c.iTextWidth = c.iTextHeight = 1;
    }
    else if (sameName(title, L"Text_Height"))
    {
        r.dTextHeight = firstNumber(value, L";,x\r\n", nullptr);
        c.iTextHeight = 1;
    }
    else if (sameName(title, L"Cell_Name"))
    {
        toField(r.cCellNameA, sizeof r.cCellNameA, value, kNameChars);
        c.iCellName = 1;
    }
    else if (sameName(title, L"Text_Font"))
    {
        int font = 0;
        if (comSymb_getFontFromString(&font, r.cFontNameA, value.c_str(), model) != QX_SUCCESS)
            return true;
        c.iTextFont = 1;
    }
    else if (sameName(title, L"Text_Style"))
    {
        toField(r.cTextStyleA, sizeof r.cTextStyleA, value, kNameChars);
        c.iTextStyle = 1;
    }
    else if (sameName(title, L"Dim_Style"))
    {
        toField(r.cDimStyleA, sizeof r.cDimStyleA, value, 127);
        c.iDimStyle = 1;
    }
    else if (sameName(title, L"Dim_Scale"))
    {
        r.dDimScale = std::wcstod(value.c_str(), nullptr);
        c.biDimScale = 1;
    }
    else if (sameName(title, L"Components"))
        r.iCellComponentCount = Int32(std::wcstol(value.c_str(), nullptr, 10));
    else
        return false;
    return true;
}

void appendDynamic(wchar_t** handle, const std::wstring& text)
{
    // A null handle means that the caller does not want the list. Otherwise the pieces are joined
    // with "," and the first one gets no comma. The string grows through the handle and is freed
    // by the handle's owner with qxStringDynamic_freeW.
    if (!handle)
        return;
    if (*handle && **handle)
        qxStringDynamic_addW(handle, L",");
    qxStringDynamic_addW(handle, text.c_str());
}

/* ---- the run ---------------------------------------------------------------------------- */

/* What a run keeps between its callbacks. */
struct RunState
{
    // The run's own copy of the picked feature. The object is allocated once and overwritten in
    // place, so a pointer handed out as the chosen feature stays valid but shows the new feature
    // after the next choice.
    std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> chosen = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // Set by chooseFeature and cleared by viewRep_confirmConform before a new choice. It is not
    // cleared when a run ends, so the first call of the next run must not rely on it.
    bool                                    haveChosen = false;
    std::wstring                            rowDescription;   // of the first row, for the questions
    // Set when the user stops the further matches of a row. It keeps the selected rows in the list
    // at the end of the run.
    bool                                    aborted = false;
};

// The confirm and action callbacks take no context argument, so what they share is kept in this
// one static object. Two runs must therefore not overlap.
RunState& run()
{
    static RunState state;
    return state;
}

std::wstring fullDescription(const QXLIB_SYMBOLOGYDIALOG& settings)
{
    wchar_t* text = nullptr;
    // The text is built in a dynamic string, copied and freed here, so callers have nothing to
    // release. fullPathName below handles its string the same way.
    featureText_getFullDescription(&text, &settings, L"\n", 0, false, true, 2, false, false, true);
    std::wstring out = text ? text : L"";
    qxStringDynamic_freeW(&text);
    return out;
}

std::wstring fullPathName(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    TChar* name = nullptr;
    feature_buildFullPathNameExt(&name, feature, true, false);
    std::wstring out = name ? wideOfTChar(name) : L"";
    qxStringDynamic_free(&name);
    return out;
}

/* The row's design file made the active one: 0 when it is (or was) active, 1 when it was
   opened, QX_ERROR when it cannot be found or opened (the user was told). */
int openRowFile(const wchar_t* designFile, const wchar_t* modelName)
{
    std::vector<wchar_t> file(VIEWREP_ROW_TEXT_CHARS, 0), model(VIEWREP_ROW_TEXT_CHARS, 0);
    qxDgnFile_splitFileNameModelName(designFile, file.data(), model.data());
    // The file column may carry a model name of its own, which the split takes out. A value in the
    // row's Model_Name column takes precedence over it.
    if (modelName && modelName[0])
        copyCut(model.data(), modelName, VIEWREP_ROW_TEXT_CHARS - 1);
    std::wstring path = file.data();
    // The path is passed by address and is used from here on in the form the search left it in.
    // The warning shows the name as the report gave it.
    if (!conformFind_locateDesignFile(&path))
    {
        qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                                 L"WARNING: Can't locate design file from shortened path:\n '%ls'.\n\nYou will need "
                                 L"to manually open the design file.",
                                 file.data());
        return QX_ERROR;
    }
    std::vector<wchar_t> active(MAXFILELENGTH + 1, 0);
    qxDgnFile_getFileNameFromModel(active.data(), mdlModelRef_getActive());
    if (path == active.data())
        return 0;
    // A null model name is passed when neither the file column nor the model column named one.
    if (qxDgnFile_openDesignAndModel(path.c_str(), model[0] ? model.data() : nullptr) != QX_SUCCESS)
    {
        qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_INFORMATION,
                                 L"WARNING: '%ls is not a valid design file. This file will be skipped.", path.c_str());
        return QX_ERROR;
    }
    return 1;
}

void markRow(ListModel* model, int rowIndex)
{
    const int mode = gSettings.dialog.viewReport.iModifiedRows;
    // Only the row modes 2 and 3 recolour rows. Mode 0 removes them at the end of the run instead,
    // in removeSelectedRows. Without a loaded palette there is no colour to set.
    if ((mode != 2 && mode != 3) || !gSettings.colourPalette)
        return;
    ListRow* row = mdlListModel_getRowAtIndex(model, rowIndex);
    const MSColorDescr* colour =
        mdlColorPal_getColorDescr(gSettings.colourPalette, mode == 2 ? kPaletteDone : kPaletteDoneToo);
    for (int c = 0; row && c < mdlListModel_getColumnCount(model); ++c)
        mdlListCell_setTextColor(mdlListRow_getCellAtIndex(row, c), colour);
}

/* Every selected row taken out of the list; the list scrolls up a page when its top row is
   gone. */
void removeSelectedRows(RawItemHdr* listBox, ListModel* model)
{
    int top = 0, bottom = 0;
    // The visible range is taken before any row goes, because the scroll step at the end needs the
    // old top row and page height.
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, listBox);
    std::vector<int> rows;
    bool             found = true;
    int              row = -1, col = -1;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        // The selection is walked cell by cell, so a row number equal to the last one is not
        // stored again. A duplicate would make the loop below remove the row that moved up into
        // its place.
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
        col = 1 << 20;   // past the row's last column: the next row
    }
    // The selection is cleared over the whole list while the row numbers still fit the rows.
    mdlDialog_listBoxSelectCells(listBox, 0, mdlListModel_getRowCount(model) - 1, 0,
                                 mdlListModel_getColumnCount(model) - 1, false, false);
    // Rows are removed from the bottom up so that the stored numbers stay valid. With rows 2 and
    // 5, taking out 5 first leaves 2 where it was; taking out 2 first would move the old row 5 to
    // 4.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r)
        mdlListModel_removeRowAtIndex(model, *r);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    const int count = mdlListModel_getRowCount(model);
    // Worked example: with rows 40 to 59 visible and 30 rows left, 40 is beyond the last index 29,
    // so the new top is 40 - 20 = 20. The lower limit of 0 covers lists shorter than a page.
    if (top > count - 1)
        mdlDialog_listBoxSetTopRow(listBox, std::max(0, top - (bottom - top + 1)));
}

/* The further matches of one row after the first: action on each. False when the user
   aborted the run. */
bool actOnFurtherMatches(ViewRepActionFunc action, QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE* chosen,
                         DgnModelRefP model, UInt32 resume, UInt32 endPos, UInt64 lastId, UInt32 offset,
                         double tolerance, double errorScale)
{
    const DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
    // A completion bar that is already open belongs to someone else. Only a bar opened here is
    // closed at the end.
    const bool                         openedBar = !qxDialog_statusGetCompletionBarDBSP();
    if (openedBar)
        qxDialog_statusOpenCompletionBar(TEXT("Conforming..."));
    bool aborted = false;
    for (;;)
    {
        // The resume position, the last id and the offset are passed by address and carry the
        // search from one match to the next, so they must not be reset inside the loop. An id of 0
        // means that there are no more matches.
        UInt32 current = 0, header = 0;
        const UInt64 id = conformFind_byFeature(target, nullptr, model, &resume, endPos, &current, &header, &lastId,
                                                &offset, c.scanType.iAllowRanges != 0, c.iClipFence != 0, false,
                                                false, false, false, false, false, tolerance, errorScale);
        if (!id)
            break;
        // The find reports the position of the outermost element. The id is used to get the
        // position of the match itself, which differs when the match is nested.
        UInt32 pos = current;
        qxElm_getFilePosFromElmIDAndModel(&pos, id, model);
        // A nonzero result is counted as an error here, so an action that counts its own failures
        // has to return 0. The loop then goes on, unless the resume position is 0, from which a
        // find would start again at the beginning.
        if (action(chosen, int(pos), Int64(id), model) != 0)
        {
            ++stat(SCAN_STAT_ERRORS);
            if (resume == 0)
                break;
        }
        // The abort is polled after the action, so the current element is finished before the run
        // stops. Changes already made stay in the drawing, inside the run's undo group.
        if (mainUtility_handleUserAbort(TEXT("Abort Report - Change All?"), gSettings.graphicsMode))
        {
            aborted = true;
            break;
        }
    }
    if (openedBar)
        qxDialog_statusCloseCompletionBar();
    return !aborted;
}

void notFound(const std::wstring& name)
{
    // The text goes to the message centre rather than into a box that needs an answer, so a run
    // over many rows carries on with the next one.
    std::vector<wchar_t> detail(4096, 0);
    std::swprintf(detail.data(), detail.size(),
                  L"A non-conforming feature of type:\n '%ls'\n was not found in the current design file.\n\nCheck the "
                  L"Info and Design File Reports to make sure that:\na) The correct Feature Tables are loaded\nb) The "
                  L"active Drawing Scale matches the reported scale\nc) The report is up to date.\nd) The 'Allow "
                  L"Ranges' option is appropriately set.",
                  name.c_str());
    mdlOutput_messageCenter(kMsgPriorityInfo, L"Matching feature not found", detail.data(), false);
}

bool isComplexComponent(const MSElement& el)
{
    return qxElm_getComplexFlag(&el);
}

/* The once-a-run question of delete and drop, then the undo frame. */
bool askOnce(Int32* promptOff, const wchar_t* oneRowFormat, const wchar_t* rowsFormat, int selectedCount,
             int commandMessage)
{
    // The question is skipped when it was switched off earlier, but the command start and the undo
    // mark below are still made. On Cancel the function returns before both, so a refused run
    // starts no command.
    if (!*promptOff)
    {
        std::vector<wchar_t> text(4096, 0);
        // With several rows the text gives their number. With a single row it shows the
        // description that the driver saved in the run state, so that must be set before the first
        // confirm call.
        if (selectedCount > 1)
            std::swprintf(text.data(), text.size(), rowsFormat, selectedCount);
        else
            std::swprintf(text.data(), text.size(), oneRowFormat, run().rowDescription.c_str());
        if (qxDialogMsgBox_promptOKCancel(promptOff, L"Drop All Elements", text.data(), L"Do not show me again.",
                                          nullptr, nullptr, MSGBOX_ICON_WARNING) != ACTIONBUTTON_OK)
            return false;
    }
    mdlState_startPrimitive(nullptr, nullptr, commandMessage, 0);
    mdlUndo_mark();
    return true;
}

bool dropCell(MSElementDescr* dscr, UInt32 filePos, DgnModelRefP model)
{
    const int type = mdlElement_getType(&dscr->el);
    // A normal cell can be dropped directly. A shared cell instance is first turned into a normal
    // cell, written over the instance and then dropped in a second step.
    if (type == CELL_HEADER_ELM)
        return qxElm_dropComplex(dscr, filePos) == QX_SUCCESS;
    MSElementDescr* cell = nullptr;
    if (mdlSharedCell_drop(&cell, dscr, model) != SUCCESS)
        return false;
    // The rewrite gives the position at which the normal cell was stored, or 0 on failure. The
    // cell is read again from there, because the drop needs a descriptor that matches the stored
    // element. The descriptor passed in remains the caller's to free.
    const UInt32 cellPos = mdlElmdscr_rewrite(cell, dscr, filePos);
    mdlElmdscr_freeAll(&cell);
    MSElementDescr* written = nullptr;
    bool            done = false;
    if (cellPos && mdlElmdscr_read(&written, cellPos, model, 0, nullptr) && written)
        done = qxElm_dropComplex(written, cellPos) == QX_SUCCESS;
    mdlElmdscr_freeAll(&written);
    return done;
}

/* A delete, drop or conform key-in: gates, the run and its summary. */
void runKeyin(ViewRepConfirmFunc confirm, ViewRepActionFunc action, void (*summary)(const wchar_t* name))
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Conform, TEXT("Conform")))
        return;
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!findReportList(nullptr, &listBox, &model))
        return;
    int  selected = 0, row = -1, col = -1;
    bool found = true;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        ++selected;
        // Moves the search past the last column, so a row with several selected cells is counted
        // once.
        col = 1 << 20;
    }
    if (!selected)
        return;
    // Room for 254 characters and the terminator, the limit the driver uses when it copies the
    // chosen feature's name. Delete and drop leave it empty and their summaries ignore it.
    wchar_t name[255] = L"";
    // The driver returns 0 as soon as one row was acted on, so a summary also appears after a run
    // that stopped later. A run refused at its first question shows none.
    if (viewRep_processSelectedRows(confirm, action, name, selected) == 0)
        summary(name);
}

void showSummary(const std::wstring& text)
{
    mdlOutput_messageCenter(kMsgPriorityInfo, text.c_str(), text.c_str(), false);
}

std::wstring format(const wchar_t* fmt, int a, const wchar_t* s = L"", int b = 0)
{
    std::vector<wchar_t> out(1024, 0);
    // The second argument is chosen by the format: a "%ls" takes the text, anything else the
    // second number. A format with a single "%d" is allowed, since surplus arguments are ignored.
    // The result is limited to 1023 characters.
    if (std::wcsstr(fmt, L"%ls"))
        std::swprintf(out.data(), out.size(), fmt, a, s);
    else
        std::swprintf(out.data(), out.size(), fmt, a, b);
    return out.data();
}

void conformSummary(const wchar_t* name)
{
    const int    changed = stat(SCAN_STAT_CHANGED), nested = stat(SCAN_STAT_SYMBWRITTEN);
    const int    headers = stat(SCAN_STAT_COMPLEXCHANGED), errors = stat(SCAN_STAT_ERRORS);
    std::wstring text = changed == 1 ? std::wstring(L"One element was changed to '") + name + L"'."
                                     : format(L"%d elements changed to '%ls'.", changed, name);
    // The number of headers is given only when it says something: 5 nested elements in 2 headers
    // name both numbers, while 5 in one header use the shorter sentence. With no nested element
    // the line is left out.
    if (nested == 1)
        text += L"\nOne element was changed that was nested inside a complex header.";
    else if (nested > 1 && headers <= 1)
        text += L"\n" + format(L"%d elements were changed that were nested inside a complex header.", nested);
    else if (nested > 1)
        text += L"\n" + format(L"%d elements were changed that were nested inside %d individual complex headers.",
                               nested, L"", headers);
    if (errors == 1)
        text += L"\nOne error was encountered when rewriting an element.";
    else if (errors > 1)
        text += L"\n" + format(L"%d errors were encountered trying to rewrite elements.", errors);
    showSummary(text);
}

void deleteSummary(const wchar_t*)
{
    const int    deleted = stat(SCAN_STAT_DELETED), skipped = stat(SCAN_STAT_SKIPPED), errors = stat(SCAN_STAT_ERRORS);
    std::wstring text = deleted == 1 ? std::wstring(L"One element deleted.") : format(L"%d elements deleted.", deleted);
    if (skipped == 1)
        text += L"\nOne complex element was skipped.";
    else if (skipped > 1)
        text += L"\n" + format(L"%d complex elements were skipped.", skipped);
    if (errors)
        text += L"\n" + format(L"%d elements skipped.", errors);
    showSummary(text);
}

void dropSummary(const wchar_t*)
{
    // The error count covers matches that were no cells as well as cells whose drop failed, since
    // the drop callbacks raise the same counter for both.
    const int    dropped = stat(SCAN_STAT_DROPPED), errors = stat(SCAN_STAT_ERRORS);
    std::wstring text = dropped == 1 ? std::wstring(L"One cell dropped.") : format(L"%d cells dropped.", dropped);
    if (errors)
        text += L"\n" + format(L"%d elements skipped.", errors);
    showSummary(text);
}

void toggleAndUpdate(Int32* flag)
{
    *flag = !*flag;
    // The setting changes even when the dialog is closed. The update only brings the menu marks of
    // an open dialog into line with it.
    if (MSDialog* db = mdlDialog_find(kViewRepDialogId, nullptr))
        viewrep_updateDialog(db);
}

} // namespace

/* ---- reading rows ---------------------------------------------------------------------- */

QXLIB_SYMBOLOGYFEATURE* viewRep_findFeatureFromRow(MSDialog*, RawItemHdr* listBox, ListModel* model, int* filePos,
                                                   Int64* elementId, wchar_t* designFile, wchar_t* modelName,
                                                   wchar_t* referenceName, wchar_t* symbologyText,
                                                   wchar_t** description, wchar_t** columnNames,
                                                   wchar_t** columnValues, QXLIB_SYMBOLOGYDIALOG* settings, int row)
{
    // Without a list box or a valid row the function returns null and leaves the outs as they are,
    // so callers have to clear them first, as viewRep_getSelectedFromReport does.
    const ListRow* listRow = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    if (!listRow || !listBox)
        return nullptr;
    DgnModelRefP            active = mdlModelRef_getActive();
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;
    bool                    symbologyGiven = false;
    const int               columns = mdlListModel_getColumnCount(model);
    for (int c = 0; c < columns; ++c)
    {
        // Titles come from the list box and values from its model, both by the same index. Columns
        // are therefore recognised by title, in any order, and an empty value counts as a column
        // that is not there.
        const MSWChar* title = mdlDialog_listBoxGetColumnTitle(listBox, c);
        const std::wstring value = cellText(listRow, c);
        if (!title || value.empty())
            continue;
        if (sameName(title, L"FilePos"))
        {
            if (filePos)
                *filePos = int(std::wcstol(value.c_str(), nullptr, 10));
        }
        else if (sameName(title, L"Element_ID"))
        {
            if (elementId)
                *elementId = Int64(std::wcstoll(value.c_str(), nullptr, 10));
        }
        else if (sameName(title, L"Feature") || sameName(title, L"Full_Name"))
        {
            // Only a name with a '.' is looked up as a full feature name. The result is the
            // feature found in the loaded tables and not a copy.
            const std::wstring name = value.substr(0, 1023);
            if (name.find(L'.') != std::wstring::npos && name != L"***UNKNOWN***")
                feature = feature_getByFullName(gSettings.featureForest, tcharOfWide(name).data(), true, false);
        }
        else if (sameName(title, L"Symbology") || sameName(title, L"New_Symbology"))
        {
            if (symbologyText)
                copyCut(symbologyText, value, kNameChars);
            // Makes the new symbology win over Original_Symbology in either column order: an
            // original read earlier is overwritten, and one read later is blocked by this flag.
            symbologyGiven = true;
        }
        else if (sameName(title, L"Original_Symbology"))
        {
            if (symbologyText && !symbologyGiven)
                copyCut(symbologyText, value, kNameChars);
        }
        else if (sameName(title, L"Design_File"))
            copyCut(designFile, value, VIEWREP_ROW_TEXT_CHARS - 1);
        else if (sameName(title, L"Model_Name"))
            copyCut(modelName, value, VIEWREP_ROW_TEXT_CHARS - 1);
        else if (sameName(title, L"Reference_Logical_Name"))
            copyCut(referenceName, value, VIEWREP_ROW_TEXT_CHARS - 1);
        else if (sameName(title, L"Full_Description") || sameName(title, L"Brief_Description"))
        {
            if (description)
                qxStringDynamic_addW(description, value.c_str());
        }
        else if (settings && readAttribute(title, value, settings, active))
        {
            // Names and values are collected only for columns that readAttribute recognised. The
            // caller uses a non-empty name list as the sign that the record was filled from
            // symbology columns.
            appendDynamic(columnNames, title);
            appendDynamic(columnValues, value);
        }
    }
    return feature;
}

int viewRep_getSelectedFromReport(QXLIB_SYMBOLOGYFEATURE** feature, QXLIB_SYMBOLOGYFEATURE* record, int* filePos,
                                  Int64* elementId, wchar_t* nameText, wchar_t* designFile, wchar_t* modelName,
                                  wchar_t* referenceName, bool* hasSymbology, bool* symbologyGiven, bool* fromColumns,
                                  int* rowIndex)
{
    // The outs are cleared before the arguments are tested, so after a failure they hold zeros and
    // empty texts and nothing of the previous row. The row index is left alone, as it carries the
    // position between calls.
    if (record)
        std::memset(record, 0, sizeof *record);
    for (wchar_t* text : {nameText, designFile, modelName, referenceName})
        if (text)
            text[0] = 0;
    if (filePos)
        *filePos = 0;
    if (elementId)
        *elementId = 0;
    for (bool* flag : {hasSymbology, symbologyGiven, fromColumns})
        if (flag)
            *flag = false;
    if (feature)
        *feature = nullptr;
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!feature || !record || !rowIndex || !findReportList(&db, &listBox, &model))
        return QX_ERROR;

    bool found = false;
    // The search goes on behind the given cell. A column beyond the last one makes it leave the
    // current row, while -1 in both starts it at the first cell.
    int  row = *rowIndex, col = 1 << 20;   // past the last column: the next row
    if (row < 0)
        col = -1;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
    {
        // The point fallback serves a menu opened over a row that is not selected. It applies to
        // the first read alone; coordinates of 0 or less mean that no point was remembered.
        const Int32* pt = gSettings.dialog.viewReport.lastMousePtS;
        Point2d      at{pt[0], pt[1]};
        row = -1;
        if (*rowIndex >= 0)
            return QX_ERROR;   // the selection is used up: no point fallback on later rows
        if (pt[0] <= 0 || pt[1] <= 0 || mdlDialog_listBoxGetCellAtPoint(&row, &col, listBox, &at) != SUCCESS)
        {
            qxDialog_openMessageBox(MSGBOX_OK_97, L"No report entry selected.", MSGBOX_ICON_INFORMATION);
            return QX_ERROR;
        }
    }
    *rowIndex = row;

    // Holds the symbology text with its terminator. The 512 characters match the cut made in
    // viewRep_findFeatureFromRow.
    std::vector<wchar_t> symbology(kNameChars + 1, 0);
    wchar_t*             description = nullptr;
    wchar_t*             columnNames = nullptr;
    QXLIB_SYMBOLOGYDIALOG& settings = record->dialog;
    *feature = viewRep_findFeatureFromRow(db, listBox, model, filePos, elementId, designFile, modelName,
                                          referenceName, symbology.data(), &description, &columnNames, nullptr,
                                          &settings, row);
    // The sources are tried in a fixed order: a feature found by name, a description together with
    // attribute columns, a symbology name, and last the attribute columns alone. A description
    // without attribute columns gives no target, and the later sources are then not tried.
    const bool columns = columnNames && columnNames[0];
    int        result = QX_ERROR;
    if (*feature)
        result = QX_SUCCESS;
    else if (description && description[0])
    {
        if (columns)
        {
            /* the report wrote the items with ", " */
            featureText_getFeatureByFullDescription(&settings, itemsOfReportDescription(description).c_str(), L";",
                                                    0, true, false);
            featureDefaults_getNameA(record, settings.cNameA, false);
            copyCut(nameText, description, kNameChars);
            result = QX_SUCCESS;
        }
    }
    else if (symbology[0])
    {
        // The symbology name is looked up to fill the record. The name text is set below whether
        // or not this succeeds, so a message can still name the row.
        if (featureDefaults_getByName(record, symbology.data(), true, true) == QX_SUCCESS)
        {
            featureDefaults_getNameA(record, settings.cNameA, false);
            result = QX_SUCCESS;
        }
        copyCut(nameText, symbology.data(), kNameChars);
    }
    else if (columns)
    {
        // Only attribute columns are left, so a name is made from the settings, both for the
        // record and for the text shown to the user. When the caller wants no text, the local
        // symbology buffer receives it.
        featureDefaults_getNameA(record, settings.cNameA, false);
        featureDefaults_getName(record, nameText ? nameText : symbology.data(), false);
        result = QX_SUCCESS;
    }
    if (result == QX_SUCCESS && !*feature)
    {
        /* a row that names no type finds elements of any type */
        if (featureTypeMask_isEmpty(settings.checks.iElmTypes))
            featureDefaults_setElmTypeMask(&settings, QXFEATURE_TYPE_AnyElement,
                                           gSettings.config.bCheckShapesAsLinear != 0);
        // Both flags say that the record, and not a loaded feature, is the target. They are set
        // for a record from any of the sources, not just from a symbology column.
        if (hasSymbology)
            *hasSymbology = true;
        if (symbologyGiven)
            *symbologyGiven = true;
    }
    if (fromColumns)
        *fromColumns = columns;
    // Both strings were allocated for this row through their handles and have to be released on
    // each path that reaches this point.
    qxStringDynamic_freeW(&description);
    qxStringDynamic_freeW(&columnNames);
    return result;
}

/* ---- the driver ------------------------------------------------------------------------ */

int viewRep_processSelectedRows(ViewRepConfirmFunc confirm, ViewRepActionFunc action, wchar_t* featureNameOut,
                                int selectedCount)
{
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    ListModel*  list = nullptr;
    if (!findReportList(&db, &listBox, &list))
        return QX_ERROR;
    // Without both callbacks nothing is searched or changed; the list is just redrawn.
    if (!action || !confirm)
    {
        mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // A conform that is still active is stopped before its shared state is used here. The resume
    // position and the model below are then set for the new run.
    conform_stop(true);
    gSettings.conformRun.position.resumeFilePos = 0;
    DgnModelRefP model = mdlModelRef_getActive();
    gSettings.conformRun.position.unmatchedModel = model;
    unsigned firstPos = 0, lastPos = 0;
    qxDgnFile_getGraphicElmPos(model, &firstPos, &lastPos);
    // Clears the counts of the last run, which the callbacks add to and the summary reports.
    d.tools.scanStats = ScanStatisticsS{};
    run().aborted = false;

    auto row = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;
    int     filePos = 0, rowIndex = -1;
    Int64   elementId = 0;
    std::vector<wchar_t> name(VIEWREP_ROW_TEXT_CHARS, 0), file(VIEWREP_ROW_TEXT_CHARS, 0),
        modelName(VIEWREP_ROW_TEXT_CHARS, 0), reference(VIEWREP_ROW_TEXT_CHARS, 0);
    bool hasSymbology = false, symbologyGiven = false, fromColumns = false;
    auto readRow = [&]() {
        // The new index must be greater than the old one. This ends the loop when the search
        // returns the same or an earlier row, which would otherwise be handled again. The first
        // read starts at -1, so row 0 passes. A row that gives no target ends the loop as well.
        const int before = rowIndex;
        return viewRep_getSelectedFromReport(&feature, row.get(), &filePos, &elementId, name.data(), file.data(),
                                             modelName.data(), reference.data(), &hasSymbology, &symbologyGiven,
                                             &fromColumns, &rowIndex) == QX_SUCCESS &&
               rowIndex > before;
    };
    // The first row is read before the undo group opens, so a call without a usable row leaves no
    // empty group behind.
    if (!readRow())
        return QX_ERROR;

    /* the whole run is one undo step */
    struct UndoGroup
    {
        // The destructor closes the group on every way out of the loop, including the breaks on
        // failure and abort.
        UndoGroup() { mdlUndo_startGroup(); }
        ~UndoGroup() { mdlUndo_endGroup(); }
    } undoGroup;
    bool firstCall = true, actedOn = false, failed = false;
    do
    {
        if (file[0])
        {
            const int opened = openRowFile(file.data(), modelName.data());
            if (opened == QX_ERROR)
            {
                // A file that cannot be opened ends the run here, and the failed flag keeps the
                // selected rows in the list.
                failed = true;
                break;
            }
            if (opened == 1)
            {
                // After another file was opened, the old model and its end position no longer
                // apply, so both are taken again before the search.
                model = mdlModelRef_getActive();
                qxDgnFile_getGraphicElmPos(model, &firstPos, &lastPos);
            }
        }
        // The model's error scale is the default. The percentage of the report summary replaces it
        // for a record whose row gives neither a file position nor an element id.
        double tolerance = tools_getErrorScale(model);
        UInt32 start = 0;
        if (!feature && (filePos > 0 || elementId))
        {
            // The file position is preferred and the id is resolved only without one. A row that
            // names a loaded feature ignores both and is searched for in the whole model.
            start = filePos > 0 ? UInt32(filePos) : 0;
            if (!start)
                qxElm_getFilePosFromElmIDAndModel(&start, UInt64(elementId), model);
        }
        else if (!feature && symbologyGiven)
            tolerance = d.report.summary.error.groupBy.dErrorPerc;
        // True when the row led to a position, in which case just that element is handled. If the
        // start is still 0, the whole model is searched.
        const bool              onlyThis = start != 0;
        QXLIB_SYMBOLOGYFEATURE* target = feature ? feature : row.get();
        // firstCall stays true until a match is found, so rows without one pass the description
        // on. The question therefore names the row whose match it is about.
        if (firstCall)
            run().rowDescription = feature ? fullPathName(feature) : std::wstring(name.data());

        // The search position is new for each row. The lambda below updates it by reference and
        // actOnFurtherMatches continues from these values after the first match.
        UInt32 resume = 0, current = 0, header = 0, offset = 0;
        UInt64 lastId = 0;
        DICTIONARY_SETTINGS_CONFORM& c = d.conform;
        auto find = [&](UInt32 from, bool includeLast) {
            resume = from;
            return conformFind_byFeature(target, nullptr, model, &resume, lastPos, &current, &header, &lastId,
                                         &offset, c.scanType.iAllowRanges != 0, c.iClipFence != 0, false, false,
                                         false, false, false, includeLast, 0, tolerance);
        };
        UInt64 id = 0;
        if (onlyThis)
        {
            /* the row's own element: the find starts at its outermost element and takes the
               match with the row's id there */
            MSElement at;
            UInt32    outer = start;
            // A component cannot be the start of the find, so the position of its outermost header
            // is used.
            if (mdlElement_read(&at, model, start) == SUCCESS && qxElm_getComplexFlag(&at))
                outer = mdlElement_getHeaderFilePos(start, model);
            // Worked example: the row has id 77 in the element at 1200, which contains the matches
            // 75 and 77. The find gives 75, the ids differ while the position is still 1200, and
            // the next find gives 77 and ends the loop. Without an id in the row the first match
            // is taken.
            for (id = find(outer, true); id && current == outer && elementId && Int64(id) != elementId;)
                id = find(current, false);
            // The loop can also end because the find moved on to another element. Such a match is
            // not the row's own and is discarded, so the row is reported as not found.
            if (id && (current != outer || (elementId && Int64(id) != elementId)))
                id = 0;
        }
        else
            id = find(0, true);
        if (!id)
        {
            const std::wstring shown = feature ? fullPathName(feature) : std::wstring(name.data());
            notFound(shown);
        }
        else
        {
            // Two positions are in use from here: current is the outermost element, from which the
            // descriptor is read and the search continues, and pos is the match itself, which the
            // callbacks get.
            UInt32 pos = current;
            qxElm_getFilePosFromElmIDAndModel(&pos, id, model);
            MSElementDescr* element = nullptr;
            mdlElmdscr_read(&element, current, model, 0, nullptr);
            // When the id belongs to a direct component, that component is passed on; in all other
            // cases the outermost element is. The pointer lies inside the descriptor, which must
            // stay allocated until the confirm call returns.
            MSElementDescr* component = element;
            for (MSElementDescr* part = element ? element->h.firstElem : nullptr; part; part = part->h.next)
                if (mdlElement_getID(&part->el) == id)
                    component = part;
            // Fills the shared element symbology before confirm is called, because chooseFeature
            // reads the element type and the cell name from it.
            if (component)
                qxSymb_readFromElement(component, &component->el, pos, model, &c.elementSymbology);
            QXLIB_SYMBOLOGYFEATURE* chosen = nullptr;
            // The confirm callback handles the first match itself, including the change to the
            // drawing. The action is called for the further matches only. A nonzero answer ends
            // the run.
            const int answer = confirm(component, int(pos), Int64(id), model, onlyThis, target, &chosen, firstCall,
                                       selectedCount);
            mdlElmdscr_freeAll(&element);
            firstCall = false;
            if (answer != 0)
            {
                failed = true;
                break;
            }
            actedOn = true;
            if (featureNameOut && chosen)
                copyCut(featureNameOut, std::wstring(SYMB_FIELD_WIDE(chosen->dialog.cNameA)), 254);
            // The further matches continue behind the first one, with its position and id. They
            // are skipped when the row stands for a single element.
            if (!onlyThis && !actOnFurtherMatches(action, target, chosen, model, current, lastPos, id, offset,
                                                  0, tolerance))
            {
                run().aborted = true;
                break;
            }
            markRow(list, rowIndex);
        }
    } while (readRow());

    // Rows are removed once, after the loop, because removing them earlier would shift the row
    // indexes that readRow goes by. After an abort or a failure all of them stay so the user can
    // start again.
    if (d.viewReport.iModifiedRows == 0 && !run().aborted && !failed && actedOn)
        removeSelectedRows(listBox, list);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    return actedOn ? 0 : QX_ERROR;
}

/* ---- confirm and action callbacks --------------------------------------------------------- */

namespace {

/* The conform writer's result onto one element, as the callbacks hand it on. */
int writeChosen(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model, bool interactive)
{
    MSElement el;
    // The result 1 stands for an element that could not be read. viewRep_conformSelected turns it
    // into 0, so it is not counted as an error there.
    if (filePos <= 0 || mdlElement_read(&el, model, UInt32(filePos)) != SUCCESS)
        return 1;
    // A component is written through its header's position, with the id to single it out. An
    // element that stands alone is addressed by position and the id is passed as 0.
    if (isComplexComponent(el))
        return feature_writeToElement(&chosen->dialog, mdlElement_getHeaderFilePos(UInt32(filePos), model),
                                      UInt64(elementId), model, interactive);
    return feature_writeToElement(&chosen->dialog, UInt32(filePos), 0, model, interactive);
}

/* The named cell's definition (from the library, else from where the host finds it) read
   into the required values; false when the cell is not found. */
bool readCellDefinition(QXLIB_ELEMENTSYMBOLOGY* required, const wchar_t* cellName, const wchar_t* library,
                        DgnModelRefP model)
{
    // A library named by the feature has to be attached, or the read fails. Without a name the
    // cell may already be in the attached library, and the standard libraries are searched only if
    // it is not. The path found there goes into a temporary buffer and is not used.
    if (library[0])
    {
        if (qxCell_attachLibrary(nullptr, library, nullptr, false, false) != QX_SUCCESS)
            return false;
    }
    else if (!qxCell_existsInLibrary(cellName) &&
             qxCell_findCellInStdLibs(std::vector<WChar>(MAXFILELENGTH + 1, 0).data(), cellName) != QX_SUCCESS)
        return false;
    MSElementDescr* cell = nullptr;
    if (qxCell_getElmDscr(&cell, cellName, nullptr, nullptr, nullptr, 0, false, false, false) != QX_SUCCESS || !cell)
        return false;
    // The cell is read into a temporary, and only its name, checksums, component count and graphic
    // flag are copied out. The other values the feature requires stay as they were, and a failed
    // read changes nothing.
    auto read = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    const bool done = qxSymb_readFromElement(cell, &cell->el, 0, model, read.get()) == QX_SUCCESS;
    mdlElmdscr_freeAll(&cell);
    if (!done)
        return false;
    std::memcpy(required->cCellNameA, read->cCellNameA, sizeof required->cCellNameA);
    required->iCellGeometryChecksum = read->iCellGeometryChecksum;
    required->iCellLevelChecksum = read->iCellLevelChecksum;
    required->iCellComponentCount = read->iCellComponentCount;
    required->iGraphicCell = read->iGraphicCell;
    return true;
}

/* The picked feature and its cell made the run's chosen feature; false when the run ends. */
bool chooseFeature(MSElementDescr* element, const QXLIB_SYMBOLOGYFEATURE* target, DgnModelRefP model)
{
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    // Limits the offered features to the type of the matched element, using the symbology the
    // driver has just read. Without an element, features of any type are offered.
    const int elementType = element ? feature_getFeatureTypeBySym(&gSettings.dialog.conform.elementSymbology)
                                    : QXFEATURE_TYPE_AnyElement;
    const int mask = int(feature_buildFeatureTypeMask(elementType));
    std::vector<MSWChar> filter(TOOLSFEATURE_FILTER_CHARS + 1, 0);
    // The length is measured with strnlen and the field size, so a filter that fills its field
    // without a terminator is not read past the end.
    qxData_wideFromCp1252Field(filter.data(), filter.size(), gSettings.dialog.viewReport.cNameFilterA,
                               strnlen(gSettings.dialog.viewReport.cNameFilterA,
                                       sizeof gSettings.dialog.viewReport.cNameFilterA));
    if (toolsFeature_selectFeature(forest, L"Select feature to conform to", true, false, true,
                                   FEATURELIST_MODE_Editor, &mask, nullptr, filter.data(), nullptr, true, true,
                                   true) != QX_SUCCESS)
        return false;
    QXLIB_SYMBOLOGYFEATURE* picked = toolsFeature_getNextSelected(nullptr, forest);
    if (!picked)
        return false;
    RunState& state = run();
    *state.chosen = *picked;
    /* a copy: it keeps its parent for its path name, but belongs to no chain */
    state.chosen->pNext = state.chosen->pPrevious = state.chosen->pFirstChild = nullptr;
    state.haveChosen = true;
    QXLIB_SYMBOLOGYDIALOG& copy = state.chosen->dialog;
    // A cell feature also needs the data of the actual cell definition. It goes into the run's
    // copy, so the feature in the loaded tables is not changed.
    if (copy.iType == QXFEATURE_TYPE_Cell)
    {
        /* the row's cell, else the element's */
        const QXLIB_ELEMENTSYMBOLOGY& row = target && target->dialog.checks.iCellName
                                                ? target->dialog.required
                                                : gSettings.dialog.conform.elementSymbology;
        SYMB_FIELD_WIDE_VAR(cellName, row.cCellNameA);
        SYMB_FIELD_WIDE_VAR(library, copy.required.cCellLibraryA);
        // Without a cell name or a readable definition, the cell name and library checks are
        // switched off in the copy, which then no longer asks for a cell it has no data for.
        if (!cellName.s[0] || !readCellDefinition(&copy.required, cellName.s, library.s, model))
            copy.checks.iCellName = copy.checks.iCellLibrary = 0;
    }
    return true;
}

} // namespace

int viewRep_confirmConform(MSElementDescr* element, int filePos, Int64 elementId, DgnModelRefP model,
                           bool onlyThisElement, QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE** chosen,
                           bool firstCall, int selectedCount)
{
    RunState& state = run();
    if (firstCall || !state.haveChosen)
    {
        // Cleared before the choice so that a cancelled dialog cannot leave the feature of an
        // earlier run in force. Later rows of the same run skip this block and use the feature
        // chosen first.
        state.haveChosen = false;
        if (!chooseFeature(element, target, model))
            return QX_ERROR;
        QXLIB_SYMBOLOGYDIALOG& copy = state.chosen->dialog;
        DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
        if (gSettings.config.bDraftByRanges && copy.checks.iDraftByRanges)
        {
            // The feature's id is stored before the range settings are asked for. Cancelling or
            // failing there ends the run before an element is changed.
            c.ulByRangesFeatureId = state.chosen->iId;
            if (conformDialog_getDraftByRangesSettings(&copy) != QX_SUCCESS)
                return QX_ERROR;
        }
        Int32& promptOff = gSettings.dialog.prompts.disabled.iViewReportConformTo;
        // The question concerns the change of all matches, so it is left out when the first row
        // stands for one element. It is asked once, as later calls do not enter this block.
        if (!onlyThisElement && !promptOff)
        {
            const std::wstring   path = fullPathName(state.chosen.get());
            const std::wstring   settings = fullDescription(copy);
            std::vector<wchar_t> text(8192, 0);
            if (selectedCount > 1)
                std::swprintf(text.data(), text.size(),
                              L"Conform all elements matching the %d selected rows to feature '%ls' with "
                              L"settings:\n%ls?",
                              selectedCount, path.c_str(), settings.c_str());
            else
                std::swprintf(text.data(), text.size(),
                              L"Conform all elements matching:\n%ls\n\nto feature '%ls' with settings:\n%ls?",
                              state.rowDescription.c_str(), path.c_str(), settings.c_str());
            if (qxDialogMsgBox_promptOKCancel(&promptOff, L"Conform to Feature", text.data(), L"Do not show me again.",
                                              nullptr, nullptr, MSGBOX_ICON_QUESTION) != ACTIONBUTTON_OK)
                return QX_ERROR;
        }
    }
    if (chosen)
        *chosen = state.chosen.get();
    const int result = writeChosen(state.chosen.get(), filePos, elementId, model, true);
    // Results 0 and 1 go back as they are. The driver continues on 0 and ends the run on 1,
    // without a further question.
    if (result == 0 || result == 1)
        return result;
    ++stat(SCAN_STAT_ERRORS);
    // OK aborts the run by returning the error. Any other answer returns 0, so the search goes on
    // with the next matches and the failure stays in the error count.
    if (qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_WARNING, L"%ls %ls",
                                 L"Failed to write element changes.",
                                 L"Abort Change-All operation?") == ACTIONBUTTON_OK)
        return result;
    return 0;
}

int viewRep_conformSelected(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model)
{
    if (!chosen)
        return QX_ERROR;
    // Writes without interaction, since this runs once for every further match. Errors are
    // returned, and actOnFurtherMatches counts them.
    const int result = writeChosen(chosen, filePos, elementId, model, false);
    return result == 1 ? 0 : result;
}

int viewRep_confirmDelete(MSElementDescr* element, int filePos, Int64, DgnModelRefP, bool, QXLIB_SYMBOLOGYFEATURE*,
                          QXLIB_SYMBOLOGYFEATURE**, bool firstCall, int selectedCount)
{
    if (firstCall &&
        !askOnce(&gSettings.dialog.prompts.disabled.iViewReportDelete,
                 L"Do you wish to delete all elements matching symbology:\n%ls",
                 L"Delete all elements matching the %d selected rows?", selectedCount, kMsgCmdDeleteAll))
        return QX_ERROR;
    if (!element || filePos <= 0)
        return QX_ERROR;
    // An element inside a complex one is not deleted on its own. It is counted as skipped, and the
    // 0 lets the run go on to the further matches.
    if (isComplexComponent(element->el))
    {
        ++stat(SCAN_STAT_SKIPPED);
        return 0;
    }
    if (mdlElement_undoableDelete(&element->el, UInt32(filePos), true) != SUCCESS)
    {
        ++stat(SCAN_STAT_ERRORS);
        // Yes ends the run; any other answer keeps the error in the count and continues.
        return qxDialog_openMessageBoxV(MSGBOX_YESNO_121, MSGBOX_ICON_WARNING, L"%ls\n%ls",
                                        L"The first matching element could not be deleted.",
                                        L"Abort Delete-All operation?") == ACTIONBUTTON_YES
                   ? QX_ERROR
                   : 0;
    }
    ++stat(SCAN_STAT_DELETED);
    return 0;
}

int viewRep_deleteSelected(QXLIB_SYMBOLOGYFEATURE*, int filePos, Int64, DgnModelRefP model)
{
    // The action receives a position and no descriptor, so the element is read here to test its
    // complex flag and to have it for the delete.
    MSElement el;
    if (filePos <= 0 || mdlElement_read(&el, model, UInt32(filePos)) != SUCCESS)
        return QX_ERROR;
    if (isComplexComponent(el))
    {
        ++stat(SCAN_STAT_SKIPPED);
        return QX_ERROR;
    }
    if (mdlElement_undoableDelete(&el, UInt32(filePos), true) != SUCCESS)
        return QX_ERROR;
    ++stat(SCAN_STAT_DELETED);
    return 0;
}

int viewRep_confirmDrop(MSElementDescr* element, int filePos, Int64, DgnModelRefP model, bool,
                        QXLIB_SYMBOLOGYFEATURE*, QXLIB_SYMBOLOGYFEATURE**, bool firstCall, int selectedCount)
{
    if (firstCall &&
        !askOnce(&gSettings.dialog.prompts.disabled.iViewReportDrop,
                 L"Do you wish to drop all elements matching symbology:\n%ls",
                 L"Drop all elements matching the %d selected rows?", selectedCount, kMsgCmdDropAll))
        return QX_ERROR;
    const int type = element ? mdlElement_getType(&element->el) : 0;
    if (filePos > 0 && (type == CELL_HEADER_ELM || type == SHARED_CELL_ELM))
    {
        // The cell is read again from its own position, because the element passed in can be part
        // of a larger descriptor that the driver owns and frees.
        MSElementDescr* dscr = nullptr;
        bool            dropped = false;
        if (mdlElmdscr_read(&dscr, UInt32(filePos), model, 0, nullptr) && dscr)
            dropped = dropCell(dscr, UInt32(filePos), model);
        mdlElmdscr_freeAll(&dscr);
        if (dropped)
        {
            ++stat(SCAN_STAT_DROPPED);
            return 0;
        }
    }
    // Reached for an element of another type as well as for a cell that could not be dropped. Both
    // count as one error and lead to the same question.
    ++stat(SCAN_STAT_ERRORS);
    return qxDialog_openMessageBoxV(MSGBOX_YESNO_121, MSGBOX_ICON_WARNING, L"%ls\n%ls",
                                    L"The first matching element is not a cell.",
                                    L"Abort Drop-All operation?") == ACTIONBUTTON_YES
               ? QX_ERROR
               : 0;
}

int viewRep_dropSelected(QXLIB_SYMBOLOGYFEATURE*, int filePos, Int64, DgnModelRefP model)
{
    if (filePos <= 0)
        return QX_ERROR;
    MSElementDescr* dscr = nullptr;
    // An element that cannot be read changes no counter. From here on the function returns 0,
    // because it raises the drop and error counts itself and the caller would count a nonzero
    // result a second time.
    if (!mdlElmdscr_read(&dscr, UInt32(filePos), model, 0, nullptr) || !dscr)
        return 0;   // passed over
    const int type = mdlElement_getType(&dscr->el);
    MSElement el;
    // Cells nested in a complex element are not dropped here. They are counted with the errors,
    // like elements that are no cells.
    const bool component = mdlElement_read(&el, model, UInt32(filePos)) == SUCCESS && isComplexComponent(el);
    if (!component && (type == CELL_HEADER_ELM || type == SHARED_CELL_ELM) && dropCell(dscr, UInt32(filePos), model))
        ++stat(SCAN_STAT_DROPPED);
    else
        ++stat(SCAN_STAT_ERRORS);
    mdlElmdscr_freeAll(&dscr);
    return 0;
}

/* ---- scale ranges ------------------------------------------------------------------------ */

int viewRep_addFeatureScaleRange(QXLIB_SYMBOLOGYDIALOG* settings, double percent)
{
    if (!settings)
        return QX_ERROR;
    QXLIB_SYMBOLOGYCHECKS&  c = settings->checks;
    QXLIB_ELEMENTSYMBOLOGY& r = settings->required;
    // Turns a single required value into a range around it. Values that are not checked and values
    // that already have a range are left alone, so a second call does not widen them again. The
    // range field must hold 256 characters.
    auto widen = [percent](Int32 checked, Int32* isRange, char* range, double value) {
        if (!checked || *isRange)
            return;
        // Worked example: the value 2 with 5 percent gives 0.1 to either side and the text
        // "1.900000-2.100000".
        const double by = value * percent / 100.0;
        std::snprintf(range, 256, "%lf-%lf", value - by, value + by);
        *isRange = 1;
    };
    switch (settings->iType)
    {
    case QXFEATURE_TYPE_Cell:
        widen(c.iCellXScale, &c.iCellXScaleRange, settings->cCellXScaleRangeA, r.scale.x);
        widen(c.iCellYScale, &c.iCellYScaleRange, settings->cCellYScaleRangeA, r.scale.y);
        widen(c.iCellZScale, &c.iCellZScaleRange, settings->cCellZScaleRangeA, r.scale.z);
        break;
    case QXFEATURE_TYPE_Text:
    case QXFEATURE_TYPE_Note:
        widen(c.iTextHeight, &c.iTextHeightRange, settings->cTextHeightRangeA, r.dTextHeight);
        widen(c.iTextWidth, &c.iTextWidthRange, settings->cTextWidthRangeA, r.dTextWidth);
        break;
    case QXFEATURE_TYPE_Dimension:
        // Dimension text has its own checks and values but shares the range flags and range texts
        // with plain text. The type in the switch decides which values they belong to.
        widen(c.iDimTextHeight, &c.iTextHeightRange, settings->cTextHeightRangeA, r.dDimTextHeight);
        widen(c.iDimTextWidth, &c.iTextWidthRange, settings->cTextWidthRangeA, r.dDimTextWidth);
        break;
    default:
        break;
    }
    return 0;
}

/* ---- key-ins ----------------------------------------------------------------------------- */

void viewRepCmd_conformSelected(const MSWChar*)
{
    // The confirm function chooses the feature and writes the first match, the action writes the
    // others, and the summary reads the counts that both left. Drop and delete below are put
    // together the same way.
    runKeyin(viewRep_confirmConform, viewRep_conformSelected, conformSummary);
}

void viewRepCmd_dropSelected(const MSWChar*)
{
    runKeyin(viewRep_confirmDrop, viewRep_dropSelected, dropSummary);
}

void viewRepCmd_deleteSelected(const MSWChar*)
{
    runKeyin(viewRep_confirmDelete, viewRep_deleteSelected, deleteSummary);
}

void viewRepCmd_toggleDontShowConforming(const MSWChar*)
{
    // This flag is a bool and the prompt flags are Int32, so toggleAndUpdate cannot take it and
    // its steps are repeated here.
    bool& flag = gSettings.dialog.viewReport.biDontShowConformingElms;
    flag = !flag;
    if (MSDialog* db = mdlDialog_find(kViewRepDialogId, nullptr))
        viewrep_updateDialog(db);
}

void viewRepCmd_togglePromptConform(const MSWChar*)
{
    // The flag means that the question is off, so a nonzero value suppresses it. The "Do not show
    // me again." box of the question gets the same variable, and this key-in can bring the
    // question back. The drop and delete toggles below work alike.
    toggleAndUpdate(&gSettings.dialog.prompts.disabled.iViewReportConformTo);
}

void viewRepCmd_togglePromptDrop(const MSWChar*)
{
    toggleAndUpdate(&gSettings.dialog.prompts.disabled.iViewReportDrop);
}

void viewRepCmd_togglePromptDelete(const MSWChar*)
{
    toggleAndUpdate(&gSettings.dialog.prompts.disabled.iViewReportDelete);
}

void viewRepCmd_togglePromptDisplayConforming(const MSWChar*)
{
    toggleAndUpdate(&gSettings.dialog.prompts.disabled.iDisplayConformingElms);
}
