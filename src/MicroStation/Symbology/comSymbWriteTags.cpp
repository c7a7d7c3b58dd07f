/* After the host has rewritten an element: the feature's user-data linkage, and the
   element's tags brought in line with the feature. Nothing here throws the element away:
   on any problem the reason goes into the caller's message and the position comes back. */
#include "comSymbWriteTags.h"
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureSymbField.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "mdlTag.h"
#include "qxCell.h"
#include "qxDialogMsgBox.h"
#include "qxLinkage.h"
#include "qxMath.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "toolsServices.h"
#include "toolsSet.h"

// Brings an element's user-data linkage and tags into line with a feature, working from the
// element's file position. One entry attaches the linkage; the other either settles which tags a
// cell keeps or runs the enabled tag checks in turn, ending at the first that fails. Tag values
// are edited in the caller's element record first, and once they match, the tags are created anew
// from it. A rewrite can give a new position, so the caller must go on with the returned one,
// where 0 means the rewrite failed. The tag choice for cells is remembered between calls.
#define MESSAGE_CHARS       1024   /* the callers' message buffers */
#define TAG_LIST_CHARS      256    /* the list of missing tags, cut at a line */
#define TAG_VALUES_CHARS    511    /* a values string stored in the element record */
#define EDIT_TEXT_CHARS     1023
#define LIST_FIELD_CHARS    511

#define CLOSING_SENTENCE L"Missing or extra tag sets need to be added or removed manually, as required."
#define REWRITE_WARNING \
    L"WARNING: The element could not be rewritten. Please ensure that the active design file is not opened as read-only."

// 0 until a choice is made, then 1 for library tags, 2 for instance tags or 3 for deletion. It
// preselects the button in askTagMode and stands in for the answer when applyCellTags may not ask.
static int sRememberedTagMode = 0;

int comSymbWrite_getRememberedTagMode() { return sRememberedTagMode; }
void comSymbWrite_setRememberedTagMode(int mode) { sRememberedTagMode = mode; }

/* ---- messages ---- */

/* The text into a caller's buffer of MESSAGE_CHARS characters, cut at a line when longer. */
static void putMessage(wchar_t* message, const std::wstring& text)
{
    if (!message)
        return;
    std::wstring out = text;
    // One character of the buffer is kept for the terminator, so at most 1023 characters of text
    // go out.
    if (out.size() > MESSAGE_CHARS - 1)
    {
        // The search runs backwards from the limit, so the text ends with a whole line and the
        // newline found is dropped. Text without a newline is cut at the limit itself.
        size_t cut = out.rfind(L'\n', MESSAGE_CHARS - 1);
        out.resize(cut == std::wstring::npos ? MESSAGE_CHARS - 1 : cut);
    }
    std::wmemcpy(message, out.c_str(), out.size() + 1);
}

// Text that does not fit the 4096 characters makes vswprintf return a negative number, and the
// result is then an empty string, not a shortened one.
static std::wstring format(const wchar_t* fmt, ...)
{
    wchar_t buffer[4096];
    va_list args;
    va_start(args, fmt);
    int n = std::vswprintf(buffer, sizeof buffer / sizeof *buffer, fmt, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer);
}

/* ---- user-data linkage ---- */

int comSymb_writeAttribsToElmDSP(QXLIB_SYMBOLOGYDIALOG* feature, MSElementDescr** descr, bool notCellHeader)
{
    if (!feature || !descr || !*descr)
        return QX_ERROR;
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    // The length is held between 0 and QXSYMB_USERDATA_MAX: -5 counts as 0, and a length above the
    // maximum counts as the maximum.
    const int bytes = r.iUserDataLength < 0                     ? 0
                      : r.iUserDataLength > QXSYMB_USERDATA_MAX ? QXSYMB_USERDATA_MAX
                                                                : r.iUserDataLength;
    LinkageHeader header{};
    // The header is made before anything is deleted, so when it is refused the element still has
    // its old linkage.
    if (qxLinkage_setHeader(&header, UInt16(r.iAttributeId), bytes) != QX_SUCCESS)
        return QX_ERROR;
    // The linkage with the same id is removed first, so writing a feature twice replaces its data
    // instead of adding a second set.
    mdlLinkage_deleteUsingDescr(descr, UInt16(r.iAttributeId), notCellHeader);
    /* the header's length rounds the data up to words: the field is whole words long */
    return mdlLinkage_appendUsingDescr(descr, &header, r.cUserData, notCellHeader);
}

