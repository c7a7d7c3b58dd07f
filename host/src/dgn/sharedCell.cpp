/* Shared cells: definitions (type 34) in a file's dictionary model and instances (type 35).
   An instance keeps its rotation after the fixed part: a quaternion at 176 in 3-D, an angle
   at 168 in 2-D. */
#include <cmath>
#include <cwctype>
#include "dgn/cellElement.h"
#include "mdlCell.h"
#include "mdlModelRef.h"

using namespace dgn;

namespace {

// Finds shared cell definitions by name, turns an ordinary cell into an instance or a definition,
// and reads placement back from either. The instance carries placement and symbology, while the
// definition holds the components; the name is the link between them. Converting a cell therefore
// takes both mdlSharedCell_makeSureDefExists and mdlSharedCell_fromCellHeader, which do not call
// each other. The three helpers here fix the instance layout for writing and reading alike.
UInt32 scaleAt(bool d3) { return d3 ? 168 : 160; }
UInt32 rotationAt(bool d3) { return d3 ? 176 : 168; }
UInt32 rotationBytes(bool d3) { return d3 ? 32 : 8; }

// Compares without regard to case and stops at the first difference or at the shared end, so a
// short name is not read past its terminator.
bool nameIs(const UInt8* rec, const MSWChar* name)
{
    for (int i = 0; i < 15; ++i)
    {
        UInt16 c = rd16(rec + 112 + 2 * i);
        if (std::towupper(c) != std::towupper(name[i]))
            return false;
        if (!c)
            return true;
    }
    // All 15 stored characters matched with no terminator among them, so the name must end exactly
    // here; a longer one does not match.
    return name[15] == 0;
}

/* the position of a live definition of that name in a dictionary model, or 0 */
UInt32 findDefinition(DgnModel* dict, const MSWChar* name)
{
    if (!dict)
        return 0;
    for (UInt32 pos = 1; pos <= dict->slots.size(); ++pos)
    {
        const UInt8* rec = dict->record(dict->slots[pos - 1]);
        if (rd16(rec) == SHAREDCELL_DEF_ELM && !(rd16(rec + 2) & (ELMHDR_DELETED | ELMHDR_COMPLEX)) &&
            nameIs(rec, name))
            return pos;
    }
    return 0;
}

} // namespace

StatusInt mdlSharedCell_find(UInt32* defFilePos, DgnModelRefP* model, const MSWChar* name, int option)
{
    // Cleared before the arguments are checked, so every failure leaves 0 and null.
    if (defFilePos)
        *defFilePos = 0;
    if (model)
        *model = nullptr;
    if (!name || !*name || (option != SHAREDCELL_SEARCH_ACTIVE && option != SHAREDCELL_SEARCH_LIBRARY))
        return MDLERR_BADARG;
    // The active file comes first, so its definition wins over one of the same name in the cell
    // library.
    DgnFile* files[2] = {activeFile(), option == SHAREDCELL_SEARCH_LIBRARY ? activeCellLibrary() : nullptr};
    for (DgnFile* f : files)
    {
        DgnModel* dict = f ? f->dictionary.get() : nullptr;
        if (UInt32 pos = findDefinition(dict, name))
        {
            if (defFilePos)
                *defFilePos = pos;
            if (model)
                *model = &dict->root;
            return SUCCESS;
        }
    }
    return MDLERR_NOTFOUND;
}

StatusInt mdlSharedCell_fromCellHeader(MSElementDescr** instance, const MSElementDescr* cell, const RotMatrix* rotation)
{
    if (!instance || !cell || mdlElement_getType(&cell->el) != CELL_HEADER_ELM)
        return MDLERR_BADARG;
    *instance = nullptr;
    const MSElement* hdr = &cell->el;
    bool d3 = mdlElement_is3D(hdr);
    MSWChar name[16];
    DPoint3d origin, scale;
    RotMatrix own;
    if (StatusInt st = extractPlacement(&origin, nullptr, name, 16, hdr))
        return st;
    if (StatusInt st = cellTransform(&own, &scale, hdr))
        return st;
    MSElement el;
    // An instance stores a single scale factor, and the x scale supplies it.
    if (StatusInt st = mdlSharedCell_create(&el, name, &origin, scale.x))
        return st;
    // In 3-D this is 176 + 32 = 208 bytes, in 2-D 168 + 8 = 176.
    UInt32 bytes = rotationAt(d3) + rotationBytes(d3);
    std::memset(el.bytes + rotationAt(d3), 0, rotationBytes(d3));
    // Both length fields count 16-bit words: 104 in 3-D and 88 in 2-D.
    wr32(el.bytes + 4, bytes / 2), wr32(el.bytes + 8, bytes / 2);
    // A rotation from the caller replaces the cell's own; the two are not combined.
    writeRotation(el.bytes + rotationAt(d3), rotation ? rotation : &own, d3);
    std::memcpy(el.bytes + 12, hdr->bytes + 12, 4);     /* level */
    std::memcpy(el.bytes + 32, hdr->bytes + 32, 8);     /* graphic group, priority */
    std::memcpy(el.bytes + 44, hdr->bytes + 44, 12);    /* style, weight, colour */
    std::memcpy(el.bytes + 56, hdr->bytes + 56, 48);    /* range */
    return mdlElmdscr_new(instance, nullptr, &el);
}

