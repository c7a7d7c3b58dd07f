/* Design files, models, model references, reference attachments and work files. */
#pragma once
#include "DgnPlatform.h"

/* ---- design files ---- */
/* a new design file with the model "Default" (id 0) and the level "Default"; not yet saved */
StatusInt mdlDgnFileObj_create(DgnFileP* out, const MSWChar* path, bool threeD);
/* opens a design file; MDLERR_BADFILE for a corrupt one (hostTesting::dgnLastError says where) */
StatusInt mdlDgnFileObj_open(DgnFileP* out, const MSWChar* path, bool readOnly);
StatusInt mdlDgnFileObj_save(DgnFileP file);
/* file formats: saveAs with DGNFILE_FORMAT_Current keeps the file's own; DGNFILE_FORMAT_V7
   keeps the records as they are and marks the file as the old format (the stand-in's form
   of a version-7 file, e.g. a cell library of type-1 headers); DGNFILE_FORMAT_V8 drops the
   mark. A work file reports its format (DGNFILE_FORMAT_DWG is never reported). */
#define DGNFILE_FORMAT_Current 0
#define DGNFILE_FORMAT_V8      1
#define DGNFILE_FORMAT_DWG     2
#define DGNFILE_FORMAT_V7      7
StatusInt mdlDgnFileObj_saveAs(DgnFileP file, const MSWChar* path, int format);
void      mdlDgnFileObj_free(DgnFileP* file);
StatusInt mdlDgnFileObj_getFileName(MSWChar* out, int size, DgnFileP file);
bool      mdlDgnFileObj_isReadOnly(DgnFileP file);
StatusInt mdlDgnFileObj_createModel(ModelId* id, DgnFileP file, const MSWChar* name, int type, bool threeD, bool cell);
StatusInt mdlDgnFileObj_findModelIDByName(DgnFileP file, ModelId* id, const MSWChar* name);
ModelId   mdlDgnFileObj_getDefaultModelId(DgnFileP file);
StatusInt mdlDgnFileObj_setDefaultModelId(DgnFileP file, ModelId id);
/* loads a model of a file by id as a root model reference owned by the file */
StatusInt mdlDgnFileObj_loadModelById(DgnModelRefP* out, DgnFileP file, ModelId id);
DgnModelRefP mdlDgnFileObj_getDictionaryModel(DgnFileP file);
/* the model index: items in index order */
int                   mdlDgnFileObj_getModelCount(DgnFileP file);
const ModelIndexItem* mdlDgnFileObj_getModelItemByIndex(DgnFileP file, int index);
const ModelIndexItem* mdlDgnFileObj_getModelItemById(DgnFileP file, ModelId id);
ModelId   mdlModelItem_getModelID(const ModelIndexItem* item);
StatusInt mdlModelItem_getName(MSWChar* out, int size, const ModelIndexItem* item);
StatusInt mdlModelItem_getDescription(MSWChar* out, int size, const ModelIndexItem* item);
bool      mdlModelItem_isCell(const ModelIndexItem* item);
/* the cell type of a model (CELLTYPE_*); 0 for a null item */
#define CELLTYPE_Graphic 0
#define CELLTYPE_Point   7
int       mdlModelItem_getCellType(const ModelIndexItem* item);
int       mdlModelItem_getType(const ModelIndexItem* item);

/* file properties (summary and document-summary property sets); times are FILETIME values */
#define DGNPROP_Title    1
#define DGNPROP_Author   2
#define DGNPROP_Subject  3
#define DGNPROP_Keywords 4
#define DGNPROP_Comments 5
#define DGNPROP_Manager  6
#define DGNPROP_Company  7
StatusInt mdlDgnFileObj_getProperty(MSWChar* out, int size, DgnFileP file, int property);
StatusInt mdlDgnFileObj_setProperty(DgnFileP file, int property, const MSWChar* value);
StatusInt mdlDgnFileObj_getTimes(UInt64* created, UInt64* lastSaved, DgnFileP file);
/* The format a file was made from before the host opened it: DGNFILE_FORMAT_V7 for a file
   carrying the old-format mark, DGNFILE_FORMAT_DWG for DWG and DXF drawings (one value),
   DGNFILE_FORMAT_V8 otherwise; DGNFILE_FORMAT_INVALID for a null file. */
#define DGNFILE_FORMAT_INVALID (-1)
int       mdlDgnFileObj_getOriginalFormat(DgnFileP file);

