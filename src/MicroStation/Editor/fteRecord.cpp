/* Recording key-ins, data points and resets into the edited feature's key-in text. */
#include "fteRecord.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "conformChangeCriteria.h"
#include "draft.h"
#include "dialogListBox.h"
#include "featureEdit.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlParse.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "toolsServices.h"

namespace {

constexpr int kKeyinItem = 40401;
constexpr int kIgnoredSource = 400;    /* commands the host itself sends */
constexpr int kCommandKeyinChars = 256; /* the rebuilt key-in, 255 characters */

/* what was installed when the recording started, put back when it stops */
struct SavedInputFunctions
{
    bool                               saved = false;
    InputCallback::PreprocessKeyinFunc preprocess = nullptr;
    InputCallback::MonitorFunc         monitor = nullptr;
    int                                filter = 0;
};
SavedInputFunctions s_saved;

DICTIONARY_SETTINGS_FEATURE_KEYIN& fteRecord_keyinSettings()
{
    return gSettings.dialog.feature.keyin;
}

/* the options dialog showing the working copy: dialog 96, else the editor's own */
MSDialog* fteRecord_optionsDialog()
{
    if (MSDialog* changeCriteria = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr))
        return changeCriteria;
    return fteDialog_getFeatureOptions(nullptr);
}

void fteRecord_queueStop()
{
    mdlInput_sendCommand(FTERECORD_CMD_Stop, L"", INPUTQ_EOQ, gSettings.appTaskId, 1);
}

std::wstring fteRecord_workingText()
{
    std::wstring text(FTERECORD_TEXT_MAX + 1, L'\0');
    const size_t n = qxData_wideFromCp1252Field(text.data(), text.size(), symbologyDialog.cKeyinA,
                                                sizeof symbologyDialog.cKeyinA);
    text.resize(n);
    return text;
}

bool fteRecord_containsNoCase(const std::wstring& text, const wchar_t* word)
{
    std::wstring upperText = text, upperWord = word;
    for (wchar_t& c : upperText)
        c = wchar_t(std::towupper(c));
    for (wchar_t& c : upperWord)
        c = wchar_t(std::towupper(c));
    return upperText.find(upperWord) != std::wstring::npos;
}

void fteRecord_dataPoint(const Inputq_element& element)
{
    wchar_t statement[320];
    const int view = element.view + 1;
    if (fteRecord_keyinSettings().bGetCoords)
    {
        MSWChar point[200] = L"";
        mdlString_fromPoint(point, &element.point);
        const MSWChar* coordinates = point;
        for (int blanks = 0; blanks < 2 && *coordinates == L' '; ++blanks)
            ++coordinates;
        std::swprintf(statement, 320, tcb->ndices == 3 ? L"XY=%ls,%d" : L"XY=%ls,,%d", coordinates, view);
    }
    else
        std::swprintf(statement, 320, L"XY=,,,%d", view);
    fte_processUserString(statement);
}

void fteRecord_command(const Inputq_element& element)
{
    if (element.source == kIgnoredSource)
        return;
    MSWChar keyin[kCommandKeyinChars] = L"";
    if (mdlParse_reconstructFullKeyin(keyin, kCommandKeyinChars, element.taskId[0] ? element.taskId : nullptr,
                                      element.cmdNumber, element.text) != SUCCESS)
        return;
    const std::wstring full = keyin;
    if (fteRecord_containsNoCase(full, L"Quillmarsh Edit Keyin") || full.find(L"WINDOW MOVE") != std::wstring::npos ||
        full.find(L"DMSG ") != std::wstring::npos)
        return;
    fte_processUserString(keyin);
}

/* the line around the cursor of the options dialog's key-in text, [start, end) */
void fteRecord_lineAround(const std::wstring& text, int at, int* start, int* end)
{
    const size_t before = at > 0 ? text.rfind(L'\n', size_t(at - 1)) : std::wstring::npos;
    *start = before == std::wstring::npos ? 0 : int(before) + 1;
    const size_t after = text.find(L'\n', size_t(*start));
    *end = after == std::wstring::npos ? int(text.size()) : int(after);
}

