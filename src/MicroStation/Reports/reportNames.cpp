/*
 * Keeps the list of known reports and makes the report name texts that the settings hold. A report
 * is one row of a list model, found by name through a linear scan. reportNames_buildReportNames
 * loads the list from the reporting store, picks a default user name and hands the model to the
 * combo box; reportNames_updateReportNumFromName later looks a name up in such a list to derive
 * cReportNameA from cUserReportNameA. Templates are expanded as wide text and go back to the 8-bit
 * code page only when stored, where they are cut to the field.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "reportNames.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxTChar.h"
#include "qxTypes.h"
#include "reportXml.h"
#include "users.h"

namespace {

// The comparison is exact, case included, and the first match wins, so a second row of the same
// name is not reached. The row found stays the model's property.
ListRow* rowOfName(ListModel* model, const wchar_t* name)
{
    const int rows = mdlListModel_getRowCount(model);
    for (int i = 0; i < rows; ++i)
    {
        ListRow*       row = mdlListModel_getRowAtIndex(model, i);
        const MSWChar* text = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0));
        if (text && std::wcscmp(text, name) == 0)
            return row;
    }
    return nullptr;
}

// Stops at the first cell that fails, so an error can leave the row partly rewritten. A null user
// or date is stored as an empty text, which means an update with null clears the old value.
int fillRow(ListRow* row, const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    ListCell* first = mdlListRow_getCellAtIndex(row, 0);
    int status = mdlListCell_setStringValue(first, name, true);
    if (status == SUCCESS)
        status = mdlListCell_setInfoField(first, 0, static_cast<Int32>(number));
    if (status == SUCCESS)
        status = mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), user ? user : L"", true);
    if (status == SUCCESS)
        status = mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), date ? date : L"", true);
    return status;
}

// A null out is skipped, which is what makes each output of the getters optional; otherwise out
// needs room for 256 characters.
void copyText(wchar_t* out, const MSWChar* text)
{
    if (out)
        std::swprintf(out, 256, L"%ls", text ? text : L"");
}

std::wstring wideOf(const char* text, size_t bytes)
{
    // One element more than the bytes, all zero at the start, so a field filled to its last byte
    // still ends in a terminator.
    std::vector<wchar_t> wide(bytes + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text, bytes);
    return wide.data();
}

// Takes the size from the array type, so it has to be given the array member itself and not a
// pointer to it.
template <size_t Size>
std::wstring wideOf(const char (&field)[Size])
{
    return wideOf(field, Size);
}

/* the wide text into an 8-bit field of bytes bytes (cut to fit) */
void storeNameText(char* field, size_t bytes, const std::wstring& text)
{
    qxData_wideToCp1252Field(field, bytes, text.c_str());
    // Ends the field even when the text fills it; bytes must be at least 1.
    field[bytes - 1] = 0;
}

void replaceFirst(std::wstring& text, const wchar_t* macro, const std::wstring& value)
{
    const size_t at = text.find(macro);
    if (at != std::wstring::npos)
        text.replace(at, std::wcslen(macro), value);
}

// The macros are replaced one after another in the same text, so a value put in early is itself
// searched for the later macros.
std::wstring withMacros(std::wstring text)
{
    const std::wstring fullName = wideOf(gSettings.currentUser.cFullNameA);
    wchar_t first[65] = L"", initials[3] = L"";
    usersFunc_getFirstName(first, fullName.c_str());
    usersFunc_getInitials(initials, fullName.c_str());
    wchar_t file[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(file, false);
    std::wstring current = file;
    // Only the last dot counts: "plan.v2.dgn" becomes "plan.v2".
    const size_t dot = current.rfind(L'.');
    if (dot != std::wstring::npos)
        current.erase(dot);
    // Stays empty without an active model, and the macro then simply vanishes from the text.
    MSWChar model[512] = L"";
    if (DgnModelRefP active = mdlModelRef_getActive())
        mdlModelRef_getModelName(active, model, 512);
    replaceFirst(text, L"$$USERFULLNAME$$", fullName);
    replaceFirst(text, L"$$USERFIRSTNAME$$", first);
    replaceFirst(text, L"$$USERINITIALS$$", initials);
    replaceFirst(text, L"$$CURRENTFILE$$", current);
    replaceFirst(text, L"$$CURRENTMODEL$$", model);
    return text;
}

/* the first max bytes of the template as wide text */
std::wstring templateOf(const char* templateText, size_t max)
{
    // For a template shorter than max the extra byte is its terminating zero: "abc" with a max of
    // 255 converts 4 bytes.
    return wideOf(templateText, std::min(std::strlen(templateText), max) + 1);
}

} // namespace