/* named tables of a file: fonts, line styles, text styles, dimension styles, tag sets */
#define DGNTABLE_Font       1
#define DGNTABLE_LineStyle  2
#define DGNTABLE_TextStyle  3
#define DGNTABLE_DimStyle   4
#define DGNTABLE_TagSet     5
StatusInt mdlDgnFileObj_addTableEntry(DgnFileP file, int table, UInt32 id, const MSWChar* name, const void* data, UInt32 size);
StatusInt mdlDgnFileObj_getTableEntryName(MSWChar* out, int size, DgnFileP file, int table, UInt32 id);
StatusInt mdlDgnFileObj_findTableEntry(UInt32* id, DgnFileP file, int table, const MSWChar* name);
const void* mdlDgnFileObj_getTableEntryData(UInt32* size, DgnFileP file, int table, UInt32 id);
/* the name of a custom line style (its line-style table entry) of the model's file, cut to
   size - 1 characters; MDLERR_BADARG (empty name) when the file has no such style */
StatusInt mdlLineStyle_nameFromNumber(MSWChar* name, int size, Int32 style, DgnModelRefP model);
/* colour table: 256 entries of red, green, blue */
StatusInt mdlColor_getRGB(UInt8 rgb[3], DgnModelRefP model, UInt32 index);
StatusInt mdlColor_setRGB(DgnModelRefP model, UInt32 index, const UInt8 rgb[3]);

/* the session's DGN libraries in configured order; flags pick the kinds (1 and 33 both
   walk every library here). A non-zero callback result stops and is returned. */
typedef int (*DgnLibFunc)(const MSWChar* file, void* userData);
int       mdlDgnLib_traverse(int flags, DgnLibFunc func, void* userData);

/* ---- the active design file ----
   Element changes of the active file reach its file as they are made, as the host's
   default has it: a file whose elements were written since it was opened or saved is
   saved when it stops being active (another file opened, or closed). A read-only file
   is not written. */
StatusInt mdlSystem_newDesignFile(const MSWChar* path);
/* SUCCESS when the file opens as a design file; its open status otherwise. Nothing stays open. */
StatusInt mdlFile_checkDesignFile(const MSWChar* path);
StatusInt mdlSystem_newDesignFileAndModel(const MSWChar* path, const MSWChar* modelName);
/* makes an open file the active one (the session takes it over) */
StatusInt mdlSystem_setActiveDesignFile(DgnFileP file, ModelId model);
StatusInt mdlSystem_saveDesignFile();
void      mdlSystem_closeDesignFile();
DgnFileP  mdlDgnFileObj_getMasterFile();

/* ---- models and model references ---- */
struct ModelInfo
{
    MSWChar name[512];
    MSWChar description[512];
    int     type;
    bool    isCell;
    int     cellType;              /* of a cell model: CELLTYPE_Graphic or CELLTYPE_Point */
    bool    is3D;
    MSWChar masterLabel[32];
    MSWChar subLabel[32];
    double  uorPerSub;
    double  subPerMaster;
    DPoint3d globalOrigin;
    int     linearPrecision;       /* 100 + decimals (100 to 108), 200/300 ranges for fractions */
    bool    annotationScaleFlag;
    double  annotationScale;
};

DgnModelRefP mdlModelRef_getActive();
bool      mdlModelRef_isActiveModel(DgnModelRefP model);
StatusInt mdlModelRef_activateAndDisplay(DgnModelRefP model);
DgnModelP mdlModelRef_getDgnModel(DgnModelRefP model);
DgnFileP  mdlModelRef_getDgnFile(DgnModelRefP model);
ModelId   mdlModelRef_getModelID(DgnModelRefP model);
bool      mdlModelRef_is3D(DgnModelRefP model);
bool      mdlModelRef_isReference(DgnModelRefP model);
bool      mdlModelRef_isReadOnly(DgnModelRefP model);
bool      mdlModelRef_isSheet(DgnModelRefP model);
/* the model is its file's default model (by any reference to it); false for null */
bool      mdlModelRef_isDefault(DgnModelRefP model);
bool      mdlModelRef_areSame(DgnModelRefP a, DgnModelRefP b);
DgnModelRefP mdlModelRef_getParent(DgnModelRefP model);
StatusInt mdlModelRef_getModelName(DgnModelRefP model, MSWChar* out, int size);
/* A name the host accepts for a model: 1 to 511 characters, no control character, none of
   \ / : * ? " < > |, and no blank at either end. */
bool      mdlModelRef_isValidModelName(const MSWChar* name);
#define MDLERR_INVALIDMODELNAME (-758)
/* Renames the model. MDLERR_BADARG for a null argument, MDLERR_INVALIDMODELNAME for a name
   mdlModelRef_isValidModelName refuses, MDLERR_FILEEXISTS when another model of the file has
   it (case ignored), MDLERR_READONLY for a reference or a read-only file. */
