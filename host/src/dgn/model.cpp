/* Design files, models, model references, reference attachments, iteration and work files. */
#include <algorithm>
#include <chrono>
#include <cwctype>
#include <unistd.h>
#include "core/hostUtil.h"
#include "dgn/dgnInternal.h"
#include "host/testingDgnFile.h"
#include "ui/callbacks.h"
#include "mdlFile.h"
#include "mdlTcb.h"

using namespace dgn;

namespace {

// Keeps design files in memory and manages their models, reference trees, iteration and work
// files. One static Session holds the active file, its active model reference and the open work
// files. Opening fills a DgnFile through the loader; activating a model then builds its tree with
// loadChildren and loadChild, which open referenced files in turn, and freeFile takes all of it
// down again. The attachment records in a model's refs are the master data: trees are built from
// them and rebuilt after a detach or rescale, so pointers to child references do not outlive such
// a change.
struct Session
{
    DgnFile*     active = nullptr;
    // Points at the root reference of a model inside the active file, so the two are set and
    // cleared together.
    DgnModelRef* activeRef = nullptr;
    std::string  lastError;
    // Owned here from mdlWorkDgn_openFile until mdlWorkDgn_closeFile; separate from the active
    // file.
    std::vector<DgnFile*> workFiles;
};

Session& session()
{
    static Session s;
    return s;
}

void copyOut(MSWChar* out, int size, const std::wstring& text)
{
    // A size of zero or less is dropped before the cast, which would turn a negative one into a
    // huge length.
    if (out && size > 0)
        hostUtil::copyOut(out, size_t(size), text);
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    // The lengths must match first, because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

void freeFile(DgnFile* f);

/* an attachment's file name against the folder of the referencing file */
std::wstring resolveAgainst(const std::wstring& name, const std::wstring& base)
{
    std::wstring n = hostUtil::normalizeSeparators(name);
    // Absolute names and names with a device prefix stand on their own; the rest join the base
    // folder, so ref.dgn beside /a/b/main.dgn becomes /a/b/ref.dgn.
    if (n.empty() || n[0] == L'/' || hostUtil::deviceLength(n))
        return n;
    std::wstring b = hostUtil::normalizeSeparators(base);
    size_t slash = b.find_last_of(L'/');
    // The slash is kept with the folder part; a base without a folder leaves the name relative.
    return slash == std::wstring::npos ? n : b.substr(0, slash + 1) + n;
}

/* a referenced file: opened read-only beside the referencing one; null for the
   referencing file itself, whose model is then used directly */
DgnFile* openReferenced(DgnFile* pf, const std::wstring& path)
{
    if (sameNoCase(path, hostUtil::normalizeSeparators(pf->path)))
        return nullptr;
    DgnFile* f = nullptr;
    // A file that fails to open also gives null, so the caller compares the paths again to tell it
    // from a self-reference.
    return mdlDgnFileObj_open(&f, path.c_str(), true) == SUCCESS ? f : nullptr;
}

} // namespace

namespace dgn {

void setLastError(const std::string& text) { session().lastError = text; }
std::string lastError() { return session().lastError; }

double nowMs()
{
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

UInt64 nowFiletime()
{
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Microseconds times 10 are 100-nanosecond ticks; the constant moves the origin from 1970 to
    // 1601, where FILETIME starts.
    return UInt64(us) * 10 + 116444736000000000ull;
}

DgnFile* activeFile() { return session().active; }
DgnModelRef* activeRef() { return session().activeRef; }

DgnModel* modelOfRef(DgnModelRef* ref) { return ref ? ref->model : nullptr; }
// A null reference means the active model here, whereas modelOfRef returns null for it. A
// reference whose file was not found gives null in both.
DgnModel* modelOf(DgnModelRef* ref) { return ref ? ref->model : (session().activeRef ? session().activeRef->model : nullptr); }

// The dictionary lives in its own slot outside models, so loops over models do not meet it, but a
// lookup by its id does. A null file gives null, which lets callers pass one unchecked.
DgnModel* findModel(DgnFile* f, ModelId id)
{
    if (!f)
        return nullptr;
    if (id == DICTIONARY_MODELID)
        return f->dictionary.get();
    for (auto& m : f->models)
        if (m->id == id)
            return m.get();
    return nullptr;
}

// Stores a new model in the file, which owns it; the dictionary id replaces the current
// dictionary. The id is not compared with existing ones, so the caller must choose a free one, as
// mdlDgnFileObj_createModel does.
DgnModel* addModel(DgnFile* f, ModelId id, const std::wstring& name, bool threeD)
{
    auto m = std::make_unique<DgnModel>();
    m->file = f;
    m->id = id;
    m->name = name;
    m->is3D = threeD;
    // The root reference points back at its own model; this holds because the model sits on the
    // heap and does not move when the vector grows.
    m->root.model = m.get();
    // Taken before the move, which leaves m empty.
    DgnModel* raw = m.get();
    if (id == DICTIONARY_MODELID)
        f->dictionary = std::move(m);
    else
        f->models.push_back(std::move(m));
    return raw;
}

// Returns a file that holds just a dictionary; the caller owns it and must release it through
// freeFile.
DgnFile* newFile(const std::wstring& path, bool threeD)
{
    auto* f = new DgnFile;
    f->path = hostUtil::normalizeSeparators(path);
    f->threeDSeed = threeD;
    addModel(f, DICTIONARY_MODELID, L"Dictionary", threeD);
    return f;
}

/* one attachment of ref's model as ref's last child, with its own references */
static void loadChild(DgnModelRef* ref, const RefAttachment& a, int depth)
{
    auto child = std::make_unique<DgnModelRef>();
    child->kind = DgnModelRef::Reference;
    child->parent = ref;
    child->attachment = a;
    DgnFile* pf = ref->model->file;
    std::wstring found = resolveAgainst(a.fileName, pf->path);
    DgnFile* f = openReferenced(pf, found);
    // A null f with a path other than the file's own means the first try failed; a self-reference
    // must not start the folder search.
    if (!f && !sameNoCase(found, hostUtil::normalizeSeparators(pf->path)))
    {
        /* not beside the referencing file: the reference folders of MS_RFDIR */
        std::wstring name = hostUtil::normalizeSeparators(a.fileName);
        // The search uses the bare file name: refs/site.dgn is looked up as site.dgn.
        name = name.substr(name.find_last_of(L'/') == std::wstring::npos ? 0 : name.find_last_of(L'/') + 1);
        WString inFolders;
        if (!name.empty() && mdlFile_find(&inFolders, name.c_str(), L"MS_RFDIR", nullptr) == SUCCESS)
        {
            const std::wstring other = hostUtil::normalizeSeparators(inFolders);
            if (DgnFile* g = openReferenced(pf, other))
            {
                // The path changes only together with a file that really opened, so a failed
                // search leaves the first candidate in place.
                f = g;
                found = other;
            }
        }
    }
    // Three outcomes: a newly opened file, the referencing file itself, or null when nothing was
    // found. In the last case the child is still added, without a model, so the attachment stays
    // visible in the tree.
    DgnFile* target = f ? f : (sameNoCase(found, hostUtil::normalizeSeparators(pf->path)) ? pf : nullptr);
    if (target)
    {
        ModelId id = target->defaultModel;
        // The lookup leaves id alone when it fails, so an unknown model name falls back to the
        // file's default model.
        if (!a.modelName.empty())
            mdlDgnFileObj_findModelIDByName(target, &id, a.modelName.c_str());
        child->model = findModel(target, id);
        child->attachment.foundFile = found;
    }
    // Null for a self-reference, so that freeing this child does not free the file it lives in.
    child->ownedFile = f;
    // Moving the unique_ptr into the list does not move the object, so raw stays usable for the
    // recursion.
    DgnModelRef* raw = child.get();
    ref->children.push_back(std::move(child));
    loadChildren(raw, depth + 1);
}

void loadChildren(DgnModelRef* ref, int depth)
{
    // Files that reference each other open as new objects at every level, so childrenLoaded cannot
    // stop such a loop; the depth limit does. References without a model have nothing to load.
    if (!ref || !ref->model || ref->childrenLoaded || depth > 16)
        return;
    ref->childrenLoaded = true;
    for (const RefAttachment& a : ref->model->refs)
        loadChild(ref, a, depth);
}

} // namespace dgn

namespace {

// Frees everything below ref but not ref itself. It works from the leaves up, so each child's own
// tree is gone before the file that holds its model. Clearing childrenLoaded lets loadChildren
// build the tree again.
void freeRefTree(DgnModelRef* ref)
{
    for (auto& c : ref->children)
    {
        freeRefTree(c.get());
        if (c->ownedFile)
            freeFile(c->ownedFile);
    }
    ref->children.clear();
    ref->childrenLoaded = false;
}

// Releases a file with all that hangs on it. The selection and transaction records are told while
// the models still exist, and the reference trees are freed by hand because ownedFile is a plain
// pointer that the delete would not follow. Null is accepted, which mdlSystem_closeDesignFile
// relies on. Nothing is saved here.
void freeFile(DgnFile* f)
{
    if (!f)
        return;
    selectionForgetFile(f);
    for (auto& m : f->models)
    {
        freeRefTree(&m->root);
        txnForgetModel(m.get());
    }
    // Working references have trees of their own, apart from the root trees freed above.
    for (auto& w : f->workingRefs)
        freeRefTree(w.get());
    if (f->dictionary)
        txnForgetModel(f->dictionary.get());
    delete f;
}

} // namespace

/* ---- design files ---- */

StatusInt mdlDgnFileObj_create(DgnFileP* out, const MSWChar* path, bool threeD)
{
    if (!out || !path)
        return MDLERR_BADARG;
    // The file exists only in memory until it is saved.
    DgnFile* f = newFile(path, threeD);
    f->created = f->lastSaved = nowFiletime() / 10000000ull * 10000000ull;   /* property sets keep seconds */
    DgnModel* m = addModel(f, 0, L"Default", threeD);
    (void)m;
    LevelEntry def;
    def.id = LEVEL_DEFAULT_LEVEL_ID;
    def.code = 0;
    def.name = L"Default";
    f->levels.push_back(def);
    // The initial palette is a grey ramp: index 200 is (200, 200, 200).
    for (int i = 0; i < 256; ++i)
        f->colors[i][0] = f->colors[i][1] = f->colors[i][2] = UInt8(i);
    *out = f;
    return SUCCESS;
}

StatusInt mdlDgnFileObj_open(DgnFileP* out, const MSWChar* path, bool readOnly)
{
    if (!out || !path)
        return MDLERR_BADARG;
    *out = nullptr;
    std::string native = hostUtil::nativePath(path);
    DgnFile* f = newFile(path, true);
    // The dictionary made by newFile is dropped so that the loader starts without one; if it
    // brings none, a fresh one is added below.
    f->dictionary.reset();
    std::string error;
    StatusInt st = loadFile(f, native, &error);
    if (st != SUCCESS)
    {
        // Path and reason are kept for lastError, since the caller gets just a status and the file
        // object is freed next.
        setLastError(hostUtil::toUtf8(path) + ": " + error);
        freeFile(f);
        return st;
    }
    if (!f->dictionary)
        addModel(f, DICTIONARY_MODELID, L"Dictionary", true);
    // A file without write permission becomes read-only even when the caller asked for write
    // access, so a later save is refused up front.
    f->readOnly = readOnly || access(native.c_str(), W_OK) != 0;
    *out = f;
    return SUCCESS;
}

StatusInt mdlDgnFileObj_save(DgnFileP f)
{
    if (!f)
        return MDLERR_BADARG;
    if (f->readOnly)
        return MDLERR_READONLY;
    std::string error;
    StatusInt st = saveFile(f, hostUtil::nativePath(f->path), &error);
    if (st != SUCCESS)
        setLastError(hostUtil::toUtf8(f->path) + ": " + error);
    else
        f->changed = false;
    return st;
}

StatusInt mdlDgnFileObj_saveAs(DgnFileP f, const MSWChar* path, int format)
{
    if (!f || !path)
        return MDLERR_BADARG;
    // Any other format value keeps the format the file already has.
    if (format == DGNFILE_FORMAT_V7 || format == DGNFILE_FORMAT_V8)
        f->v7Format = format == DGNFILE_FORMAT_V7;
    std::string error;
    StatusInt st = saveFile(f, hostUtil::nativePath(path), &error);
    if (st != SUCCESS)
    {
        setLastError(hostUtil::toUtf8(path) + ": " + error);
        return st;
    }
    // From here on the file goes by the new path and is writable, even if it was opened read-only.
    // Relative attachments loaded later resolve against the new folder.
    f->path = hostUtil::normalizeSeparators(path);
    f->readOnly = false;
    f->changed = false;
    return SUCCESS;
}

void mdlDgnFileObj_free(DgnFileP* f)
{
    if (!f || !*f)
        return;
    // The active file must go through the close routine, which notifies the callbacks, saves
    // pending changes and clears the session pointers; freeing it directly would leave those
    // dangling.
    if (*f == session().active)
        mdlSystem_closeDesignFile();
    else
        freeFile(*f);
    *f = nullptr;
}

StatusInt mdlDgnFileObj_getFileName(MSWChar* out, int size, DgnFileP f)
{
    if (!out || !f)
        return MDLERR_BADARG;
    copyOut(out, size, f->path);
    return SUCCESS;
}

bool mdlDgnFileObj_isReadOnly(DgnFileP f) { return f && f->readOnly; }

StatusInt mdlDgnFileObj_createModel(ModelId* id, DgnFileP f, const MSWChar* name, int type, bool threeD, bool cell)
{
    // At most 511 characters, so that the name and its terminator fit the 512-character field of
    // ModelInfo.
    if (!f || !name || !*name || wcslen(name) > 511)
        return MDLERR_BADARG;
    ModelId existing;
    // The comparison ignores case, so Plan and PLAN cannot both exist in one file.
    if (mdlDgnFileObj_findModelIDByName(f, &existing, name) == SUCCESS)
        return MDLERR_FILEEXISTS;
    ModelId next = 0;
    // The new id is one above the highest in use, and gaps are not filled: ids 0 and 3 give 4.
    for (auto& m : f->models)
        next = std::max(next, m->id + 1);
    DgnModel* m = addModel(f, next, name, threeD);
    m->type = type;
    m->isCell = cell;
    if (id)
        *id = next;
    return SUCCESS;
}

// Returns the first model whose name matches without regard to case; the dictionary is not
// searched. On failure id stays as it was, and callers rely on that by storing a default in it
// beforehand.
StatusInt mdlDgnFileObj_findModelIDByName(DgnFileP f, ModelId* id, const MSWChar* name)
{
    if (!f || !name)
        return MDLERR_BADARG;
    for (auto& m : f->models)
        if (sameNoCase(m->name, name))
        {
            if (id)
                *id = m->id;
            return SUCCESS;
        }
    return MDLERR_NOTFOUND;
}

ModelId mdlDgnFileObj_getDefaultModelId(DgnFileP f) { return f ? f->defaultModel : INVALID_MODELID; }

StatusInt mdlDgnFileObj_setDefaultModelId(DgnFileP f, ModelId id)
{
    // Negative ids are refused even where findModel knows them.
    if (!findModel(f, id) || id < 0)
        return MDLERR_BADARG;
    f->defaultModel = id;
    return SUCCESS;
}

// Hands out the model's own root reference, which belongs to the file and is gone once the file is
// freed. Its references are not loaded by this call.
StatusInt mdlDgnFileObj_loadModelById(DgnModelRefP* out, DgnFileP f, ModelId id)
{
    DgnModel* m = findModel(f, id);
    if (!out || !m)
        return out ? MDLERR_NOTFOUND : MDLERR_BADARG;
    *out = &m->root;
    return SUCCESS;
}

DgnModelRefP mdlDgnFileObj_getDictionaryModel(DgnFileP f)
{
    return f && f->dictionary ? &f->dictionary->root : nullptr;
}

int mdlDgnFileObj_getModelCount(DgnFileP f) { return f ? int(f->models.size()) : 0; }

const ModelIndexItem* mdlDgnFileObj_getModelItemByIndex(DgnFileP f, int index)
{
    // The sign is tested before the cast, since a negative index would become a huge size_t.
    if (!f || index < 0 || size_t(index) >= f->models.size())
        return nullptr;
    return &f->models[index]->item;
}

// Ids may have gaps, so the position is searched rather than taken from the id.
const ModelIndexItem* mdlDgnFileObj_getModelItemById(DgnFileP f, ModelId id)
{
    if (!f)
        return nullptr;
    for (size_t i = 0; i < f->models.size(); ++i)
        if (f->models[i]->id == id)
            return mdlDgnFileObj_getModelItemByIndex(f, int(i));
    return nullptr;
}

// Items are embedded in their models and carry a pointer back, so an item is valid as long as its
// model.
static const DgnModel* itemModel(const ModelIndexItem* item) { return item->model; }

ModelId mdlModelItem_getModelID(const ModelIndexItem* item) { return item ? itemModel(item)->id : INVALID_MODELID; }

StatusInt mdlModelItem_getName(MSWChar* out, int size, const ModelIndexItem* item)
{
    if (!out || !item)
        return MDLERR_BADARG;
    copyOut(out, size, itemModel(item)->name);
    return SUCCESS;
}

StatusInt mdlModelItem_getDescription(MSWChar* out, int size, const ModelIndexItem* item)
{
    if (!out || !item)
        return MDLERR_BADARG;
    copyOut(out, size, itemModel(item)->description);
    return SUCCESS;
}

bool mdlModelItem_isCell(const ModelIndexItem* item) { return item && itemModel(item)->isCell; }
int  mdlModelItem_getCellType(const ModelIndexItem* item) { return item ? itemModel(item)->cellType : 0; }
int mdlModelItem_getType(const ModelIndexItem* item) { return item ? itemModel(item)->type : -1; }

StatusInt mdlDgnFileObj_getProperty(MSWChar* out, int size, DgnFileP f, int property)
{
    // The property number is used directly as the array index, so this range test is also the
    // bounds check.
    if (!out || !f || property < 1 || property > 7)
        return MDLERR_BADARG;
    copyOut(out, size, f->props[property]);
    return SUCCESS;
}

StatusInt mdlDgnFileObj_setProperty(DgnFileP f, int property, const MSWChar* value)
{
    if (!f || property < 1 || property > 7)
        return MDLERR_BADARG;
    // A null value clears the property.
    f->props[property] = value ? value : L"";
    return SUCCESS;
}

StatusInt mdlDgnFileObj_getTimes(UInt64* created, UInt64* lastSaved, DgnFileP f)
{
    if (!f)
        return MDLERR_BADARG;
    if (created) *created = f->created;
    if (lastSaved) *lastSaved = f->lastSaved;
    return SUCCESS;
}

// Adds an entry to a table, or replaces the one with the same id at its old position. The table
// itself comes into being with its first entry. Data may be null only when size is 0.
StatusInt mdlDgnFileObj_addTableEntry(DgnFileP f, int table, UInt32 id, const MSWChar* name, const void* data, UInt32 size)
{
    if (!f || table < DGNTABLE_Font || table > DGNTABLE_TagSet || (size && !data))
        return MDLERR_BADARG;
    auto& t = f->tables[table];
    auto it = std::find_if(t.begin(), t.end(), [id](const TableEntry& e) { return e.id == id; });
    // The bytes are copied before the old entry is replaced, so data may even point into that
    // entry.
    TableEntry e{id, name ? name : L"", std::vector<UInt8>(static_cast<const UInt8*>(data),
                                                           static_cast<const UInt8*>(data) + size)};
    if (it != t.end())
        *it = std::move(e);
    else
        t.push_back(std::move(e));
    return SUCCESS;
}

static const TableEntry* tableEntry(DgnFileP f, int table, UInt32 id)
{
    // Tested with count because indexing the map would insert an empty table during a mere lookup.
    if (!f || !f->tables.count(table))
        return nullptr;
    for (const TableEntry& e : f->tables[table])
        if (e.id == id)
            return &e;
    return nullptr;
}

StatusInt mdlDgnFileObj_getTableEntryName(MSWChar* out, int size, DgnFileP f, int table, UInt32 id)
{
    const TableEntry* e = tableEntry(f, table, id);
    // The lookup accepts a null file, so a bad file and an unknown id both end as not found; a
    // null buffer is a bad argument.
    if (!out || !e)
        return out ? MDLERR_NOTFOUND : MDLERR_BADARG;
    copyOut(out, size, e->name);
    return SUCCESS;
}

StatusInt mdlDgnFileObj_findTableEntry(UInt32* id, DgnFileP f, int table, const MSWChar* name)
{
    if (!f || !name || !f->tables.count(table))
        return MDLERR_NOTFOUND;
    for (const TableEntry& e : f->tables[table])
        if (sameNoCase(e.name, name))
        {
            if (id) *id = e.id;
            return SUCCESS;
        }
    return MDLERR_NOTFOUND;
}

// Returns a pointer into the stored entry, to be used before the table changes again. A missing
// entry and an empty one look alike: null with size 0.
const void* mdlDgnFileObj_getTableEntryData(UInt32* size, DgnFileP f, int table, UInt32 id)
{
    const TableEntry* e = tableEntry(f, table, id);
    if (size) *size = e ? UInt32(e->data.size()) : 0;
    return e && !e->data.empty() ? e->data.data() : nullptr;
}

// The palette belongs to the file, so all its models share the colours. A null model means the
// active one.
StatusInt mdlColor_getRGB(UInt8 rgb[3], DgnModelRefP model, UInt32 index)
{
    DgnModel* m = modelOf(model);
    if (!rgb || !m || index > 255)
        return MDLERR_BADARG;
    std::memcpy(rgb, m->file->colors[index], 3);
    return SUCCESS;
}

StatusInt mdlColor_setRGB(DgnModelRefP model, UInt32 index, const UInt8 rgb[3])
{
    DgnModel* m = modelOf(model);
    if (!rgb || !m || index > 255)
        return MDLERR_BADARG;
    std::memcpy(m->file->colors[index], rgb, 3);
    return SUCCESS;
}

/* ---- the active design file ---- */

StatusInt mdlSystem_setActiveDesignFile(DgnFileP f, ModelId id)
{
    // Looked up before anything is closed, so a wrong id leaves the current file active.
    DgnModel* m = findModel(f, id);
    if (!m || id < 0)
        return MDLERR_NOTFOUND;
    // Just a different file is closed: closing f itself would free the file being activated.
    if (session().active && session().active != f)
        mdlSystem_closeDesignFile();
    session().active = f;
    session().activeRef = &m->root;
    tcb->ndices = m->is3D ? 3 : 2;
    // References are loaded before the callback, so that its receivers find the tree ready.
    loadChildren(&m->root, 0);
    hostCallbacks::designFile(f->path.c_str(), SYSTEM_NEWFILE_COMPLETE);
    return SUCCESS;
}

StatusInt mdlSystem_newDesignFileAndModel(const MSWChar* path, const MSWChar* modelName)
{
    DgnFile* f = nullptr;
    StatusInt st = mdlDgnFileObj_open(&f, path, false);
    if (st != SUCCESS)
        return st;
    // The default model applies unless a name is given; a name that does not exist is an error
    // here, not a fallback.
    ModelId id = f->defaultModel;
    if (modelName && *modelName && mdlDgnFileObj_findModelIDByName(f, &id, modelName) != SUCCESS)
    {
        // The file is not yet the active one, so it is freed directly and the active file stays as
        // it was.
        freeFile(f);
        return MDLERR_NOTFOUND;
    }
    return mdlSystem_setActiveDesignFile(f, id);
}

StatusInt mdlSystem_newDesignFile(const MSWChar* path) { return mdlSystem_newDesignFileAndModel(path, nullptr); }

// Runs the full loader read-only and throws the result away, so the status is the same one that
// opening the file would give.
StatusInt mdlFile_checkDesignFile(const MSWChar* path)
{
    DgnFile* f = nullptr;
    StatusInt st = mdlDgnFileObj_open(&f, path, true);
    if (st == SUCCESS)
        freeFile(f);
    return st;
}

StatusInt mdlSystem_saveDesignFile() { return session().active ? mdlDgnFileObj_save(session().active) : MDLERR_NOMODEL; }

void mdlSystem_closeDesignFile()
{
    Session& s = session();
    DgnFile* f = s.active;
    // The callback runs first, while the file is whole; if it leads to changes that set the
    // changed flag, the save below still includes them.
    if (f)
        hostCallbacks::designFile(f->path.c_str(), SYSTEM_NEWFILE_CLOSE);
    /* the host writes element changes to the active file as they are made: what was
       written since the last save reaches the file before it is let go */
    if (f && f->changed && !f->readOnly)
        mdlDgnFileObj_save(f);
    // Cleared before the free, so that nothing running during it can reach the dying file through
    // the session.
    s.active = nullptr;
    s.activeRef = nullptr;
    tcb->ndices = 3;
    freeFile(f);
}

DgnFileP mdlDgnFileObj_getMasterFile() { return session().active; }

/* ---- models and model references ---- */

DgnModelRefP mdlModelRef_getActive() { return session().activeRef; }

// True for the root or a working reference of the active model. A reference attachment that shows
// the same model does not count.
bool mdlModelRef_isActiveModel(DgnModelRefP ref)
{
    return ref && session().activeRef && ref->kind != DgnModelRef::Reference && ref->model == session().activeRef->model;
}

StatusInt mdlModelRef_activateAndDisplay(DgnModelRefP ref)
{
    // The model must belong to the active file; moving to another file goes through
    // mdlSystem_setActiveDesignFile.
    if (!ref || !ref->model || ref->kind == DgnModelRef::Reference || ref->model->file != session().active)
        return MDLERR_BADARG;
    // The model's own root becomes active even when a working reference was passed, so freeing
    // that working reference later does no harm here.
    session().activeRef = &ref->model->root;
    tcb->ndices = ref->model->is3D ? 3 : 2;
    loadChildren(session().activeRef, 0);
    hostCallbacks::modelChanged(session().activeRef, MODEL_CHANGE_ACTIVE);
    return SUCCESS;
}

DgnModelP mdlModelRef_getDgnModel(DgnModelRefP ref) { return ref ? ref->model : nullptr; }
DgnFileP mdlModelRef_getDgnFile(DgnModelRefP ref) { return ref && ref->model ? ref->model->file : nullptr; }
ModelId mdlModelRef_getModelID(DgnModelRefP ref) { return ref && ref->model ? ref->model->id : INVALID_MODELID; }
bool mdlModelRef_is3D(DgnModelRefP ref) { return ref && ref->model && ref->model->is3D; }
bool mdlModelRef_isReference(DgnModelRefP ref) { return ref && ref->kind == DgnModelRef::Reference; }
bool mdlModelRef_isSheet(DgnModelRefP ref) { return ref && ref->model && ref->model->type == MODELTYPE_Sheet; }
bool mdlModelRef_isDefault(DgnModelRefP ref)
{
    return ref && ref->model && ref->model->file && ref->model->id == ref->model->file->defaultModel;
}

// Anything that cannot be edited counts as read-only: null, a reference whose file was not found,
// and every attachment, whatever the state of its file.
bool mdlModelRef_isReadOnly(DgnModelRefP ref)
{
    return !ref || !ref->model || ref->kind == DgnModelRef::Reference || ref->model->file->readOnly;
}

bool mdlModelRef_areSame(DgnModelRefP a, DgnModelRefP b)
{
    // Two nulls are the same, while one null never matches.
    if (!a || !b)
        return a == b;
    if (a == b)
        return true;
    /* the same model seen through the same kind of reference */
    bool ra = a->kind == DgnModelRef::Reference, rb = b->kind == DgnModelRef::Reference;
    // Root and working references of one model are interchangeable; two attachments are the same
    // only when they are the same object, even if they show the same model.
    return !ra && !rb && a->model && a->model == b->model;
}

DgnModelRefP mdlModelRef_getParent(DgnModelRefP ref) { return ref ? ref->parent : nullptr; }

StatusInt mdlModelRef_getModelName(DgnModelRefP ref, MSWChar* out, int size)
{
    if (!ref || !out || !ref->model)
        return MDLERR_BADARG;
    copyOut(out, size, ref->model->name);
    return SUCCESS;
}

bool mdlModelRef_isValidModelName(const MSWChar* name)
{
    if (!name)
        return false;
    const size_t n = wcslen(name);
    // Names have 1 to 511 characters and no white space at either end, though spaces inside are
    // fine.
    if (n == 0 || n > 511 || iswspace(name[0]) || iswspace(name[n - 1]))
        return false;
    for (const MSWChar* p = name; *p; ++p)
        if (iswcntrl(*p) || wcschr(L"\\/:*?\"<>|", *p))
            return false;
    return true;
}

StatusInt mdlModelRef_setModelName(DgnModelRefP ref, const MSWChar* name)
{
    if (!ref || !ref->model || !name)
        return MDLERR_BADARG;
    if (!mdlModelRef_isValidModelName(name))
        return MDLERR_INVALIDMODELNAME;
    if (ref->kind == DgnModelRef::Reference || ref->model->file->readOnly)
        return MDLERR_READONLY;
    for (auto& m : ref->model->file->models)
        if (m.get() != ref->model && sameNoCase(m->name, name))
            return MDLERR_FILEEXISTS;
    ref->model->name = name;
    return SUCCESS;
}

StatusInt mdlModelRef_getFileName(DgnModelRefP ref, MSWChar* out, int size)
{
    if (!ref || !out)
        return MDLERR_BADARG;
    // An unresolved reference still delivers the attached name along with the error status, so a
    // caller can show what is missing.
    if (!ref->model)
    {
        copyOut(out, size, ref->attachment.fileName);
        return MDLERR_NOSUCHFILE;
    }
    copyOut(out, size, ref->model->file->path);
    return SUCCESS;
}

// Builds a label from the logical name, the file name without its folder, and the model name. For
// logical name Site, file /a/b/plan.dgn and model Default this is "Site, plan.dgn, Default"; empty
// logical and model names are left out with their commas.
StatusInt mdlModelRef_getDisplayName(DgnModelRefP ref, MSWChar* out, int size)
{
    if (!ref || !out)
        return MDLERR_BADARG;
    // Without a model, the names stored in the attachment stand in.
    std::wstring file = ref->model ? ref->model->file->path : ref->attachment.fileName;
    file = hostUtil::normalizeSeparators(file);
    if (size_t slash = file.find_last_of(L'/'); slash != std::wstring::npos)
        file.erase(0, slash + 1);
    std::wstring name = file;
    std::wstring model = ref->model ? ref->model->name : ref->attachment.modelName;
    if (!model.empty())
        name += L", " + model;
    if (ref->kind == DgnModelRef::Reference && !ref->attachment.logical.empty())
        name = ref->attachment.logical + L", " + name;
    copyOut(out, size, name);
    return SUCCESS;
}

StatusInt mdlModelRef_getModelInfo(ModelInfo* out, DgnModelRefP ref)
{
    DgnModel* m = modelOfRef(ref);
    if (!out || !m)
        return MDLERR_BADARG;
    *out = ModelInfo{};
    hostUtil::copyOut(out->name, 512, m->name);
    hostUtil::copyOut(out->description, 512, m->description);
    hostUtil::copyOut(out->masterLabel, 32, m->masterLabel);
    hostUtil::copyOut(out->subLabel, 32, m->subLabel);
    out->type = m->type;
    out->isCell = m->isCell;
    out->cellType = m->cellType;
    out->is3D = m->is3D;
    out->uorPerSub = m->uorPerSub;
    out->subPerMaster = m->subPerMaster;
    out->globalOrigin = m->globalOrigin;
    out->linearPrecision = m->linearPrecision;
    out->annotationScaleFlag = m->annotationFlag;
    out->annotationScale = m->annotationScale;
    return SUCCESS;
}

StatusInt mdlModelRef_setModelInfo(DgnModelRefP ref, const ModelInfo* in)
{
    DgnModel* m = modelOfRef(ref);
    // A null ref makes m null, so ref is not dereferenced then. The unit ratios must be positive
    // because mdlRefFile_getTransform divides by their product.
    if (!in || !m || ref->kind == DgnModelRef::Reference || !in->name[0] || in->uorPerSub <= 0 || in->subPerMaster <= 0)
        return MDLERR_BADARG;
    m->name = in->name;
    m->description = in->description;
    m->masterLabel = in->masterLabel;
    m->subLabel = in->subLabel;
    m->type = in->type;
    m->isCell = in->isCell;
    m->cellType = in->cellType;
    m->is3D = in->is3D;
    m->uorPerSub = in->uorPerSub;
    m->subPerMaster = in->subPerMaster;
    m->globalOrigin = in->globalOrigin;
    m->linearPrecision = in->linearPrecision;
    m->annotationFlag = in->annotationScaleFlag;
    m->annotationScale = in->annotationScale;
    return SUCCESS;
}

// Gives positions per master unit, for example 100 per sub-unit times 1000 sub-units = 100000.
// Zero stands for a missing model, so callers must test it before dividing.
double mdlModelRef_getUorPerMaster(DgnModelRefP ref)
{
    DgnModel* m = modelOfRef(ref);
    return m ? m->uorPerSub * m->subPerMaster : 0.0;
}

double mdlModelRef_getEffectiveAnnotationScale(DgnModelRefP ref)
{
    DgnModel* m = modelOfRef(ref);
    return m ? m->annotationScale : 1.0;
}

// Makes an extra reference to a model with a child tree of its own, separate from the root's. The
// file owns it until mdlModelRef_freeWorking or until the file is freed. The unnamed flag has no
// effect.
StatusInt mdlModelRef_createWorking(DgnModelRefP* out, DgnFileP f, ModelId id, bool, bool loadRefs)
{
    DgnModel* m = findModel(f, id);
    if (!out)
        return MDLERR_BADARG;
    *out = nullptr;
    if (!m)
        return MDLERR_NOTFOUND;
    auto w = std::make_unique<DgnModelRef>();
    w->kind = DgnModelRef::Working;
    w->model = m;
    if (loadRefs)
        loadChildren(w.get(), 0);
    *out = w.get();
    // The list takes ownership; the pointer already handed out stays valid because the object does
    // not move.
    f->workingRefs.push_back(std::move(w));
    return SUCCESS;
}

StatusInt mdlModelRef_createWorkingByName(DgnModelRefP* out, DgnFileP f, const MSWChar* name, bool fill, bool loadRefs)
{
    ModelId id;
    if (out)
        *out = nullptr;
    if (mdlDgnFileObj_findModelIDByName(f, &id, name) != SUCCESS)
        return MDLERR_NOTFOUND;
    return mdlModelRef_createWorking(out, f, id, fill, loadRefs);
}

// Accepts working references alone: roots belong to their models and attachments to their trees.
// The pointer is dead after the call.
void mdlModelRef_freeWorking(DgnModelRefP ref)
{
    if (!ref || ref->kind != DgnModelRef::Working || !ref->model)
        return;
    auto& list = ref->model->file->workingRefs;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == ref)
        {
            // Must come before the erase, which would destroy the children without closing the
            // files they opened.
            freeRefTree(ref);
            list.erase(it);
            return;
        }
}

/* ---- reference attachments ---- */

StatusInt mdlRefFile_attach(DgnModelRefP* out, DgnModelRefP parent, const MSWChar* file, const MSWChar* model,
                            const MSWChar* logical, const MSWChar* description, double scale, int method)
{
    // Attachments are added to a root or working reference, not to another attachment.
    if (!parent || !parent->model || !file || parent->kind == DgnModelRef::Reference)
        return MDLERR_BADARG;
    DgnModel* m = parent->model;
    RefAttachment a;
    a.fileName = file;
    a.modelName = model ? model : L"";
    a.logical = logical ? logical : L"";
    a.description = description ? description : L"";
    a.scale = scale;
    a.method = method;
    // One above the highest key in use keeps keys unique within the model; detach and setScale
    // find their record by it.
    for (const RefAttachment& r : m->refs)
        a.key = std::max(a.key, r.key);
    ++a.key;
    // Stored before any tree is touched, because loading reads the attachments from this list.
    m->refs.push_back(a);
    /* the trees that show the model's references gain the new one; the attachments already
       there stay loaded (reloading them all made n attachments open n*n/2 files) */
    auto show = [&m](DgnModelRef* tree) {
        // A tree not yet loaded is loaded whole, which picks up the new record as well; adding
        // just the new child would leave the older ones out.
        if (tree->childrenLoaded)
            loadChild(tree, m->refs.back(), 0);
        else
            loadChildren(tree, 0);
    };
    show(&m->root);
    // A working parent has its own tree, so it must gain the child too.
    if (parent != &m->root)
        show(parent);
    // Children follow the order of refs, so the newest attachment is the last child. It exists
    // even when its file was not found, and the call still succeeds.
    DgnModelRefP attached = parent->children.empty() ? nullptr : parent->children.back().get();
    if (out)
        *out = attached;
    if (attached)
        hostCallbacks::referenceAttached(attached);
    return SUCCESS;
}

/* the root or working reference that holds the attachment, with its tree reloaded */
static void reloadRefTrees(DgnModelRefP parent)
{
    // Every child reference in these trees is destroyed and made anew, so pointers taken before
    // the call, including the one a caller passed in, must not be used afterwards.
    DgnModel* m = parent->model;
    freeRefTree(&m->root);
    loadChildren(&m->root, 0);
    if (parent != &m->root)
    {
        freeRefTree(parent);
        loadChildren(parent, 0);
    }
}

StatusInt mdlRefFile_detach(DgnModelRefP ref)
{
    if (!ref || ref->kind != DgnModelRef::Reference || !ref->parent || !ref->parent->model)
        return MDLERR_BADARG;
    // The parent, file name and key are taken out first, since ref is destroyed by the reload at
    // the end.
    DgnModelRefP parent = ref->parent;
    /* the applications see the attachment before it goes */
    std::wstring fileName = ref->attachment.fileName;
    hostCallbacks::referenceDetached(ref, fileName.c_str());
    Int32 key = ref->attachment.key;
    // Removed by key, as two attachments may name the same file and model.
    std::erase_if(parent->model->refs, [key](const RefAttachment& r) { return r.key == key; });
    reloadRefTrees(parent);
    return SUCCESS;
}

StatusInt mdlRefFile_setScale(DgnModelRefP ref, double scale)
{
    // Scales of zero or below are refused before anything is changed.
    if (!ref || ref->kind != DgnModelRef::Reference || !ref->parent || !ref->parent->model || scale <= 0)
        return MDLERR_BADARG;
    DgnModelRefP parent = ref->parent;
    Int32 key = ref->attachment.key;
    RefAttachment* stored = nullptr;
    for (RefAttachment& r : parent->model->refs)
        if (r.key == key)
            stored = &r;
    if (!stored)
        return MDLERR_BADARG;
    // A free-standing copy that shows the callback the old scale; it lives on the stack, so
    // receivers must not keep it.
    DgnModelRef old = {};
    old.kind = DgnModelRef::Reference;
    old.parent = parent;
    old.attachment = *stored;
    stored->scale = scale;
    // The passed ref is gone after this, so its successor is found again by key below.
    reloadRefTrees(parent);
    DgnModelRefP now = nullptr;
    for (auto& child : parent->children)
        if (child->attachment.key == key)
            now = child.get();
    if (now)
        hostCallbacks::referenceModified(&old, now);
    return SUCCESS;
}

// Roots and working references have no attachment data; null for them lets the parameter getters
// refuse them with one test.
static const RefAttachment* attachmentOf(DgnModelRefP ref)
{
    return ref && ref->kind == DgnModelRef::Reference ? &ref->attachment : nullptr;
}

StatusInt mdlRefFile_getStringParameters(MSWChar* out, int size, int param, DgnModelRefP ref)
{
    const RefAttachment* a = attachmentOf(ref);
    if (!out || !a)
        return MDLERR_BADARG;
    switch (param)
    {
    case REFERENCE_FILENAME: case REFERENCE_ATTACHNAME: copyOut(out, size, a->fileName); break;
    // The path at which loadChild found the file, as opposed to the name given when attaching.
    case REFERENCE_FOUNDFILENAME: copyOut(out, size, a->foundFile); break;
    case REFERENCE_LOGICAL: copyOut(out, size, a->logical); break;
    case REFERENCE_MODELNAME: copyOut(out, size, a->modelName); break;
    case REFERENCE_DESCRIPTION: copyOut(out, size, a->description); break;
    default: return MDLERR_BADARG;
    }
    return SUCCESS;
}

StatusInt mdlRefFile_getIntegerParameters(int* out, int param, DgnModelRefP ref)
{
    const RefAttachment* a = attachmentOf(ref);
    if (!out || !a)
        return MDLERR_BADARG;
    if (param == REFERENCE_ATTACHKEY)
        *out = a->key;
    else if (param == REFERENCE_ATTACHMETHOD)
        *out = a->method;
    else
        return MDLERR_BADARG;
    return SUCCESS;
}

// Goes through the int getter, so it knows the same parameters, and writes out only on success.
StatusInt mdlRefFile_getInt64Parameters(Int64* out, int param, DgnModelRefP ref)
{
    int v;
    StatusInt st = out ? mdlRefFile_getIntegerParameters(&v, param, ref) : MDLERR_BADARG;
    if (st == SUCCESS)
        *out = v;
    return st;
}

StatusInt mdlRefFile_getDoubleParameters(double* out, int param, DgnModelRefP ref)
{
    const RefAttachment* a = attachmentOf(ref);
    if (!out || !a || param != REFERENCE_SCALE)
        return MDLERR_BADARG;
    *out = a->scale;
    return SUCCESS;
}

// Gives the scaling from positions in the referenced model to positions in the parent, allowing
// for different units. With 1000 positions per master unit in the reference, 10000 in the parent
// and scale 2, the factor is 2 * 10000 / 1000 = 20.
StatusInt mdlRefFile_getTransform(Transform* out, DgnModelRefP ref)
{
    const RefAttachment* a = attachmentOf(ref);
    if (!out || !a)
        return MDLERR_BADARG;
    double from = mdlModelRef_getUorPerMaster(ref), to = mdlModelRef_getUorPerMaster(ref->parent);
    // A model that was not found reports 0, which must not reach the division.
    if (from <= 0 || to <= 0)
        return MDLERR_NOTFOUND;
    /* attachments here carry no origin or rotation: a scale about the origin */
    *out = Transform{};
    for (int i = 0; i < 3; ++i)
        out->form3d[i][i] = a->scale * to / from;
    return SUCCESS;
}

StatusInt mdlRefFile_getBooleanParameters(bool* out, int param, DgnModelRefP ref)
{
    const RefAttachment* a = attachmentOf(ref);
    if (!out || !a)
        return MDLERR_BADARG;
    if (param == REFERENCE_DISPLAY)
        *out = a->display;
    else if (param == REFERENCE_FILENOTFOUND)
        *out = ref->model == nullptr;
    else
        return MDLERR_BADARG;
    return SUCCESS;
}

namespace hostTesting {

// Changes the stored record and rebuilds the trees, because each child holds a copy of its record.
// The passed ref is invalid after a true result.
bool setRefDisplay(DgnModelRefP ref, bool display)
{
    if (!ref || ref->kind != DgnModelRef::Reference || !ref->parent || !ref->parent->model)
        return false;
    bool found = false;
    for (RefAttachment& r : ref->parent->model->refs)
        if (r.key == ref->attachment.key)
            r.display = display, found = true;
    if (found)
        reloadRefTrees(ref->parent);
    return found;
}

} // namespace hostTesting

/* ---- model-reference iteration ---- */

struct ModelRefIterator
{
    // A snapshot taken at creation that does not own its references; detaching or rescaling an
    // attachment meanwhile leaves stale pointers in it.
    std::vector<DgnModelRef*> list;
    size_t next = 0;
};

// Gathers references in tree order, each child followed by its own descendants. With depth 0 it
// takes just the direct children, with depth 1 also theirs; a negative depth sets no limit.
static void collect(DgnModelRef* ref, int depth, int level, std::vector<DgnModelRef*>& out, bool loadedOnly)
{
    // Loads the tree on demand; it does nothing when the children are already there.
    loadChildren(ref, 0);
    for (auto& c : ref->children)
    {
        // Skipped children have no model and hence no descendants, so nothing below them is lost.
        if (!loadedOnly || c->model)
            out.push_back(c.get());
        if (depth < 0 || level < depth)
            collect(c.get(), depth, level + 1, out, loadedOnly);
    }
}

StatusInt mdlModelRefIterator_create(ModelRefIteratorP* out, DgnModelRefP ref, int type, int depth)
{
    if (!out || !ref)
        return MDLERR_BADARG;
    auto* it = new ModelRefIterator;
    switch (type)
    {
    case MRITERATE_Root: it->list.push_back(ref); break;
    // The caller's depth is ignored here: direct children alone.
    case MRITERATE_PrimaryChildRefs: collect(ref, 0, 0, it->list, false); break;
    case MRITERATE_LoadedRefs: collect(ref, depth, 0, it->list, true); break;
    case MRITERATE_RootAndChildRefs: it->list.push_back(ref); collect(ref, depth, 0, it->list, false); break;
    default: collect(ref, depth, 0, it->list, false); break;
    }
    *out = it;
    return SUCCESS;
}

DgnModelRefP mdlModelRefIterator_getFirst(ModelRefIteratorP it)
{
    if (!it)
        return nullptr;
    // Starts over, so one iterator can be walked several times.
    it->next = 0;
    return mdlModelRefIterator_getNext(it);
}

DgnModelRefP mdlModelRefIterator_getNext(ModelRefIteratorP it)
{
    // Null marks the end, and further calls keep returning it.
    return it && it->next < it->list.size() ? it->list[it->next++] : nullptr;
}

void mdlModelRefIterator_free(ModelRefIteratorP* it)
{
    if (it)
    {
        // Frees the list alone; the references stay with their trees.
        delete *it;
        *it = nullptr;
    }
}

/* ---- work files ---- */

StatusInt mdlWorkDgn_openFile(DgnModelRefP* model, int* format, bool* isReadOnly, const MSWChar* file,
                              MSWChar* fullName, bool readOnly)
{
    // Set before the arguments are checked, so the outputs are defined on failure too.
    if (model) *model = nullptr;
    if (format) *format = 0;
    if (isReadOnly) *isReadOnly = false;
    if (!model || !file)
        return MDLERR_BADARG;
    DgnFile* f = nullptr;
    StatusInt st = mdlDgnFileObj_open(&f, file, readOnly);
    if (st != SUCCESS)
        return st;
    DgnModel* m = findModel(f, f->defaultModel);
    if (!m)
    {
        freeFile(f);
        return MDLERR_NOTFOUND;
    }
    // Registered only once a model is certain, so mdlWorkDgn_closeFile finds every file handed out
    // here. References are not loaded.
    session().workFiles.push_back(f);
    *model = &m->root;
    if (format) *format = f->v7Format ? DGNFILE_FORMAT_V7 : DGNFILE_FORMAT_V8;
    if (isReadOnly) *isReadOnly = f->readOnly;
    // The buffer must hold MAXFILELENGTH characters, as no size is passed.
    if (fullName) hostUtil::copyOut(fullName, MAXFILELENGTH, f->path);
    return SUCCESS;
}

// Reads one element per call. Start with position 0 or 1 and pass next back in until it comes out
// as 0; passing that 0 on would start over.
StatusInt mdlWorkDgn_read(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, UInt32* next)
{
    DgnModel* m = modelOfRef(model);
    if (next) *next = 0;
    if (!out || !m)
        return MDLERR_BADARG;
    *out = nullptr;
    /* the first live top-level element at or after the position */
    UInt32 pos = std::max<UInt32>(filePos, 1);
    while (ElementRefBase* s = m->slotAt(pos))
    {
        // Slots with a parent are components, read along with their parent, so they are passed
        // over like deleted elements.
        if (!s->parentPos && !(rd16(m->record(*s) + 2) & ELMHDR_DELETED))
            break;
        ++pos;
    }
    if (!m->slotAt(pos))
        return MDLERR_BADFILEPOS;
    *out = readDescr(m, model, pos);
    // Positions count from 1, so one equal to the slot count is still valid. An element at 5 that
    // spans 3 slots gives 8, or 0 if the model has just 7.
    if (next)
        *next = pos + runLength(m, pos) <= m->slots.size() ? pos + runLength(m, pos) : 0;
    return *out ? SUCCESS : MDLERR_BADELEMENT;
}

StatusInt mdlWorkDgn_closeFile(DgnModelRefP model)
{
    DgnModel* m = modelOfRef(model);
    if (!m)
        return ERROR;
    auto& list = session().workFiles;
    // Files that did not come from mdlWorkDgn_openFile are not in the list and are refused, so the
    // active file cannot be freed through here.
    auto it = std::find(list.begin(), list.end(), m->file);
    if (it == list.end())
        return ERROR;
    // Changes are not saved, and the model reference passed in is dead from here on.
    freeFile(*it);
    list.erase(it);
    return SUCCESS;
}
