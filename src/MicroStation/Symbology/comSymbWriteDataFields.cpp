/*
 * Reads the enter-data fields of a cell's texts into a list of records, turns them to and from
 * lists such as "1=A,2=B", and carries their values into another cell's texts or saves those texts
 * as separate elements. The records come from textRecord, which joins a text's runs and notes each
 * field's place; every later step relies on those places, which count from 1. Copying pairs the
 * texts of both cells by their order, so the collecting walk and textComponents must visit them
 * alike. Each record owns a text from the MDL heap, released together with its list.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <cwchar>
#include <cwctype>
#include <string>
#include "comSymbWriteCell.h"
#include "comSymbWriteDataFields.h"
#include "dialogText.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "qxElm.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxText.h"

typedef QXLIB_LINKEDLISTNODE Node;

// Called for each member when a list is destroyed. It frees only the record's text; the memory of
// the record itself is left to the list.
static void releaseRecord(void* member)
{
    if (member)
        dlmSystem_mdlFree(static_cast<COMSYMB_DATAFIELD_RECORD*>(member)->text);
}

namespace {
struct Collect
{
    Node* list;
    // Tells a failed append apart from a finished walk, since the return value of the walk is not
    // looked at.
    bool  failed;
    Node* last = nullptr;   /* appends in a row: no walk to the end per text */
};
}

/* The record of one text element: its whole text (unless only the fields are wanted) with
   each field at its place. false for another element, a text without fields, or when the
   text cannot be kept. */
static bool textRecord(COMSYMB_DATAFIELD_RECORD* rec, const MSElement* el, DgnModelRefP model, bool withText = true)
{
    *rec = COMSYMB_DATAFIELD_RECORD{};
    if (mdlElement_getType(el) != TEXT_ELM)
        return false;
    // A text element without a readable text part is treated like one without fields.
    TextBlockPtr block = TextHandlerBase::GetFirstTextPartValue(el, model);
    if (!block)
        return false;
    std::wstring whole;
    for (const TextRun& run : block->GetRuns())
    {
        // Runs of other kinds add nothing to the text, so the field places count only ordinary and
        // field characters.
        if (run.type != TEXTRUN_Characters && run.type != TEXTRUN_EDField)
            continue;
        // Taken before the run is appended and counted from 1: after "AB" a field starts at 3.
        size_t start = whole.size() + 1;
        whole += run.text;
        /* a start or length a field cannot hold ends the fields, never the text */
        if (run.type != TEXTRUN_EDField || rec->numFields == COMSYMB_MAX_DATAFIELDS || start > 255 ||
            run.text.size() > 255)
            continue;
        rec->fields[rec->numFields++] = TextEDField{UInt8(start), UInt8(run.text.size()), UInt8(run.edJustification)};
    }
    // Tested before anything is allocated, so a text without fields leaves nothing to free.
    if (!rec->numFields)
        return false;
    // Without the text the record's pointer stays null, and the caller has nothing to release.
    if (!withText)
        return true;
    // From here on the caller owns the text and must free it with dlmSystem_mdlFree or pass the
    // record to a list that does.
    rec->text = static_cast<WChar*>(dlmSystem_mdlMalloc((whole.size() + 1) * sizeof(WChar)));
    if (!rec->text)
        return false;
    std::wmemcpy(rec->text, whole.c_str(), whole.size() + 1);
    return true;
}

// Called for each element of the walk. A return of 0 goes on to the next one, also for elements
// that hold no fields.
static int collectText(MSElement* el, void* arg, DgnModelRefP model, MSElementDescr*)
{
    auto* c = static_cast<Collect*>(arg);
    COMSYMB_DATAFIELD_RECORD rec;
    if (!textRecord(&rec, el, model))
        return 0;
    if (qxList_appendMember(c->list, &c->last, &rec) != QX_SUCCESS)
    {
        // The list has not taken the record, so its text would be lost if it were not freed here.
        dlmSystem_mdlFree(rec.text);
        c->failed = true;
        return QX_ERROR;
    }
    return 0;
}

