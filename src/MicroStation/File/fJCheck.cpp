/* The J/Check ASCII rules (.rgl) import. */
#include <cstring>
#include "fGDM.h"
#include "fileCSV.h"
#include "fileImportReaders.h"
#include "mainSettings.h"

namespace {

// The position in this array is the column in the file: the first column is the level, the twelfth
// the feature name. Ignored columns must keep their entries, or the later fields would shift.
const Int32 kJCheckColumns[] = {
    FILECSV_FIELD_Level,     FILECSV_FIELD_FeatureType, FILECSV_FIELD_Colour,   FILECSV_FIELD_Weight,
    FILECSV_FIELD_LineStyle, FILECSV_FIELD_Ignore,      FILECSV_FIELD_TextJustification,
    FILECSV_FIELD_CellName,  FILECSV_FIELD_TextFont,    FILECSV_FIELD_Ignore,   FILECSV_FIELD_Ignore,
    FILECSV_FIELD_FeatureName,
};
constexpr int kJCheckColumnCount = int(sizeof kJCheckColumns / sizeof kJCheckColumns[0]);

} // namespace

void fileJCheck_setLayout(DICTIONARY_SETTINGS_IMPORTDIALOG* settings)
{
    if (!settings)
        return;
    // Overwrites the first 12 field types and leaves later entries of the settings as they were.
    std::memcpy(settings->iFieldTypesA, kJCheckColumns, sizeof kJCheckColumns);
    std::strcpy(settings->cSkipCharsA, "*");
}

int fileJCheck_readRGLFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    DICTIONARY_SETTINGS_IMPORTDIALOG& import = settings->dialog.importDialog;
    // Must come before the import, which reads the field types from these settings.
    fileJCheck_setLayout(&import);
    return fileCSV_importReadCSVFile(settings->featureForest, path, kJCheckColumnCount, ",", "\"", "*", ";", 2,
                                     import.iFieldTypesA, nullptr, 0, import.wildcardLevel, import.cCharEncodingA);
}
