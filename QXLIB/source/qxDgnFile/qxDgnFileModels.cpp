/*
 * Finds, opens, activates and saves design models and files, and walks the models, references and
 * libraries around them. The walks share one pattern: the result starts as an error, each visited
 * item sets it through the callback, and the first non-zero result ends the loop. Working
 * references, iterators and work files obtained here are released before the function returns, on
 * the stopped path too.
 */
#include <cwchar>
#include <wchar.h>
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTypes.h"
#include "modelIndexItem.h"
#include "qxDgnFile.h"
#include "qxDgnFileInternal.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "winCrt.h"

bool qxDgnFile_isDefaultModel(DgnModelRefP model)
{
    if (!model)
        return false;
    DgnFileP master = mdlDgnFileObj_getMasterFile();
    // A reference is refused even if its file and model id would match the master file's default
    // model.
    if (!master || mdlModelRef_getDgnFile(model) != master || mdlModelRef_isReference(model))
        return false;
    return mdlModelRef_getModelID(model) == mdlDgnFileObj_getDefaultModelId(master);
}

DgnModelRefP qxDgnFile_getDefaultModel(DgnModelRefP model)
{
    DgnFileP file = mdlModelRef_getDgnFile(model);
    DgnModelRefP root = nullptr;
    if (!file || mdlDgnFileObj_loadModelById(&root, file, mdlDgnFileObj_getDefaultModelId(file)) != SUCCESS)
        return nullptr;
    return root;
}

// The status never tells a failure; an empty name is the only sign that the file or its default
// model could not be read.
int qxDgnFile_getDefaultModelName(const wchar_t* file, wchar_t* out)
{
    if (!out)
        return QX_SUCCESS;
    out[0] = 0;
    DgnModelRefP work = nullptr;
    int format = 0;
    bool readOnly = true;
    if (!file || mdlWorkDgn_openFile(&work, &format, &readOnly, file, nullptr, true) != SUCCESS)
        return QX_SUCCESS;
    DgnFileP dgn = mdlModelRef_getDgnFile(work);
    if (const ModelIndexItem* item = dgn ? mdlDgnFileObj_getModelItemById(dgn, mdlDgnFileObj_getDefaultModelId(dgn)) : nullptr)
        mdlModelItem_getName(out, QXDGNFILE_MODELNAME_SIZE, item);
    // The name has to be in the caller's buffer by now, since the index item was obtained through
    // the file being closed.
    mdlWorkDgn_closeFile(work);
    return QX_SUCCESS;
}

int qxDgnFile_activateModelByName(const wchar_t* model)
{
    DgnFileP master = mdlDgnFileObj_getMasterFile();
    if (!model || !master)
        return QX_ERROR;
    DgnModelRefP work = nullptr;
    StatusInt st = mdlModelRef_createWorkingByName(&work, master, model, true, true);
    if (st != SUCCESS)
        return st;
    st = mdlModelRef_activateAndDisplay(work);
    // The working reference is needed only for the switch and is freed whether or not the
    // activation worked; the caller gets the activation's status.
    mdlModelRef_freeWorking(work);
    return st;
}

int qxDgnFile_openDesignAndModel(const wchar_t* file, const wchar_t* model)
{
    if (!file)
        return QX_ERROR;
    wchar_t name[QXDGNFILE_MODELNAME_SIZE] = L"";
    /* a name no model can have is refused: cut, it would open another model */
    if (model && qxTChar_copyWholeW(name, QXDGNFILE_MODELNAME_SIZE, model) != QX_SUCCESS)
        return QX_ERROR;
    /* an open file still gets the named model: callers go on in the model they asked for */
    StatusInt st = SUCCESS;
    // With the file already active the open is skipped and the status stays SUCCESS, so the model
    // check below still runs.
    if (!qxDgnFile_isActive(file, nullptr))
        st = mdlSystem_newDesignFileAndModel(file, name[0] ? name : nullptr);
    // Covers both an open that ended in another model and a skipped open. If model A is active and
    // B is asked for in the same file, B is activated here; an empty name leaves the current model
    // alone.
    if (st == SUCCESS && name[0] && !qxDgnFile_isModelActive(name))
        st = qxDgnFile_activateModelByName(name);
    return st;
}

