#include "mainSettings.h"

DICTIONARY_SETTINGS gSettings;
