/* The feature row codec: a feature as the fourteen columns every store of feature tables
   holds (Feature, Description, Flags, Type, Id, ParentId, Match_Types, Special_Flags,
   ElmType_Info, Extra_Info, UserKeyin1 to UserKeyin4), written as text lines and read back
   from a row descriptor whatever its source. Statuses: 0, or QX_ERROR. */
#pragma once
#include <string>
#include <vector>
#include "mdlSql.h"
#include "qxFeature.h"

struct MSDialog;

#define FTMIO_COLUMNS       14
#define FTMIO_KEYIN_PIECE   2000
#define FTMIO_KEYIN_STORED  8000

/* The writer's process-wide mode: 0 asks, 1 selects database mode, 2 file mode; any other
   value leaves it. Returns the mode now in force (1 or 2). */
int ftmIO_isDBWrite(int mode);

/* Database mode: inserts the feature's row into the table (apostrophes of every text
   doubled, so every text reads back unchanged); a failed INSERT is logged as "ERROR:
   Couldn't export table '...'" with the driver's text and its status returned. Nothing is
   written, and 0 returned, for a missing feature or table name, a flagged feature and a
   non-group of a type outside 0 to 10. In file mode the dictionary writer writes
   ftmIO_buildRowLines itself, and this writes nothing. */
int ftmIO_exportFeature(const QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* tableName);
/* Writes the loaded tables (only the modified ones with onlyModified) back to their store, as
   ftm_exportAllTables does; nothing (0) unless a store is logged in and the user may edit
   features. The status of the last export. */
struct QXLIB_LINKEDLISTNODE;
int ftmIO_exportAllTables(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* forest, bool onlyModified,
                          bool askVersion);

/* Every node from root in walk order (root and its following siblings included); the
   first failing status, the walk stopping there. */
int ftmIO_exportFeatureList(QXLIB_SYMBOLOGYFEATURE* root, const wchar_t* tableName);

/* Progress shared by every writer and reader of rows (dictionary file, XML, database).
   The running count is gSettings.dialog.ftm.selected.iNumFeatures. The caller starts it
   with the total and its open completion bar (may be null), each row written or read
   steps it, and the caller ends it, which closes the bar. */
struct FTMIO_PROGRESS
{
    int       total;
    int       percent;     /* current */
    int       lastShown;   /* last percentage shown on the bar */
    MSDialog* bar;
};
const FTMIO_PROGRESS* ftmIO_getProgress();
void ftmIO_startProgress(int total, MSDialog* bar);
/* One more row: with a total above 1 the bar moves when the whole percentage grows. */
void ftmIO_stepProgress();
void ftmIO_endProgress();

/* One import of many rows under a root. Each row goes under the node whose id is its
   ParentId (ids of the rows given so far and of the tree as it was; the root when none),
   after that parent's last child, found through maps, so an import takes linear time; the
   tree is renumbered once, by ftmIO_endImport, which also frees the import (null: nothing).
   Begin gives null for a null root or no memory. importRow reads the row first
   (ftmIO_copyFeatureFromDB) and counts it in *counter (may be null); importRecord takes a
   feature read already, keeping its iId until the renumbering; importNode takes a record
   read into a block of the host's heap (dlmSystem_mdlMalloc) as the node itself, and frees
   it when it cannot. Null for a refused row, missing arguments or no memory. */
/* The range items of a row's Extra_Info, in their written order: key, check switch, range
   text, and whether only text, dimension and note features write it. */
struct FtmIORangeKey
{
    const char* key;
    Int32 QXLIB_SYMBOLOGYCHECKS::*check;
    char (QXLIB_SYMBOLOGYDIALOG::*value)[256];
    bool textOnly;
};
#define FTMIO_RANGE_KEYS      12
#define FTMIO_RANGE_KEYS_CELL 9   /* the cell scales' ranges start here */
extern const FtmIORangeKey ftmIO_rangeKeys[FTMIO_RANGE_KEYS];

struct FTMIO_IMPORT;
FTMIO_IMPORT* ftmIO_beginImport(QXLIB_SYMBOLOGYFEATURE* root);
QXLIB_SYMBOLOGYFEATURE* ftmIO_importRow(FTMIO_IMPORT* import, const MS_sqlda* row, int* counter);
QXLIB_SYMBOLOGYFEATURE* ftmIO_importRecord(FTMIO_IMPORT* import, const QXLIB_SYMBOLOGYFEATURE* record, int parentId);
QXLIB_SYMBOLOGYFEATURE* ftmIO_importNode(FTMIO_IMPORT* import, QXLIB_SYMBOLOGYFEATURE* node, int parentId);
void ftmIO_endImport(FTMIO_IMPORT* import);

/* One row as an import of its own: read, hung in and the tree renumbered. */
QXLIB_SYMBOLOGYFEATURE* ftmIO_importFeature(QXLIB_SYMBOLOGYFEATURE* root, const MS_sqlda* row, int* counter);

