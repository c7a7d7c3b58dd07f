/* The C interface of the 32-bit hosts, which the V8i builds call where the other builds use
   the host's objects (level caches, text-style collections, clip vectors, coordinate-system
   objects): a thin layer over the stand-in's own model, compiled in those builds only. */
#pragma once
#include <memory>
#include <string>
#include "DgnPlatform.h"
#include "mdlDimStyle.h"
#include "mdlListModel.h"
#include "mdlTextStyle.h"

#if QM_HOST_V8I

/* The style's name into a wide buffer of maxChars characters (the host's own callers pass
   511), cut to fit. MDLERR_BADARG for a missing argument or a size below 1. */
StatusInt mdlDimStyle_getName(MSWChar* name, int maxChars, const DimensionStyle* style);

/* The model of the level library that serves the model's level table: the default model of
   the first level library attached to the session (mdlLevelLibrary_attach); null without
   one. Lookups in it see the library file's own level ids and codes. */
DgnModelRefP mdlLevelLibrary_getModelRefEx(DgnModelRefP model);

/* Called once per text style with the style (a copy that lives for the call), its id in the
   file that holds it, its name and the caller's argument; the result is not looked at. */
typedef int (*TextStyleIterateFunc)(const MdlTextStyle* style, UInt32 styleId, const MSWChar* name,
                                    void* userArg);
/* Walks the text styles of the model's file (null: the active model) in table order, then
   with a non-zero option those of each DGN library of the session, a name that repeats
   included.
   MDLERR_BADARG without a callback, MDLERR_NOTFOUND without a file. */
StatusInt mdlTextStyle_iterate(TextStyleIterateFunc func, DgnModelRefP model, int option, void* userArg);

/* 8-bit string values of list cells (the V8i hosts' own string form). Setting one drops the
   cell's wide string value; mdlListCell_getValue then reports FMT_STRING with the bytes in
   value.pVal. Null for a cell without one. */
#define FMT_STRING 1
StatusInt   mdlListCell_setMonoStringValue(ListCell* cell, const char* text);
const char* mdlListCell_getMonoStringValue(const ListCell* cell);

/* Clip lists: entries linked by next. A range uses the x and y of range; a polygon its
   numPoints 2-D points; entries of other kinds are no clip areas. */
#define CLIPLIST_RANGE   1
#define CLIPLIST_POLYGON 2
struct ClipListEntry
{
    int            kind;
    DRange3d       range;
    int            numPoints;
    DPoint2d*      points;
    ClipListEntry* next;
};

/* The geographic coordinate system a model may carry (none by default). */
class MstnGCS
{
public:
    /* The model's coordinate system, a new object; null for a model without one. The
       stand-in keeps one per model, whatever primaryCoordSys says. */
    static std::unique_ptr<MstnGCS> FromModel(DgnModelRefP model, bool primaryCoordSys);
    /* The display name as 8-bit text, cut to maxChars - 1 characters; false for a missing
       output or an empty name. */
    bool GetDisplayName(char* name, int maxChars) const;

    explicit MstnGCS(std::wstring name) : m_name(std::move(name)) {}

private:
    std::wstring m_name;
};

#endif
