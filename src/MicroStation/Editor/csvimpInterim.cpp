/* Interim entries of the CSV import preview, until the preview module lands. */
#include "fileCSV.h"
#include "mainUtility.h"

int fileCSV_importPreview(MSDialog* /*dialog*/, const MSWChar* /*path*/, const char* /*separator*/,
                          const char* /*qualifier*/, const char* /*skipChars*/, const char* /*comment*/,
                          int /*skipLines*/, const int* /*fieldTypes*/, const int* /*widths*/,
                          int /*rangesWildcardLevel*/, const char* /*encoding*/)
{
    mainUtility_logNotAvailable(TEXT("fileCSV_importPreview"));
    return QX_ERROR;
}