ListModel* reportNames_createModel()
{
    return mdlListModel_create(3);
}

// A refused row still belongs to this function and is destroyed here. A failed cell write does not
// keep the row out: it is added all the same and the caller gets the cell's status.
int reportNames_addEntry(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date, long number)
{
    if (!model || !name || !user || !date)
        return QX_ERROR;
    ListRow* row = mdlListRow_create(model);
    if (!row)
        return QX_ERROR;
    int status = fillRow(row, name, user, date, number);
    if (mdlListModel_addRow(model, row) != SUCCESS)
    {
        mdlListRow_destroy(row);
        return QX_ERROR;
    }
    return status;
}

int reportNames_getEntryByName(ListModel* model, const wchar_t* name, wchar_t* outUser, wchar_t* outDate,
                               long* outNumber)
{
    if (!model || !name)
        return QX_ERROR;
    ListRow* row = rowOfName(model, name);
    if (!row)
        return QX_ERROR;
    copyText(outUser, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1)));
    copyText(outDate, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 2)));
    if (outNumber)
    {
        // Negative to begin with, which reportNames_getInternalName takes as having no number.
        Int32 number = -1;
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &number);
        *outNumber = number;
    }
    return QX_SUCCESS;
}

int reportNames_updateEntryByName(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date,
                                  long number)
{
    if (!model || !name)
        return QX_ERROR;
    ListRow* row = rowOfName(model, name);
    return row ? fillRow(row, name, user, date, number) : QX_ERROR;
}

int reportNames_getEntryByRow(ListModel* model, wchar_t* outName, wchar_t* outUser, wchar_t* outDate,
                              long* outNumber, int row)
{
    // Rows count from 0, so an empty list refuses row 0; reportNames_buildReportNames relies on
    // that to fall back to "Untitled".
    if (!model || row < 0 || row >= mdlListModel_getRowCount(model))
        return QX_ERROR;
    ListRow* found = mdlListModel_getRowAtIndex(model, row);
    copyText(outName, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(found, 0)));
    copyText(outUser, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(found, 1)));
    copyText(outDate, mdlListCell_getStringValue(mdlListRow_getCellAtIndex(found, 2)));
    if (outNumber)
    {
        Int32 number = -1;
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(found, 0), 0, &number);
        *outNumber = number;
    }
    return QX_SUCCESS;
}

void reportNames_buildReportNames(MSDialog* dialog)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    std::wstring database = wideOf(report.cDatabaseNameA);
    ListModel* names = nullptr;
    if (reportsTable_getReportsTable(&names, database.data()) != QX_SUCCESS)
    {
        // A failed read may still have produced a list, which must be freed before the pointer is
        // reused.
        if (names)
            mdlListModel_destroy(names, true);
        wchar_t prefix[] = L"Report_Inf_";
        names = reportTables_getFromInfoFiles(database.data(), prefix);
        if (!names)
            return;
        /* an index of no report is not stored: a report's first run makes it with its entry,
           and a run that fails leaves the database as it found it */
        if (mdlListModel_getRowCount(names) > 0)
            reportsTable_createReportsTable(names, database.data());
    }
    // Only an empty name is filled in, so a name the user has chosen survives a rebuild.
    if (!report.cUserReportNameA[0])
    {
        wchar_t first[256] = L"";
        if (reportNames_getEntryByRow(names, first, nullptr, nullptr, nullptr, 0) == QX_SUCCESS && first[0])
            storeNameText(report.cUserReportNameA, sizeof report.cUserReportNameA, first);
        else
            storeNameText(report.cUserReportNameA, sizeof report.cUserReportNameA, L"Untitled");
    }
    DialogItem* item = dialog ? mdlDialog_itemGetByTypeAndId(dialog, RTYPE_ComboBox, REPORTNAMES_COMBO_ID, 0) : nullptr;
    if (!item || !item->rawItemP)
    {
        // No combo box takes the list over, so it is freed here; the default name set above
        // remains.
        mdlListModel_destroy(names, true);
        return;
    }
    // The new list goes in before the old one is destroyed, so the combo box is not left with a
    // freed model. The comparison protects the list just installed.
    ListModel* previous = mdlDialog_comboBoxGetListModelP(item->rawItemP);
    mdlDialog_comboBoxSetListModelP(item->rawItemP, names);
    if (previous && previous != names)
        mdlListModel_destroy(previous, true);
}

