/* Bilingual text: one annotation in two languages placed as one graphic group whose
   elements carry the bilingual linkage, the untranslated markers that keep both texts the
   same number of lines, the builders, placing, reading back, replacing, deleting and
   selecting, and the placement command's state handlers.
   Statuses: 0 done, QX_ERROR failure or a missing argument. String1 and String2
   are 8-bit Windows-1252 texts of at most 1023 characters, lines separated by line feeds. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "mainSettings.h"
#include "mdlResource.h"

/* The editing record: the persisted fields are those of "Tools/DraftTextSettings". */
typedef DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS DRAFT_BILINGUAL_TEXT;

#define DRAFTTEXT_LINKAGE_ID      20223
#define DRAFTTEXT_LINKAGE_SUBTYPE 17
#define DRAFTTEXT_LINKAGE_VERSION 500
#define DRAFTTEXT_LINKAGE_BYTES   16

#define DRAFTTEXT_CAPACITY 1024        /* bytes of String1 and String2 with the terminator */

/* items of the bilingual text settings in the Tool Settings dialog */
#define DRAFTTEXT_DIALOG_ToolSettings  (-79)
#define DRAFTTEXT_ITEM_Language1       40409
#define DRAFTTEXT_ITEM_Language2       40410
#define DRAFTTEXT_ITEM_DimToggle       35313
#define DRAFTTEXT_ITEM_PlaceOpt        37111
#define DRAFTTEXT_ITEM_LeaderToggle    35314
#define DRAFTTEXT_ITEM_Replace         34127
#define DRAFTTEXT_ITEM_FrameOpt        37112
#define DRAFTTEXT_ITEMLIST_Settings    40408   /* the items above, loaded into the Tool Settings dialog */

#define DRAFTTEXT_LOCK_Modify          509
#define DRAFTTEXT_DRAW_KeyPress        4       /* drawing mode of the text drawn on a key press */

/* Mark of a settings block filled from an element (iTagWildcardLevel: never checked for
   these blocks, 0 in a block made from a key-in). */
#define DRAFTTEXT_ELEMENT_DEFINED      0x0B17

/* ---- linkage ---- */
/* The 16 linkage bytes built from the record's five options. QX_ERROR for a missing argument. */
int  draftText_buildLinkage(UInt8 linkage[DRAFTTEXT_LINKAGE_BYTES], const DRAFT_BILINGUAL_TEXT* record);
/* Walks the linkages of an attribute buffer (words, wordCount of them); when the bilingual
   linkage is found its options go into record (may be null). 0 when found; QX_ERROR for a
   missing buffer, 3 words or fewer, or no bilingual linkage. */
int  draftText_readAttribs(const UInt16* attribs, int wordCount, DRAFT_BILINGUAL_TEXT* record);
/* the element carries the bilingual linkage */
bool draftText_isBilingualText(const MSElement* el);

/* ---- untranslated markers ---- */
/* The marker for a missing line whose counterpart has n characters (into out, 64 bytes). */
void draftText_untranslatedMarker(char* out, size_t outBytes, int n);
/* The line is a marker: "[", blanks, "TBT" or "TO BE TRANSLATED", blanks, "]". */
bool draftText_isUntranslated(const WChar* line);
/* Rebuilds text (capacity bytes) over the other text's lines, filling its missing lines
   with markers or copies. QX_ERROR when the result would not fit (the whole lines that
   fit are kept) or for a missing argument. */
int  draftText_padUntranslated(char* text, const char* other, size_t capacity);
/* Drops the marker lines of text (capacity characters) in place. */
int  draftText_stripUntranslated(WChar* text, size_t capacity);
/* String1 (or String2 when String1 is empty) holds a word of ASCII letters longer than n. */
bool draftText_hasLongWord(const DRAFT_BILINGUAL_TEXT* record, int n);

/* ---- record ---- */
/* Stores the point at index NumPoints (0 pointsSA1, 1 pointsSA2, else pointsSA3). */
void draftText_addPoint(DRAFT_BILINGUAL_TEXT* record, const DPoint3d* point);
/* The active dimension symbology and text size from the active element settings. */
void draftText_initialiseSettings();

/* ---- builders and placing ---- */
/* Appends the elements of one bilingual text to *chain (not added to the file). */
int  draftText_buildTextElmDSP(MSElementDescr** chain, DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation);
/* One text (or text node for several lines) of String1 at pointsSA1; size and params may be null
   (the active ones). */
int  draftText_buildNormalTextElmDSP(MSElementDescr** chain, DRAFT_BILINGUAL_TEXT* record, int view,
                                     bool useViewRotation, const struct TextSizeParam* size,
                                     const struct TextParamWide* params);
