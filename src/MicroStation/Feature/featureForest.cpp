/* The feature forest: walks, renumbering, lookups, path names and navigation. Names are
   compared in the records' own 8-bit form, so a lookup converts the caller's name once
   and builds each node's path into one reused buffer. */
#include "featureForest.h"
#include <cstring>
#include <string>
#include "comLog.h"
#include "comSymbMatch.h"
#include "featureElmTypes.h"
#include "featureRecord.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "toolsServices.h"

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Starts at 1 and only grows, skipping 0 when it wraps. Readers compare a number they stored with
// the current one; its size carries no meaning.
static unsigned sForestGeneration = 1;

// Store the number beside anything worked out from the forest and compare it later: an equal
// number means that no change was noted in between. It covers only changes reported through
// feature_noteForestChanged or feature_noteNodeChanged, so code that edits linked nodes directly
// must report them itself.
unsigned feature_getForestGeneration()
{
    return sForestGeneration;
}

void feature_noteForestChanged()
{
    /* never 0, so that 0 can stand for "not worked out" */
    if (++sForestGeneration == 0)
        sForestGeneration = 1;
}

void feature_noteNodeChanged(const Feature* node)
{
    // A record with no links at all is taken as standing outside any forest, so filling one in
    // costs nobody their kept results. The test reads the links as they are now: when unlinking a
    // node, call this while at least one link is still set, or the change goes unnoted.
    if (node && (node->pParent || node->pNext || node->pPrevious || node->pFirstChild))
        feature_noteForestChanged();
}

#define NAME_PIECE_MAX 511        /* one name in a path, escaped */
#define FULL_NAME_SIZE 1023
#define MODEL_LIST_WILDCARDS 3

/*----------------------------------------------------------------------------------
  Walks
----------------------------------------------------------------------------------*/
static Feature* walk(Feature* list, FeatureWalkFunc callback, void* userData)
{
    // Visits a node, then its whole subtree, then its next sibling: A with children A1 and A2,
    // followed by B, gives A, A1, A2, B. Recursion goes only as deep as the tree, since siblings
    // are looped over. pNext is read after the callback has run, so the callback must not free or
    // unlink the node it is given.
    for (Feature* node = list; node; node = node->pNext)
    {
        // Any non-zero result stops the whole walk, and the node that gave it is handed up through
        // all levels of recursion. Callbacks that merely do work on each node must therefore
        // return 0.
        if (callback && callback(node, userData))
            return node;
        if (node->pFirstChild)
            if (Feature* found = walk(node->pFirstChild, callback, userData))
                return found;
    }
    return nullptr;
}

static int callWithCopy(FeatureWalkVAFunc callback, Feature* node, va_list args)
{
    // Reading arguments uses up a va_list, so each node's callback gets a fresh copy. Passing args
    // itself would leave the second node reading past the arguments or reading garbage.
    va_list copy;
    va_copy(copy, args);
    const int result = callback(node, copy);
    va_end(copy);
    return result;
}

static Feature* walkVA(Feature* list, FeatureWalkVAFunc callback, va_list args)
{
    // Same order as walk, but the callback is called without a null test; the public entry point
    // makes that test first.
    for (Feature* node = list; node; node = node->pNext)
    {
        if (callWithCopy(callback, node, args))
            return node;
        if (node->pFirstChild)
            if (Feature* found = walkVA(node->pFirstChild, callback, args))
                return found;
    }
    return nullptr;
}

Feature* featureTable_modifyFeatureList(Feature* list, FeatureWalkFunc callback, void* userData)
{
    return walk(list, callback, userData);
}

Feature* featureTable_modifyFeatureListVAList(FeatureWalkVAFunc callback, Feature* list, va_list args)
{
    if (!list || !callback)
        return nullptr;
    return walkVA(list, callback, args);
}

Feature* featureTable_modifyFeatureListV(FeatureWalkVAFunc callback, Feature* list, ...)
{
    // The callback has to read the arguments in the order and with the promoted types they were
    // passed in: a bool arrives as int, a float as double.
    va_list args;
    va_start(args, list);
    Feature* found = featureTable_modifyFeatureListVAList(callback, list, args);
    va_end(args);
    return found;
}