// Reads the element, attaches the feature's linkage and rewrites it. The old position comes back
// when there is nothing to do, when the feature's data cannot be written or when attaching fails;
// 0 comes back when the rewrite fails. The changed flag is set on success and not cleared
// otherwise, so the caller must initialise it.
UInt32 comSymb_writeApplyAttribsToHeader(UInt32 filePos, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                         bool* changed, wchar_t* message)
{
    putMessage(message, L"");
    if (!feature || !filePos || !feature->checks.iUserData)
        return filePos;
    if (!feature->checks.iUserDataContents)
    {
        putMessage(message, L"ERROR: Can't add element linkage, no user data defined.\n\nQuillmarsh can not fix this "
                            L"element, you will need to use the original tool to place it again.");
        return filePos;
    }
    // The equals mode gives the exact data to write. Any other mode is turned down, since this
    // function has no way to derive data from it.
    if (feature->required.iUserDataMatchMode != QXSYMB_USERDATA_EQUALS)
    {
        putMessage(message, L"ERROR: Can't add element linkage, this feature does not have the linkage fully "
                            L"defined.\n\nQuillmarsh can not fix this element, you will need to use the original "
                            L"tool to place it again.");
        return filePos;
    }
    MSElementDescr* descr = nullptr;
    if (!mdlElmdscr_read(&descr, filePos, model, 0, nullptr) || !descr)
        return filePos;
    UInt32    result = filePos;
    const int status = comSymb_writeAttribsToElmDSP(feature, &descr, true);
    if (status != 0)
        putMessage(message, format(L"ERROR: Couldn't attach element linkage data, error code: %d", status));
    else
    {
        result = mdlElmdscr_rewriteByModelRef(descr, nullptr, filePos, model);
        // A position of 0 means that nothing was stored, so the flag is raised for a real position
        // alone.
        if (result && changed)
            *changed = true;
        if (!result)
            putMessage(message, REWRITE_WARNING);
    }
    mdlElmdscr_freeAll(&descr);
    return result;
}

/* ---- tag elements ---- */

static bool isCellHeader(const MSElement& el)
{
    // Shared cells count as cells here, next to ordinary cell headers.
    const int type = mdlElement_getType(&el);
    return type == CELL_HEADER_ELM || type == SHARED_CELL_ELM;
}

/* Deletes every tag of the header at the position (undoable), strips its tag
   associations and rewrites it; its new position, pos when it cannot be read, 0 when the
   rewrite failed. */
static UInt32 dropTagsAndRewrite(UInt32 pos, DgnModelRefP model)
{
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, pos, model, 0, nullptr) || !header)
        return pos;
    MSElementDescr* tags = nullptr;
    int             count = 0;
    // Tags are elements of their own, so each is deleted at its own file position, which its
    // elementRef supplies. Rewriting the header would not remove them.
    if (mdlTag_getElementTags(&tags, &count, &header->el, model) == SUCCESS)
        for (MSElementDescr* t = tags; t; t = t->h.next)
            mdlElmdscr_undoableDelete(t, elementRef_getFilePos(t->h.elementRef), false);
    mdlElmdscr_freeAll(&tags);
    // The header's own record of its tags is stripped in memory and takes effect with the rewrite
    // below.
    mdlAssoc_stripTag(&header->el);
    const UInt32 result = mdlElmdscr_rewriteByModelRef(header, nullptr, pos, model);
    mdlElmdscr_freeAll(&header);
    return result;
}

/* The feature named by a feature's tag-symbology text in the loaded tables, or null. */
static QXLIB_SYMBOLOGYFEATURE* tagSymbologyFeature(const QXLIB_SYMBOLOGYDIALOG* feature)
{
    // The code page uses one byte for each character, so the field's byte count is also enough
    // characters for the converted name.
    const size_t chars = sizeof feature->required.cTagSymbologyA;
    TChar        name[chars];
    qxData_textFromCp1252Field(name, chars, feature->required.cTagSymbologyA, chars);
    // An empty name gives null without a search, and callers treat it like a name that is not in
    // the tables.
    return name[0] ? feature_getByFullName(gSettings.featureForest, name, true, true) : nullptr;
}

/* Sets a tag descriptor to the tag-symbology feature; true when it was set. */
static bool setTagSymbology(MSElementDescr** tag, UInt32 pos, DgnModelRefP model,
                            const QXLIB_SYMBOLOGYFEATURE* tagFeature, bool interactive)
{
    QXLIB_ELEMENTSYMBOLOGY record;
    std::memset(&record, 0, sizeof record);
    // The tag's present symbology is read first, because the setter below needs it beside the
    // feature. A tag that cannot be read is left as it is.
    if (qxSymb_readFromElement(*tag, &(*tag)->el, pos, model, &record) != QX_SUCCESS)
        return false;
    // The setter takes a pointer it could write through, so it gets a copy and the feature in the
    // loaded tables stays unchanged.
    QXLIB_SYMBOLOGYDIALOG copy = tagFeature->dialog;
    bool                  done = false;
    const auto&           ds = gSettings.dialog.tools.drawingScale;
    // The outcome is reported through done, which starts as false, so a setter that does nothing
    // counts as not set.
    toolsSet_setElmdscrByFeature(tag, 0, model, &copy, &record, ds.UseScale, ds.ActiveScale, interactive,
                                 gSettings.dialog.conform.scanType.iFixRangesMode, &done, 0, nullptr);
    return done;
}

/* Tag records of one value each: "type`value`display". */
struct TagItem
{
    // A number written as text: 0 stands for text, 1 for an integer, and itemValue takes other
    // numbers as a real.
    wchar_t type[8] = {};
    wchar_t value[LIST_FIELD_CHARS + 1] = {};
    // "0" hides the tag and "1" shows it; with other text, rewriteTagValues keeps the tag's
    // present state.
    wchar_t display[8] = {};
};

