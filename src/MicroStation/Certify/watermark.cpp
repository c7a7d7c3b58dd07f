#include "mainUtility.h"
#include "watermark.h"

TransDescrP watermark_transient = nullptr;

void watermark_destroyTransientElmDescr(TransDescrP* /*transient*/)
{
    mainUtility_logNotAvailable(TEXT("watermark_destroyTransientElmDescr"));
}
