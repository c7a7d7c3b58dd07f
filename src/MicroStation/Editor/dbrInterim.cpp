/* Interim entries for names the editor hooks provide. */
#include "fteSymbologyPickers.h"
#include "mainUtility.h"
#include "qxTypes.h"

int fteHooks_synchLineStyleByLevel(RawItemHdr*, char*, const char*, DgnModelRefP)
{
    mainUtility_logNotAvailable(TEXT("fteHooks_synchLineStyleByLevel"));
    return QX_ERROR;
}