// Takes the next item from a list parted by semicolons and moves p past it. From "1`25`0;0`ABC`1"
// the first call gives type 1, value 25 and display 0, the second type 0, value ABC and display 1,
// and a third returns false.
static bool nextTagItem(TagItem& item, const wchar_t*& p)
{
    wchar_t text[LIST_FIELD_CHARS * 2 + 1];
    // Clearing comes before the read, so the item is blank after a false return too; mismatchTexts
    // relies on this.
    item = TagItem{};
    if (!qxStringToken_nextListMember(&p, text, LIST_FIELD_CHARS * 2, L";"))
        return false;
    const wchar_t* f = text;
    // The chain stops at the first part that is absent and leaves the later ones empty. The item
    // still counts, so true is returned.
    qxStringToken_nextListMember(&f, item.type, 7, L"`") &&
        qxStringToken_nextListMember(&f, item.value, LIST_FIELD_CHARS, L"`") &&
        qxStringToken_nextListMember(&f, item.display, 7, L"`");
    return true;
}

/* The host value of an item for a definition: the definition's own type when it fits the
   item's, else the item's host type, to which the definition is rewritten. */
static void itemValue(DgnTagValue& value, const TagItem& item, const wchar_t* set, const wchar_t* tag,
                      DgnModelRefP model)
{
    // An empty type reads as 0 and is therefore treated as text.
    const int kind = int(std::wcstol(item.type, nullptr, 10));
    int       hostType = kind == 0 ? MS_TAGTYPE_WCHAR : kind == 1 ? MS_TAGTYPE_LINT : MS_TAGTYPE_DOUBLE;
    DgnTagDefinition def{};
    if (mdlTag_getTagDef(&def, set, tag, model) == SUCCESS)
    {
        // The definition's narrower type is kept where it can hold the item: an integer item with
        // an MS_TAGTYPE_SINT definition stays MS_TAGTYPE_SINT. With a text definition the same
        // item becomes MS_TAGTYPE_LINT, and the definition is rewritten below.
        const int t = def.value.type;
        const bool fits = kind == 0   ? (t == MS_TAGTYPE_CHAR || t == MS_TAGTYPE_WCHAR)
                          : kind == 1 ? (t == MS_TAGTYPE_SINT || t == MS_TAGTYPE_LINT)
                                      : t == MS_TAGTYPE_DOUBLE;
        if (fits)
            hostType = t;
    }
    value = DgnTagValue{};
    value.type = hostType;
    // Each form of the value is filled from the same text, and the type tells which one counts.
    // "25.5" gives the string as it stands, 25 as an integer and 25.5 as a double.
    std::wcsncpy(value.stringValue, item.value, TAG_STRING_MAX);
    value.longValue = Int32(std::wcstol(item.value, nullptr, 10));
    value.shortValue = Int16(value.longValue);
    value.doubleValue = std::wcstod(item.value, nullptr);
    // The name stays empty when no definition was found, so none is written in that case.
    if (def.name[0] && def.value.type != hostType)
    {
        // This replaces the definition's stored value along with its type, not the type alone.
        def.value = value;
        mdlTag_setTagDef(&def, set, tag, model);
    }
}

/* Every tag of the header again with the values of the element record, in tag order;
   the header's new position. */
static UInt32 rewriteTagValues(UInt32 pos, DgnModelRefP model, const QXLIB_SYMBOLOGYDIALOG* feature,
                               const QXLIB_ELEMENTSYMBOLOGY* element, bool interactive)
{
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, pos, model, 0, nullptr) || !header)
        return pos;
    MSElementDescr* old = nullptr;
    int             count = 0;
    // The old tags are read before dropTagsAndRewrite deletes them from the file. These
    // descriptors stay in memory as the patterns for the new tags.
    mdlTag_getElementTags(&old, &count, &header->el, model);
    // The id is what ties the new tags to the element, so it is taken before the header is freed.
    const ElementId id = mdlElement_getID(&header->el);
    mdlElmdscr_freeAll(&header);
    const UInt32 result = dropTagsAndRewrite(pos, model);

    const QXLIB_SYMBOLOGYFEATURE* tagFeature = feature->checks.biTagSymbology ? tagSymbologyFeature(feature) : nullptr;
    SYMB_FIELD_WIDE_VAR(values, element->cTagValuesA);
    const wchar_t* p = values.s;
    // Values are matched to tags by order: the first tag takes the first item, the second tag the
    // second. When the header could not be rewritten, result is 0 and no tag is made.
    for (MSElementDescr* t = old; t && result; t = t->h.next)
    {
        MSWChar       set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
        bool          displayed = true;
        DgnTagValue   own{};
        DPoint3d      origin{};
        RotMatrix     rotation{};
        TextSizeParam size{};
        TextParamWide params{};
        if (mdlTag_extract(set, tag, &displayed, &own, &origin, &rotation, &size, &params, nullptr, &t->el, model) !=
            SUCCESS)
            continue;
        TagItem item;
        const bool  have = nextTagItem(item, p);
        // A tag beyond the end of the values list keeps its own value and display state.
        DgnTagValue value = own;
        if (have)
        {
            itemValue(value, item, set, tag, model);
            if (std::wcscmp(item.display, L"0") == 0)
                displayed = false;
            else if (std::wcscmp(item.display, L"1") == 0)
                displayed = true;
        }
        MSElement el;
        // The old tag serves as the template, so its set, name, origin, rotation and text settings
        // carry over, while the value and display state may be new.
        if (mdlTag_create(&el, &t->el, set, tag, &value, id, &origin, &rotation, &size, &params, &displayed, model) !=
            SUCCESS)
            continue;
        MSElementDescr* made = nullptr;
        if (mdlElmdscr_new(&made, nullptr, &el) != SUCCESS)
            continue;
        // The symbology is applied before the tag is added to the model, so there is no file
        // position to pass yet and 0 is given.
        if (tagFeature)
            setTagSymbology(&made, 0, model, tagFeature, interactive);
        /* tags stay elements of their own, found by their target's id */
        mdlElmdscr_addByModelRef(made, model);
        mdlElmdscr_freeAll(&made);
    }
    mdlElmdscr_freeAll(&old);
    return result;
}