static Feature* flagWalk(Feature* list, FeatureWalkVAFunc callback, bool childrenFirst, UInt32 mask, va_list args)
{
    Feature* next = nullptr;
    // The mask decides which nodes get the callback, not where the walk goes: children of a node
    // without the flag are still visited. With childrenFirst a parent follows its whole subtree,
    // otherwise it precedes it.
    for (Feature* node = list; node; node = next)
    {
        // taken first: the callback may free the node
        next = node->pNext;
        Feature* child = node->pFirstChild;
        if (childrenFirst && child)
            if (Feature* found = flagWalk(child, callback, childrenFirst, mask, args))
                return found;
        // One shared bit is enough to select a node, and a mask of 0 selects none. A non-zero
        // result returns the node itself, so a callback that frees its node should return 0.
        if ((node->iFlags & mask) && callWithCopy(callback, node, args))
            return node;
        // The child link is read again here, after the callback, so children it added or removed
        // are taken into account. This also means the node must still exist: a callback that frees
        // its node needs childrenFirst, where nothing of the node is read after the call.
        if (!childrenFirst && node->pFirstChild)
            if (Feature* found = flagWalk(node->pFirstChild, callback, childrenFirst, mask, args))
                return found;
    }
    return nullptr;
}

Feature* featureTable_modifyFeaturesByFlagVAList(Feature* list, FeatureWalkVAFunc callback, bool childrenFirst,
                                                 UInt32 mask, va_list args)
{
    if (!list || !callback)
        return nullptr;
    return flagWalk(list, callback, childrenFirst, mask, args);
}

Feature* featureTable_modifyFeaturesByFlagV(Feature* list, FeatureWalkVAFunc callback, bool childrenFirst,
                                            UInt32 mask, ...)
{
    va_list args;
    va_start(args, mask);
    Feature* found = featureTable_modifyFeaturesByFlagVAList(list, callback, childrenFirst, mask, args);
    va_end(args);
    return found;
}

/* (callback, user data) */
static int callPlain(Feature* node, va_list args)
{
    // Unpacks the two arguments in the order featureTable_modifyFeaturesByFlag passes them, which
    // lets a plain callback run through the variable-argument walk. A null callback yields
    // QX_ERROR, which the walk takes as a stop, so the first node carrying a flag of the mask is
    // returned.
    FeatureWalkFunc callback = va_arg(args, FeatureWalkFunc);
    void*           userData = va_arg(args, void*);
    if (!node || !callback)
        return QX_ERROR;
    return callback(node, userData);
}

Feature* featureTable_modifyFeaturesByFlag(Feature* list, FeatureWalkFunc callback, void* userData,
                                           bool childrenFirst, UInt32 mask)
{
    return featureTable_modifyFeaturesByFlagV(list, callPlain, childrenFirst, mask, callback, userData);
}

/*----------------------------------------------------------------------------------
  Renumbering and counting
----------------------------------------------------------------------------------*/
Feature* featureTable_addListIds(Feature* list)
{
    // The counter is raised before use, so the first node gets id 0 and the rest follow in walk
    // order: a root is 0, its first child 1, that child's own child 2, the root's second child 3.
    // The result is null whatever the list holds.
    int counter = -1;
    walk(list, featureFunc_addId, &counter);
    return nullptr;
}

int featureTable_getListSize(Feature* list)
{
    // The result is the highest id featureTable_addListIds would give the same list, not the
    // number of nodes: a root with three descendants gives 3, a lone node 0, and a null list -1.
    if (!list)
        return -1;
    int count = 0;
    walk(list, featureFunc_countId, &count);
    return count - 1;
}

bool featureTable_isEmpty(const Feature* list)
{
    // A single node with neither child nor next sibling counts as empty, since the first node is
    // taken as the list's head rather than as content. This agrees with featureTable_getListSize
    // giving 0 for it.
    return !list || (!list->pFirstChild && !list->pNext);
}

static int hasFlag(Feature* node, void* mask)
{
    return featureFunc_checkFlag(node, *static_cast<const UInt32*>(mask));
}

