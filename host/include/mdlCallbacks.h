/* Event callbacks: the host calls an application's functions when design files open and
   close, elements are written, references come and go, models and levels change, an
   undo finishes, key-ins are typed and the application unloads. Set... keeps one function
   per application (a null function removes it); Add... adds one. An application's
   callbacks go when it unloads. */
#pragma once
#include "mdlTypes.h"
#include "DgnPlatform.h"

/* Actions of the element-written callback and its results. */
#define ELMDSCR_TO_FILE_APPEND  1
#define ELMDSCR_TO_FILE_DELETE  2
#define ELMDSCR_TO_FILE_REPLACE 3
#define ELMDSCR_TO_FILE_PROCEED 0
#define ELMDSCR_TO_FILE_CANCEL  1
#define ELMDSCR_TO_FILE_USE_OUT 2

/* Reasons of the design-file callback. */
#define SYSTEM_NEWFILE_CLOSE    0
#define SYSTEM_NEWFILE_COMPLETE 1

/* Change types of the model and level callbacks. */
#define MODEL_CHANGE_ACTIVE     5   /* another model became the active one */
#define LEVEL_CHANGE_ATTRIBUTE  1   /* name, code, description, symbology or display */
#define LEVEL_CHANGE_CREATE     2
#define LEVEL_CHANGE_DELETE     3

/* Change-track actions. */
#define CHANGE_TRACK_ACTION_Delete 2
#define CHANGE_TRACK_ACTION_Modify 3
#define CHANGE_TRACK_ACTION_Add    4

/* An input-queue element as the monitor sees it; the fields of its kind are set, the
   others are zero. */
struct Inputq_element
{
    int      hdrType;      /* the kind of input (INPUTQ_*) */
    int      source;       /* INPUTQ_COMMAND: where the command came from (the host's source code) */
    UInt64   cmdNumber;    /* INPUTQ_COMMAND */
    MSWChar  taskId[32];   /* INPUTQ_COMMAND: the application owning the number (empty: the host) */
    MSWChar  text[512];    /* INPUTQ_KEYIN: the key-in; INPUTQ_COMMAND: the command's unparsed text */
    DPoint3d point;        /* INPUTQ_DATAPNT: in UORs of the active model */
    int      view;         /* INPUTQ_DATAPNT: the view index, 0 for view 1 */
};

#define INPUTQ_KEYIN   507
#define INPUTQ_DATAPNT 512
#define INPUTQ_RESET   515
#define INPUTQ_COMMAND 550
/* the monitor sees every kind of input */
#define MONITOR_FILTER_ALL 3

struct ChangeTrackInfo
{
    int          action;      /* CHANGE_TRACK_ACTION_... */
    DgnModelRefP model;
    UInt32       filePos;
};

class SystemCallback
{
public:
    typedef bool (*UnloadProgramFunc)(int reason);
    typedef void (*ReloadProgramFunc)();
    typedef void (*NewDesignFileFunc)(const MSWChar* fileName, int reason);
    typedef void (*FenceChangedFunc)();
    /* Before an element descriptor is written: ELMDSCR_TO_FILE_PROCEED, _CANCEL, or _USE_OUT
       with a new descriptor in *outDscr that the host writes instead and frees. */
    typedef int  (*ElmDscrToFileFunc)(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr,
                                      MSElementDescr* oldDscr, MSElementDescr** outDscr);
    typedef void (*ColorMapChangeFunc)();
    typedef int  (*ReferenceAttachedFunc)(DgnModelRefP model);
    typedef int  (*ReferenceDetachedFunc)(DgnModelRefP model, const MSWChar* fileName);
    typedef int  (*ReferenceModifiedFunc)(DgnModelRefP oldAttachment, DgnModelRefP attachment);
    typedef void (*ModelChangeFunc)(DgnModelRefP model, int changeType);
    typedef void (*LevelChangeFunc)(DgnModelRefP model, UInt32 levelId, int changeType);
    typedef void (*WorkspaceChangedFunc)();
    typedef void (*DgnCacheFillFunc)(DgnModelRefP model);
    typedef int  (*CompressDgnFileFunc)(const MSWChar* fileName, int compressType);
    typedef void (*SymbologyChangedFunc)();

    static void SetUnloadProgramFunction(UnloadProgramFunc func);
    static void SetReloadProgramFunction(ReloadProgramFunc func);
    static void SetNewDesignFileFunction(NewDesignFileFunc func);
    static void SetFenceChangedFunction(FenceChangedFunc func);
    static void SetElmDscrToFileFunction(ElmDscrToFileFunc func);
    static void SetColorMapChangeFunction(ColorMapChangeFunc func);
    static void SetReferenceAttachedFunction(ReferenceAttachedFunc func);
    static void SetReferenceDetachedFunction(ReferenceDetachedFunc func);
    static void SetReferenceModifiedFunction(ReferenceModifiedFunc func);
    static void SetModelChangeFunction(ModelChangeFunc func);
    static void SetLevelChangeFunction(LevelChangeFunc func);
    static void SetWorkspaceChangedFunction(WorkspaceChangedFunc func);
    static void SetDgnCacheFillFunction(DgnCacheFillFunc func);
    static void SetDgnCacheFilledFunction(DgnCacheFillFunc func);
    static void SetCompressDgnFileFunction(CompressDgnFileFunc func);
    static void SetSymbologyChangedFunction(SymbologyChangedFunc func);
};

class InputCallback
{
public:
    /* 0 lets the key-in run; anything else swallows it. */
    typedef int (*PreprocessKeyinFunc)(const MSWChar* keyin);
    typedef int (*MonitorFunc)(const Inputq_element* element);
    static void SetPreprocessKeyinFunction(PreprocessKeyinFunc func);
    static void SetMonitorFunction(MonitorFunc func, int filter);
    /* what the current application has installed (null: none) */
    static PreprocessKeyinFunc GetPreprocessKeyinFunction();
    static MonitorFunc         GetMonitorFunction(int* filter);
};

class ChangeTrackCallback
{
public:
    typedef void (*UndoRedoFinishedFunc)(bool isUndo);
    typedef void (*ChangedFunc)(MSElementDescr* newDscr, MSElementDescr* oldDscr, const ChangeTrackInfo* info, bool* cantBeUndone);
    static StatusInt AddUndoRedoFinishedFunction(UndoRedoFinishedFunc func);
    static StatusInt AddChangedFunction(ChangedFunc func);
};