// A descriptor without fields still succeeds and gives a list with only its head. On failure *out
// is null and the texts collected so far are released. The caller frees the list with
// comSymbWrite_freeDataFieldList.
int comSymbWrite_collectDataFields(MSElementDescr* descr, DgnModelRefP model, QXLIB_LINKEDLISTNODE** out)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    if (!descr)
        return QX_ERROR;
    Collect c{qxList_create(sizeof(COMSYMB_DATAFIELD_RECORD), 0, 0, 0), false};
    if (!c.list)
        return QX_ERROR;
    // Passes the address of the local parameter, so the caller's own pointer is not touched by the
    // walk.
    qxElm_modifyElementDescr(&descr, model, 0, collectText, &c);
    if (c.failed)
    {
        qxList_destroyExt(&c.list, releaseRecord);
        return QX_ERROR;
    }
    *out = c.list;
    return QX_SUCCESS;
}

int comSymbWrite_freeDataFieldList(QXLIB_LINKEDLISTNODE** list)
{
    if (!list)
        return QX_ERROR;
    qxList_destroyExt(list, releaseRecord);
    return QX_SUCCESS;
}

// Appends the values to *out as numbered items and keeps what is already there, so *out must be
// null or a valid string.
int comSymbWrite_formatDataFields(QXLIB_LINKEDLISTNODE* list, wchar_t** out)
{
    if (!list || !out)
        return QX_ERROR;
    int number = 0;
    for (Node* node = list->next; node; node = node->next)
    {
        auto* rec = static_cast<const COMSYMB_DATAFIELD_RECORD*>(node->member);
        if (!rec)
            continue;
        size_t len = rec->text ? std::wcslen(rec->text) : 0;
        for (int f = 0; f < rec->numFields; ++f)
        {
            // Blank fields are counted too, though they are left out, so a number always names the
            // same field: "A", blank and "C" give 1=A,3=C.
            ++number;
            const TextEDField& field = rec->fields[f];
            if (qxTextNode_areEDFieldsBlank(rec->text, &field, 1))
                continue;
            // The end is held within the text, and trailing spaces are dropped. A field that
            // begins past the end of the text gives no item.
            size_t start = field.start - 1u, end = std::min<size_t>(start + field.len, len);
            while (end > start && std::iswspace(rec->text[end - 1]))
                --end;
            if (end <= start)
                continue;
            std::wstring item = std::to_wstring(number) + L'=';
            for (size_t i = start; i < end; ++i)
            {
                item += rec->text[i];
                // Quotes are doubled so that they can be told from the quotes around an item: 5"
                // as the first value becomes 1=5"".
                if (rec->text[i] == L'"')
                    item += L'"';
            }
            // An item holding a comma is quoted as a whole, number included, so that the comma
            // does not split it on reading.
            if (item.find(L',') != std::wstring::npos)
                item = L'"' + item + L'"';
            size_t have = *out ? std::wcslen(*out) : 0;
            // A comma goes between items, but not at the start of the string or after a line
            // break.
            if (have && (*out)[have - 1] != L'\n')
                qxStringDynamic_addW(out, L",");
            qxStringDynamic_addW(out, item.c_str());
        }
    }
    return QX_ERROR;
}

/* Calls visit with each non-empty CSV item of the list, whole, until it returns false. */
template <class Visit> static void forEachItem(const std::wstring& list, Visit visit)
{
    // No item can be longer than the list, so one buffer of that size serves for all of them.
    std::vector<wchar_t> item(list.size() + 1);
    for (size_t at = 0; at < list.size();)
    {
        int used = qxStringToken_getCSV(item.data(), list.c_str() + at, nullptr, nullptr, nullptr, L",", nullptr,
                                        L"\"", int(list.size()));
        // Without this stop a token of no length would keep the loop at the same place for ever.
        if (used <= 0)
            break;
        at += size_t(used);
        if (item[0] && !visit(item.data()))
            return;
    }
}