Feature* featureTable_findFirstByFlag(Feature* list, UInt32 mask)
{
    return walk(list, hasFlag, &mask);
}

bool featureTable_containsFeature(Feature* list, const Feature* node)
{
    // The search compares addresses and does not read through node, so it can be asked about a
    // pointer whose record may already have left the list. The const_cast only fits the walk's
    // void pointer; nothing is written.
    return node && walk(list, featureFunc_matchFeature, const_cast<Feature*>(node));
}

/*----------------------------------------------------------------------------------
  Path names
----------------------------------------------------------------------------------*/
/* Calls piece(text) for each name on the path, root first, each ended by ".". */
template <class Piece>
static void forEachPiece(const Feature* node, bool withRoot, bool escaped, Piece&& piece)
{
    // Recursing to the parent before handling this node puts the root's name first. The root is
    // the node without a parent; when it is left out, its call returns before giving a piece, so
    // the path of a root alone is then empty.
    if (node->pParent)
        forEachPiece(node->pParent, withRoot, escaped, piece);
    else if (!withRoot)
        return;
    // A node without a name adds nothing, not even a separator: "A", an unnamed node and "B" give
    // "A.B".
    const char* name = node->dialog.cNameA;
    if (!*name)
        return;
    char   text[NAME_PIECE_MAX + 2];
    size_t n = 0;
    for (; *name; ++name)
    {
        // An escaped "." needs two places and is written whole or not at all: with 510 characters
        // in the buffer, a further "." would need 512 and ends the name there. Half a pair would
        // read as a separator. The two extra places of the buffer hold the closing "." and the
        // terminator.
        const size_t need = escaped && *name == '.' ? 2 : 1;
        if (n + need > NAME_PIECE_MAX)
            break;
        text[n++] = *name;
        if (need == 2)
            text[n++] = '.';
    }
    text[n++] = '.';
    text[n] = 0;
    piece(static_cast<const char*>(text));
}

/* the 8-bit path into out (replaced) */
static void buildPathA(std::string& out, const Feature* node, bool withRoot, bool escaped)
{
    out.clear();
    forEachPiece(node, withRoot, escaped, [&](const char* piece) { out += piece; });
    // Each piece ends in ".", so the last one is one too many: "Road.Edge." becomes "Road.Edge".
    // With no pieces the string is empty and there is nothing to take off.
    if (!out.empty())
        out.pop_back();
}

int feature_buildFullPathNameExt(TChar** out, const Feature* node, bool withRoot, bool escaped)
{
    if (!out || !node)
        return QX_ERROR;
    bool added = false;
    forEachPiece(node, withRoot, escaped, [&](const char* piece) {
        TChar text[NAME_PIECE_MAX + 2];
        qxData_textFromCp1252Field(text, sizeof text / sizeof *text, piece, NAME_PIECE_MAX + 2);
        qxStringDynamic_add(out, text);
        added = true;
        comLog_message(true, 2, TEXT("Adding: '%s' to string at %p/%p (%s)"), text, static_cast<void*>(out),
                       static_cast<void*>(*out), *out);
    });
    // Only an added piece leaves a trailing "." to cut. Without the test, text the caller already
    // had in *out would lose its own last character when the path turns out empty. An empty path
    // still counts as success.
    if (added && *out)
        (*out)[qxTChar_strlen(*out) - 1] = 0;
    return QX_SUCCESS;
}

int feature_buildFullPathNameAExt(char** out, const Feature* node, bool withRoot, bool escaped)
{
    if (!out || !node)
        return QX_ERROR;
    bool added = false;
    forEachPiece(node, withRoot, escaped, [&](const char* piece) {
        qxStringDynamic_addA(out, piece);
        added = true;
        comLog_message(true, 2, TEXT("Adding: '%hs' to string at %p/%p (%hs)"), piece, static_cast<void*>(out),
                       static_cast<void*>(*out), *out);
    });
    if (added && *out)
        (*out)[std::strlen(*out) - 1] = 0;
    return QX_SUCCESS;
}

