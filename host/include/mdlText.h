/* Text elements (type 17) and text nodes (type 7): their parameters, enter-data fields,
   boxes and text blocks, nodes built from strings, and the fonts of a design file. */
#pragma once
#include <cstddef>
#include <memory>
#include <vector>
#include "DgnPlatform.h"
#include "WString.h"
#include "mdlStringList.h"

/* The character size of a text. The block has the host's 64-bit size, 32 bytes, since
   records of the product store it whole; a text element keeps width and height only. */
struct TextSizeParam
{
    double width;
    double height;
    int    mode;          /* 1: width and height are a style's size */
    UInt8  reserved[12];
};
static_assert(sizeof(TextSizeParam) == 32, "the host's text size block is 32 bytes");

/* The text parameters of a text or a text style, at the host's 64-bit size (208 bytes).
   A text element of the stand-in keeps the font and the justification in its record and
   any other parameter in a LINKAGEID_TextParams linkage; a text style keeps the whole block. The flag words hold switches by bit; the three override words
   mark the parameters in which a text keeps its own value over its style's. */
struct TextParamWide
{
    UInt32 font;
    int    just;                  /* TextElementJustification */
    UInt32 font2;                 /* the second font number */
    UInt32 color;
    UInt32 textStyleId;
    UInt32 flags;                 /* the 32-bit flag word */
    UInt16 flags2;                /* the 16-bit second flag word */
    UInt16 overrides[3];          /* the first, second and third override word */
    double slant;
    double lineSpacing;
    double charSpacing;
    double spacing2;              /* the second spacing distance */
    double underlineOffset;
    double overlineOffset;
    UInt32 underline[3];          /* the three underline values */
    UInt32 overline[3];           /* the three overline values */
    UInt32 further[4];            /* four further values */
    double offsetPairs[2][2];     /* two pairs of offsets (x, y) */
    double distances[2];          /* two further distances */
    double slantValue;            /* a further value that goes with the slant */
    UInt32 miscValue;             /* a further value that goes with the miscellaneous switches */
    UInt8  reserved[28];
};
static_assert(sizeof(TextParamWide) == 208, "the host's text parameter block is 208 bytes");
static_assert(offsetof(TextParamWide, slant) == 32 && offsetof(TextParamWide, underline) == 80 &&
                  offsetof(TextParamWide, offsetPairs) == 120 && offsetof(TextParamWide, reserved) == 180,
              "the parameter block has no padding");

/* One enter-data field: its first character (1-based), its length and its justification. */
struct TextEDField
{
    UInt8 start;
    UInt8 len;
    UInt8 just;
};
static_assert(sizeof(TextEDField) == 3, "an enter-data field is three bytes");

/* The enter-data fields of a text. mdlText_extract allocates edField on the host's heap
   (null when there is none); the caller frees it with dlmSystem_mdlFree. */
struct TextEDParam
{
    int          numEDFields;
    TextEDField* edField;
};

/* Reads a text element; every output may be null. The stand-in keeps one origin, so the
   user origin is the same point. MDLERR_BADARG for a missing element or another type,
   MDLERR_BADELEMENT for a text whose characters or fields run past its end. */
StatusInt mdlText_extract(WString* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                          TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el);

/* A text element with its parameters and enter-data fields (null: none). The element takes
   the active model's dimension; the stand-in does not use model. */
StatusInt mdlText_create(MSElement* out, const MSElement* in, const MSWChar* text, const DPoint3d* origin,
                         const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                         const TextEDParam* edParams, DgnModelRefP model);

/* The four corners of a text's box: the origin, then counter-clockwise (right bottom,
   right top, left top), the box character width x character count long and the height
   high, turned by the text's rotation about the origin. The stand-in draws a text in its
   own plane in every view, so the view (0 to 7) only has to be a view. second (may be
   null) receives the origin. MDLERR_BADARG for a missing argument, another type or a
   view outside 0 to 7, MDLERR_BADELEMENT for an unreadable text. */
StatusInt mdlText_extractShape(DPoint3d corners[4], DPoint3d* second, const MSElement* el, int view);

/* The characters of a text element (*text emptied first). MDLERR_BADARG for a missing
   argument or another type, MDLERR_BADELEMENT for an unreadable text. */
StatusInt mdlText_extractString(WString* text, const MSElement* el);

/* The characters of every text element of the descriptor (its components too), in order,
   joined by line feeds: at most maxChars of them and a terminator into text (null: only
   counted). The whole length in characters (0 when it holds no text), MDLERR_BADARG for
   a missing descriptor. */
int mdlText_extractStringsFromDscr(MSWChar* text, int maxChars, const MSElementDescr* dscr);

/* A text node of one text element a line, each string of the list a line in order, every
   line with the size, parameters and (edParams null: none) the enter-data fields of its
   own entry of edParams (one per string). Line i lies i x (height + line spacing) below
   the origin along the rotation's y axis; the node's line spacing is half the height.
   The template gives level and symbology. MDLERR_BADARG for a missing argument or an
   empty list, MDLERR_ELEMENTTOOLARGE for a line too long for a text. */