// Finds item number n and copies what follows its "=". The buffer must hold maxLength characters
// plus the terminator. It is written only when the item is found; otherwise the result is an
// error.
int comSymbWrite_getDataFieldValue(wchar_t* out, const wchar_t* valueList, int n, int maxLength)
{
    if (!out || !valueList)
        return QX_ERROR;
    std::wstring list = valueList;
    /* a list stored in quotes loses them; a single quoted item ("1=A,B", its value holding a
       comma) does not read as a list once they are gone, and keeps them */
    if (list.size() >= 2 && list.front() == L'"' && list.back() == L'"')
    {
        std::wstring inner = list.substr(1, list.size() - 2);
        bool items = true;
        // The quotes are dropped only if every item inside has an "=". "1=A,2=B" passes, while
        // "1=A,B" splits into 1=A and B, and B fails.
        forEachItem(inner, [&](const wchar_t* item) { return items = std::wcschr(item, L'=') != nullptr; });
        if (items)
            list = inner;
    }
    int status = QX_ERROR;
    forEachItem(list, [&](const wchar_t* item) {
        const wchar_t* eq = std::wcschr(item, L'=');
        long number = eq ? std::wcstol(item, nullptr, 10) : n + 1L;   /* an item without "=" ends the search */
        if (number == n)
        {
            // A longer value is cut to maxLength, and a negative limit counts as 0.
            size_t len = std::min(std::wcslen(eq + 1), size_t(maxLength > 0 ? maxLength : 0));
            std::wmemcpy(out, eq + 1, len);
            out[len] = 0;
            status = QX_SUCCESS;
        }
        // The items must stand in ascending order, since the search stops at the first number that
        // reaches or passes n: looking for 2 in 1=A,3=C ends at 3.
        return number < n;
    });
    return status;
}

/* ---- carrying values over to a replacement cell, and dropping them ---- */

/* the text elements of a descriptor (and its components) in walk order */
static void textComponents(MSElementDescr* d, std::vector<MSElementDescr*>& out)
{
    // Goes along the chain and down into each element's components before the next one. The
    // pointers belong to the descriptor and are good only while it stands.
    for (; d; d = d->h.next)
    {
        if (mdlElement_getType(&d->el) == TEXT_ELM)
            out.push_back(d);
        textComponents(d->h.firstElem, out);
    }
}

static std::wstring fieldText(const COMSYMB_DATAFIELD_RECORD* rec, int i)
{
    // A field the old text does not have gives an empty value, so a new cell with more fields gets
    // blanks in the surplus ones.
    if (!rec || i >= rec->numFields || !rec->text)
        return L"";
    size_t len = std::wcslen(rec->text), start = rec->fields[i].start - 1u;
    if (start >= len)
        return L"";
    // Cut at the end of the text in case the field's length reaches beyond it.
    return std::wstring(rec->text + start, std::min<size_t>(rec->fields[i].len, len - start));
}

// Sets *usable to false if the matcher cannot work with the pattern, so that the caller can tell a
// bad pattern from a value that does not match.
static bool meetsPattern(const std::wstring& value, const wchar_t* pattern, int wildcardLevel, bool* usable)
{
    std::vector<TChar> p(4 * std::wcslen(pattern) + 1), v(4 * value.size() + 1);
    qxTChar_fromwcs(p.data(), pattern, p.size() - 1);
    qxTChar_fromwcs(v.data(), value.c_str(), v.size() - 1);
    bool matched = false;
    *usable = qxStringMatch_withWildcards(&matched, p.data(), v.data(), wildcardLevel, true) == 0;
    return matched;
}

/* The value for field number n, fieldLength long at most: asked for while it does not meet
   the required item. false when the user cancelled. */