/* ---- cell tags ---- */

/* Asks which tags the replaced cell keeps; 3 OK with *mode set, else the box's answer.
   No question (mode untouched) when neither kind of tag exists. */
static int askTagMode(int* mode, bool instanceTags, bool libraryTags)
{
    static const wchar_t* const kRetainLibrary = L"Retain original cell library tags";
    static const wchar_t* const kRetainInstance = L"Retain existing cell instance tags";
    static const wchar_t* const kDelete = L"Delete existing tags";
    const wchar_t* text;
    const wchar_t* labels[3] = {};
    int            modes[3] = {};
    int            n = 0;
    // Label and mode are stored under the same index, so the number of the chosen button leads
    // straight to its mode. Labels that are not used stay null.
    auto add = [&](const wchar_t* label, int m) { labels[n] = label, modes[n++] = m; };
    if (instanceTags && libraryTags)
    {
        text = L"There are tags attached to both the instance of the cell to replace and also the original cell "
               L"library definition. Which tags do you wish to retain for the replaced cell?";
        add(kRetainLibrary, 1), add(kRetainInstance, 2), add(kDelete, 3);
    }
    else if (instanceTags)
    {
        text = L"There are tags attached to the existing cell to replace. Do you wish to retain these tags for the "
               L"replaced cell?";
        add(kRetainInstance, 2), add(kDelete, 3);
    }
    else if (libraryTags)
    {
        text = L"There are tags attached to the original cell library definition of the cell to replace. Do you "
               L"wish to retain these tags for the replaced cell?";
        add(kRetainLibrary, 1), add(kDelete, 3);
    }
    else
        return 3;
    Int32 radio = 0;
    // Preselects the remembered choice if it is on offer. With instance tags alone the modes are 2
    // and 3, so a remembered 3 selects button 1, while a remembered 1 is not offered and button 0
    // stays selected.
    for (int i = 0; i < n; ++i)
        if (modes[i] == sRememberedTagMode)
            radio = i;
    const int answer =
        qxDialogMsgBox_radioOKCancel(&radio, nullptr, L"Tag Options", text, labels[0], labels[1], labels[2], nullptr,
                                     nullptr, 0);
    /* the choice is kept whatever the answer */
    if (answer != 3)
        radio = QXLIB_DIALOG_msgBoxState.radioValueAtClose;
    // A button number outside the offered range falls back to the first option. The mode is set on
    // a cancel as well, so the caller has to look at the answer before using it.
    sRememberedTagMode = modes[radio >= 0 && radio < n ? radio : 0];
    *mode = sRememberedTagMode;
    return answer;
}

