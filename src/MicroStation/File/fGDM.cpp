/* The GDM ASCII rules import and its options dialog 113. */
#include "fGDM.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include "dialogResources.h"
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "fileImportReaders.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxTChar.h"

namespace {

// Joined by the compiler with the member name that follows, such as
// "gSettings.dialog.importDialog.cSisterFileA". These are only texts, so renaming a member of that
// structure gives no compile error here and the string must be changed by hand.
#define FGDM_IMPORT "gSettings.dialog.importDialog."

const DialogItemRsc fgdm_items[] = {
    {RTYPE_ToggleButton, FGDM_ITEM_UseHeader, {6, 6, 220, 12}, L"Use GDM header file", FGDM_IMPORT "iHaveSisterFile",
     FILECSV_HOOKID_Items, 0, 0, nullptr, 0},
    {RTYPE_Text, FGDM_ITEM_HeaderFile, {70, 24, 180, 12}, L"Header file:", FGDM_IMPORT "cSisterFileA",
     FILECSV_HOOKID_Items, 0, 0, nullptr, 0},
    {RTYPE_PushButton, FGDM_ITEM_Browse, {256, 24, 50, 12}, L"Browse...", nullptr, FILECSV_HOOKID_Items, 0, 0, nullptr,
     0},
    {RTYPE_Text, FGDM_ITEM_Columns, {70, 42, 40, 12}, L"Columns:", FGDM_IMPORT "dNumColumns", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {70, 66, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {170, 66, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

const DialogBoxRsc fgdm_dialog = {FGDM_DIALOGID_Options, L"GDM Import Options", 0, 0, {0, 0, 312, 88}, fgdm_items,
                                  int(sizeof fgdm_items / sizeof fgdm_items[0])};

// One kind of header line and the import field it stands for. The prefix must be written in lower
// case, because it is compared with a lower-cased line.
struct GdmPrefix
{
    const char* prefix;
    Int32       fieldType;
};

/* compared in this order: the first prefix a line begins with names its column */
const GdmPrefix kGdmPrefixes[] = {
    {"cascade_code", FILECSV_FIELD_GDMCascade},       {"description", FILECSV_FIELD_FeatureName},
    {"type", FILECSV_FIELD_FeatureType},              {"from_color", FILECSV_FIELD_Colour},
    {"from_weight", FILECSV_FIELD_Weight},            {"from_level", FILECSV_FIELD_Level},
    {"from_style", FILECSV_FIELD_LineStyle},          {"from_font", FILECSV_FIELD_TextFont},
    {"from_cellname", FILECSV_FIELD_CellName},        {"from_textheight", FILECSV_FIELD_TextHeight},
    {"from_textwidth", FILECSV_FIELD_TextWidth},      {"text_just", FILECSV_FIELD_TextJustification},
};

// A line shorter than the prefix compares as unequal, so no length test is needed. Whatever
// follows the prefix is ignored.
bool gdmStartsWith(const std::string& lower, const char* prefix)
{
    return lower.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

const MdlResourceEntry fGDM_resources[] = {
    {RTYPE_DialogBox, FGDM_DIALOGID_Options, &fgdm_dialog, sizeof(DialogBoxRsc)},
};
// Must equal the number of entries in the table above and be raised with each one added.
const int fGDM_resourceCount = 1;

// Columns are numbered by the order of the recognised lines; others take no number. Lines
// beginning with "type", "remark" and "from_color" give feature type and colour as columns 0 and
// 1, and 2 is returned. The caller provides room for IMPORT_COLUMNS_MAX types and 256 separator
// bytes. 0 means missing arguments, a file that cannot be opened or no recognised line.
int fGDMAscii_readHeaderFile(const MSWChar* headerPath, Int32* fieldTypes, char* separator)
{
    if (!headerPath || !fieldTypes || !separator)
        return 0;
    separator[0] = 0;
    // Allows four target characters for each wide one, plus a terminator. The last element is kept
    // out of the conversion, so the path stays terminated.
    std::basic_string<TChar> tPath(std::wcslen(headerPath) * 4 + 1, TChar(0));
    qxTChar_fromwcs(tPath.data(), headerPath, tPath.size() - 1);
    FILE* file = qxFile_fopen(tPath.c_str(), TEXT("rb"));
    if (!file)
        return 0;
    int  columns = 0;
    char buffer[512];
    while (qxFile_readStringA(buffer, int(sizeof buffer), file, false))
    {
        std::string line(buffer, std::strcspn(buffer, "\r\n"));
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // Blanks at both ends are dropped so that an indented line still begins with its prefix.
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); });
        if (gdmStartsWith(lower, "separator="))
        {
            // Taken from the line as written, since the lower-cased copy would change a separator
            // that is a letter. Both have the same length, so the offset fits either.
            const std::string value = line.substr(std::strlen("separator="));
            std::strncpy(separator, value.c_str(), 255);
            // strncpy adds no terminator when the value fills all 255 characters.
            separator[255] = 0;
            continue;
        }
        // Goes on instead of stopping, so a separator line after the last allowed column is still
        // read.
        if (columns >= IMPORT_COLUMNS_MAX)
            continue;
        for (const GdmPrefix& p : kGdmPrefixes)
            if (gdmStartsWith(lower, p.prefix))
            {
                fieldTypes[columns++] = p.fieldType;
                break;
            }
    }
    qxFile_fclose(file);
    return columns;
}

void fGDM_browseHeaderFile()
{
    // The chosen path is shown in the open options dialog, so without that dialog there is nothing
    // to browse for.
    MSDialog* db = mdlDialog_find(FGDM_DIALOGID_Options, nullptr);
    if (!db)
        return;
    FileOpenParams params{};
    params.defaultFilter = L"*.hdr";
    params.filterList = L"*.hdr, GDM Format File [*.hdr]";
    params.title = L"GDM External Format File";
    params.dialogId = -28021;
    MSWChar path[MAXFILELENGTH] = L"";
    if (qxDialog_requestSingleFileExt(path, &params) != QX_SUCCESS)
        return;
    DICTIONARY_SETTINGS_IMPORTDIALOG& import = gSettings.dialog.importDialog;
    qxData_wideToCp1252Field(import.cSisterFileA, sizeof import.cSisterFileA, path);
    // The path was written straight into the settings; the items show it only once they are
    // synchronised with them.
    mdlDialog_itemsSynch(db);
}

int fGDMAscii_readGDMAsciiFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    int action = ACTIONBUTTON_CANCEL;
    // A dialog that failed to open is treated like Cancel, before any file is read.
    if (mdlDialog_openModal(&action, 0, FGDM_DIALOGID_Options) != SUCCESS || action != ACTIONBUTTON_OK)
        return QX_ERROR;
    DICTIONARY_SETTINGS_IMPORTDIALOG& import = settings->dialog.importDialog;
    if (import.iHaveSisterFile && import.cSisterFileA[0])
    {
        MSWChar header[sizeof import.cSisterFileA];
        qxData_wideFromCp1252Field(header, sizeof import.cSisterFileA, import.cSisterFileA,
                                   sizeof import.cSisterFileA);
        // The size is the one fGDMAscii_readHeaderFile relies on: it may write a terminator at
        // index 255.
        char separator[256];
        /* the header's columns, whatever count and types a CSV import left after them */
        const int columns = fGDMAscii_readHeaderFile(header, import.iFieldTypesA, separator);
        // With 0 columns, from an unreadable header or one without a known line, control falls
        // through to the preview below, as it does when no header file was chosen.
        if (columns > 0)
            return fileCSV_importReadCSVFile(settings->featureForest, path, columns, separator, "", "", "", 0,
                                             import.iFieldTypesA, nullptr, 0, import.wildcardLevel,
                                             import.cCharEncodingA);
    }
    /* without a usable header the user lays the columns out in the preview */
    fileCSV_importCSV(settings, path, true);
    return QX_ERROR;
}