static bool requiredValue(std::wstring* value, const wchar_t* requiredValues, int n, int fieldLength,
                          int wildcardLevel, DgnModelRefP model)
{
    if (!requiredValues)
        return true;
    /* the item is never longer than the list it stands in */
    const size_t         itemMax = std::wcslen(requiredValues);
    std::vector<wchar_t> itemText(itemMax + 1);
    wchar_t*             item = itemText.data();
    bool                 usable = false;
    // The value is accepted as it is if the list has no item for this field, if it matches, or if
    // the pattern cannot be used. Only the remaining case leads to a prompt.
    if (comSymbWrite_getDataFieldValue(item, requiredValues, n, int(itemMax)) != QX_SUCCESS ||
        meetsPattern(*value, item, wildcardLevel, &usable) || !usable)
        return true;
    /* the answer goes into the field's span: the prompt takes no more than that, and a
       field without room has nothing to ask */
    if (fieldLength <= 0)
        return true;
    wchar_t title[64], entry[256];
    std::swprintf(title, 64, L"Enter String for Data Field: %d", n);
    // wcsncpy adds no terminator to a text that fills its limit, so the last place is set by hand.
    // A field's length is stored in one byte, at most 255, which the 256 places can hold.
    std::wcsncpy(entry, value->c_str(), 255);
    entry[255] = 0;
    DIALOG_TEXTPROMPT prompt{};
    prompt.title = title;
    prompt.patterns = item;
    prompt.wildcardLevel = wildcardLevel;
    prompt.caseSensitive = true;
    prompt.validate = true;
    prompt.model = model;
    if (dialog_getTextModal(entry, fieldLength, &prompt) != 0)
        return false;
    *value = entry;
    return true;
}

/* A text like the old one (origin, rotation, size, parameters and field layout) holding the
   new characters. */
static int recreateText(MSElementDescr** out, const MSElement* old, const std::wstring& text, DgnModelRefP model)
{
    DPoint3d      origin{};
    RotMatrix     rotation{};
    TextSizeParam size{};
    TextParamWide params{};
    TextEDParam   fields{};
    // Extracts everything but the characters, which the caller supplies. Later steps run only
    // while the status is good.
    int st = mdlText_extract(nullptr, &origin, nullptr, &rotation, &size, &params, &fields, old);
    auto el = std::make_unique<MSElement>();
    if (st == SUCCESS)
        st = mdlText_create(el.get(), old, text.c_str(), &origin, &rotation, &size, &params,
                            fields.numEDFields ? &fields : nullptr, model);
    // The field array filled by the extraction is released after its last use, whether or not the
    // text could be made.
    dlmSystem_mdlFree(fields.edField);
    if (st == SUCCESS)
        st = mdlElmdscr_new(out, nullptr, el.get());
    return st;
}