// Settles which tags a cell has, by mode: 1 replaces the instance tags with those of the cell
// library, 2 leaves the instance tags alone and 3 deletes them. Everything needed for the decision
// is gathered first, so a cancelled question leaves the element as it was. The result is the
// header's position, new if tags were dropped, or 0 if that rewrite failed.
static UInt32 applyCellTags(UInt32 pos, DgnModelRefP model, const QXLIB_SYMBOLOGYDIALOG* feature,
                            const QXLIB_ELEMENTSYMBOLOGY* element, bool interactive, wchar_t* message)
{
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, pos, model, 0, nullptr) || !header)
        return pos;
    MSElementDescr* libraryTags = nullptr;
    if (isCellHeader(header->el))
    {
        WChar name[512] = {};
        qxCell_extractName(name, &header->el);
        MSElementDescr* built = nullptr;
        // The cell is built from its library just to learn which tags belong to it; the built cell
        // itself is freed at once and not placed.
        if (name[0] &&
            qxCell_getElmDscrWithTags(&built, &libraryTags, name, &element->origin, nullptr, nullptr, 0, false, false,
                                      qxCell_getActiveTrueScaleLock(), model, false) != QX_SUCCESS)
            mdlElmdscr_freeAll(&libraryTags);
        mdlElmdscr_freeAll(&built);
    }
    const ElementId id = mdlElement_getID(&header->el);
    MSElementDescr* instance = nullptr;
    int             instanceCount = 0;
    // Only the number is needed here. The descriptors are released, and dropTagsAndRewrite reads
    // the tags again if they have to go.
    mdlTag_getElementTags(&instance, &instanceCount, &header->el, model);
    mdlElmdscr_freeAll(&instance);
    mdlElmdscr_freeAll(&header);

    const QXLIB_SYMBOLOGYCHECKS& c = feature->checks;
    // A feature that checks cell tags without requiring them allows none: the mode is forced to 3
    // and nobody is asked.
    const bool noTagsAllowed = c.iCellTags && !feature->biCellTagsRequired;
    // The mode sits in bits 6 and 7 of the flags: 0x40 gives 1, 0x80 gives 2 and 0xC0 gives 3.
    // With neither bit set the mode is 0, which leaves the choice to the user or to the remembered
    // mode.
    int        mode = noTagsAllowed ? 3 : (feature->required.iCellFlags >> 6) & 3;
    if (mode == 0 && interactive)
    {
        if (askTagMode(&mode, element->dTagSetCount > 0, libraryTags != nullptr) != 3)
        {
            putMessage(message, L"Updating of the tags on the current cell was cancelled.");
            mdlElmdscr_freeAll(&libraryTags);
            return pos;
        }
    }
    else if (mode == 0)
        mode = sRememberedTagMode;

    UInt32 result = pos;
    // Mode 1 clears the instance tags too, so that the library tags take their place instead of
    // joining them. A mode still at 0 drops nothing and adds nothing.
    if (instanceCount > 0 && (noTagsAllowed || mode == 1 || mode == 3))
        result = dropTagsAndRewrite(pos, model);
    // A result of 0 means that the header was not rewritten, so no library tags are added to it.
    if (result && mode == 1 && libraryTags && !noTagsAllowed)
    {
        for (MSElementDescr* t = libraryTags; t; t = t->h.next)
        {
            MSWChar       set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
            bool          displayed = true;
            DgnTagValue   value{};
            DPoint3d      origin{};
            RotMatrix     rotation{};
            TextSizeParam size{};
            TextParamWide params{};
            MSElement     el;
            // Elements in the list that are not tags are passed over. The others are created again
            // with the id of the placed cell, which attaches them to this cell and not to the
            // library's.
            if (mdlElement_getType(&t->el) != ATTRIBUTE_ELM ||
                mdlTag_extract(set, tag, &displayed, &value, &origin, &rotation, &size, &params, nullptr, &t->el,
                               model) != SUCCESS ||
                mdlTag_create(&el, &t->el, set, tag, &value, id, &origin, &rotation, &size, &params, &displayed,
                              model) != SUCCESS)
                continue;
            mdlElement_addByModelRef(&el, model);
        }
    }
    mdlElmdscr_freeAll(&libraryTags);
    return result;
}

/* ---- tag checks ---- */

static bool checkCount(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                       wchar_t* message)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    // The record keeps counts as doubles; rounding before the cast keeps a value such as 1.9999
    // from being cut to 1.
    const double have = std::round(element->dTagSetCount), want = std::round(r.dTagSetCount);
    if (qxMath_matchIntByOperator(int(have), r.iTagSetCountOperator, int(want)))
        return true;
    wchar_t op[4] = L"";
    // For equality the operator text stays empty, so the message states just the number wanted.
    // Other comparisons show their operator before it.
    if (r.iTagSetCountOperator != QXMATH_LOGIC_Equal)
        fteDialog_getCompareOperatorString(op, r.iTagSetCountOperator);
    putMessage(message, format(L"This feature requires: %ls %.0lf tag set(s).\nThere are %.0lf tag set(s) currently "
                               L"attached to this element.\n\n",
                               op, want, have) +
                            CLOSING_SENTENCE);
    return false;
}

static bool checkSets(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, wchar_t* message)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    // A match settles the matter at once. The lists are converted and subtracted only after a
    // mismatch, to find out which sets to name.
    if (qxStringAsList_matchA(element->cTagSetsA, r.cTagSetsA, ",", " ", false, true))
        return true;
    TChar required[sizeof r.cTagSetsA + 1], own[sizeof element->cTagSetsA + 1];
    qxData_textFromCp1252Field(required, sizeof required / sizeof *required, r.cTagSetsA, sizeof r.cTagSetsA);
    qxData_textFromCp1252Field(own, sizeof own / sizeof *own, element->cTagSetsA, sizeof element->cTagSetsA);
    TChar* missing = nullptr;
    // Takes the element's sets away from the required ones: "A,B" less "A" leaves "B".
    qxStringAsList_subtractLists(&missing, required, own, TEXT(","), TEXT("\""), TEXT(" "), false, true);
    // With nothing left over, the check passes even though the match above did not succeed.
    bool ok = !missing || !missing[0];
    if (!ok)
    {
        WChar wide[sizeof r.cTagSetsA * 2 + 1];
        qxTChar_towcs(wide, missing, sizeof wide / sizeof *wide - 1);
        putMessage(message, format(L"This feature is missing the following required tag sets:\n'%ls'.\n\n", wide) +
                                CLOSING_SENTENCE);
    }
    qxStringDynamic_free(&missing);
    return ok;
}

static void appendMissingTag(std::wstring& list, const wchar_t* set, const wchar_t* tag)
{
    // One tag to a line, so that checkRequiredTags can shorten the list without splitting an
    // entry.
    if (!list.empty())
        list += L'\n';
    list += format(L"%ls: '%ls', %ls: '%ls'", L"Set", set, L"Tag", tag);
}