int feature_buildFullPathNameN(TChar* out, const Feature* node, bool withRoot, bool escaped, int size)
{
    if (!out || !node || size < 1)
        return QX_ERROR;
    // The full path is built in a temporary string first and fitted to size afterwards. It stays
    // null when the path has no pieces, and out is then the empty string set below. The temporary
    // belongs to this function and is freed before it returns.
    TChar* text = nullptr;
    feature_buildFullPathNameExt(&text, node, withRoot, escaped);
    out[0] = 0;
    if (text)
        qxStringTruncate_atSeparator(out, text, TEXT("..."), TEXT('.'), size, nullptr, 0, QXSTRING_TRUNCATE_Middle);
    qxStringDynamic_free(&text);
    return QX_SUCCESS;
}

int feature_buildFullPathNameAN(char* out, const Feature* node, bool withRoot, bool escaped, int size)
{
    if (!out || !node || size < 1)
        return QX_ERROR;
    std::string text;
    buildPathA(text, node, withRoot, escaped);
    out[0] = 0;
    qxStringTruncate_atSeparatorA(out, text.c_str(), "...", '.', size, nullptr, 0, QXSTRING_TRUNCATE_Middle);
    return QX_SUCCESS;
}

int feature_buildFullPathName(TChar* out, const Feature* node, bool withRoot, bool escaped)
{
    // The caller's buffer is not measured here: the fixed FULL_NAME_SIZE is passed on, so the
    // buffer must be made for that size. Use feature_buildFullPathNameN for a smaller one.
    return feature_buildFullPathNameN(out, node, withRoot, escaped, FULL_NAME_SIZE);
}

int feature_buildFullPathNameA(char* out, const Feature* node, bool withRoot, bool escaped)
{
    return feature_buildFullPathNameAN(out, node, withRoot, escaped, FULL_NAME_SIZE);
}

/* Position of the last single "." (escaped: ".." pairs skipped), -1 when none. */
template <class C>
static long lastSeparator(const C* text, bool escaped)
{
    long last = -1;
    for (long i = 0; text[i]; ++i)
    {
        if (text[i] != '.')
            continue;
        // Pairs are taken from the left, so in an escaped "a...b" the first two dots are one
        // literal "." and the third is the separator, at index 3. Looking one character ahead is
        // within bounds, as it reaches the terminator at most.
        if (escaped && text[i + 1] == '.')
            ++i;
        else
            last = i;
    }
    return last;
}

/* count characters of text into out, ".." turned into "." when unescape */
template <class C>
static void copyUnescaped(C* out, const C* text, long count, bool unescape)
{
    long n = 0;
    for (long i = 0; i < count; ++i)
    {
        out[n++] = text[i];
        // The bound on i + 1 keeps the look-ahead inside the count characters, so a "." just
        // beyond the part being copied is not taken as half of a pair. out needs count + 1 places.
        if (unescape && text[i] == '.' && i + 1 < count && text[i + 1] == '.')
            ++i;
    }
    out[n] = 0;
}

template <class C>
static int splitNameAndPath(C* name, C* path, const C* fullName, bool escaped)
{
    if (!fullName || (!name && !path))
        return QX_ERROR;
    long length = 0;
    while (fullName[length])
        ++length;
    // For "Road.Edge" the length is 9 and the separator is at 4, so the name is the 4 characters
    // from index 5 and the path the first 4. Without a separator the -1 makes the name start at 0
    // with the full length, and the path comes out empty.
    const long dot = lastSeparator(fullName, escaped);
    if (name)
        copyUnescaped(name, fullName + dot + 1, length - dot - 1, escaped);
    if (path)
        copyUnescaped(path, fullName, dot < 0 ? 0 : dot, escaped);
    return QX_SUCCESS;
}

int feature_splitNameAndPath(TChar* name, TChar* path, const TChar* fullName, bool escaped)
{
    return splitNameAndPath(name, path, fullName, escaped);
}

