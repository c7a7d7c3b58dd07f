/* Private model of the design-file share of the host. */
#pragma once
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlText.h"

typedef struct _GsfInfile GsfInfile;

/* One element record slot; its position is its index + 1. Slots are never removed, so
   positions and the ElementRefBase pointers handed out stay valid. */
struct ElementRefBase
{
    DgnModel* model;
    UInt32    pos;
    UInt32    parentPos;     /* 0 at the top level */
    UInt64    offset;        /* bytes into the model's arena */
    UInt32    words;
    UInt32    capacity;      /* words reserved in the arena */
};

/* Element id -> slot index; open addressing, no per-element allocation. */
class IdIndex
{
public:
    void   clear();
    void   reserve(size_t count);
    void   set(ElementId id, UInt32 slot);
    bool   find(ElementId id, UInt32* slot) const;
    void   erase(ElementId id);
private:
    std::vector<ElementId> m_keys;   /* 0 = empty, UINT64_MAX = erased */
    std::vector<UInt32>    m_vals;
    size_t                 m_used = 0;
    void   grow();
};

struct XAttr
{
    UInt16 major, minor;
    UInt32 id;
    std::vector<UInt8> data;
};

struct RefAttachment
{
    std::wstring fileName, logical, modelName, description, foundFile;
    Int32  key = 0;
    Int32  method = 0;
    double scale = 1.0;
    bool   display = true;   /* not stored: a test sets it on an open file */
};

struct DgnModelRef
{
    enum Kind { Root, Working, Reference } kind = Root;
    DgnModel*     model = nullptr;          /* null for a reference whose file was not found */
    DgnModelRef*  parent = nullptr;
    RefAttachment attachment;
    std::vector<std::unique_ptr<DgnModelRef>> children;
    bool          childrenLoaded = false;
    DgnFile*      ownedFile = nullptr;      /* a referenced file this reference keeps open */
};

#include "modelIndexItem.h"   /* the model index entry: public for its accessors */

namespace dgn {
/* the next value of the session's one change sequence (store.cpp) */
UInt64 nextChangeCount();
} // namespace dgn

struct DgnModel
{
    ModelIndexItem item{this};
    DgnFile*     file = nullptr;
    ModelId      id = 0;
    std::wstring name, description;
    int          type = MODELTYPE_Normal;
    bool         isCell = false;
    int          cellType = 0;          /* of a cell model: 0 graphic, 7 point */
    bool         is3D = true;
    std::wstring masterLabel = L"m", subLabel = L"mm";
    double       uorPerSub = 10.0, subPerMaster = 1000.0;
    DPoint3d     globalOrigin{0, 0, 0};
    int          linearPrecision = 104;
    bool         annotationFlag = false;
    double       annotationScale = 1.0;
    std::wstring coordinateSystem;   /* a geographic coordinate system's name, "" for none */

    std::vector<UInt8>         arena;
    std::deque<ElementRefBase> slots;
    IdIndex                    index;
    std::vector<RefAttachment> refs;
    std::map<ElementId, std::vector<XAttr>> xattrs;
    DgnModelRef                root;
    UInt32                     lastPos = 0;
    /* target element id -> slots of tag elements once written for it (tags.cpp); checked on use */
    std::map<ElementId, std::vector<UInt32>> tagTargets;
    /* undeleted top-level graphic records, kept by every store write (store.cpp, txn.cpp);
       counted afresh when stale (records handed out writable to tests) */
    UInt32 graphicCount = 0;
    bool   graphicCountStale = false;
    /* dgnModel_getChangeCount: new at every record write, undo, redo and load; drawn from one
       sequence, so that no two states of any models share a value */
    UInt64 changeCount = dgn::nextChangeCount();

    const UInt8* record(const ElementRefBase& s) const { return arena.data() + s.offset; }
    UInt8*       record(const ElementRefBase& s) { return arena.data() + s.offset; }
    ElementRefBase* slotAt(UInt32 pos) { return pos && pos <= slots.size() ? &slots[pos - 1] : nullptr; }
};

struct LevelEntry
{
    LevelId      id = 0;
    UInt32       code = 0;
    std::wstring name, description;
    UInt32       color = 0;
    Int32        style = 0;
    UInt32       weight = 0;
    bool         displayed = true;
    bool         used = false;
    bool         fromLibrary = false;
    UInt8        viewOff = 0;          /* bit per view whose display of the level is off */
};

