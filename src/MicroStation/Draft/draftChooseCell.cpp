#include "draftChooseCell.h"
#include "mainUtility.h"

void draftChooseCell_freeAllImages()
{
    mainUtility_logNotAvailable(TEXT("draftChooseCell_freeAllImages"));
}