int qxDgnFile_saveAs(const wchar_t* file, DgnModelRefP model, int format)
{
    // The model serves only to find its file; it is the file object that gets saved.
    DgnFileP dgn = mdlModelRef_getDgnFile(model);
    if (!file || !dgn)
        return QX_ERROR;
    return mdlDgnFileObj_saveAs(dgn, file, format);
}

int qxDgnFile_storeGraphicGroup()
{
    mdlParams_advanceGraphicGroup();
    return QX_SUCCESS;
}

// Carries the wanted name into the library walk and the answer out of it.
struct LibSearch
{
    wchar_t sought[MAXFILELENGTH];
    bool    found;
};

static int findLibrary(const MSWChar* file, void* userData)
{
    LibSearch* search = static_cast<LibSearch*>(userData);
    wchar_t name[MAXFILELENGTH];
    qxDgnFile_nameAndExtension(name, file);
    // Each call overwrites the answer, so a match must be the last library compared; the result of
    // 1 asks the walk to end there. The comparison is case-sensitive.
    search->found = std::wcscmp(name, search->sought) == 0;
    return search->found ? 1 : 0;
}

bool qxDgnFile_dgnLibExists(const wchar_t* file)
{
    if (!file)
        return false;
    // Zeroed so that the answer is false when the walk visits no library.
    LibSearch search{};
    // Folders are dropped on both sides: C:\libs\a.dgnlib is sought as a.dgnlib and matches that
    // name in another folder.
    qxDgnFile_nameAndExtension(search.sought, file);
    mdlDgnLib_traverse(33, findLibrary, &search);
    return search.found;
}

int qxDgnFile_iterateDgnLibs(int, QXDGNFILE_DgnLibFunc callback, void* userData)
{
    return mdlDgnLib_traverse(1, callback, userData);
}

int qxDgnFile_processModels(QXDGNFILE_ModelFunc callback, DgnModelRefP model, ...)
{
    DgnFileP file = mdlModelRef_getDgnFile(model);
    if (!callback || !file)
        return QX_ERROR;
    int st = QX_ERROR;
    va_list args;
    va_start(args, model);
    for (int i = 0, n = mdlDgnFileObj_getModelCount(file); i < n; ++i)
    {
        const ModelIndexItem* item = mdlDgnFileObj_getModelItemByIndex(file, i);
        DgnModelRefP work = nullptr;
        // A model without a working reference is passed over and leaves the result as it was.
        if (!item || mdlModelRef_createWorking(&work, file, mdlModelItem_getModelID(item), true, true) != SUCCESS)
            continue;
        va_list each;
        va_copy(each, args);
        st = callback(item, work, each);
        va_end(each);
        // Freed before the result is tested, so a callback that stops the walk leaves no reference
        // behind.
        mdlModelRef_freeWorking(work);
        if (st != QX_SUCCESS)
            break;
    }
    va_end(args);
    return st;
}

int qxDgnFile_processModelsByActiveDgn(QXDGNFILE_ModelIndexFunc callback, bool cellsOnly, ...)
{
    DgnFileP file = mdlDgnFileObj_getMasterFile();
    if (!callback || !file)
        return QX_ERROR;
    int st = QX_ERROR;
    int index = 0;
    va_list args;
    va_start(args, cellsOnly);
    for (int i = 0, n = mdlDgnFileObj_getModelCount(file); i < n; ++i)
    {
        const ModelIndexItem* item = mdlDgnFileObj_getModelItemByIndex(file, i);
        // Unlike in qxDgnFile_processCells, a skipped model does not count as success: with
        // cellsOnly and no cell in the file the result is QX_ERROR.
        if (!item || (cellsOnly && !mdlModelItem_isCell(item)))
            continue;
        va_list each;
        va_copy(each, args);
        // The index counts delivered models, not positions in the file. If models 0 and 2 are
        // cells and 1 is not, the callback sees 0 and 1.
        st = callback(item, index++, each);
        va_end(each);
        if (st != QX_SUCCESS)
            break;
    }
    va_end(args);
    return st;
}

