#include "disciplines.h"
#include "mainUtility.h"

int disciplines_load(const wchar_t* /*name*/, UserProfile* /*user*/)
{
    mainUtility_logNotAvailable(TEXT("disciplines_load"));
    return QX_ERROR;
}
