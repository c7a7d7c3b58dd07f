#include "mainSettings.h"

const Int32 gDefaultSupportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES] = {
    2, 35, 17, 7, 3, 4, 14, 12, 27, 16, 11, 15, 6, 33, 37, 34, 23, 18, 19, 24, 105, 0};

/* zero until the start-up gives it its defaults */
DICTIONARY_SETTINGS gSettings;