static int iterationType(int kind)
{
    switch (kind)
    {
    case 1: return MRITERATE_Root;
    case 2: return MRITERATE_LoadedRefs;
    case 3: return MRITERATE_PrimaryChildRefs;
    case 5: return MRITERATE_RootAndChildRefs;
    default: return MRITERATE_ChildRefs;
    }
}

// The caller starts and ends the argument list; this function only copies it, once per reference,
// so that every callback reads it from the beginning.
static int walkRefs(QXDGNFILE_RefFunc callback, DgnModelRefP model, int kind, int depth, va_list args)
{
    ModelRefIteratorP it = nullptr;
    if (!callback || mdlModelRefIterator_create(&it, model, iterationType(kind), depth) != SUCCESS || !it)
        return QX_ERROR;
    int st = QX_ERROR;
    for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref; ref = mdlModelRefIterator_getNext(it))
    {
        va_list each;
        va_copy(each, args);
        st = callback(ref, each);
        va_end(each);
        if (st != QX_SUCCESS)
            break;
    }
    mdlModelRefIterator_free(&it);
    return st;
}

int qxDgnFile_processRefModels(QXDGNFILE_RefFunc callback, DgnModelRefP model, int kind, ...)
{
    va_list args;
    va_start(args, kind);
    // The root alone needs no depth; other kinds pass -1, as qxDgnFile_findModel does for its
    // search.
    int st = walkRefs(callback, model, kind, kind == 1 ? 0 : -1, args);
    va_end(args);
    return st;
}

int qxDgnFile_processRefModelsExt(QXDGNFILE_RefFunc callback, DgnModelRefP model, int kind, unsigned depth, ...)
{
    va_list args;
    va_start(args, depth);
    // The largest unsigned value turns into -1 here, the same depth that
    // qxDgnFile_processRefModels uses.
    int st = walkRefs(callback, model, kind, int(depth), args);
    va_end(args);
    return st;
}

DgnModelRefP qxDgnFile_findModel(DgnModelRefP root, const wchar_t* displayName, unsigned attachmentKey)
{
    // Without a name and a key every reference would match, so nothing is searched.
    if (!displayName && !attachmentKey)
        return nullptr;
    ModelRefIteratorP it = nullptr;
    if (mdlModelRefIterator_create(&it, root ? root : mdlModelRef_getActive(), MRITERATE_ChildRefs, -1) != SUCCESS || !it)
        return nullptr;
    DgnModelRefP found = nullptr;
    // The iterator moves on once more after a match before the loop ends, which does not affect
    // the reference already held in found.
    for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref && !found; ref = mdlModelRefIterator_getNext(it))
    {
        if (displayName)
        {
            wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE];
            if (mdlModelRef_getDisplayName(ref, name, QXDGNFILE_DISPLAYNAME_SIZE) != SUCCESS ||
                _wcsicmp(name, displayName) != 0)
                continue;
        }
        if (attachmentKey)
        {
            int key = 0;
            // The key is read only from real references; one whose key cannot be read counts as no
            // match.
            if (!mdlModelRef_isReference(ref) ||
                mdlRefFile_getIntegerParameters(&key, REFERENCE_ATTACHKEY, ref) != SUCCESS || unsigned(key) != attachmentKey)
                continue;
        }
        found = ref;
    }
    mdlModelRefIterator_free(&it);
    return found;
}
