/* The pattern-list editor until its module is in this build. */
#include "mainUtility.h"
#include "toolsEnterText.h"

int toolsEnterText_editStringPatterns(TChar** /*text*/, TChar /*separator*/, int /*wildcardLevel*/)
{
    mainUtility_logNotAvailable(TEXT("toolsEnterText_editStringPatterns"));
    return QX_ERROR;
}