int feature_buildNameAndPath(TChar** out, const TChar* name, const TChar* path, bool escape)
{
    if (!out || !name)
        return QX_ERROR;
    std::basic_string<TChar> text = path ? path : TEXT("");
    // no leading "." for a name without a path: it would read as an empty ancestor
    if (!text.empty() && text.back() != TEXT('.'))
        text += TEXT('.');
    // Only the name is escaped; path is taken as escaped already and joined as it is. "Road" and
    // "St.1" give "Road.St..1". At most 254 characters of the name are used, counted before
    // doubling.
    if (escape)
    {
        int n = 0;
        for (const TChar* c = name; *c && n < 254; ++c, ++n)
        {
            text += *c;
            if (*c == TEXT('.'))
                text += TEXT('.');
        }
    }
    else
    {
        text += name;
        for (size_t at; (at = text.find(TEXT(".."))) != text.npos;)
            text.erase(at, 2);
    }
    // Freed only after text holds its own copy of everything, so name or path may point into the
    // old *out.
    qxStringDynamic_free(out);
    return qxStringDynamic_add(out, text.c_str());
}

/*----------------------------------------------------------------------------------
  Lookups
----------------------------------------------------------------------------------*/
/* A full name converted and split once for a whole walk. */
struct NameKey
{
    // full is the 8-bit name as searched for, name its last part with escapes undone, and scratch
    // the buffer each tested node's path is built in. Because scratch is rewritten at every test,
    // a key serves one walk at a time.
    std::string full, name, scratch;
    bool        withRoot = false, escaped = false;
};

static void prepareKey(NameKey& key, const TChar* fullName, bool withRoot, bool escaped)
{
    // Callers test fullName for null before coming here. One byte a character plus the terminator
    // is enough, as the target is a single-byte code page.
    const size_t bytes = qxTChar_strlen(fullName) + 1;
    key.full.assign(bytes, '\0');
    key.full.resize(qxData_textToCp1252Field(key.full.data(), bytes, fullName));
    // The last part can be no longer than the full name, so this size leaves room for it and its
    // terminator. The resize below then drops the unused zeros, because fullNameMatches relies on
    // name.size() being the real length.
    key.name.assign(key.full.size() + 1, '\0');
    splitNameAndPath(key.name.data(), static_cast<char*>(nullptr), key.full.c_str(), escaped);
    key.name.resize(std::strlen(key.name.c_str()));
    key.withRoot = withRoot;
    key.escaped = escaped;
}

static bool pathMatches(const Feature* node, NameKey& key)
{
    // The node's path is built with the key's own root and escape choices, since two spellings of
    // one path would not compare equal.
    buildPathA(key.scratch, node, key.withRoot, key.escaped);
    return qxStringMatch_cmpNoCaseA(key.scratch.c_str(), key.full.c_str()) == 0;
}

static bool fullNameMatches(const Feature* node, NameKey& key)
{
    const char* own = node->dialog.cNameA;
    // The cheap test on the node's own name comes first, so a path is built only for the few nodes
    // that pass it. It is exact in case, while the path comparison is not: "ROAD.Edge" finds
    // "Road.Edge", but "Road.edge" does not. A name containing "." is found only by an escaped
    // key, as otherwise the key's last part begins after that dot.
    return std::strlen(own) == key.name.size() && std::strcmp(own, key.name.c_str()) == 0 && pathMatches(node, key);
}

static int matchKey(Feature* node, void* key)
{
    return fullNameMatches(node, *static_cast<NameKey*>(key)) ? QX_ERROR : 0;
}

Feature* feature_getById(Feature* list, int id)
{
    // Ids start at 0, so -1 stands for no feature and is turned away before the walk. Ids are as
    // fresh as the last featureTable_addListIds.
    if (!list || id == -1)
        return nullptr;
    return walk(list, featureFunc_matchFeatureId, &id);
}

