/* The report's design-file list: the design-file models a report runs over and, under each,
   the references it attaches. A host string list of two members per row (display name,
   level text) with 8 info fields per member; the row's fields are on its first member:

     field 1  colour descriptor of a reference row (palette colour 4 flagged, else 1)
     field 2  row kind: REPORTFILE_ROW_DESIGN or REPORTFILE_ROW_REFERENCE
     field 3  indent: 0 for a design file; its master's + 20 x (nest level + 1)
     field 4  master row: -1 for a design file, else the row of its design file
     field 5  reference attachment id (-1 for a design file); field 6 the same

   Every reference row follows its master's row, before the next design-file row;
   reportFile_fixStringListRows restores field 4 after rows were moved or removed.
   Design-file display names are unique (case ignored).
   Statuses: QX_SUCCESS (0), QX_ERROR, or a failing host call's status. */
#pragma once
#include <string>
#include "DgnPlatform.h"
#include "mdlStringList.h"
#include "qxTypes.h"

struct MSDialog;
struct RawItemHdr;

#define REPORTFILE_ROW_DESIGN      38806
#define REPORTFILE_ROW_REFERENCE   38805
#define REPORTFILE_INFO_FIELDS     8
#define REPORTFILE_MEMBERS_PER_ROW 2

#define REPORTFILE_FIELD_COLOUR  1
#define REPORTFILE_FIELD_KIND    2
#define REPORTFILE_FIELD_INDENT  3
#define REPORTFILE_FIELD_MASTER  4
#define REPORTFILE_FIELD_ATTACH  5
#define REPORTFILE_FIELD_ATTACH2 6

/* Model-adding modes (gSettings.dialog.report.iAddAllModels). */
#define REPORTFILE_MODELS_ASK       0   /* the model picker (6 as well) */
#define REPORTFILE_MODELS_ALL       1
#define REPORTFILE_MODELS_AS_NAMED  2   /* one row; without a model the default model */
#define REPORTFILE_MODELS_DESIGN    3
#define REPORTFILE_MODELS_SHEET     4
#define REPORTFILE_MODELS_BORDER    5   /* models that reference a border sheet */
#define REPORTFILE_MODELS_CALLER    7   /* the model the caller names, else every model */

/* The command that finds a row's references after the current command. */
#define REPORTFILE_CMD_FINDREFS 0x0316050500000000ULL

/* ---- the report's list (the one the dialog, report jobs and batch runs share) ---- */

/* The list, or null when none was made yet. */
StringListP reportFile_getList();
/* The list, made empty when there was none; null only when the host cannot make one. */
StringListP reportFile_createList();
/* Puts list in place of the report's list (null: no list), destroying the previous one
   unless it is the same. */
void        reportFile_setList(StringListP list);
void        reportFile_destroyList();

/* Rows of a list (members / 2); 0 for null. */
int reportFile_numRows(StringListP list);
/* One row's display name, level text and fields (each out may be null; texts are pointers
   into the list, valid until it changes). QX_ERROR for a row outside the list. */
int reportFile_getRow(StringListP list, int row, const MSWChar** displayName, const MSWChar** levels, Int64* kind,
                      Int64* masterRow, Int64* attachId);

/* ---- adding ---- */

/* Adds one design-file model row: file with model (none: the row names the file alone),
   levels (empty or null: made from the conform level settings for the active model).
   A display name already among the design-file rows adds nothing (0, *outRow -1). With
   findRefs the command REPORTFILE_CMD_FINDREFS is queued with the display name. In mode 5
   the references are found at once (nestLevel, ignoredRefs, missingRefs) and the row is
   kept only when one of them matched borderList (_QUILLMARSH_BORDERSHEETS); otherwise it
   is removed with its references and 0 returned with *outRow -1. outRow (may be null): the
   new row; count (may be null) grows by one per row kept. QX_ERROR for a null list or file. */
int reportFile_insertDgnFileByDgnAndModel(StringListP list, const MSWChar* file, const MSWChar* model,
                                          const MSWChar* levels, bool findRefs, int nestLevel,
                                          const MSWChar* ignoredRefs, int mode, const MSWChar* borderList,
                                          int* outRow, int* count, std::wstring* missingRefs);

/* Adds the models of one design file by mode (see above). A file that is no readable CAD
   file, a version 7 cell library or an unknown format is reported and skipped (QX_ERROR).
   Modes 0 and 6 ask with the model picker in a graphical run (Cancel: QX_ERROR, nothing
   added); a non-graphical run adds the default model and logs that the mode needs a user.
   outRow (may be null): the first row added. */
int reportFile_insertDgnFile(StringListP list, const MSWChar* file, const MSWChar* model, const MSWChar* levels,
                             int mode, bool findRefs, int* outRow, const MSWChar* ignoredRefs,
                             std::wstring* missingRefs);

/* "file, model" goes to reportFile_insertDgnFileByDgnAndModel; a name without a model to
   reportFile_insertDgnFile with the report's mode. */