// A number of 0 or more wins over the name: 12 with "Old" gives "12", -1 with "Old" gives "Old",
// and -1 without a name takes the next number of the index, where a 0 is raised to 1.
int reportNames_getInternalName(char* out, const char* name, Int64 number)
{
    if (!out)
        return QX_ERROR;
    if (number < 0 && name && *name)
    {
        std::strncpy(out, name, 255);
        // strncpy writes no terminator when the name has 255 bytes or more.
        out[255] = 0;
        return QX_SUCCESS;
    }
    if (number < 0)
        number = std::max(1L, reportsTable_getNextReportNumber(false));
    std::snprintf(out, 256, "%lld", static_cast<long long>(number));
    return QX_SUCCESS;
}

int reportNames_updateReportNumFromName(ListModel* model)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    if (!report.cUserReportNameA[0])
        return QX_SUCCESS;
    if (!model)
        return QX_ERROR;
    long number = -1;
    const std::wstring name = wideOf(report.cUserReportNameA);
    // A name not in the list is passed on as null, which forces a new number; a listed name whose
    // number is negative is used as it stands.
    if (reportNames_getEntryByName(model, name.c_str(), nullptr, nullptr, &number) != QX_SUCCESS)
        return reportNames_getInternalName(report.cReportNameA, nullptr, -1);
    return reportNames_getInternalName(report.cReportNameA, report.cUserReportNameA, number);
}

int reportNames_getDefaultReportName(char* out, const char* templateText, size_t max)
{
    if (!out || !templateText || max == 0)
        return QX_ERROR;
    // Written before the template is read, so out and templateText must be different buffers.
    out[0] = 0;
    if (!templateText[0])
        return QX_SUCCESS;
    storeNameText(out, max + 1, withMacros(templateOf(templateText, max)));
    return QX_SUCCESS;
}

int reportNames_getDefaultReportOutputName(char* out, const char* templateText, size_t max)
{
    if (!out || !templateText || max == 0)
        return QX_ERROR;
    out[0] = 0;
    if (!templateText[0])
        return QX_SUCCESS;
    // Macros come first, so a variable reference brought in by a macro's value is expanded too,
    // while a macro inside a variable's value stays as it is.
    std::wstring text = templateOf(templateText, max);
    if (text.find(L"$$") != std::wstring::npos)
        text = withMacros(text);
    if (text.find(L"$(") != std::wstring::npos || text.find(L"${") != std::wstring::npos)
    {
        // Up to four units for each character and a terminator: 10 characters give 41 elements.
        std::vector<TChar> t(4 * text.size() + 1);
        qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
        // A null result keeps the text unexpanded; otherwise the string is copied and then
        // released with qxConfig_free.
        if (TChar* expanded = qxConfig_getSafeExpandedCfgVar(t.data()))
        {
            std::vector<wchar_t> wide(qxTChar_strlen(expanded) + 1);
            qxTChar_towcs(wide.data(), expanded, wide.size() - 1);
            text = wide.data();
            qxConfig_free(expanded);
        }
    }
    storeNameText(out, max + 1, text);
    return QX_SUCCESS;
}