// Collects the required tags that the element lacks and names them in one message. The names field
// either holds a marker, <NONE> for no requirement or <ALL> for each tag defined in the required
// sets, or lists set and tag names in turn.
static bool checkRequiredTags(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                              DgnModelRefP model, wchar_t* message)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    SYMB_FIELD_WIDE_VAR(names, r.cTagNamesA);
    SYMB_FIELD_WIDE_VAR(sets, r.cTagSetsA);
    SYMB_FIELD_WIDE_VAR(ownSets, element->cTagSetsA);
    SYMB_FIELD_WIDE_VAR(ownTags, element->cTagNamesA);
    if (std::wcscmp(names.s, L"<NONE>") == 0)
        return true;
    std::wstring   missing;
    wchar_t        set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
    auto lacks = [&](const wchar_t* s, const wchar_t* t) {
        return fteDialog_getAllowedTagIndex(s, t, ownSets.s, ownTags.s, model) < 0;
    };
    if (std::wcscmp(names.s, L"<ALL>") == 0)
    {
        for (const wchar_t* p = sets.s; qxStringToken_nextListMember(&p, set, TAG_NAME_MAX, L",");)
        {
            DgnTagDefinition* defs = nullptr;
            int               n = 0;
            // A set whose definitions cannot be read adds nothing to the missing list.
            if (mdlTag_getSetDef(&defs, &n, nullptr, set, model) != SUCCESS)
                continue;
            for (int i = 0; i < n; ++i)
                if (lacks(set, defs[i].name))
                    appendMissingTag(missing, set, defs[i].name);
            mdlTag_freeTagDefs(defs, n);
        }
    }
    else
    {
        // Names are read two at a time: "S1,T1,S1,T2" means tags T1 and T2 of set S1. A last set
        // name without a tag ends the loop and is not checked.
        for (const wchar_t* p = names.s; qxStringToken_nextListMember(&p, set, TAG_NAME_MAX, L",") &&
                                         qxStringToken_nextListMember(&p, tag, TAG_NAME_MAX, L",");)
            if (lacks(set, tag))
                appendMissingTag(missing, set, tag);
    }
    if (missing.empty())
        return true;
    if (missing.size() > TAG_LIST_CHARS)
    {
        // The list is cut back to the last full line within 256 characters, which leaves room for
        // the sentences around it in the message buffer.
        const size_t cut = missing.rfind(L'\n', TAG_LIST_CHARS);
        missing.resize(cut == std::wstring::npos ? TAG_LIST_CHARS : cut);
    }
    putMessage(message,
               format(L"This feature is missing the following required tags:\n'%ls'.\n\n", missing.c_str()) +
                   CLOSING_SENTENCE);
    return false;
}

static std::wstring cannotConform(const char* featureName, size_t bytes)
{
    // One character more than the field has bytes, so a name that fills the field still has room
    // for its terminator.
    std::wstring name(bytes + 1, L'\0');
    symbText_fromField(name.data(), name.size(), featureName, bytes);
    return format(L"Cannot conform tags to match symbology of feature:\n '%ls'.\n\n", name.c_str());
}

// Compares each tag of the element with the tag-symbology feature and repairs those that differ.
// An element that cannot be read or has no tags passes. False means that the feature was not found
// or that at least one tag could not be set.
static bool checkTagSymbology(UInt32 pos, DgnModelRefP model, const QXLIB_SYMBOLOGYDIALOG* feature,
                              bool interactive, wchar_t* message)
{
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, pos, model, 0, nullptr) || !header)
        return true;
    MSElementDescr* tags = nullptr;
    int             count = 0;
    mdlTag_getElementTags(&tags, &count, &header->el, model);
    mdlElmdscr_freeAll(&header);
    if (!tags)
        return true;
    const QXLIB_SYMBOLOGYFEATURE* tagFeature = tagSymbologyFeature(feature);
    if (!tagFeature)
    {
        mdlElmdscr_freeAll(&tags);
        // This names the feature being applied, because the one it refers to was not found; the
        // message further down names the tag feature itself.
        putMessage(message, cannotConform(feature->cNameA, sizeof feature->cNameA) +
                                L"The feature could not be found in the currently loaded feature tables.");
        return false;
    }
    const auto& ds = gSettings.dialog.tools.drawingScale;
    SYMB_FIELD_WIDE_VAR(multiScales, ds.MultiScales);
    bool ok = true;
    for (MSElementDescr* t = tags; t; t = t->h.next)
    {
        const UInt32 tagPos = elementRef_getFilePos(t->h.elementRef);
        QXLIB_ELEMENTSYMBOLOGY record;
        std::memset(&record, 0, sizeof record);
        // Tags that already match, and tags whose symbology cannot be read, are left untouched and
        // do not fail the check.
        if (qxSymb_readFromElement(t, &t->el, tagPos, model, &record) != QX_SUCCESS ||
            comSymb_match(&tagFeature->dialog, &record, toolsDrawingScale_getEffective(), comSymb_getGlobalErrorUors(),
                          tools_getErrorScale(model), multiScales.s, nullptr,
                          gSettings.dialog.conform.scanType.iAllowRanges != 0, nullptr, true, nullptr, model))
            continue;
        MSElementDescr* copy = nullptr;
        // The steps depend on each other: the copy is rewritten at the tag's position only after
        // its symbology was set, so a failed setting leaves the stored tag as it was.
        bool            set = mdlElmdscr_duplicate(&copy, t) == SUCCESS &&
                   setTagSymbology(&copy, tagPos, model, tagFeature, interactive) &&
                   mdlElmdscr_rewriteByModelRef(copy, nullptr, tagPos, model) != 0;
        mdlElmdscr_freeAll(&copy);
        if (!set)
        {
            // The loop goes on after a failure, so the remaining tags are still corrected.
            ok = false;
            putMessage(message, cannotConform(tagFeature->dialog.cNameA, sizeof tagFeature->dialog.cNameA));
        }
    }
    mdlElmdscr_freeAll(&tags);
    return ok;
}

