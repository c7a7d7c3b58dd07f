/* Text styles of a design file and the active text style. */
#pragma once
#include <memory>
#include <utility>
#include <vector>
#include "DgnPlatform.h"
#include "mdlText.h"

/* Properties of a text style by number; each is read and written as its own kind. */
enum TextStyleProperty
{
    TextStyle_Color           = 1,    /* UInt32: the colour */
    TextStyle_ColorFlag       = 2,    /* UInt32: 1 when the style's colour applies */
    TextStyle_Font            = 3,    /* UInt32: the font number */
    TextStyle_Width           = 5,    /* double: character width, storage units */
    TextStyle_Height          = 6,    /* double: character height, storage units */
    TextStyle_Slant           = 20,   /* double: the slant angle in degrees */
    TextStyle_LineSpacingType = 34,   /* UInt32: the line-spacing type */
};

/* Which of the active settings keep their own value over the style's; kept with the
   active style. */
struct TextStyleOverrideFlags
{
    UInt64 bits;
};

/* A text style read from a table: its id, name and properties; free with mdlTextStyle_free. */
struct MdlTextStyle;

/* The style of that name (ignoring case) in the model's file (null: the active model), then
   with searchLibraries in the session's DGN libraries in order (id 0 for those): a new
   copy. MDLERR_NOTFOUND when none holds it, MDLERR_BADARG for null arguments. */
StatusInt mdlTextStyle_getByName(MdlTextStyle** style, UInt32* id, const MSWChar* name, DgnModelRefP model,
                                 bool searchLibraries);
void      mdlTextStyle_free(MdlTextStyle* style);
/* The style of that id in the model's file (null: the active model), a new copy that keeps
   the table's name. MDLERR_NOTFOUND for id 0 or an id the file lacks, MDLERR_BADARG for a
   missing output. */
StatusInt mdlTextStyle_getById(MdlTextStyle** style, UInt32 id, DgnModelRefP model);
/* One property of a style read by mdlTextStyle_getById or mdlTextStyle_getByName, into
   value as its kind (UInt32 or double). A style that lists no value of colour, font, width
   or height gives that of its parameter block when it has one. SUCCESS; MDLERR_NOTFOUND
   when the style holds no value (value untouched), MDLERR_BADARG for a missing argument or
   a property that is none of TextStyleProperty. */
StatusInt mdlTextStyle_getProperty(void* value, const MdlTextStyle* style, int property);
/* the name of a style read by id; "" otherwise */
const MSWChar* mdlTextStyle_getName(const MdlTextStyle* style);
/* The whole text parameters of the style of that id in the model's file (null: the active
   model) and its character width and height, in storage units; every output may be null.
   A style stored without a parameter block gives zeros. The stand-in keeps one block for
   texts and text nodes, so textNode changes nothing, and *extraFlags (further flags of
   the host) is always 0. MDLERR_NOTFOUND for id 0 or an id the file lacks. */
StatusInt mdlTextStyle_getTextParamWideFromStyle(TextParamWide* params, double* width, double* height,
                                                 UInt16* extraFlags, UInt32 styleId, DgnModelRefP model,
                                                 bool textNode);
/* Adds the style under the name to the active file's table: a style of that name there is
   replaced and keeps its id and spelling, else the new id is the highest + 1. MDLERR_NOTFOUND without an
   active file. */
StatusInt mdlTextStyle_addToFile(UInt32* newId, const MdlTextStyle* style, const MSWChar* name);
/* Makes the style of that id of the model's file the active text style (0: none active).
   MDLERR_NOTFOUND for an id the file does not have. */
StatusInt mdlTextStyle_setTextStyleInTCB(UInt32 styleId, DgnModelRefP model);
/* The same, keeping the override flags with the active style (null: none). */
StatusInt mdlTextStyle_setTextStyleInTCBEx(UInt32 styleId, DgnModelRefP model, const TextStyleOverrideFlags* overrides);

/* The active text style: a copy of the style made active, whose properties the session may
   change without touching the file. */
class DgnTextStyle
{
public:
    /* null when no style is active */
    static DgnTextStyle* GetActive();
    UInt32         GetID() const { return m_id; }
    const MSWChar* GetName() const { return m_name.c_str(); }
    /* SUCCESS, MDLERR_NOTFOUND for a property the style does not hold (value untouched),
       MDLERR_BADARG for a property of another kind */
    StatusInt GetProperty(int property, UInt32& value) const;
    StatusInt GetProperty(int property, double& value) const;
    StatusInt SetProperty(int property, UInt32 value);
    StatusInt SetProperty(int property, double value);
    /* a new style of that name for the file, not in its table (id 0, no properties) */
    static std::shared_ptr<DgnTextStyle> Create(const MSWChar* name, DgnFileP file);
    void      SetID(UInt32 id) { m_id = id; }
private:
    friend struct TextStyleAccess;
    UInt32  m_id = 0;
    WString m_name;
    std::vector<std::pair<int, double>> m_values;
};
typedef std::shared_ptr<DgnTextStyle> DgnTextStylePtr;

/* The style of that name (ignoring case) in the model's file, else in the session's DGN
   libraries (id 0): a new copy. MDLERR_NOTFOUND, MDLERR_BADARG for null arguments. */
StatusInt mdlTextStyle_getByNamewithModelRef(MdlTextStyle** style, UInt32* id, const MSWChar* name, DgnModelRefP model);
/* The same style resolved for the model: the stand-in keeps one unit for every file, so
   its values come as stored. MDLERR_NOTFOUND, MDLERR_BADARG for null arguments. */
StatusInt mdlTextStyle_getResolvedStyleByNameAndConvertToModel(MdlTextStyle** style, const MSWChar* name,
                                                               DgnModelRefP model);
/* Sets one property of a style copy (as mdlTextStyle_getProperty reads it; the font also
   into its parameter block). SUCCESS, MDLERR_BADARG for a missing argument or a property
   that is none of TextStyleProperty. */
StatusInt mdlTextStyle_setProperty(MdlTextStyle* style, int property, const void* value);