/* Builds, displays and adds; NumPoints 0; the text-node and graphic-group counters advance. */
int  draftText_placeBilingualText(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation);
/* The same for one plain text; the text-node counter advances. */
int  draftText_placePredefinedText(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation);
/* Places the record's text in place of the text at oldPos in model, which is deleted (as
   draftText_deleteAll with bilingualOnly, counted into deleted when given) only once every
   element of the new text is in the file; the placement's status, QX_ERROR when nothing
   was placed and the old text stays. */
int  draftText_placeInstead(DRAFT_BILINGUAL_TEXT* record, int view, bool useViewRotation, DgnModelRefP model,
                            UInt32 oldPos, bool bilingualOnly, int* deleted);

/* ---- dialog ---- */
void draftText_clearDialog();
void draftText_updateBilingualTextDialog(MSDialog* db, bool replaceEnabled);

/* ---- placement command ---- */
void draftText_dataPoint(DPoint3d* point, int view);
void draftText_reset();
void draftText_dynamics(DPoint3d* point, int view, int drawMode);

/* ---- key-ins ---- */
#define DRAFTTEXT_CMD_Place          0x0801000000000000ULL
#define DRAFTTEXT_CMD_Reset          0x0901030000000000ULL
#define DRAFTTEXT_CMD_Copy2To1       0x0901040000000000ULL
#define DRAFTTEXT_CMD_Copy1To2       0x0901050000000000ULL
#define DRAFTTEXT_CMD_Swap           0x0901060000000000ULL
#define DRAFTTEXT_CMD_ClearSelection 0x0901090000000000ULL
void cmd_bilingualtext_place(const MSWChar* unparsed);
void cmd_bilingualtext_reset(const MSWChar* unparsed);
void cmd_bilingualtext_copy2to1(const MSWChar* unparsed);
void cmd_bilingualtext_copy1to2(const MSWChar* unparsed);
void cmd_bilingualtext_swap(const MSWChar* unparsed);
void cmd_bilingualtext_clearselection(const MSWChar* unparsed);

/* ---- reading back and deleting ---- */
/* Reads the text at filePos, and its whole graphic group when it is a bilingual text, into
   the record (String1 and String2 kept when nothing replaces them). 0; QX_ERROR for a null
   record, or for a text longer than String1/String2 holds (1023 characters): the rest is
   read, that string is left as it was, never cut. */
int  draftText_readAllElms(DRAFT_BILINGUAL_TEXT* record, UInt32 filePos, DgnModelRefP model);
/* Deletes the lines, shapes, texts, text nodes and dimensions of the text at filePos: with
   bilingualOnly those of its graphic group that carry the linkage, else the element, or its
   group when wholeGroup or when it is a bilingual text. counter (may be null) counts them. */
int  draftText_deleteAll(DgnModelRefP model, UInt32 filePos, int* counter, bool bilingualOnly, bool wholeGroup);
/* modify callbacks: params the record, or the counter (may be null) */
int  draftTextHooks_readExisting(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                                 MSElementDescr** newDscr);
int  draftTextHooks_deleteAll(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                              MSElementDescr** newDscr);
int  draftTextHooks_deleteBilingual(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                                    MSElementDescr** newDscr);

/* Reads the text at filePos back and places it again as a bilingual text in its place.
   QX_ERROR with nothing changed when onlyLongWords is set and no word of ASCII letters is
   longer than minLength, when both strings are empty, or when the text is longer than the
   record holds (1023 characters; the user is told: logged in a non-graphical run). */
int  draftText_replaceWithBilingualText(DRAFT_BILINGUAL_TEXT* record, UInt32 filePos, DgnModelRefP model,
                                        QXLIB_SYMBOLOGYDIALOG* featureSettings, bool onlyLongWords, int minLength);
void draftText_pickAccept(DPoint3d* point, int view);
#define DRAFTTEXT_CMD_Replace        0x0901010000000000ULL
#define DRAFTTEXT_CMD_Pick           0x0901020000000000ULL
void cmd_bilingualtext_replace(const MSWChar* unparsed);
void cmd_bilingualtext_pick(const MSWChar* unparsed);

/* Adds every text of the model that qualifies to the selection set: bilingual texts (every
   element of their groups that the text feature finds) and/or plain texts and text nodes. */
void draftText_selectAllText(DgnModelRefP model, bool plainTexts, bool bilingualTexts);
#define DRAFTTEXT_CMD_SelectPlain     0x0901070000000000ULL
#define DRAFTTEXT_CMD_SelectBilingual 0x0901080000000000ULL
void cmd_bilingualtext_selectplain(const MSWChar* unparsed);
void cmd_bilingualtext_selectbilingual(const MSWChar* unparsed);

/* ---- the predefined (plain) text placement of the Drafting commands ---- */
void draftText_predefinedDataPoint(DPoint3d* point, int view);
void draftText_predefinedReset();
void draftText_predefinedDynamics(DPoint3d* point, int view, int drawMode);
void draftText_predefinedCleanup();

/* the item list of the bilingual text settings */
extern const MdlResourceEntry draftText_resources[];
extern const int              draftText_resourceCount;