int reportFile_insertDgnFileByDisplayName(StringListP list, const MSWChar* displayName, const MSWChar* levels,
                                          int* outRow, bool findRefs, int* count, const MSWChar* ignoredRefs,
                                          std::wstring* missingRefs);

/* A file ("file" or "file, model"), a folder (its sub-folders first, then its files, each
   recursively) or a wildcard pattern (every CAD file it matches). References are asked for
   by _QUILLMARSH_REPORT_AUTOGETREFS. masterRow is not used: rows are appended. QX_ERROR
   when nothing matched or for a null list or name. */
int reportFile_addFileOrDirToStringList(StringListP list, const MSWChar* name, const MSWChar* levels, int* outRow,
                                        int masterRow, int* count, const MSWChar* ignoredRefs,
                                        std::wstring* missingRefs);

/* ---- references ---- */

/* Adds a reference row under masterRow, after the rows *count says were added for it in
   this pass (count grows). An existing row of that master with the same attachment id and
   level text (case ignored) is kept instead, unless references are clipped. The display
   name (null: built from fileName and logicalName) is the row's text; nestLevel counts
   from 0 for a direct attachment. */
int reportFile_insertRefFile(StringListP list, int masterRow, int* count, bool flagged, const MSWChar* fileName,
                             const MSWChar* logicalName, const MSWChar* levels, Int64 attachId, int nestLevel,
                             const MSWChar* displayName);

/* Opens the file and model when not active and walks every reference of the model. A
   reference within nestLevel (negative: any depth; 1: direct attachments only), displayed
   (or with iAddUndisplayedRefs or watermarkOpts.iCertifyRefFiles), of a supported kind,
   and not in ignoredRefs is inserted (with insert) under masterRow; one whose file was not
   found is added to missingRefs. In mode 5 a reference named in borderList sets
   *matchFlag. outCount (may be null): references inserted. The open's status (after its
   warning) when the file does not open. */
int reportFile_getRefsByDgnAndModel(StringListP list, const MSWChar* file, const MSWChar* model, int masterRow,
                                    int nestLevel, int* outCount, bool insert, int mode, bool* matchFlag,
                                    const MSWChar* borderList, const MSWChar* ignoredRefs, std::wstring* missingRefs);
/* The same for a "file, model" display name. */
int reportFile_getRefsByDisplayName(StringListP list, const MSWChar* displayName, int masterRow, int nestLevel,
                                    int* outCount, const MSWChar* ignoredRefs, std::wstring* missingRefs);

/* Deletes every reference row of the master. */
int reportFile_removeRefsByMasterRow(StringListP list, int masterRow);
/* Reference rows from a member index on whose master is masterRow. */
int reportFile_countRefsByMasterRow(StringListP list, long fromMember, int masterRow);
/* Sets field 4 of every reference row to the nearest design-file row above it. */
int reportFile_fixStringListRows(StringListP list);

/* ---- the list of one model ---- */

/* When the report has no list: makes it from the model's file (the report's mode, the
   model named; levels from the conform level settings) and, with
   _QUILLMARSH_REPORT_AUTOGETREFS, the references of each design-file row found at once
   (_QUILLMARSH_REPORT_REFS_NESTLEVEL, _QUILLMARSH_REPORT_IGNORED_REFFILES); missing
   references are shown (box -119, -120 beyond 200 characters). With a dialog and its list
   box the list is shown there from row 0 and the dialog refreshed. QX_ERROR without a list
   and without a model, or the adding's status when nothing was added. */
int reportHooks_initModelStringList(MSDialog* dialog, RawItemHdr* listBox, DgnModelRefP model);

/* ---- names and folders ---- */

/* The file and model of a list row's display name "file, model" (file: 257, model: 512
   characters): a path that holds a comma is found by the existing file it names (as a job
   file's rows are read); otherwise the parser's split at the first comma. A display name
   that names no existing file that way (a reference row with its logical name) is split by
   qxDgnFile_parseDisplayName. */
void reportFile_splitDisplayName(const MSWChar* displayName, wchar_t* file, wchar_t* model);

/* The row name of a display name by the design-file name option (0 to 9, see the report
   options); model and logical name (each may be null; 512 and 22 characters) are copied
   out. out holds MAXFILELENGTH characters. QX_ERROR for another option, a null argument, or
   a name option 4 builds longer than a display name holds (the caller keeps the row's text). */
int reportFile_formatDesignFileName(MSWChar* out, MSWChar* outModel, MSWChar* outLogical, const MSWChar* displayName,
                                    int option);

/* Asks for the name of a new report output folder (name: 512 characters, the proposal in,
   the name out) until it is valid as a file name, then makes it in the report disciplines
   folder (with discipline: copying that discipline's configuration file). noFolderYet
   says so in the prompt. QX_ERROR on Cancel; else the creation's status. */
int reportFile_createNewDiscipline(MSWChar* name, const MSWChar* discipline, bool noFolderYet);
