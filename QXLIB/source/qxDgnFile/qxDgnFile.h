/* Design files and models: units and their display accuracy. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* storage units per master unit of the active model */
double qxDgnFile_getUors();
/* the whole part of the decimal logarithm of qxDgnFile_getUors (0 without units) */
int    qxDgnFile_getNumDecPlaces();
/* Fills what is asked: the labels (at most 31 characters, empty when unreadable) and the
   two factors (1 when unreadable). The status of the model's unit lookup. */
int    qxDgnFile_getUnits(WChar* masterLabel, WChar* subLabel, double* uorPerSub, double* subPerMaster,
                          DgnModelRefP model, int unused = 0);
/* storage units per sub unit times sub units per master unit; 0 when unreadable */
double qxDgnFile_getUnitsByModel(DgnModelRefP model);
/* the active model's linear precision as decimal places: code c gives c - 100, c - 200
   or c - 300 (100 to 199, 200 to 299, 300 to 308); 4 for other codes or no model */
int    qxDgnFile_getUnitsAccuracy();
/* 0 to 7 places set the active model's linear precision to 100 + places; else nothing */
void   qxDgnFile_setUnitsAccuracy(int places);

/* Calls the callback for every model of the cell library's index that loads (with cellsOnly
   only for cells): file, library, item, running count, the further arguments. A non-zero
   result stops the walk and is returned; QX_ERROR for an empty path, a file that does not
   open or one without models. With reportError a failure shows a box naming the file. */
typedef int (*QXDGNFILE_CellFunc)(const wchar_t* file, DgnFileP library, const ModelIndexItem* item, int index,
                                  va_list args);
int    qxDgnFile_processCells(QXDGNFILE_CellFunc callback, const wchar_t* file, bool reportError, bool cellsOnly, ...);

/* the number of models of a cell library with a name, an id above 0 and the cell mark
   (with cellsOnly only cells are walked); no box. QX_ERROR for a missing argument. */
int    qxDgnFile_countCells(unsigned* count, const wchar_t* file, bool cellsOnly);

/* ---- names (qxDgnFileNames.cpp) ---- */
#define QXDGNFILE_DISPLAYNAME_SIZE 864
#define QXDGNFILE_FILENAME_SIZE    256
#define QXDGNFILE_MODELNAME_SIZE   512
#define QXDGNFILE_LOGICAL_SIZE     22

DgnModelRefP qxDgnFile_getActiveModel();
/* the active file's full path or its name and extension; QX_ERROR for a null buffer */
int    qxDgnFile_getActiveDgnName(wchar_t* out, bool fullPath);
/* the file is the active one (full path, or name and extension alone, any case) and the
   model is empty or the active model's (any case) */
bool   qxDgnFile_isActive(const wchar_t* file, const wchar_t* model);
/* the active model's name equals it exactly */
bool   qxDgnFile_isModelActive(const wchar_t* model);
bool   qxDgnFile_isActiveModel(DgnModelRefP model);
bool   qxDgnFile_isRefModel(DgnModelRefP model);
bool   qxDgnFile_isSheetModel(DgnModelRefP model);
bool   qxDgnFile_is3D(DgnModelRefP model);
bool   qxDgnFile_modelsAreSame(DgnModelRefP a, DgnModelRefP b);
bool   qxDgnFile_isValid(DgnModelRefP model);
/* out (256): the model's file; a reference tries its attachment's file names in turn */
int    qxDgnFile_getFileNameFromModel(wchar_t* out, DgnModelRefP model);
int    qxDgnFile_getFileNameFromDgnFileObjP(wchar_t* out, DgnFileP file);
/* file (256) and model (512) names; a reference without a loaded model names the
   attachment's model. QX_ERROR, file emptied, when the file cannot be named (the model's
   name is still written) */
