/* What a column of an imported or exported text file carries: the column field types and
   their names, the codecs of the separator, text qualifier and comment settings, the
   value-and-range cell ("value [range]") and the cell reader that applies one imported
   cell to the settings of the feature its line becomes. Every column-oriented importer
   reads its cells through fileCSV_importReadAttribute.

   8-bit texts are Windows-1252. Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include <cstddef>
#include "qxFeature.h"

/* A column's field type; 1 and codes above 42 have no name. */
enum FILECSV_FIELD_Type
{
    FILECSV_FIELD_Ignore            = 0,
    FILECSV_FIELD_FeatureName       = 2,
    FILECSV_FIELD_Description       = 3,
    FILECSV_FIELD_Level             = 4,
    FILECSV_FIELD_Colour            = 5,
    FILECSV_FIELD_Weight            = 6,
    FILECSV_FIELD_LineStyle         = 7,
    FILECSV_FIELD_TextStyle         = 8,
    FILECSV_FIELD_TextScale         = 9,
    FILECSV_FIELD_TextWidth         = 10,
    FILECSV_FIELD_TextHeight        = 11,
    FILECSV_FIELD_TextFont          = 12,
    FILECSV_FIELD_TextJustification = 13,
    FILECSV_FIELD_LineSpacing       = 14,
    FILECSV_FIELD_CellName          = 15,
    FILECSV_FIELD_CellScale         = 16,
    FILECSV_FIELD_CellLibrary       = 17,
    FILECSV_FIELD_FeatureType       = 18,
    FILECSV_FIELD_GraphicGroup      = 19,
    FILECSV_FIELD_DimensionStyle    = 20,
    FILECSV_FIELD_FillColour        = 21,
    FILECSV_FIELD_ElementType       = 22,
    FILECSV_FIELD_FeatureFlags      = 23,
    FILECSV_FIELD_FeatureID         = 24,
    FILECSV_FIELD_ParentID          = 25,
    FILECSV_FIELD_ListHierarchy     = 26,
    FILECSV_FIELD_Keyin             = 27,
    FILECSV_FIELD_TagSets           = 28,
    FILECSV_FIELD_TagDefinitions    = 29,
    FILECSV_FIELD_TagValues         = 30,
    FILECSV_FIELD_TagCount          = 31,
    FILECSV_FIELD_TagFeature        = 32,
    FILECSV_FIELD_ColourRGB         = 33,
    FILECSV_FIELD_GDMCascade        = 34,
    FILECSV_FIELD_LevelRange        = 35,
    FILECSV_FIELD_ColourRange       = 36,
    FILECSV_FIELD_WeightRange       = 37,
    FILECSV_FIELD_LineStyleRange    = 38,
    FILECSV_FIELD_TextStyleRange    = 39,
    FILECSV_FIELD_DimStyleRange     = 40,
    FILECSV_FIELD_FontRange         = 41,
    FILECSV_FIELD_LineStyleScale    = 42,
    FILECSV_FIELD_Last              = FILECSV_FIELD_LineStyleScale
};

/* room for any field type's name with its terminator */
#define FILECSV_FIELD_NAME_MAX   32
/* room of a separator, qualifier or comment text (the settings' separator field) */
#define FILECSV_SETTING_MAX      255
/* characters of a written value-and-range field */
#define FILECSV_VALUERANGE_CHARS 255
/* room of the reader's cascade path */
#define FILECSV_CASCADE_MAX      256

/* The display name of the field type into name (FILECSV_FIELD_NAME_MAX bytes): empty for
   0 (lists show it as "<Ignore>"). QX_ERROR for a null name or a type without a name
   (name then empty). */
int fileCSV_getFieldName(char* name, int type);
/* The field type whose display name equals name exactly; 0 for "<Ignore>", null or any
   other text. */
int fileHooks_getFieldTypeByName(const char* name);

/* Settings texts to characters: "{Comma}" ",", "{Space}" " ", "{Semi-colon}" ";",
   "{Colon}" ":", "{Tab}" tab, "{Fixed Width}" ""; the qualifier "{none}" ""; the comment
   symbols "{Colon}" ":", "{Semi-colon}" ";", "{none}" ""; any other text is copied. out
   holds FILECSV_SETTING_MAX bytes (longer texts are cut). QX_ERROR for a null argument. */