/* The values string of the rows, cut back to whole items, into the element record. */
static void storeValues(QXLIB_ELEMENTSYMBOLOGY* element, ListModel* list)
{
    wchar_t* values = nullptr;
    fteDialog_buildTagValuesString(list, &values);
    std::wstring text = values ? values : L"";
    qxStringDynamic_freeW(&values);
    if (text.size() > TAG_VALUES_CHARS)
    {
        // The cut falls just after a semicolon, so no item is stored in part. If the last
        // semicolon within reach is at index 498, 499 characters are kept; without a semicolon
        // nothing is kept.
        const size_t cut = text.rfind(L';', TAG_VALUES_CHARS - 1);
        text.resize(cut == std::wstring::npos ? 0 : cut + 1);
    }
    symbText_toField(element->cTagValuesA, sizeof element->cTagValuesA, text.c_str());
}

// Matched alone lets the caller rewrite the tags. After Failed or Cancelled the tags in the file
// stay as they are, though the record may already hold values from an earlier round of the loop.
enum class ValuesOutcome { Matched, Failed, Cancelled };

/* The part of the required entry that a mismatch names, with its labels. */
static bool mismatchTexts(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, int entry,
                          int position, int kind, const wchar_t* actualValue, std::wstring& text)
{
    SYMB_FIELD_WIDE_VAR(required, feature->required.cTagValuesA);
    SYMB_FIELD_WIDE_VAR(own, element->cTagValuesA);
    TagItem        want, have;
    const wchar_t* p = required.s;
    // Two counters are in play: entry picks the item in the feature's list and position the one in
    // the element's. A negative entry, or one past the end of the list, yields no text and makes
    // the function return false.
    bool           found = entry >= 0;
    for (int i = 0; found && i <= entry; ++i)
        found = nextTagItem(want, p);
    if (!found || kind < 0 || kind > 2)
        return false;
    p = own.s;
    // If the element's list is too short, the last call has blanked the item, so the actual side
    // is shown from an empty type or display, which reads as 0.
    for (int i = 0; i <= position && nextTagItem(have, p); ++i)
    {
    }
    wchar_t a[LIST_FIELD_CHARS + 1], b[LIST_FIELD_CHARS + 1];
    const wchar_t *wantLabel, *haveLabel;
    // The kind tells which part of the item differs: 0 the type, 1 the value, 2 the display state.
    if (kind == 0)
    {
        wantLabel = L"Required Type", haveLabel = L"Actual Type";
        fteDialog_getTagValueFieldTypeName(a, int(std::wcstol(want.type, nullptr, 10)));
        fteDialog_getTagValueFieldTypeName(b, int(std::wcstol(have.type, nullptr, 10)));
    }
    else if (kind == 1)
    {
        wantLabel = L"Required Value", haveLabel = L"Actual Value";
        std::wcscpy(a, want.value);
        std::wcsncpy(b, actualValue, LIST_FIELD_CHARS);
        // wcsncpy writes no terminator when the value fills the space, so one is set here.
        b[LIST_FIELD_CHARS] = 0;
    }
    else
    {
        wantLabel = L"Required Display", haveLabel = L"Actual Display";
        fteDialog_getTagValueFieldDisplayName(a, int(std::wcstol(want.display, nullptr, 10)));
        fteDialog_getTagValueFieldDisplayName(b, int(std::wcstol(have.display, nullptr, 10)));
    }
    text = L"\n" + std::wstring(wantLabel) + L": " + a + L"\n" + haveLabel + L": " + b;
    return true;
}