int    qxDgnFile_getFileNameAndModelName(wchar_t* file, wchar_t* model, DgnModelRefP ref);
int    qxDgnFile_getModelDescription(wchar_t* out, DgnModelRefP model);
/* "the master model" or "reference model '<display name>'" */
int    qxDgnFile_getModelNameBySlot(wchar_t* out, DgnModelRefP model);
ModelId qxDgnFile_getModelID(DgnModelRefP model);
const ModelIndexItem* qxDgnFile_getModelItemById(DgnFileP file, ModelId id);
UInt32 qxDgnFile_getEOF(DgnModelRefP model);
/* "prefix, file, model", "file, model" or "file"; the separator (", " when null) is cut to
   7 characters; a part holding a comma, a quote, a separator character or outer blanks is
   written in double quotes with inner ones doubled; nothing is written for a null file.
   0; QX_ERROR, out emptied, when the name does not fit QXDGNFILE_DISPLAYNAME_SIZE
   characters with the terminator. */
int    qxDgnFile_buildDisplayName(wchar_t* out, const wchar_t* file, const wchar_t* model, const wchar_t* prefix,
                                  const wchar_t* separator, bool fullPath);
int    qxDgnFile_getDisplayName(wchar_t* out, DgnModelRefP model, bool fullPath, bool withLogicalName);
/* "logical, file, model" or "file, model" or "file" back into its parts, quoted parts
   whole, into logical (22), file (257) and model (512), each may be null; 0; QX_ERROR, the
   outputs empty, for a null or over-long name, an empty first part or a part its output
   cannot hold whole */
int    qxDgnFile_parseDisplayName(const wchar_t* displayName, wchar_t* file, wchar_t* model, wchar_t* logical);
/* "file, model" at the first comma outside quotes, blanks around the parts dropped (file at
   most 255 characters, model 511); a part in double quotes is read whole, doubled quotes as
   one; without a comma the whole text is the file. QX_ERROR for a null text. */
int    qxDgnFile_splitFileNameModelName(const wchar_t* text, wchar_t* file, wchar_t* model);
/* "file" or "file,model" named by a ";" list of "file" or "file,model" patterns */
bool   qxDgnFile_isFileNameModelNameInList(const wchar_t* name, const wchar_t* list, int level);

/* ---- units, positions, progress, scan period, annotation scale (qxDgnFileUnits.cpp) ---- */
double qxDgnFile_getUorsByModelRef(DgnModelRefP model);
int    qxDgnFile_UORToMasterByModel(DPoint3d* out, const DPoint3d* in, DgnModelRefP model);
int    qxDgnFile_masterToUORByModel(DPoint3d* out, const DPoint3d* in, DgnModelRefP model);
int    qxDgnFile_UORToMasterPoint(DPoint3d* out, const DPoint3d* in);
int    qxDgnFile_masterToUORPoint(DPoint3d* out, const DPoint3d* in);
int    qxDgnFile_getGlobalOrigin(DPoint3d* out, DgnModelRefP model, int unused = 0);
int    qxDgnFile_getGraphicElmPos(DgnModelRefP model, unsigned* start, unsigned* end);
/* percent of [start, end] that position has passed: 0 before, 100 after, 0 for an empty range */
unsigned qxDgnFile_getFilePercProgress(unsigned position, unsigned start, unsigned end);
/* operator 0 "Or" (selector 0 the earlier period, else the later), 1 "And", 2 "Until" */
bool   qxDgnFile_isWithinScanPeriod(double t, double start1, double end1, double start2, double end2,
                                    bool secondActive, bool firstOnly, int op, int selector);
/* 1 when the model has no annotation scale, else its effective scale; 0 for null.
   Without keepLock the annotation-scale lock is on during the call. */
double qxDgnFile_getAnnotationScale(DgnModelRefP model, bool keepLock);
int    qxDgnFile_setAnnotationScale(DgnModelRefP model, double scale);
int    qxDgnFile_removeAnnotationScale(DgnModelRefP model);

/* ---- models, files and walks (qxDgnFileModels.cpp) ---- */
bool   qxDgnFile_isDefaultModel(DgnModelRefP model);
DgnModelRefP qxDgnFile_getDefaultModel(DgnModelRefP model);
/* out (512) the default model of a file that need not be open; always QX_SUCCESS */
int    qxDgnFile_getDefaultModelName(const wchar_t* file, wchar_t* out);
int    qxDgnFile_activateModelByName(const wchar_t* model);
/* Opens the file (unless it is the active one) and, when a model is named and not active,
   activates it: 0, the host's status, QX_ERROR for a null file or a model name longer than
   QXDGNFILE_MODELNAME_SIZE - 1 (nothing is opened). */