Feature* feature_getByFullName(Feature* list, const TChar* fullName, bool withRoot, bool escaped)
{
    if (!list || !fullName)
    {
        comLog_message(true, 2, TEXT("Error: Feature list %p, name %p at %d"), static_cast<void*>(list),
                       static_cast<const void*>(fullName), __LINE__);
        return nullptr;
    }
    // The log section is opened and closed with the same text, hence the buffer. It serves the log
    // alone; the search works from fullName.
    TChar section[FULL_NAME_SIZE + 64];
    qxTChar_snprintf(section, sizeof section / sizeof *section - 1, TEXT("Get Feature '%s' by name"), fullName);
    comLog_beginLog(section, 2);
    NameKey key;
    prepareKey(key, fullName, withRoot, escaped);
    Feature* found = walk(list, matchKey, &key);
    if (found)
        comLog_message(true, 2, TEXT("Get feature '%s' by full name completed with %p"), fullName,
                       static_cast<void*>(found));
    else
        comLog_message(true, 2, TEXT("Get feature '%s' by full name failed"), fullName);
    comLog_endLog(section, 2);
    return found;
}

/* The active model's drawing scale and tolerances, read once per walk. */
struct SymbolKey
{
    NameKey                       name;
    const QXLIB_ELEMENTSYMBOLOGY* element = nullptr;
    bool                          useRanges = false;
    double                        scale = 1.0, tolerance = 0, errorScale = 0;
    // Points into the static buffer of comSymb_getActiveScale, so it is not freed here and a key
    // should not outlive its walk. Null means no alternative scales are in use.
    const wchar_t*                multiScales = nullptr;
    DgnModelRefP                  model = nullptr;
};

static void prepareSymbolKey(SymbolKey& key, const TChar* fullName, bool withRoot, bool escaped,
                             const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges)
{
    prepareKey(key.name, fullName, withRoot, escaped);
    key.element = element;
    key.useRanges = useRanges;
    // The model is set before the error scale below, which is worked out from it.
    key.model = mdlModelRef_getActive();
    comSymb_getActiveScale(&key.scale, &key.multiScales);
    key.tolerance = comSymb_getGlobalErrorUors();
    key.errorScale = tools_getErrorScale(key.model);
}

static bool symbolKeyMatches(const Feature* node, SymbolKey& key)
{
    // The path test runs first because it is far cheaper than the symbology match and turns down
    // nearly every node. Unlike fullNameMatches, it compares the node's own name without regard to
    // case too.
    return pathMatches(node, key.name) &&
           feature_matchBySymbology(node, key.element, key.useRanges, true, key.scale, key.tolerance, key.errorScale,
                                    key.multiScales != nullptr, key.multiScales, nullptr, nullptr, key.model);
}

static int matchSymbolKey(Feature* node, void* key)
{
    return symbolKeyMatches(node, *static_cast<SymbolKey*>(key)) ? QX_ERROR : 0;
}

Feature* feature_getByFullNameMatchingSym(Feature* list, const TChar* fullName, bool withRoot, bool escaped,
                                          const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges)
{
    if (!list || !fullName || !element)
        return nullptr;
    SymbolKey key;
    prepareSymbolKey(key, fullName, withRoot, escaped, element, useRanges);
    return walk(list, matchSymbolKey, &key);
}

Feature* featureTable_findByTableName(Feature* list, const TChar* tableName, bool fromHere)
{
    if (!list || !tableName)
        return nullptr;
    Feature* node = list;
    // list may be any node of the forest: climbing to its top parent and then back to the first
    // sibling reaches the first table. With fromHere the search starts at list itself and does not
    // see the siblings before it.
    if (!fromHere)
        node = feature_getFirstSibling(feature_getTopParent(node));
    const size_t bytes = qxTChar_strlen(tableName) + 1;
    std::string  name(bytes, '\0');
    name.resize(qxData_textToCp1252Field(name.data(), bytes, tableName));
    // Only this one level is searched, never the children, and the name must agree in case.
    for (; node; node = node->pNext)
        if (std::strcmp(node->dialog.cNameA, name.c_str()) == 0)
            return node;
    return nullptr;
}

Feature* featureTable_getSuggestionTable(Feature* list)
{
    return featureTable_findByTableName(list, TEXT("Suggested_Features"), false);
}

/* groups, commands and separators are never matched against elements */
static bool matchable(const Feature* feature)
{
    return feature && !feature_isGroup(feature) && feature->dialog.iType != QXFEATURE_TYPE_Command &&
           feature->dialog.iType != QXFEATURE_TYPE_Separator;
}