/* Moves the cursor of item 40401 one line down (down) or up and highlights that line. */
void fteRecord_stepLine(bool down)
{
    MSDialog* options = fteRecord_optionsDialog();
    if (!symbologyDialog.cKeyinA[0] || !options)
        return;
    DialogItem* item = mdlDialog_itemGetByTypeAndId(options, RTYPE_MLText, kKeyinItem, 0);
    if (!item)
        return;
    const std::wstring text = fteRecord_workingText();
    int cursor = mdlDialog_mlTextGetCursorPosition(options, item->itemIndex);
    if (cursor < 0 || cursor > int(text.size()))
        cursor = int(text.size());
    int start = 0, end = 0;
    fteRecord_lineAround(text, cursor, &start, &end);
    if (down)
    {
        /* the last line keeps the cursor; so does the empty line after a last line feed */
        if (end >= int(text.size()) || end + 1 >= int(text.size()))
            return;
        fteRecord_lineAround(text, end + 1, &start, &end);
    }
    else
    {
        if (start == 0)
            return;
        fteRecord_lineAround(text, start - 1, &start, &end);
    }
    mdlDialog_mlTextSetCursorPosition(options, item->itemIndex, start);
    mdlDialog_mlTextSetSelection(options, item->itemIndex, start, end);
}

void fteRecord_restoreInputFunctions()
{
    if (!s_saved.saved)
        return;
    InputCallback::SetPreprocessKeyinFunction(s_saved.preprocess);
    InputCallback::SetMonitorFunction(s_saved.monitor, s_saved.filter);
    s_saved = SavedInputFunctions();
}

} // namespace

int fte_processUserString(const MSWChar* text)
{
    if (!text || !text[0])
        return 0;
    MSDialog* options = fteRecord_optionsDialog();
    if (!options)
    {
        fteRecord_queueStop();
        return 0;
    }
    const std::wstring combined = fteRecord_workingText() + text + L";\n";
    qxData_wideToCp1252Field(symbologyDialog.cKeyinA, FTERECORD_TEXT_MAX + 1, combined.c_str());
    feature_setMLText(options, symbologyDialog.cKeyinA);
    return 0;
}

int fte_keyinRecordMonitorFunction(const Inputq_element* element)
{
    if (!element)
        return 0;
    switch (element->hdrType)
    {
    case INPUTQ_KEYIN:
        fte_processUserString(element->text);
        break;
    case INPUTQ_DATAPNT:
        fteRecord_dataPoint(*element);
        break;
    case INPUTQ_RESET:
        fte_processUserString(L"RESET");
        break;
    case INPUTQ_COMMAND:
        fteRecord_command(*element);
        break;
    default:
        break;
    }
    return 0;
}

void fte_recordStart(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
    {
        fteRecord_queueStop();
        return;
    }
    fteRecord_keyinSettings().iKeyinTools = FTERECORD_TOOL_Recording;
    if (!s_saved.saved)
    {
        s_saved.preprocess = InputCallback::GetPreprocessKeyinFunction();
        s_saved.monitor = InputCallback::GetMonitorFunction(&s_saved.filter);
        s_saved.saved = true;
    }
    InputCallback::SetPreprocessKeyinFunction(fte_processUserString);
    InputCallback::SetMonitorFunction(fte_keyinRecordMonitorFunction, MONITOR_FILTER_ALL);
}

void fte_recordStop(const MSWChar*)
{
    fteRecord_keyinSettings().iKeyinTools = FTERECORD_TOOL_Stopped;
    MSDialog* options = fteRecord_optionsDialog();
    if (tools_allowFeatureEdit())
    {
        fteRecord_restoreInputFunctions();
        if (options && symbologyDialog.cKeyinA[0])
        {
            feature_setMLText(options, symbologyDialog.cKeyinA);
            featureKeyin_getDialogFromKeyin(&symbologyDialog, fteRecord_workingText().c_str(),
                                            gSettings.config.bCheckShapesAsLinear != 0, false, false, nullptr,
                                            nullptr);
            fteDialog_saveChanges();
        }
    }
    if (options)
        mdlDialog_itemsSynch(options);
}

void fte_recordRun(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    fteRecord_keyinSettings().iKeyinTools = FTERECORD_TOOL_Run;
    if (symbologyDialog.cKeyinA[0])
    {
        RawItemHdr* listBox = fteDialog_getListBoxP();
        if (!listBox && gSettings.dialog.draft.pDialog)
            if (DialogItem* item =
                    mdlDialog_itemGetByTypeAndId(gSettings.dialog.draft.pDialog, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0))
                listBox = item->rawItemP;
        const int id = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) : -1;
        draft_callFeatureKeyin(symbologyDialog.cKeyinA, id);
    }
    fteRecord_queueStop();
}

void fte_recordNextLine(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    fteRecord_keyinSettings().iKeyinTools = FTERECORD_TOOL_NextLine;
    fteRecord_stepLine(true);
    fteRecord_queueStop();
}

void fte_recordPreviousLine(const MSWChar*)
{
    if (!tools_allowFeatureEdit())
        return;
    fteRecord_keyinSettings().iKeyinTools = FTERECORD_TOOL_PreviousLine;
    fteRecord_stepLine(false);
    fteRecord_queueStop();
}
