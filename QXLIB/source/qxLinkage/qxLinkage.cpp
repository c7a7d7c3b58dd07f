#include "mdlElement.h"
#include "qxLinkage.h"

/* header (2 words) plus the data rounded up to whole words */
static int linkageWords(int dataBytes) { return (dataBytes + 5) / 2; }

int qxLinkage_setHeader(LinkageHeader* header, UInt16 linkageId, int dataBytes)
{
    if (!header)
        return QX_ERROR;
    header->wtf = LINKAGE_USER_BIT;
    header->primaryID = linkageId;
    /* a length the header cannot state leaves it unset: the caller must not append it */
    return mdlLinkage_setWords(header, linkageWords(dataBytes));
}

int qxLinkage_setLinkageSize(LinkageHeader* header, int dataBytes)
{
    if (!header)
        return QX_ERROR;
    return mdlLinkage_setWords(header, linkageWords(dataBytes));
}