static bool comparable(const Feature* feature, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    return element && matchable(feature);
}

bool feature_canMatchElementType(const Feature* feature, int elementType)
{
    return matchable(feature) && comSymb_admitsElementType(&feature->dialog, elementType);
}

bool feature_matchBySymbology(const Feature* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                              bool useScale, double scale, double tolerance, double errorScale, bool useScaleList,
                              const wchar_t* scaleList, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score,
                              DgnModelRefP model)
{
    if (!comparable(feature, element))
        return false;
    // An unused scale becomes 1.0 and an unused scale list null, so their values do not matter
    // while the switches are off. The comparison stops at the first difference, as only a yes or
    // no is wanted.
    return comSymb_match(&feature->dialog, element, useScale ? scale : 1.0, tolerance, errorScale,
                         useScaleList ? scaleList : nullptr, nullptr, useRanges, flags, true, score, model);
}

bool feature_getSymbologyDifferences(const Feature* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                     bool useScale, double scale, double tolerance, double errorScale,
                                     bool useScaleList, const wchar_t* scaleList, wchar_t** differences,
                                     bool stopAtFirst, DgnModelRefP model)
{
    // False here means that nothing was compared, and differences is left as it was. A caller
    // therefore cannot read false as proof that a difference was described.
    if (!comparable(feature, element))
        return false;
    return comSymb_match(&feature->dialog, element, useScale ? scale : 1.0, tolerance, errorScale,
                         useScaleList ? scaleList : nullptr, differences, useRanges, nullptr, stopAtFirst, nullptr,
                         model);
}

int feature_matchBySymbologyVAList(Feature* feature, va_list args)
{
    // The order and types must follow the caller's argument list exactly. Each bool is read as
    // int, because that is how it travels through variable arguments. There is no score argument;
    // null is passed on for it.
    const auto* element = va_arg(args, const QXLIB_ELEMENTSYMBOLOGY*);
    const bool  useRanges = va_arg(args, int) != 0;
    const bool  useScale = va_arg(args, int) != 0;
    const double scale = va_arg(args, double);
    const double tolerance = va_arg(args, double);
    const double errorScale = va_arg(args, double);
    const bool   useScaleList = va_arg(args, int) != 0;
    const auto*  scaleList = va_arg(args, const wchar_t*);
    auto*        flags = va_arg(args, QXLIB_SYMBOLOGYCHECKS*);
    auto         model = va_arg(args, DgnModelRefP);
    // A match is reported as QX_ERROR, since the walks stop on a non-zero result and return the
    // node that gave it.
    return feature_matchBySymbology(feature, element, useRanges, useScale, scale, tolerance, errorScale,
                                    useScaleList, scaleList, flags, nullptr, model)
               ? QX_ERROR
               : 0;
}

/*----------------------------------------------------------------------------------
  Navigation
----------------------------------------------------------------------------------*/
Feature* feature_getFirstSibling(Feature* node)
{
    while (node && node->pPrevious)
        node = node->pPrevious;
    return node;
}

Feature* feature_getLastSibling(Feature* node)
{
    while (node && node->pNext)
        node = node->pNext;
    return node;
}

Feature* feature_getLastChild(Feature* node)
{
    // Goes to the end of the sibling list before stepping down, so it reaches the last node in
    // walk order from node on, not the last of node's own children. From A in the list A, B, where
    // B has children B1 and B2, it passes B and B1 and ends at B2.
    while (node && (node->pNext || node->pFirstChild))
        node = node->pNext ? node->pNext : node->pFirstChild;
    return node;
}

Feature* feature_getTopParent(Feature* node)
{
    while (node && node->pParent)
        node = node->pParent;
    return node;
}