StatusInt mdlSharedCell_makeSureDefExists(const MSElementDescr* cell, DgnModelRefP model)
{
    if (!cell || mdlElement_getType(&cell->el) != CELL_HEADER_ELM)
        return MDLERR_BADARG;
    DgnFile* f = model ? mdlModelRef_getDgnFile(model) : activeFile();
    if (!f || !f->dictionary)
        return MDLERR_NOMODEL;
    MSWChar name[16];
    if (StatusInt st = mdlCell_extractName(name, 16, &cell->el))
        return st;
    // A definition that is already there is kept as it is, and its components are not compared
    // with the cell's.
    if (findDefinition(f->dictionary.get(), name))
        return SUCCESS;
    MSElement def;
    if (StatusInt st = mdlSharedCellDef_create(&def, name, nullptr))
        return st;
    MSElementDescr* out = nullptr;
    if (StatusInt st = mdlElmdscr_new(&out, nullptr, &def))
        return st;
    out->h.isHeader = 1;
    for (const MSElementDescr* c = cell->h.firstElem; c; c = c->h.next)
    {
        // Works on a copy, so the caller's cell keeps its coordinates and its links.
        MSElementDescr* copy = nullptr;
        StatusInt st = mdlElmdscr_duplicate(&copy, c);
        if (st == SUCCESS)
            st = unplaceDescr(copy, &cell->el);
        if (st != SUCCESS)
        {
            // The copy is not yet part of the new definition, so each has to be freed by itself.
            mdlElmdscr_freeAll(&copy);
            mdlElmdscr_freeAll(&out);
            return st;
        }
        // From here the copy belongs to the definition and is freed along with it.
        mdlElmdscr_appendDscr(out, copy);
    }
    UInt32 pos = mdlElmdscr_addByModelRef(out, &f->dictionary->root);
    mdlElmdscr_freeAll(&out);
    return pos ? SUCCESS : MDLERR_READONLY;
}

StatusInt mdlSharedCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                                SCOverride* override, MSWChar* name, int nameSize, const MSElement* el, DgnModelRefP)
{
    int type = mdlElement_getType(el);
    if (type != SHARED_CELL_ELM && type != SHAREDCELL_DEF_ELM)
        return MDLERR_BADARG;
    bool d3 = mdlElement_is3D(el) || (type == SHAREDCELL_DEF_ELM && (rd16(el->bytes + 40) & ELMPROP_3D));
    bool instance = type == SHARED_CELL_ELM;
    // The scale must lie within the record, which takes 176 bytes in 3-D and 168 in 2-D.
    // Definitions have no scale to read and skip this check.
    if (instance && mdlElement_size(el) < scaleAt(d3) + 8)
        return MDLERR_BADELEMENT;
    if (StatusInt st = extractPlacement(origin, nullptr, name, nameSize, el))
        return st;
    if (shape)
    {
        /* the eight corners of the instance's range block, the low face first */
        DRange3d r{};
        if (instance)
            mdlElement_extractRange(&r, el);
        // The x test is an exclusive or of the two low bits, so the corners go round each face
        // instead of crossing it: low-low, high-low, high-high, low-high in x and y. A definition
        // gives eight zero points.
        for (int i = 0; i < 8; ++i)
            shape[i] = {(i & 1) != ((i >> 1) & 1) ? r.high.x : r.low.x, (i & 2) ? r.high.y : r.low.y,
                        (i & 4) ? r.high.z : r.low.z};
    }
    double s = instance ? rdDouble(el->bytes + scaleAt(d3)) : 1.0;
    if (scale)
        *scale = {s, s, s};
    if (rotation)
    {
        // An instance that ends before its rotation field, below 208 bytes in 3-D or 176 in 2-D,
        // is read as unrotated, and so is a definition.
        if (instance && mdlElement_size(el) >= rotationAt(d3) + rotationBytes(d3))
            readRotation(rotation, el->bytes + rotationAt(d3), d3);
        else
            *rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
    if (override)
        override->flags = 0;
    return SUCCESS;
}
