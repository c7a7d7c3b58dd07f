/* Text nodes rebuilt line by line: a node's box, new headers that keep their size and
   number, nodes from a chain of lines; dependency linkages; a file's font numbers. */
#include <algorithm>
#include <map>
#include <memory>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlTcb.h"
#include "mdlText.h"

using namespace dgn;

namespace {

// Measures text nodes and rebuilds them from their lines. Points pass into a node's own rotated
// frame and back through a pair of helpers, so the box is a plain minimum and maximum there and
// new lines step down the frame's y axis. mdlTextNode_createEx takes its header from
// mdlTextNode_createWide, which adds a node number and the character size, then re-creates each
// given line at its new place and hangs it below the header. Lookups for dependency linkages,
// fonts and node numbers stand apart from that path.
const RotMatrix textNodeIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

/* the point in the frame of rotation r at origin o */
DPoint3d textNodeToFrame(const RotMatrix& r, const DPoint3d& o, const DPoint3d& p)
{
    double d[3] = {p.x - o.x, p.y - o.y, p.z - o.z};
    DPoint3d q{};
    // Each coordinate is a dot product with a column of r, that is, a product with the transpose,
    // which undoes a pure rotation. textNodeFromFrame goes the other way for points in the frame's
    // xy plane.
    q.x = r.form3d[0][0] * d[0] + r.form3d[1][0] * d[1] + r.form3d[2][0] * d[2];
    q.y = r.form3d[0][1] * d[0] + r.form3d[1][1] * d[1] + r.form3d[2][1] * d[2];
    q.z = r.form3d[0][2] * d[0] + r.form3d[1][2] * d[1] + r.form3d[2][2] * d[2];
    return q;
}

DPoint3d textNodeFromFrame(const RotMatrix& r, const DPoint3d& o, double x, double y)
{
    return DPoint3d{o.x + r.form3d[0][0] * x + r.form3d[0][1] * y, o.y + r.form3d[1][0] * x + r.form3d[1][1] * y,
                    o.z + r.form3d[2][0] * x + r.form3d[2][1] * y};
}

} // namespace

StatusInt mdlTextNode_extractShape(DPoint3d corners[4], const MSElementDescr* node, int view)
{
    if (!corners || !node || rd16(node->el.bytes) != TEXT_NODE_ELM || view < 0 || view > 7)
        return MDLERR_BADARG;
    DPoint3d origin{};
    RotMatrix r{};
    if (StatusInt st = mdlTextNode_extractWide(&origin, &r, nullptr, nullptr, &node->el, nullptr))
        return st;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
    bool any = false;
    for (const MSElementDescr* c = node->h.firstElem; c; c = c->h.next)
    {
        if (rd16(c->el.bytes) != TEXT_ELM)
            continue;
        DPoint3d box[4];
        if (mdlText_extractShape(box, nullptr, &c->el, view) != SUCCESS)
            return MDLERR_BADELEMENT;
        for (const DPoint3d& p : box)
        {
            DPoint3d q = textNodeToFrame(r, origin, p);
            // The first corner replaces the starting zeros, so the node's origin does not stretch
            // the box. A node without text lines keeps the zeros, and all four corners fall on its
            // origin.
            if (!any)
                lowX = highX = q.x, lowY = highY = q.y, any = true;
            lowX = std::min(lowX, q.x), highX = std::max(highX, q.x);
            lowY = std::min(lowY, q.y), highY = std::max(highY, q.y);
        }
    }
    corners[0] = textNodeFromFrame(r, origin, lowX, lowY);
    corners[1] = textNodeFromFrame(r, origin, highX, lowY);
    corners[2] = textNodeFromFrame(r, origin, highX, highY);
    corners[3] = textNodeFromFrame(r, origin, lowX, highY);
    return SUCCESS;
}

StatusInt mdlTextNode_createWide(MSElement* out, const MSElement* in, const DPoint3d* origin,
                                 const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                                 DgnModelRefP)
{
    if (!out || !origin || !size || !params)
        return MDLERR_BADARG;
    if (StatusInt st = mdlTextNode_create(out, in, origin, rotation, params->font, params->lineSpacing))
        return st;
    // The counter moves on only after the header was built, so a failed create uses up no number.
    wr32(out->bytes + 108, tcb->textNodeNumber++);
    wrDouble(out->bytes + 128, size->width);
    wrDouble(out->bytes + 136, size->height);
    return SUCCESS;
}

