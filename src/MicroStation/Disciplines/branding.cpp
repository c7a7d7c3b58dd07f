/* Loading the brand of the active model. */
#include "branding.h"
#include "mainUtility.h"

int branding_loadFromModel(DgnModelRefP /*model*/, bool /*option*/, bool /*renameTables*/, bool /*showMessages*/,
                           bool* notAvailable)
{
    if (notAvailable)
        *notAvailable = false;
    mainUtility_logNotAvailable(TEXT("branding_loadFromModel"));
    return QX_SUCCESS;
}

int branding_renameTables(const wchar_t* /*rules*/, const wchar_t* /*currentDiscipline*/)
{
    mainUtility_logNotAvailable(TEXT("branding_renameTables"));
    return QX_ERROR;
}
