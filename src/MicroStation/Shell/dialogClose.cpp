#include "dialogClose.h"
#include "mainUtility.h"

void dialog_closeAllWindows(bool /*closeMain*/, bool /*closeDraft*/)
{
    mainUtility_logNotAvailable(TEXT("dialog_closeAllWindows"));
}