/* A text whose parameters hold more than font and justification carries the whole block
   (208 bytes as laid out in memory) in this linkage after its characters and fields;
   mdlText_extract gives it back with the record's font and justification. */
#define LINKAGEID_TextParams 0x5714

/* Reads a text node's header (type 7); every output may be null: its origin, rotation,
   size and parameters (font and line spacing, the rest zero). The node's record keeps no
   character size, so size is zero. MDLERR_BADARG for a missing element or another type,
   MDLERR_BADELEMENT for a record shorter than a node's fixed part. */
StatusInt mdlTextNode_extractWide(DPoint3d* origin, RotMatrix* rotation, TextSizeParam* size, TextParamWide* params,
                                  const MSElement* el, DgnModelRefP model);

StatusInt mdlTextNode_createWithStrings(MSElementDescr** out, const MSElement* in, StringListP strings,
                                        const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                                        const TextParamWide* params, const TextEDParam* edParams, DgnModelRefP model);

/* ---- text blocks: a text or text node as runs of characters ---- */
enum TextRunType
{
    TEXTRUN_Characters = 0,
    TEXTRUN_EDField    = 1,   /* an enter-data field: its characters and justification */
    TEXTRUN_LineBreak  = 2,   /* between the lines of a node; no characters */
};

struct TextRun
{
    TextRunType type;
    WString     text;
    int         edJustification;   /* TextEDField::just of a field run, else 0 */
    UInt32      font;
    double      fontWidth;         /* the run's character size */
    double      fontHeight;
};

class TextBlock
{
public:
    DPoint3d  GetUserOrigin() const { return m_origin; }
    RotMatrix GetOrientation() const { return m_orientation; }
    int       GetParagraphJustification() const { return m_just; }
    /* from (0,0,0) to the longest line's length and the lines' height (line spacing between
       them) */
    DRange3d  GetNominalRange() const { return m_range; }
    /* in order from the start: the runs of each line, line breaks between lines */
    const std::vector<TextRun>& GetRuns() const { return m_runs; }
    /* the characters of every run, line breaks as line feeds */
    WString   ToString() const;

private:
    friend class TextHandlerBase;
    DPoint3d             m_origin{};
    RotMatrix            m_orientation{};
    int                  m_just = 0;
    DRange3d             m_range{};
    std::vector<TextRun> m_runs;
};
typedef std::shared_ptr<TextBlock> TextBlockPtr;

class TextHandlerBase
{
public:
    /* The first text part of a text element: one line whose runs split the characters at
       the enter-data fields (fields in order of their start; a field that overlaps the one
       before or starts past the text is left out, one that runs past the text is cut).
       Null for another element or an unreadable text. The model is not used. */
    static TextBlockPtr GetFirstTextPartValue(const MSElement* el, DgnModelRefP model);
    /* The same for a descriptor: a text element, or a text node whose text components are
       its lines (origin and orientation the node's, justification the first line's). */
    static TextBlockPtr GetFirstTextPartValue(const MSElementDescr* dscr, DgnModelRefP model);
private:
    static bool AppendLine(TextBlock& block, const MSElement* el, bool first);
};

#include "mdlFont.h"

/* ---- rebuilding text nodes ----
   A node's record also keeps its node number (u32 at 108) and, when made by the two
   functions below, its character size (width 128, height 136), which
   mdlTextNode_extractWide gives back (zero for other nodes). */

/* The box of a node's lines in the node's plane: every line's box (mdlText_extractShape)
   taken into the node's frame at its origin, from low to high, as four corners (low left,
   then counter-clockwise). A node without lines gives its origin four times. The view
   (0 to 7) only has to be a view. MDLERR_BADARG for a missing argument, another type or
   another view, MDLERR_BADELEMENT for an unreadable line. */
StatusInt mdlTextNode_extractShape(DPoint3d corners[4], const MSElementDescr* node, int view);
/* the node's number; 0 for a missing element or another type */
UInt32 mdlTextNode_getNodeNumber(const MSElement* el);
/* A new node header (template in: level and symbology) at the origin with the rotation,
   the size, and the font and line spacing of params; it takes the current node number
   (tcb->textNodeNumber), which is then raised. MDLERR_BADARG for a missing argument. */
StatusInt mdlTextNode_createWide(MSElement* out, const MSElement* in, const DPoint3d* origin,
                                 const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                                 DgnModelRefP model);
/* A node of a chain of text elements, which it takes over: the header as
   mdlTextNode_createWide makes it, then line i moved to i x (size height + line spacing
   of params) below the origin along the rotation's y axis. MDLERR_BADARG for a missing
   argument or a chain member that is no text (nothing taken over). */
StatusInt mdlTextNode_createEx(MSElementDescr** out, const MSElement* in, MSElementDescr* lines,
                               const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                               const TextParamWide* params, DgnModelRefP model);