int    qxDgnFile_openDesignAndModel(const wchar_t* file, const wchar_t* model);
int    qxDgnFile_saveAs(const wchar_t* file, DgnModelRefP model, int format);
int    qxDgnFile_storeGraphicGroup();
/* a DGN library of exactly that name and extension is configured */
bool   qxDgnFile_dgnLibExists(const wchar_t* file);
typedef int (*QXDGNFILE_DgnLibFunc)(const wchar_t* file, void* userData);
int    qxDgnFile_iterateDgnLibs(int unused, QXDGNFILE_DgnLibFunc callback, void* userData);

/* The walks hand the further arguments on as one list; a non-zero callback result stops
   and is returned; QX_ERROR when nothing was visited. */
typedef int (*QXDGNFILE_ModelFunc)(const ModelIndexItem* item, DgnModelRefP model, va_list args);
typedef int (*QXDGNFILE_ModelIndexFunc)(const ModelIndexItem* item, int index, va_list args);
typedef int (*QXDGNFILE_RefFunc)(DgnModelRefP model, va_list args);
/* every model of the reference's file, each through a working reference freed after its call */
int    qxDgnFile_processModels(QXDGNFILE_ModelFunc callback, DgnModelRefP model, ...);
int    qxDgnFile_processModelsByActiveDgn(QXDGNFILE_ModelIndexFunc callback, bool cellsOnly, ...);
/* kind 1 the model, 2 loaded references, 3 direct references, 5 the model and every
   reference, other every reference */
int    qxDgnFile_processRefModels(QXDGNFILE_RefFunc callback, DgnModelRefP model, int kind, ...);
int    qxDgnFile_processRefModelsExt(QXDGNFILE_RefFunc callback, DgnModelRefP model, int kind, unsigned depth, ...);
/* the first reference below root (null: the active model) with that display name (any case)
   and, when attachmentKey is not 0, that attachment key */
DgnModelRefP qxDgnFile_findModel(DgnModelRefP root, const wchar_t* displayName, unsigned attachmentKey);

/* ---- reference attachments (qxRefFile.cpp): the host's parameter lookups and status ---- */
int    qxRefFile_getBooleanParams(bool* out, int param, DgnModelRefP ref);
int    qxRefFile_getIntegerParams(int* out, int param, DgnModelRefP ref);
int    qxRefFile_getInt64Params(Int64* out, int param, DgnModelRefP ref);
int    qxRefFile_getDoubleParams(double* out, int param, DgnModelRefP ref);
int    qxRefFile_getStringParams(wchar_t* out, int size, int param, DgnModelRefP ref);
int    qxRefFile_getCMTStringParams(wchar_t* out, int size, int param, DgnModelRefP ref);
/* 0 for the master model and a direct attachment, one more per further nesting level */
int    qxRefFile_getNestLevel(DgnModelRefP ref);
/* a reference's attachment method; 0 for anything else */
int    qxDgnFile_getRefAttachmentMethod(DgnModelRefP ref);
/* the host has none of these: 0, 0 and QX_ERROR */
int    qxDgnFile_getRefDisplayType(DgnModelRefP ref);
int    qxRefFile_getHiddenLineCacheMethod(DgnModelRefP ref);
#if QM_HOST_V8I
/* the display name of the model's geographic coordinates (256 bytes); flag asks for
   the primary one; QX_ERROR for a null output, and as msapiDgnFile_getProjectionName */
int    qxDgnFile_getProjectionName(char* out, DgnModelRefP ref, bool flag);
#else
int    qxDgnFile_getProjectionName(wchar_t* out, DgnModelRefP ref);
#endif

/* ---- work files: design files read without opening them (qxWorkDgn.cpp) ---- */
/* outputs cleared, then the host's open and its status */
int    qxWorkDgn_openFile(DgnModelRefP* model, int* format, int unused, bool* isReadOnly, const wchar_t* file,
                          wchar_t* fullName, bool readOnly);
/* the element at a file position and the next position; the host's status */
int    qxWorkDgn_read(MSElementDescr** out, unsigned position, int unused, DgnModelRefP model, unsigned* next,
                      bool unused2 = false);
int    qxWorkDgn_closeFile(int unused, DgnModelRefP model);