struct TableEntry
{
    UInt32 id;
    std::wstring name;
    std::vector<UInt8> data;
};

/* an extended element colour: a true colour (empty book) or a colour-book colour */
struct ExtendedColor
{
    UInt8        rgb[3]{};
    std::wstring book, name;
};

/* The level table by id and by lowered name, as positions in it: built when first asked,
   extended when levels are appended, dropped when one is removed or renamed (level.cpp). */
struct LevelIndex
{
    std::unordered_map<LevelId, size_t>      byId;
    std::unordered_map<std::wstring, size_t> byName;
    std::unordered_map<UInt32, size_t>       byCode;
    size_t                                   indexed = 0;   /* table entries indexed */
};

struct ElementTemplateNode;   /* dgn/elementTemplates.h */

struct DgnFile
{
    std::wstring path;
    bool         readOnly = false;
    bool         changed = false;   /* an element written since the file was opened or saved */
    bool         threeDSeed = true;
    bool         v7Format = false;   /* saved as the old format: the mark a V7 library carries */
    std::wstring props[8];             /* DGNPROP_* */
    UInt64       created = 0, lastSaved = 0;   /* FILETIME */
    bool         keepTimes = false;            /* a conversion keeps the saved time */
    int          originalFormat = DGNFILE_FORMAT_V8;   /* in memory only (hostTesting::setOriginalFormat) */
    ElementId    nextId = 1;
    ModelId      defaultModel = 0;
    std::vector<std::unique_ptr<DgnModel>> models;   /* model index order */
    std::unique_ptr<DgnModel> dictionary;
    std::vector<LevelEntry> levels;
    mutable LevelIndex      levelIndex;
    std::map<int, std::vector<TableEntry>> tables;
    UInt8        colors[256][3]{};
    std::wstring colorTableName;       /* the table last attached, in memory only */
    std::vector<ExtendedColor> extColors;   /* element colour 256 + i is extColors[i] */
    mutable std::unique_ptr<BitMask, void (*)(BitMask*)> displayMask{nullptr, nullptr};
    std::vector<std::unique_ptr<DgnModelRef>> workingRefs;
    std::map<UInt32, std::unique_ptr<DgnFont>> fonts;   /* handed out by DgnFontManager */
    std::shared_ptr<ElementTemplateNode> templateRoot;   /* null: no element templates */
};

struct PatternParams;   /* mdlRegion.h */

namespace dgn {

/* little-endian field access on a record */
inline UInt16 rd16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
inline UInt32 rd32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }
inline UInt64 rd64(const UInt8* p) { return UInt64(rd32(p)) | UInt64(rd32(p + 4)) << 32; }
inline void   wr16(UInt8* p, UInt16 v) { p[0] = UInt8(v); p[1] = UInt8(v >> 8); }
inline void   wr32(UInt8* p, UInt32 v) { for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (8 * i)); }
inline void   wr64(UInt8* p, UInt64 v) { wr32(p, UInt32(v)); wr32(p + 4, UInt32(v >> 32)); }
inline double rdDouble(const UInt8* p) { double d; std::memcpy(&d, p, 8); return d; }
inline void   wrDouble(UInt8* p, double d) { std::memcpy(p, &d, 8); }

/* whether a slot counts as one of the model's graphic elements: top level, graphic, undeleted */
inline bool countsAsGraphic(const DgnModel* m, const ElementRefBase& s)
{
    const UInt16 flags = rd16(m->record(s) + 2);
    return !s.parentPos && (flags & ELMHDR_GRAPHIC) && !(flags & ELMHDR_DELETED);
}

/* a record's problem, or null when sound; maxBytes bounds what may be read */
const char* checkRecord(const UInt8* rec, UInt64 maxBytes);
UInt32      recordBytes(const UInt8* rec);
const LinkageHeader* findLinkage(const UInt8* rec, UInt16 linkageId);
/* a whole linkage: header, data, zero padding to a whole word; empty when the data does not
   fit one linkage (region.cpp) */
std::vector<UInt8> makeLinkage(UInt16 id, const std::vector<UInt8>& data);
/* pattern linkages (patterns.cpp): the data after the header read into params (may be
   null), false when unsound; the whole linkage of a pattern, false for an overlong name */