// Repeats three steps until the values match: find the first mismatch, build the rows with
// automatic corrections, store them in the element record. The user is asked in between unless
// quiet is set and no row is in error. The record is changed here, but the tags in the file are
// not; rewriteTagValues does that after a match.
static ValuesOutcome editTagValues(const QXLIB_SYMBOLOGYDIALOG* feature, QXLIB_ELEMENTSYMBOLOGY* element,
                                   DgnModelRefP model, bool* cancelled, bool quiet, wchar_t* message)
{
    static const Int32 kWidths[FTE_TAGVALUES_COLUMNS] = {102, 120, 72, 180, 84};
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    for (;;)
    {
        int     index = -1, kind = -1, entry = -1;
        wchar_t set[TAG_NAME_MAX + 1] = {}, tag[TAG_NAME_MAX + 1] = {}, value[512] = {};
        // Besides the verdict this returns the place of the first mismatch, which is needed to
        // describe it in the box.
        if (comSymbMatch_tagValues(feature, element, nullptr, nullptr, true, model, &index, &kind, &entry, set, tag,
                                   value, model))
            return ValuesOutcome::Matched;
        std::wstring mismatch;
        if (!mismatchTexts(feature, element, entry, index, kind, value, mismatch))
        {
            putMessage(message, format(L"Internal error in Quillmarsh caused by:\n%ls\n\nError code: %d. Please "
                                       L"report this to Olvenna Software.",
                                       format(L"Mismatched Tag Not Found for row %d, col %d", index, kind).c_str(),
                                       602));
            return ValuesOutcome::Failed;
        }
        ListModel* list = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
        if (!list)
        {
            putMessage(message, format(L"Internal error in Quillmarsh caused by:\n%ls\n\nError code: %d. Please "
                                       L"report this to Olvenna Software.",
                                       L"ListModel create", 651));
            return ValuesOutcome::Failed;
        }
        SYMB_FIELD_WIDE_VAR(ownSets, element->cTagSetsA);
        SYMB_FIELD_WIDE_VAR(ownTags, element->cTagNamesA);
        SYMB_FIELD_WIDE_VAR(ownValues, element->cTagValuesA);
        SYMB_FIELD_WIDE_VAR(wantSets, r.cTagSetsA);
        SYMB_FIELD_WIDE_VAR(wantTags, r.cTagNamesA);
        SYMB_FIELD_WIDE_VAR(wantValues, r.cTagValuesA);
        int fixed = 0, errors = 0;
        fteDialog_buildTagValuesListModel(list, ownSets.s, ownTags.s, ownValues.s, wantSets.s, wantTags.s,
                                          wantValues.s, &fixed, &errors, model, feature->iTagWildcardLevel);
        int answer = 3;
        // Quiet suppresses the box while the automatic corrections are enough. Rows still in error
        // need an answer, so the box opens even then.
        if (!quiet || errors > 0)
        {
            std::wstring text =
                L"Enter the tag type, value and display status information below.\nRed fields represent values that "
                L"require changing to meet the required standard.\nGreen fields represent fields that were "
                L"automatically changed to the template value.\n\nThe first error is shown below:" +
                format(L"\n\n%ls: %ls\n%ls: %ls", L"Tag Set", set, L"Tag", tag) + mismatch;
            // The text is held to the box's limit; the mismatch comes last, so it is the part that
            // gets shortened.
            if (text.size() > EDIT_TEXT_CHARS)
                text.resize(EDIT_TEXT_CHARS);
            const std::wstring columns =
                format(L"%ls, %ls, %ls, %ls, %ls", L"Tag Set", L"Tag", L"Type", L"Match Tag Value", L"Display");
            answer = qxDialogMsgBox_listBoxSelectOKCancel(nullptr, nullptr, nullptr, &list, nullptr, text.c_str(),
                                                          L"Edit Tag Values", nullptr, columns.c_str(), nullptr,
                                                          false, false, kWidths, 0, 0);
        }
        if (answer != 3)
        {
            // The rows are released before leaving and the record is not updated from them, so
            // edits made in the cancelled box are dropped.
            fteDialog_freeTagValuesListModel(list);
            if (cancelled)
                *cancelled = true;
            if (quiet)
                putMessage(message, L"Tag modification aborted.");
            return ValuesOutcome::Cancelled;
        }
        char before[sizeof element->cTagValuesA];
        std::memcpy(before, element->cTagValuesA, sizeof before);
        storeValues(element, list);
        fteDialog_freeTagValuesListModel(list);
        /* nobody was asked and nothing changed: asking again cannot end */
        if (quiet && errors == 0 && std::memcmp(before, element->cTagValuesA, sizeof before) == 0)
            return ValuesOutcome::Failed;
    }
}

// Chooses between two ways. With tag checking switched off, or no tag check in the feature, a cell
// goes through applyCellTags and other features are left alone. Otherwise the enabled checks run
// from the coarse to the fine: count, sets, names, symbology, values. The first failure ends the
// run with its message. The cancelled flag is raised when the user backs out of the value box and
// is not cleared here, so the caller must initialise it.
UInt32 comSymbWrite_applyTagsToHeader(UInt32 filePos, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                      QXLIB_ELEMENTSYMBOLOGY* element, bool* cancelled, bool quiet, bool interactive,
                                      wchar_t* message)
{
    putMessage(message, L"");
    if (!feature || !element || !filePos)
        return filePos;
    const QXLIB_SYMBOLOGYCHECKS& c = feature->checks;
    const bool anyCheck = c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagValues;
    if (!gSettings.config.bCheckAttachedTags || !anyCheck)
    {
        if (feature->iType != QXFEATURE_TYPE_Cell)
            return filePos;
        return applyCellTags(filePos, model, feature, element, interactive, message);
    }

    // Read merely to confirm that the element can be loaded, and released again before the checks
    // begin.
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, filePos, model, 0, nullptr) || !header)
        return filePos;
    mdlElmdscr_freeAll(&header);
    if (c.biTagCount && !checkCount(feature, element, message))
        return filePos;
    if (c.biTagSets && !checkSets(feature, element, message))
        return filePos;
    if (c.biTags && !checkRequiredTags(feature, element, model, message))
        return filePos;
    // This check can rewrite tags at their own positions, but it does not rewrite the header, so
    // filePos still holds for the step after it.
    if (c.biTagSymbology && !checkTagSymbology(filePos, model, feature, interactive, message))
        return filePos;
    // Values come last because a match leads to every tag being deleted and created again, which
    // applies the tag symbology afresh where it is checked. This is the one check here that can
    // return a new header position.
    if (c.biTagValues && editTagValues(feature, element, model, cancelled, quiet, message) == ValuesOutcome::Matched)
        return rewriteTagValues(filePos, model, feature, element, interactive);
    return filePos;
}