bool feature_isAllowedInModel(const Feature* feature, DgnModelRefP model, TChar* message)
{
    // A feature that does not check the model name is allowed anywhere. A missing feature, or a
    // model whose display name cannot be had, also passes, so the answer is no only when a name
    // was really compared.
    if (!feature || !feature->dialog.checks.iModelName)
        return true;
    wchar_t display[1024];
    if (qxDgnFile_getDisplayName(display, model, false, false) != QX_SUCCESS)
        return true;
    const char* field = feature->dialog.required.cModelNameA;
    // One place per byte of the field is enough, as each byte of the single-byte code page becomes
    // one character. The text is widened afterwards because the list comparison takes wide
    // strings.
    TChar       list[sizeof feature->dialog.required.cModelNameA];
    qxData_textFromCp1252Field(list, sizeof list / sizeof *list, field, sizeof feature->dialog.required.cModelNameA);
    wchar_t wideList[sizeof list / sizeof *list];
    qxTChar_towcs(wideList, list, sizeof wideList / sizeof *wideList - 1);
    if (qxDgnFile_isFileNameModelNameInList(display, wideList, MODEL_LIST_WILDCARDS))
        return true;
    // The text is written only on refusal; when the answer is true the caller's buffer keeps what
    // it had.
    if (message)
    {
        TChar name[sizeof display / sizeof *display * 4];
        qxTChar_fromwcs(name, display, sizeof name / sizeof *name - 1);
        qxTChar_sprintf(message,
                        TEXT("WARNING: This feature should only be placed in a design/model matching the template: ")
                            TEXT("'%s'.\n\nThe current design/model is named: '%s'."),
                        list, name);
    }
    return false;
}

/*----------------------------------------------------------------------------------
  Walk callbacks
----------------------------------------------------------------------------------*/
int featureFunc_addId(Feature* node, void* counter)
{
    if (!node || !counter)
        return 0;
    node->iId = ++*static_cast<int*>(counter);
    // A parent comes before its children in the walk, so its id is already the new one here. A
    // top-level node's iParentId is left as it is.
    if (node->pParent)
        node->iParentId = node->pParent->iId;
    return 0;
}

int featureFunc_countId(Feature* node, void* counter)
{
    if (node && counter)
        ++*static_cast<int*>(counter);
    return 0;
}

int featureFunc_matchFeature(Feature* node, void* target)
{
    return node && node == target;
}

int featureFunc_matchFeatureId(Feature* node, void* id)
{
    return node && id && node->iId == *static_cast<const int*>(id);
}

int featureFunc_matchFullName(Feature* node, va_list args)
{
    const TChar* fullName = va_arg(args, const TChar*);
    const bool   withRoot = va_arg(args, int) != 0;
    const bool   escaped = va_arg(args, int) != 0;
    if (!fullName)
        return QX_ERROR;   // callers never pass one
    if (!node)
        return 0;
    // The name is converted and split again for every node, as this form of callback has no place
    // to keep the key between calls. feature_getByFullName does that work once for the whole walk.
    NameKey key;
    prepareKey(key, fullName, withRoot, escaped);
    return fullNameMatches(node, key) ? QX_ERROR : 0;
}

int featureFunc_matchFullNameAndSymbology(Feature* node, va_list args)
{
    const TChar* fullName = va_arg(args, const TChar*);
    const bool   withRoot = va_arg(args, int) != 0;
    const bool   escaped = va_arg(args, int) != 0;
    const auto*  element = va_arg(args, const QXLIB_ELEMENTSYMBOLOGY*);
    const bool   useRanges = va_arg(args, int) != 0;
    // Missing arguments give 0, so the walk runs on to its end and finds nothing.
    if (!node || !fullName || !element)
        return 0;
    SymbolKey key;
    prepareSymbolKey(key, fullName, withRoot, escaped, element, useRanges);
    return symbolKeyMatches(node, key) ? QX_ERROR : 0;
}

bool featureFunc_isFeatureHiddenByUser(const Feature* node, const UserProfile* user, bool showHidden)
{
    // All the conditions must hold: the node carries the flag, showHidden is off, and the user
    // lacks the 0x2 bit in iRights. Without a node or a user the answer is false, meaning not
    // hidden.
    return node && user && (node->iFlags & QXFEATURE_FLAG_HiddenInDraftAndConform) && !showHidden &&
           !(user->iRights & 0x2);
}

int featureFunc_debugFeature(Feature*, void*)
{
    return 0;
}

int featureTable_debugFeatureList(Feature*)
{
    return 0;
}