StatusInt mdlModelRef_setModelName(DgnModelRefP model, const MSWChar* name);
StatusInt mdlModelRef_getFileName(DgnModelRefP model, MSWChar* out, int size);
/* "logical, file.ext, model" for a reference with a logical name, else "file.ext, model" */
StatusInt mdlModelRef_getDisplayName(DgnModelRefP model, MSWChar* out, int size);
StatusInt mdlModelRef_getModelInfo(ModelInfo* out, DgnModelRefP model);
StatusInt mdlModelRef_setModelInfo(DgnModelRefP model, const ModelInfo* info);
double    mdlModelRef_getUorPerMaster(DgnModelRefP model);
double    mdlModelRef_getEffectiveAnnotationScale(DgnModelRefP model);
/* model flags: 38 = the model uses an annotation scale (1) or not (0); other flags read 0 */
int       mdlModelRef_getModelFlag(DgnModelRefP model, int flag);
/* the model's global origin in storage units; MDLERR_BADARG without a model */
StatusInt mdlModelRef_getGlobalOrigin(DgnModelRefP model, DPoint3d* out);
/* a root reference to a model of a file, to be freed with mdlModelRef_freeWorking */
StatusInt mdlModelRef_createWorking(DgnModelRefP* out, DgnFileP file, ModelId id, bool fillCache, bool loadRefs);
StatusInt mdlModelRef_createWorkingByName(DgnModelRefP* out, DgnFileP file, const MSWChar* name, bool fillCache,
                                          bool loadRefs);
void      mdlModelRef_freeWorking(DgnModelRefP model);

/* ---- reference attachments ---- */
#define REFERENCE_FILENAME       7
#define REFERENCE_LOGICAL        9
#define REFERENCE_DESCRIPTION    13
#define REFERENCE_SCALE          23
#define REFERENCE_ATTACHKEY      28
#define REFERENCE_MODELNAME      31
#define REFERENCE_ATTACHNAME     40
#define REFERENCE_FOUNDFILENAME  41
#define REFERENCE_ATTACHMETHOD   73
/* boolean parameters: the attachment is displayed; its file was not found */
#define REFERENCE_DISPLAY        3
#define REFERENCE_FILENOTFOUND   78
/* attaches a model of another design file to a root model; the new reference */
StatusInt mdlRefFile_attach(DgnModelRefP* out, DgnModelRefP parent, const MSWChar* file, const MSWChar* model,
                            const MSWChar* logical, const MSWChar* description, double scale, int method);
/* Detaches a reference: the applications' detach callbacks see it first (with its file
   name); the reference is invalid afterwards. MDLERR_BADARG for what is no attachment. */
StatusInt mdlRefFile_detach(DgnModelRefP ref);
/* Changes an attachment's scale (above 0); the applications' modify callbacks get the old
   attachment, valid only during the call, and the new one. MDLERR_BADARG otherwise. */
StatusInt mdlRefFile_setScale(DgnModelRefP ref, double scale);
StatusInt mdlRefFile_getStringParameters(MSWChar* out, int size, int param, DgnModelRefP ref);
/* the string parameters as the host's counted-text form; here the same texts */
StatusInt mdlRefFile_getCMTStringParameters(MSWChar* out, int size, int param, DgnModelRefP ref);
StatusInt mdlRefFile_getIntegerParameters(int* out, int param, DgnModelRefP ref);
StatusInt mdlRefFile_getInt64Parameters(Int64* out, int param, DgnModelRefP ref);
StatusInt mdlRefFile_getDoubleParameters(double* out, int param, DgnModelRefP ref);
StatusInt mdlRefFile_getBooleanParameters(bool* out, int param, DgnModelRefP ref);
/* Maps the reference's storage coordinates to its parent's: the attachment scale times the
   parent's storage units per master unit over the reference's. MDLERR_BADARG for no output
   or a model that is not an attachment, MDLERR_NOTFOUND when its file was not found. */
StatusInt mdlRefFile_getTransform(Transform* out, DgnModelRefP ref);

/* iteration types: 1 the model, 2 its direct references, 3 its loaded references,
   6 every reference at any depth, 7 the model and every reference; depth -1 = every level,
   0 = direct references only */
#define MRITERATE_Root           1
#define MRITERATE_PrimaryChildRefs 2
#define MRITERATE_LoadedRefs     3
#define MRITERATE_ChildRefs      6
#define MRITERATE_RootAndChildRefs 7
StatusInt    mdlModelRefIterator_create(ModelRefIteratorP* out, DgnModelRefP model, int type, int depth);
DgnModelRefP mdlModelRefIterator_getFirst(ModelRefIteratorP it);
DgnModelRefP mdlModelRefIterator_getNext(ModelRefIteratorP it);
void         mdlModelRefIterator_free(ModelRefIteratorP* it);

/* ---- work files: another design file read by position without making it active ---- */
StatusInt mdlWorkDgn_openFile(DgnModelRefP* model, int* format, bool* isReadOnly, const MSWChar* file,
                              MSWChar* fullName, bool readOnly);
/* *format DGNFILE_FORMAT_V8 or DGNFILE_FORMAT_V7 */
/* reads the element at a position; *next the next element's position (0 at the end) */
StatusInt mdlWorkDgn_read(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, UInt32* next);
StatusInt mdlWorkDgn_closeFile(DgnModelRefP model);
