/* The steel section table import: Steel 97 (.tbl) and Structural for TriForma (.stf). */
#include <cstring>
#include <cwctype>
#include <string>
#include "conformEngine.h"
#include "errorMsg.h"
#include "fGDM.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fileCSV.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "fteSet.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "toolsServices.h"

namespace {

constexpr int kSteelColumns = 6;
/* the new features: selected, and hidden in drafting and conform until the user sets them */
constexpr UInt32 kSteelFlags = QXFEATURE_FLAG_Selected | QXFEATURE_FLAG_HiddenInDraftAndConform;

/* the multi-set rows offered: level, and the two Drafting-menu hiding rows */
constexpr int kSteelSetLevel = 0;
constexpr int kSteelSetHideDraft = 4;
constexpr int kSteelSetHideAll = 5;

// strncpy leaves no terminator when the text fills its limit, so the last byte is set by hand.
template <size_t N> void steelSet(char (&field)[N], const char* text)
{
    std::strncpy(field, text, N - 1);
    field[N - 1] = 0;
}

} // namespace

// Fills in the defaults for all columns, then lets a known extension replace some of them. The
// extension must be upper case and without its dot. Any other, or null, keeps widths 16 and 10 and
// leaves the comment symbols and skipped lines as they were.
void fSteel_setLayout(DICTIONARY_SETTINGS_IMPORTDIALOG* settings, const MSWChar* extension)
{
    if (!settings)
        return;
    steelSet(settings->cSeparatorA, "{Fixed Width}");
    steelSet(settings->cTextQualifierA, "{none}");
    steelSet(settings->cSkipCharsA, "\t");
    for (int i = 0; i < IMPORT_COLUMNS_MAX; ++i)
    {
        // Just the first column is taken in, as the cell name; the others are still given widths
        // so that the fixed-width split is complete.
        settings->iFieldTypesA[i] = i == 0 ? FILECSV_FIELD_CellName : FILECSV_FIELD_Ignore;
        settings->iColWidthsA[i] = i == 0 ? 16 : 10;
    }
    const std::wstring kind = extension ? extension : L"";
    const Int32*       widths = nullptr;
    if (kind == L"TBL")
    {
        // Widths in characters, counted from the line start: the first column covers characters 0
        // to 14, the second 15 to 17, the third 18 to 24.
        static const Int32 tbl[kSteelColumns] = {15, 3, 7, 6, 6, 7};
        widths = tbl;
        steelSet(settings->cCommentSymbolsA, "{Semi-colon}");
        settings->dSkipLines = 0;
    }
    else if (kind == L"STF")
    {
        static const Int32 stf[kSteelColumns] = {16, 10, 9, 10, 9, 9};
        widths = stf;
        steelSet(settings->cCommentSymbolsA, "//");
        settings->dSkipLines = 1;
    }
    // Replaces the first six widths only; the columns after them keep the default 10.
    if (widths)
        std::memcpy(settings->iColWidthsA, widths, sizeof(Int32) * kSteelColumns);
}

int fSteel_importSteelFile(const MSWChar* argument)
{
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    WString defined;
    // The chooser receives the name of the variable, not its value; MS_DATA stands in when
    // STEEL_TBL is not defined.
    const MSWChar* variable = mdlSystem_getCfgVar(&defined, L"STEEL_TBL") == SUCCESS ? L"STEEL_TBL" : L"MS_DATA";
    MSWChar path[MAXFILELENGTH];
    int     status = fileImport_chooseSteelFile(path, argument, variable);
    if (status != QX_SUCCESS)
        return status;
    if (fileImport_rememberFile(&gSettings, path) != QX_SUCCESS)
        return QX_ERROR;
    conform_initialise(nullptr);
    MSWChar extension[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, nullptr, extension);
    // Drops a leading dot and raises the case, so ".tbl" becomes "TBL", the form fSteel_setLayout
    // compares with.
    std::wstring upper = extension[0] == L'.' ? extension + 1 : extension;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));

    DICTIONARY_SETTINGS_IMPORTDIALOG& import = gSettings.dialog.importDialog;
    // The layout goes into the global dialog settings, so it is in place for the preview, which is
    // handed gSettings, as well as for the direct read below.
    fSteel_setLayout(&import, upper.c_str());
    /* taken before reading: the refill after an import may drop the list's selection */
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    // An answer other than Yes imports directly, without a preview.
    if (errorMsg_logMessage(TEXT("Do you wish to preview the Steel Definitions file prior to importing?"), -121, 2,
                            false) == ACTIONBUTTON_YES)
        status = fileCSV_importCSV(&gSettings, path, true);
    else
    {
        status = fileCSV_importReadCSVFile(gSettings.featureForest, path, kSteelColumns, import.cSeparatorA,
                                           import.cTextQualifierA, import.cSkipCharsA, import.cCommentSymbolsA,
                                           int(import.dSkipLines), import.iFieldTypesA, import.iColWidthsA,
                                           kSteelFlags, import.wildcardLevel, import.cCharEncodingA);
        FTE_MULTISET_FLAGS rows = {};
        // The features arrive flagged as selected through kSteelFlags, so the selections are
        // cleared only after the multi-set call has run.
        rows[kSteelSetLevel] = rows[kSteelSetHideDraft] = rows[kSteelSetHideAll] = 1;
        fteSet_multiSetSymbology(gSettings.featureForest, rows);
        featureListBox_clearSelections(gSettings.featureForest);
    }
    if (status == QX_SUCCESS)
        featureTable_setModifiedByFeature(gSettings.tableList, selected ? selected : gSettings.featureForest, true);
    return status;
}