/* Whether a feature table of that name exists in the current store: the discipline
   folder's name.dict (dictionary) or name.xml in the native store; in the database store
   the table itself, or with dictionary the table list's entry. False when no store is
   logged in or the name cannot name a file. */
bool ftmIO_findTable(const char* name, bool dictionary);

/* The Special_Flags word of a feature's settings. */
UInt32 ftmIO_buildSpecialFlags(const QXLIB_SYMBOLOGYDIALOG* dialog);

/* The ElmType_Info text (user data, data fields, text-style overrides, hatch settings, model
   template: "KEY=value;" items) and
   the Extra_Info text (range, cko, props and tags sections); empty when nothing applies.
   A value or item that holds ";", a double quote, a blank at either end or its section's
   separator is written in double quotes with its own quotes doubled; the readers undo
   exactly that. */
int ftmIO_buildElmTypeInfo(std::string& out, const QXLIB_SYMBOLOGYFEATURE* feature);
int ftmIO_buildExtraInfo(std::string& out, const QXLIB_SYMBOLOGYFEATURE* feature);
/* Read those texts into the feature; keys they do not know are ignored, a key the range
   section does not know ends that section only. QX_ERROR for a missing argument. */
int ftmIO_parseElmTypeInfo(const wchar_t* text, QXLIB_SYMBOLOGYFEATURE* feature);
int ftmIO_parseExtraInfo(const wchar_t* text, QXLIB_SYMBOLOGYFEATURE* feature);

/* Cuts the key-in text, without its line breaks, into four pieces of at most 2000
   characters (empty beyond the text's end; what does not fit is dropped). A quote after a
   backslash is written with one more backslash, so that ftmIO_joinUserKeyinColumns gives
   back the text as it was. QX_ERROR for a missing argument. */
int ftmIO_buildUserKeyinColumns(const char* keyin, std::string pieces[4]);

/* The text as one line of a dictionary file: each line break inside it (a CR LF pair, a
   CR or a LF) becomes one blank, so that every later line stays where it is. */
std::string ftmIO_asOneLine(const std::string& text);

/* The fourteen lines of a feature in row order (8-bit, the record's bytes, a line break
   inside a text written as a blank); lines stays empty for a missing feature, a flagged
   one and a non-group of a type outside 0 to 10. */
void ftmIO_buildRowLines(const QXLIB_SYMBOLOGYFEATURE* feature, std::vector<std::string>& lines);

/* The joined key-in text of a row: a single UserKeyin column when present and not empty,
   else UserKeyin1 to 4 until the first missing one; each \" of a piece becomes " (one
   pass, left to right); a piece of exactly 253 characters not ending in a space is
   followed by one space. */
int ftmIO_joinUserKeyinColumns(const MS_sqlda* row, std::wstring& text);

/* Where the columns a row is read from stand in a row descriptor (-1: absent; the first of
   a name that stands twice), found once for the rows of a reader whose names do not
   change. */
enum FtmIOColumn
{
    FTMIO_COL_Feature, FTMIO_COL_Description, FTMIO_COL_Flags, FTMIO_COL_Type, FTMIO_COL_Id,
    FTMIO_COL_ParentId, FTMIO_COL_MatchTypes, FTMIO_COL_SpecialFlags, FTMIO_COL_ElmTypeInfo,
    FTMIO_COL_ExtraInfo, FTMIO_COL_UserKeyin, FTMIO_COL_UserKeyin1, FTMIO_COL_Count = FTMIO_COL_UserKeyin1 + 4
};
struct FtmIOColumns
{
    int at[FTMIO_COL_Count];
};
void ftmIO_findColumns(const MS_sqlda* row, FtmIOColumns& columns);

/* Rebuilds the feature from one row; the row's ParentId goes to *parentId (may be null).
   The two decimal texts, when both are given and differ, convert the key-in's decimals.
   QX_ERROR for missing arguments. */
int ftmIO_copyFeatureFromDB(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, int* parentId,
                            const wchar_t* decimalOfFile, const wchar_t* decimalNow);
/* The same into a record that is all zero (from dlmSystem_mdlCalloc): only what the row
   sets is written, a text with its terminator alone, so the record's pages that no field
   reaches stay untouched. keyin (may be null) gets the row's joined key-in text, empty for
   a group, so that a caller looking at it does not join it again. */
/* columns (may be null): the row's, found by ftmIO_findColumns. */
int ftmIO_fillFeatureFromDB(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, int* parentId,
                            const wchar_t* decimalOfFile, const wchar_t* decimalNow, std::wstring* keyin = nullptr,
                            const FtmIOColumns* columns = nullptr);

/* Row descriptors built by file readers: every column of type 1. */
int  fDict_allocSqlData(MS_sqlda* row, int count);
/* stores the pointers as given; the caller keeps them */
int  fDict_setSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index);
/* stores copies the descriptor owns */
int  fDict_allocSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index);
void fDict_freeSqlData(MS_sqlda* row, bool freeStrings);
