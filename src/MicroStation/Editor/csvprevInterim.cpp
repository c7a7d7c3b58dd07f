/* Interim: the preview opened without the format guess, until the CSV import lands. */
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "mainSettings.h"

int fileCSV_importCSV(DICTIONARY_SETTINGS* settings, const MSWChar* path, bool /*guess*/)
{
    if (!settings || !path)
        return QX_ERROR;
    MSDialog* db = mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr);
    if (!db)
        db = mdlDialog_open(0, FILECSV_DIALOGID_Preview);
    if (!db)
        return QX_ERROR;
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings->dialog.importDialog;
    fileCSV_importPreview(db, path, s.cSeparatorA, s.cTextQualifierA, s.cSkipCharsA, s.cCommentSymbolsA, s.dSkipLines,
                          s.iFieldTypesA, s.iColWidthsA, s.wildcardLevel, s.cCharEncodingA);
    return QX_ERROR;
}