int comSymbWrite_copyDataFields(MSElementDescr** newDescr, DgnModelRefP model, QXLIB_LINKEDLISTNODE* newFields,
                                QXLIB_LINKEDLISTNODE* oldFields, const wchar_t* requiredValues, int wildcardLevel)
{
    if (!newDescr || !*newDescr || !newFields || !oldFields)
        return QX_ERROR;
    std::vector<MSElementDescr*> texts;
    // The texts are gathered before any is replaced, so the loop does not walk a tree that it is
    // changing.
    textComponents(*newDescr, texts);
    Node* newNode = newFields->next;
    Node* oldNode = oldFields->next;
    int   number = 0;
    for (MSElementDescr* d : texts)
    {
        // Reads only the fields, to skip texts that have none. Such texts are not in newFields,
        // and without the skip the following records would be paired with the wrong texts.
        COMSYMB_DATAFIELD_RECORD probe;
        if (!textRecord(&probe, &d->el, model, false))
            continue;
        if (!newNode)
            break;
        auto* rec = static_cast<const COMSYMB_DATAFIELD_RECORD*>(newNode->member);
        // Texts are paired by position, and so are the fields within each pair. When the old list
        // runs out, the remaining new fields start from empty values.
        auto* old = oldNode ? static_cast<const COMSYMB_DATAFIELD_RECORD*>(oldNode->member) : nullptr;
        newNode = newNode->next;
        oldNode = oldNode ? oldNode->next : nullptr;
        if (!rec || !rec->text)
            continue;
        std::wstring text = rec->text;
        for (int i = 0; i < rec->numFields; ++i)
        {
            // Runs on through all texts of the cell, because the required values are numbered over
            // the whole cell.
            ++number;
            const TextEDField& field = rec->fields[i];
            // The value is cut to the new field's length first and trimmed afterwards, so the
            // pattern is tested against what will really stand in the field.
            std::wstring value = fieldText(old, i).substr(0, field.len);
            while (!value.empty() && std::iswspace(value.back()))
                value.pop_back();
            // A cancel ends the copying at once. Texts replaced before it keep their new values.
            if (!requiredValue(&value, requiredValues, number, field.len, wildcardLevel, model))
                return QX_ERROR;
            size_t start = field.start - 1u;
            // Makes room for the whole field if the text ends before it does, so that the writes
            // below stay inside the string.
            if (text.size() < start + field.len)
                text.resize(start + field.len, L' ');
            // The rest of the field is filled with blanks, which also clears its former content:
            // "AB" in a field of 5 is followed by three blanks.
            for (size_t k = 0; k < field.len; ++k)
                text[start + k] = k < value.size() ? value[k] : L' ';
        }
        MSElementDescr* made = nullptr;
        if (int st = recreateText(&made, &d->el, text, model))
            return st;
        /* whatever its size: a longer value must not be lost */
        bool top = d == *newDescr;
        if (int st = mdlElmdscr_replaceDscr(&d, made))
        {
            // The new text was not taken into the cell, so it still has to be freed here.
            mdlElmdscr_freeAll(&made);
            return st;
        }
        // If the text was the top element itself, the caller's pointer must follow to the
        // descriptor that took its place.
        if (top)
            *newDescr = d;
    }
    // The header is brought in line with its components after all of them are replaced, once for
    // the whole cell.
    if ((*newDescr)->h.isHeader)
        mdlElmdscr_validate(*newDescr, model);
    return QX_SUCCESS;
}

// With a null pending the texts are added to the file at once; otherwise they are chained for the
// caller, who then owns them. A failure is remembered in the status but does not stop the
// remaining texts.
static int dropTexts(MSElementDescr* oldDescr, DgnModelRefP model, MSElementDescr** pending)
{
    if (!oldDescr)
        return QX_ERROR;
    std::vector<MSElementDescr*> texts;
    textComponents(oldDescr, texts);
    int status = QX_SUCCESS;
    for (MSElementDescr* d : texts)
    {
        COMSYMB_DATAFIELD_RECORD rec;
        if (!textRecord(&rec, &d->el, model))
            continue;
        // All fields must be blank for the text to be passed over. One filled field saves the
        // whole text, with its fixed characters.
        bool blank = qxTextNode_areEDFieldsBlank(rec.text, rec.fields, rec.numFields);
        dlmSystem_mdlFree(rec.text);
        if (blank)
            continue;
        auto el = std::make_unique<MSElement>();
        // Copies only the bytes the element really uses, not the full size of the buffer.
        std::memcpy(el.get(), &d->el, mdlElement_size(&d->el));
        // The text leaves its cell, so the mark of a component must go before it can stand alone.
        qxElm_clearComplexFlag(el.get());
        if (!pending)
        {
            // The call gives the new element's file position, and 0 means that it was not added.
            if (!mdlElement_add(el.get()))
                status = QX_ERROR;
            continue;
        }
        MSElementDescr* single = nullptr;
        if (mdlElmdscr_new(&single, nullptr, el.get()) != SUCCESS)
            status = QX_ERROR;
        else if (*pending)
            mdlElmdscr_addToChain(*pending, single);
        else
            *pending = single;
    }
    return status;
}

int comSymbWrite_dropDataFields(MSElementDescr* oldDescr, DgnModelRefP model)
{
    return dropTexts(oldDescr, model, nullptr);
}

int comSymbWrite_dropDataFieldsExt(MSElementDescr* oldDescr, DgnModelRefP model, MSElementDescr** pending)
{
    return dropTexts(oldDescr, model, pending);
}