bool readPatternData(PatternParams* params, const UInt8* data, UInt32 available);
bool patternLinkage(std::vector<UInt8>* out, const PatternParams& pattern);

DgnFile*     activeFile();
UInt32&      activeGraphicGroup();               /* the session's, also active parameter 59 */
DgnModelRef* activeRef();
DgnModel*    modelOf(DgnModelRef* ref);           /* null-safe; the active model for null */
DgnModel*    modelOfRef(DgnModelRef* ref);        /* null for null */
DgnFile*     newFile(const std::wstring& path, bool threeD);
DgnModel*    addModel(DgnFile* file, ModelId id, const std::wstring& name, bool threeD);
DgnModel*    findModel(DgnFile* file, ModelId id);
/* level ids and codes from here up are no level's: a file holding one is corrupt */
const UInt32 kFirstCorruptLevelValue = 0xFFFFFFF0u;
bool         levelIsSound(const LevelEntry& e);
LevelEntry*  findLevel(DgnFile* file, LevelId id);
LevelEntry*  findLevelByName(DgnFile* file, const MSWChar* name);   /* file table only, any case */
void         dropLevelIndex(DgnFile* file);
void         markLevelUsed(DgnFile* file, LevelId id);
void         setLastError(const std::string& text);
std::string  lastError();
double       nowMs();
UInt64       nowFiletime();

/* the element store: slots, index, writes recorded for undo and announced */
UInt32  appendRun(DgnModel* m, const std::vector<const MSElement*>& run, bool assignIds);
UInt32  rewriteRun(DgnModel* m, UInt32 pos, const std::vector<const MSElement*>& run);
bool    deleteRun(DgnModel* m, UInt32 pos);
UInt32  runLength(DgnModel* m, UInt32 pos);       /* header and components */
UInt32  outermost(DgnModel* m, UInt32 pos);
void    indexRecord(DgnModel* m, UInt32 slotIndex);
void    indexTag(DgnModel* m, UInt32 slotIndex);      /* a tag element's target (tags.cpp) */
/* builds the slot table of a freshly loaded arena; an error text naming the position */
bool    buildSlots(DgnModel* m, std::string* error);

/* descriptors */
MSElementDescr* newDescr(const MSElement* el);
MSElementDescr* newDescrRaw(const UInt8* rec);   /* rec may lie anywhere in an arena */
MSElementDescr* readDescr(DgnModel* m, DgnModelRef* ref, UInt32 pos);
void            flatten(const MSElementDescr* d, std::vector<const MSElement*>& out);

/* transactions */
struct SlotImage
{
    DgnModel* model;
    UInt32    slot;
    bool      existed;               /* false: the slot was appended by the write */
    std::vector<UInt8> bytes;
    UInt32    parentPos;
};
void txnRecord(SlotImage&& before);
void txnElementWritten(DgnModel* m, UInt32 pos, const UInt8* oldRec, const UInt8* newRec, int action);
/* drops what the undo history holds of a model about to go away */
void txnForgetModel(DgnModel* m);

/* compound-file store */
StatusInt loadFile(DgnFile* file, const std::string& nativePath, std::string* error);
/* the root of a compound file, opened for reading (unref it), or null and why */
enum class CompoundOpenFailure { Missing, Unreadable, NotCompound };
GsfInfile* openCompoundFile(const std::string& nativePath, CompoundOpenFailure* failure, std::string* error);
StatusInt saveFile(DgnFile* file, const std::string& nativePath, std::string* error);
/* Rewrites a compound file with streams named by their path ("Dgn-Md/Levels") replaced,
   added at the root when missing, or removed (std::nullopt); everything else is carried
   over. A missing file becomes one holding only the given streams. False when the file is
   no compound file or cannot be written. */
typedef std::map<std::string, std::optional<std::vector<UInt8>>> StreamReplacements;
bool rewriteCompoundFile(const std::string& nativePath, StreamReplacements streams);

/* references */
void loadChildren(DgnModelRef* ref, int depth);

/* the selection set lets go of the elements of a file about to be freed */
void selectionForgetFile(const DgnFile* file);

/* the files of the attached level libraries, open until mdlLevelLibrary_detachAll */
std::vector<DgnFile*>& levelLibraryFiles();

} // namespace dgn