StatusInt mdlTextNode_createEx(MSElementDescr** out, const MSElement* in, MSElementDescr* lines,
                               const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                               const TextParamWide* params, DgnModelRefP model)
{
    if (!out || !origin || !size || !params)
        return MDLERR_BADARG;
    // The whole chain is checked before anything is built. Up to the loop below, a failure leaves
    // the lines with the caller.
    for (MSElementDescr* d = lines; d; d = d->h.next)
        if (rd16(d->el.bytes) != TEXT_ELM)
            return MDLERR_BADARG;
    *out = nullptr;
    auto header = std::make_unique<MSElement>();
    StatusInt st = mdlTextNode_createWide(header.get(), in, origin, rotation, size, params, model);
    if (st == SUCCESS)
        st = mdlElmdscr_new(out, nullptr, header.get());
    if (st != SUCCESS)
        return st;
    const RotMatrix& r = rotation ? *rotation : textNodeIdentity;
    double step = size->height + params->lineSpacing;
    int i = 0;
    while (lines)
    {
        MSElementDescr* line = lines;
        lines = lines->h.next;
        // The line is cut loose so that the steps below handle it alone while `lines` keeps the
        // rest.
        line->h.next = line->h.previous = nullptr;
        WString text;
        RotMatrix own{};
        TextSizeParam lineSize{};
        TextParamWide lineParams{};
        TextEDParam fields{};
        st = mdlText_extract(&text, nullptr, nullptr, &own, &lineSize, &lineParams, &fields, &line->el);
        // Height 2 and line spacing 1 make a step of 3, so the third line (i = 2) starts 6 down
        // the node's y axis. The line's old origin is dropped; its own rotation, size and
        // parameters are kept.
        DPoint3d at = textNodeFromFrame(r, *origin, 0, -step * double(i++));
        auto moved = std::make_unique<MSElement>();
        if (st == SUCCESS)
            st = mdlText_create(moved.get(), &line->el, text.c_str(), &at, &own, &lineSize, &lineParams, &fields, model);
        // The extracted field array is released here whether or not the new line could be made.
        if (fields.edField)
            dlmSystem_mdlFree(fields.edField);
        if (st == SUCCESS)
            st = mdlElmdscr_replaceElement(&line, moved.get());
        if (st == SUCCESS)
            st = mdlElmdscr_appendDscr(*out, line);
        else
            mdlElmdscr_freeAll(&line);
        if (st != SUCCESS)
        {
            // Part of the chain is already used up at this point, so the remaining lines and the
            // half-built node are freed together; the caller must not use `lines` again.
            mdlElmdscr_freeAll(&lines);
            mdlElmdscr_freeAll(out);
            return st;
        }
    }
    return mdlElmdscr_validate(*out, model);
}

StatusInt mdlDependency_getLinkage(DependencyLinkage* out, const MSElement* el, UInt16 appId, UInt16 appValue)
{
    if (!el)
        return MDLERR_BADARG;
    if (!mdlDependency_hasLinkage(el, appId, appValue))
        return MDLERR_NOTFOUND;
    if (out)
        *out = DependencyLinkage{appId, appValue};
    return SUCCESS;
}

DgnFontNumMap* DgnFontManager::GetDgnFontMapP(DgnFileP file)
{
    if (!file)
        return nullptr;
    static std::map<DgnFileP, std::unique_ptr<DgnFontNumMap>> maps;
    // The lookup makes an empty slot for a new file and the next step fills it, so repeated calls
    // for one file pointer return the same map.
    auto& m = maps[file];
    if (!m)
        m = std::make_unique<DgnFontNumMap>(file);
    return m.get();
}

DgnFontCR DgnFontManager::GetDefaultTrueTypeFont()
{
    static const DgnFont font(0, L"Arial", DgnFontType::TrueType);
    return font;
}

UInt32 mdlTextNode_getNodeNumber(const MSElement* el)
{
    return el && rd16(el->bytes) == TEXT_NODE_ELM ? rd32(el->bytes + 108) : 0;
}
