/*
 * Reads, writes and deletes the annotation scale that an element carries as an XAttribute. Reading
 * asks the element's handler, while changes are either scheduled on an EditElementHandle and take
 * effect when the current transaction replaces the element, or go to the transaction directly. The
 * same handler id and attribute id are used throughout, so a scale written here is found again by
 * the reader and both deleters.
 */
#include "mdlAnnotation.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "msapiCell.h"
#include "qxElm.h"

static const XAttributeHandlerId kScaleHandler(XATTRIBUTEID_AnnotationScaleMajor, XATTRIBUTEID_AnnotationScaleMinor);

/* bit 0 of the cell header's word at byte 110 */
static const UInt16 kCellAnnotationFlag = 0x1;

int msapiCell_getAnnotationScale(double* scale, ElementRefP ref, DgnModelRefP model)
{
    if (!ref)
        return QX_ERROR;
    /* the scale is kept as that XAttribute: without one, reading the element (with all its
       components) for its handler could only end in the same failure */
    if (!XAttributeHandle(ref, kScaleHandler, ANNOTATIONSCALE_XATTR_ID).IsValid())
        return QX_ERROR;
    EditElementHandle eh(ref, model);
    if (!eh.IsValid())
        return QX_ERROR;
    // The annotation interface is reached by a cross-cast, which gives null for a handler that
    // does not implement it.
    auto* handler = dynamic_cast<IAnnotationHandler*>(&mdlElement_getHandler(eh.GetElementCP()));
    double value = 0;
    if (!handler || !handler->HasAnnotationScale(&value, eh))
        return QX_ERROR;
    if (scale)
        *scale = value;
    return QX_SUCCESS;
}

UInt32 msapiCell_setAnnotationScale(ElementRefP ref, DgnModelRefP model, UInt8 flags, double scale)
{
    if (!ref)
        return 0;
    EditElementHandle eh(ref, model);
    MSElementDescr* dscr = eh.GetElementDescrP();
    if (!dscr || mdlElement_getType(&dscr->el) != CELL_HEADER_ELM)
        return 0;
    // buf counts 16-bit words, so index 55 is bytes 110 and 111 and the record must have at least
    // 112 bytes. With flags bit 0 clear, the header bit stays as it was.
    if ((flags & 0x1) && mdlElement_size(&dscr->el) >= 112)
        dscr->el.buf[55] |= kCellAnnotationFlag;
    if (eh.ScheduleWriteXAttribute(kScaleHandler, ANNOTATIONSCALE_XATTR_ID, sizeof scale, &scale) != SUCCESS)
        return 0;
    return ITxnManager::GetCurrentTxn().ReplaceElement(eh);
}

UInt32 msapiCell_deleteAnnotationScale(ElementRefP ref, DgnModelRefP model)
{
    if (!ref)
        return 0;
    XAttributeHandle scale(ref, kScaleHandler, ANNOTATIONSCALE_XATTR_ID);
    // Without a scale the element is not rewritten, so its position stays valid.
    if (!scale.IsValid())
        return elementRef_getFilePos(ref);
    EditElementHandle eh(ref, model);
    if (eh.ScheduleDeleteXAttribute(kScaleHandler, ANNOTATIONSCALE_XATTR_ID) != SUCCESS)
        return QX_ERROR;
    UInt32 pos = ITxnManager::GetCurrentTxn().ReplaceElement(eh);
    return pos ? pos : QX_ERROR;
}

UInt32 msapiCell_deleteAnnotationScaleByElmId(UInt64 id, DgnModelRefP model)
{
    ElementRefP ref = nullptr;
    if (qxElmRef_getFromIDAndModel(&ref, id, model) != QX_SUCCESS)
        return 0;
    XAttributeHandle scale(ref, kScaleHandler, ANNOTATIONSCALE_XATTR_ID);
    // The attribute is deleted without replacing the element.
    ITxnManager::GetCurrentTxn().DeleteXAttribute(scale);
    return elementRef_getFilePos(ref);
}
