/* Headers of the attribute linkages the product writes. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* user bit, the id and the length covering the header and dataBytes rounded up to words;
   0, the host's status when it cannot set that length (MDLERR_BADARG past its longest
   linkage), or QX_ERROR for a null header */
int qxLinkage_setHeader(LinkageHeader* header, UInt16 linkageId, int dataBytes);
/* only the length; the host's status, or QX_ERROR for a null header */
int qxLinkage_setLinkageSize(LinkageHeader* header, int dataBytes);