int fileCSV_getSeparator(char* out, const char* text);
int fileCSV_getTextQualifier(char* out, const char* text);
int fileCSV_getCommentSymbols(char* out, const char* text);
/* Characters back to settings texts, the reverse of the above ("" is "{Fixed Width}" as a
   separator, "{none}" as a qualifier); other texts are copied. Same sizes and statuses. */
int fileCSV_setSeparator(char* out, const char* separator);
int fileCSV_setTextQualifier(char* out, const char* qualifier);

/* Whether text, trimmed of blanks, holds "[" and later "]" (its first 511 characters are
   looked at). False for null. */
bool fileCSV_isValueAndRangeString(const char* text);
/* With the form: value = the trimmed text before the first "[", range = the text between
   it and the last "]", *isRangeOut true; without it: value = the trimmed text, *isRangeOut
   false. value (valueSize bytes), range (rangeSize bytes) and isRangeOut may each be null
   to skip them; texts are cut to fit. QX_ERROR for a null or empty text, or a null value
   without the form (outputs then unchanged). */
int fileCSV_readValueAndRangeString(const char* text, char* value, char* range, size_t valueSize, bool* isRangeOut,
                                    size_t rangeSize);
/* out (size bytes) = "value [range]" when useRange and range is not empty, else value;
   written as a CSV field: enclosed in the first character of quote when it holds that
   character or the first of separator, every quote inside doubled, at most
   FILECSV_VALUERANGE_CHARS characters and never cut inside a doubled quote. QX_ERROR
   for a null out, value, separator or quote, or a size of 0. */
int fileCSV_writeValueAndRangeString(char* out, const char* value, const char* range, bool useRange,
                                     const char* separator, const char* quote, size_t size);

/* Applies one cell (8-bit text) of a column of the type to the feature settings of the
   line being read; true when the cell counts as an attribute value (names, descriptions,
   types, flags and ids do not). An empty cell does nothing but in a type column, where it
   makes a Command feature.
   - cascadePath (FILECSV_CASCADE_MAX bytes), currentGroup and flags are the reader's line
     state, used by cascade cells; flags also by flag cells; null cascade state leaves
     cascade cells unprocessed (false).
   - noTypeColumn: the column list has no feature-type or element-type column, so cells of
     other attributes may set the feature type.
   - id and parentId receive id cells (may be null); *defaultMatchTypes is cleared when a
     type cell gives match types.
   - rangesWildcardLevel: the import's range wildcard level; the *RangeHere switches are
     true unless the column list has that attribute's separate range column.
   A null settings record or cell reads nothing (false). */
bool fileCSV_importReadAttribute(QXLIB_SYMBOLOGYDIALOG* settings, int type, const char* cell, char* cascadePath,
                                 QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags, bool noTypeColumn, int* id,
                                 int* parentId, bool* defaultMatchTypes, int rangesWildcardLevel,
                                 bool levelRangeHere, bool colourRangeHere, bool weightRangeHere, bool styleRangeHere,
                                 bool textStyleRangeHere, bool dimStyleRangeHere, bool fontRangeHere);
/* The same for a cell the file enclosed in its text qualifier when qualified: its text is
   taken as written (no blanks trimmed, no apostrophe quoting), and a level cell of digits
   is a level name, not a level code. *tooLong (may be null) is set when a text of the cell
   is longer than the settings field it goes to holds: that field then holds it cut and
   the line must be refused; a cascade cell too long for cascadePath leaves the cascade
   state as it was. */
bool fileCSV_importReadAttributeExt(QXLIB_SYMBOLOGYDIALOG* settings, int type, const char* cell, char* cascadePath,
                                    QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags, bool noTypeColumn, int* id,
                                    int* parentId, bool* defaultMatchTypes, int rangesWildcardLevel,
                                    bool levelRangeHere, bool colourRangeHere, bool weightRangeHere,
                                    bool styleRangeHere, bool textStyleRangeHere, bool dimStyleRangeHere,
                                    bool fontRangeHere, bool qualified, bool* tooLong);

/* Why a cell of the type cannot be read into a feature (a colour number above 255), or
   null when it can. */
const char* fileCSV_cellRefusal(int type, const char* cell);
