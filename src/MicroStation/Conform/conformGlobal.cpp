/* Model-wide checks of a conform run. */
#include "conformGlobal.h"
#include <cstring>

int conform_setGlobalSettings(DICTIONARY_SETTINGS* settings, int value)
{
    if (settings)
        std::memset(settings->conformRun.checkFlags, value, sizeof settings->conformRun.checkFlags);
    return 0;
}

int conform_clearGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    return conform_setGlobalSettings(settings, 0);
}

int conform_ignoreGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    return conform_setGlobalSettings(settings, 1);
}

/* provisional: the model-wide checks share replaces these three */
int conform_checkGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    (void)settings;
    return 0;
}

bool conform_isGlobalCheckPending(void)
{
    return false;
}

void conform_addGlobalCheckRows(ListModel* listModel)
{
    (void)listModel;
}
