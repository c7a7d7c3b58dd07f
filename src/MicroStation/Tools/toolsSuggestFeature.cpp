/* The table of suggested features. */
#include "toolsSuggestFeature.h"
#include "ftmIO.h"
#include "mainUtility.h"

bool toolsSuggestFeature_findFeatureTable()
{
    return ftmIO_findTable(SUGGESTED_FEATURES_TABLE, true);
}

QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_getOrCreateSuggestionTable(QXLIB_SYMBOLOGYFEATURE** /*forest*/,
                                                                      QXLIB_LINKEDLISTNODE** /*tables*/,
                                                                      const wchar_t* /*dataSource*/,
                                                                      const wchar_t* /*folder*/)
{
    mainUtility_logNotAvailable(TEXT("toolsSuggestFeature_getOrCreateSuggestionTable"));
    return nullptr;
}

QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_reloadIfRequired(QXLIB_SYMBOLOGYFEATURE** /*forest*/,
                                                            QXLIB_LINKEDLISTNODE** /*tables*/, bool /*ownOnly*/)
{
    mainUtility_logNotAvailable(TEXT("toolsSuggestFeature_reloadIfRequired"));
    return nullptr;
}

int toolsSuggestFeature_unload(QXLIB_SYMBOLOGYFEATURE** /*forest*/, QXLIB_LINKEDLISTNODE** /*tables*/)
{
    mainUtility_logNotAvailable(TEXT("toolsSuggestFeature_unload"));
    return QX_ERROR;
}

int toolsSuggestFeature_openReview()
{
    mainUtility_logNotAvailable(TEXT("toolsSuggestFeature_openReview"));
    return QX_ERROR;
}
