/* Where a tag sits among an element's tags, and the names of tag value types. */
#include "fteTagValues.h"
#include <algorithm>
#include <charconv>
#include <cwchar>
#include <cwctype>
#include "winCrt.h"
#include "mdlTag.h"
#include "qxStringToken.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlHeap.h"
#include "comSymbMatchScore.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include <cwchar>
#include <string>

#define SET_NAME_CHARS 31   /* a member of a tag-set list */

static bool isKeyword(const wchar_t* tags)
{
    // Only the whole text counts, in exactly this case; a keyword inside a longer list is an
    // ordinary member.
    return std::wcscmp(tags, L"<ALL>") == 0 || std::wcscmp(tags, L"<NONE>") == 0;
}

/* The next member of a comma list (double quotes allowed) cut to max characters; false at
   the end of the list. */
static bool tagValues_nextMember(const wchar_t*& p, wchar_t* out, int max, const wchar_t* separator = L",")
{
    return qxStringToken_nextListMember(&p, out, max, separator);
}

int fteDialog_findTagPairIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* pairs)
{
    // The list is flat, set and tag in turn, and the index counts pairs, not members. In "A,x,A,y"
    // the pair A and y gives 1. Both names must match exactly, including case.
    if (!setName || !tagName || !pairs)
        return -1;
    wchar_t set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
    const wchar_t* p = pairs;
    for (int index = 0; tagValues_nextMember(p, set, TAG_NAME_MAX); ++index)
    {
        // A set name without a tag after it ends the search.
        if (!tagValues_nextMember(p, tag, TAG_NAME_MAX))
            break;
        if (std::wcscmp(set, setName) == 0 && std::wcscmp(tag, tagName) == 0)
            return index;
    }
    return -1;
}

int fteDialog_getAllowedTagIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* elementTagSets,
                                 const wchar_t* elementTags, DgnModelRefP model)
{
    if (!setName || !tagName || !elementTagSets || !elementTags)
        return -1;
    // An explicit list is searched as pairs. With either keyword the position is counted through
    // all definitions of the listed sets instead.
    if (!isKeyword(elementTags))
        return fteDialog_findTagPairIndex(setName, tagName, elementTags);
    wchar_t        set[SET_NAME_CHARS + 1];
    // The count runs on across the sets. With sets "A,B" and three tags in A, the second tag of B
    // is at 3 + 1 = 4.
    int            count = 0;
    const wchar_t* p = elementTagSets;
    while (tagValues_nextMember(p, set, SET_NAME_CHARS))
    {
        DgnTagDefinition* defs = nullptr;
        int               n = 0;
        // A set whose definitions cannot be read adds nothing to the count.
        if (mdlTag_getSetDef(&defs, &n, nullptr, set, model) != SUCCESS)
            continue;
        int found = -1;
        // found takes the count before the loop step raises it, so it is the tag's own zero-based
        // position.
        for (int i = 0; i < n && found < 0; ++i, ++count)
            if (std::wcscmp(set, setName) == 0 && std::wcscmp(defs[i].name, tagName) == 0)
                found = count;
        // Freed on both paths, before the return, because the definitions belong to this function
        // once they have been read.
        mdlTag_freeTagDefs(defs, n);
        if (found >= 0)
            return found;
    }
    return -1;
}


/* ---- names of types, displays and operators ---- */

int fteDialog_getTagValueFieldTypeName(wchar_t* out, int type)
{
    if (!out)
        return QX_ERROR;
    // Any code other than 0 and 1 reads as Real. The buffer has to hold at least 10 characters,
    // for "Character" and its terminator.
    std::wcscpy(out, type == 0 ? L"Character" : type == 1 ? L"Integer" : L"Real");
    return 0;
}

int fteDialog_getTagValueFieldTypeInt(const wchar_t* text)
{
    if (!text)
        return 0;
    // The reverse of the name lookup: unknown text gives 2, as unknown codes give Real, while a
    // null text gives 0.
    return std::wcscmp(text, L"Character") == 0 ? 0 : std::wcscmp(text, L"Integer") == 0 ? 1 : 2;
}

int fteDialog_getTagValueFieldDisplayName(wchar_t* out, int display)
{
    if (!out)
        return QX_ERROR;
    // Codes other than 0 and 1 mean that the display is not checked. The buffer needs 12
    // characters for the longest name.
    std::wcscpy(out, display == 0 ? L"Off" : display == 1 ? L"On" : L"Don't Check");
    return 0;
}

int fteDialog_getTagValueFieldDisplayInt(const wchar_t* text)
{
    if (!text)
        return 0;
    // Anything but the exact words On and Off gives 2, the code for not checking; a null text
    // gives 0.
    return std::wcscmp(text, L"On") == 0 ? 1 : std::wcscmp(text, L"Off") == 0 ? 0 : 2;
}

void fteDialog_getCompareOperatorString(wchar_t* out, int op)
{
    static const wchar_t* const kOperators[] = {L"<", L"<=", L"=", L">=", L">"};
    // A code outside 0 to 4 leaves the buffer untouched, which is why the callers here empty
    // theirs first. Three characters are enough for the longest operator.
    if (out && op >= 0 && op < 5)
        std::wcscpy(out, kOperators[op]);
}

int fteDialog_formatCompareValue(wchar_t* out, int op, double count)
{
    if (!out)
        return QX_ERROR;
    // Emptied before the code is tested, so a bad operator leaves an empty string and not old
    // text.
    out[0] = 0;
    if (op < 0 || op >= 5)
        return QX_ERROR;
    wchar_t text[3] = L"";
    fteDialog_getCompareOperatorString(text, op);
    // The caller's buffer must hold 64 characters. Code 3 with 2.5 gives ">=2.5"; %g keeps six
    // significant digits, so 1234567 is written as 1.23457e+06.
    std::swprintf(out, 64, L"%ls%g", text, count);
    return QX_SUCCESS;
}

int fteDialog_parseCompareOperator(int* op, const wchar_t* text)
{
    if (!op || !text)
        return QX_ERROR;
    // The whole text must be the operator, with nothing before or after it. On failure the
    // caller's code is not changed.
    for (int code = 0; code < 5; ++code)
    {
        wchar_t known[3] = L"";
        fteDialog_getCompareOperatorString(known, code);
        if (std::wcscmp(known, text) == 0)
        {
            *op = code;
            return QX_SUCCESS;
        }
    }
    return QX_ERROR;
}

int fteDialog_parseCompareValue(int* op, double* count, const wchar_t* text)
{
    if (!text)
        return QX_ERROR;
    // The second character decides the operator's length: in "<5" it is a digit, so the length is
    // 1; in ">=12" it is not, so the length is 2, which gives code 3 and the count 12. An empty
    // text has length 0.
    size_t opLength = text[0] ? 1 : 0;
    if (opLength && text[1] && !(text[1] >= L'0' && text[1] <= L'9'))
        opLength = 2;
    if (op)
    {
        *op = 0;
        for (int code = 0; code < 5; ++code)
        {
            wchar_t known[3] = L"";
            fteDialog_getCompareOperatorString(known, code);
            // Lengths are compared as well, so that "<" is not taken for the start of "<=".
            if (std::wcslen(known) == opLength && std::wcsncmp(known, text, opLength) == 0)
                *op = code;
        }
    }
    if (count)
    {
        /* read in the "C" form whatever the process locale */
        char number[32] = "";
        size_t n = 0;
        // At most 31 characters are taken. A character outside ASCII becomes a question mark,
        // which ends the number there.
        for (const wchar_t* p = text + opLength; *p && n < sizeof number - 1; ++p)
            number[n++] = *p < 128 ? char(*p) : '?';
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
        // by hand.
        const char* start = number;
        while (*start == ' ' || *start == '\t')
            ++start;
        if (*start == '+')
            ++start;
        double value = 0;
        // Text after the number is ignored, so "12abc" gives 12. Without a readable number the
        // count is 0.
        if (std::from_chars(start, number + n, value).ec != std::errc())
            value = 0;
        *count = value;
    }
    return QX_SUCCESS;
}

/* ---- tag-value rules ---- */

#define RULE_FIELD_CHARS 511

namespace {

/* One item of a rule string: type, value and display, each empty when absent. */
struct RuleItem
{
    wchar_t type[RULE_FIELD_CHARS + 1] = {};
    wchar_t value[RULE_FIELD_CHARS + 1] = {};
    wchar_t display[RULE_FIELD_CHARS + 1] = {};
    // Tells an item whose fields are all empty, such as the one in ";", from no item at all. The
    // row builder depends on this: the first gives an empty value, the second the tag's default.
    bool    present = false;
};

/* One field of a rule item into out (cut to RULE_FIELD_CHARS): a field opening with a double
   quote runs to the quote before '`', ';' or the end, doubled quotes read as one; any other
   field runs to the next '`' or ';', quotes and all. */
const wchar_t* readField(const wchar_t* p, wchar_t* out)
{
    std::wstring text;
    if (*p == L'"')
    {
        for (++p; *p; ++p)
        {
            // Steps onto the second quote of a doubled pair, which is then added once, so "a""b"
            // in quotes reads as a"b. A single quote with other text after it does not close the
            // field and is kept.
            if (*p == L'"' && p[1] == L'"')
                ++p;
            else if (*p == L'"' && (!p[1] || p[1] == L'`' || p[1] == L';'))
            {
                ++p;
                break;
            }
            text += *p;
        }
    }
    // Reads an unquoted field. After a quoted one it adds nothing, because a closing quote stands
    // directly before a separator or the end.
    while (*p && *p != L'`' && *p != L';')
        text += *p++;
    // The cut is made only after the whole field has been read, so an overlong field does not put
    // the reader out of step with the separators.
    const size_t n = std::min(text.size(), size_t(RULE_FIELD_CHARS));
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
    return p;
}

/* The next item of a rule string ("type`value`display;"); absent at its end. */
void nextItem(RuleItem& item, const wchar_t*& rules)
{
    // Cleared first, so fields missing from this item do not keep the text of the previous one.
    item = RuleItem{};
    if (!rules || !*rules)
        return;
    item.present = true;
    wchar_t* fields[] = {item.type, item.value, item.display};
    const wchar_t* p = rules;
    for (int f = 0;; ++f)
    {
        // Fields after the third are read into this buffer and dropped, so they cannot spill into
        // the next item.
        wchar_t scratch[RULE_FIELD_CHARS + 1];
        p = readField(p, f < 3 ? fields[f] : scratch);
        if (*p != L'`')
            break;
        ++p;
    }
    // Leaves the caller's pointer at the next item. From "1`5`1;0`x`0;" the first call takes type
    // 1, value 5 and display 1 and stops before the 0; the third call finds the end and reports no
    // item.
    rules = *p == L';' ? p + 1 : p;
}

/* The item at a position of a rule string; absent when the string is shorter. */
void itemAt(RuleItem& item, const wchar_t* rules, int position)
{
    item = RuleItem{};
    // A position of -1 is what the index searches return for a tag they do not find, and it gives
    // an absent item here.
    if (!rules || position < 0)
        return;
    const wchar_t* p = rules;
    // Items vary in length, so the string is read from its start each time; position 2 takes three
    // reads and keeps the last.
    for (int i = 0; i <= position; ++i)
        nextItem(item, p);
}

void setCell(ListRow* row, int column, const wchar_t* text)
{
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column), text, true);
}

const wchar_t* cellText(ListRow* row, int column)
{
    ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    const MSWChar* text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    // The stored string goes before the display text. The result can be null, and callers handle
    // that themselves.
    return text ? text : cell ? mdlListCell_getDisplayText(cell) : nullptr;
}

void defaultValueText(wchar_t* out, size_t n, const DgnTagValue& v)
{
    // The type selects which member of the tag value is read, so each case must use its own; types
    // not named here are read as a long integer.
    switch (v.type)
    {
    case MS_TAGTYPE_CHAR:
    case MS_TAGTYPE_WCHAR: std::swprintf(out, n, L"%ls", v.stringValue); break;
    case MS_TAGTYPE_DOUBLE: std::swprintf(out, n, L"%g", v.doubleValue); break;
    case MS_TAGTYPE_SINT: std::swprintf(out, n, L"%d", int(v.shortValue)); break;
    default: std::swprintf(out, n, L"%ld", long(v.longValue)); break;
    }
}

int definitionType(int hostType)
{
    // Maps the host's tag types to the rule codes: text to 0, double to 2 and everything else to
    // 1.
    return hostType == MS_TAGTYPE_CHAR || hostType == MS_TAGTYPE_WCHAR ? 0 : hostType == MS_TAGTYPE_DOUBLE ? 2 : 1;
}

/* A required value that can simply be taken over: one plain value of its type. */
bool isPlainValue(const wchar_t* value, int type, int level)
{
    // Four elements for each wide character leave room for a multibyte form when TChar is a byte.
    TChar text[RULE_FIELD_CHARS * 4 + 1];
    qxTChar_fromwcs(text, value, sizeof text / sizeof *text - 1);
    // A pattern describes many values and gives no single text to write into a cell, so only plain
    // text, or a number for the other types, may be used for a repair.
    if (type == 0)
        return !qxStringMatch_isRegEx(text, level);
    return qxStringMatch_isNumeric(text, true, type == 2, true);
}

/* A failing cell: repaired with the required text when it may be, else marked. */
void judgeCell(ListRow* row, int column, const wchar_t* fix, bool fixable, int* fixedCount, int* errorCount)
{
    ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    // A repair needs both a fix that can be written and the user's setting. Otherwise the cell
    // keeps its text and is coloured as an error. Each failing cell raises just one of the two
    // counters, and either counter may be null.
    if (fixable && gSettings.dialog.conform.iAutoFixTagValues)
    {
        mdlListCell_setStringValue(cell, fix, true);
        mdlListCell_setBackgroundColors(cell, FTE_PALETTE_TagValueFixed, FTE_PALETTE_TagValueFixed);
        if (fixedCount)
            ++*fixedCount;
        return;
    }
    mdlListCell_setBackgroundColors(cell, FTE_PALETTE_TagValueError, FTE_PALETTE_TagValueErrorSelected);
    if (errorCount)
        ++*errorCount;
}

// Bundles what judging needs for all rows. It owns nothing, so the strings and counters have to
// outlive the list build.
struct Repair
{
    const wchar_t* allowedSets;
    const wchar_t* allowedTags;
    const wchar_t* requiredRules;
    int*           fixedCount;
    int*           errorCount;
    DgnModelRefP   model;
    int            level;
};

/* The row against its required item. */
void judgeRow(ListRow* row, const wchar_t* set, const wchar_t* tag, const Repair& r)
{
    RuleItem want;
    // The rule is found by the tag's position among the element's allowed tags. A tag that is not
    // allowed, or a rule string that is too short, gives no item, and the row is then left
    // unjudged.
    itemAt(want, r.requiredRules,
           fteDialog_getAllowedTagIndex(set, tag, r.allowedSets, r.allowedTags, r.model));
    if (!want.present)
        return;
    int type = fteDialog_getTagValueFieldTypeInt(cellText(row, FTE_TAGVALUES_COL_TYPE));
    if (*want.type)
    {
        // Only 0 and 1 are kept as they are, so 2 and 7 both count as Real. Text that is not a
        // number reads as 0, Character.
        const long number = std::wcstol(want.type, nullptr, 10);
        const int  wantType = number == 0 || number == 1 ? int(number) : 2;   /* any other reads as Real */
        if (wantType != type)
        {
            wchar_t name[16];
            fteDialog_getTagValueFieldTypeName(name, wantType);
            judgeCell(row, FTE_TAGVALUES_COL_TYPE, name, true, r.fixedCount, r.errorCount);
        }
        // From here on the required type applies, even if the cell was only marked, because the
        // value has to be tested the way the rule means it.
        type = wantType;
    }
    if (*want.value)
    {
        // The row keeps its own copy of the required text, released by the callback given with it,
        // so it does not depend on the rule item, which ends with this function.
        mdlListRow_setAppData(row, dlmSystem_wcsdup(want.value), fteDialog_freeTagValuesRowData);
        mdlListCell_setEditor(mdlListRow_getCellAtIndex(row, FTE_TAGVALUES_COL_VALUE), RTYPE_ContainerPanel,
                              FTE_ITEMID_TagValueRequired);
        const wchar_t* have = cellText(row, FTE_TAGVALUES_COL_VALUE);
        // A cell without text is tested as an empty value.
        if (!fteDialog_tagValueMeets(want.value, type, have ? have : L"", r.level, r.model))
            judgeCell(row, FTE_TAGVALUES_COL_VALUE, want.value, isPlainValue(want.value, type, r.level),
                      r.fixedCount, r.errorCount);
    }
    // An empty display or "2" asks for no check. Of the rest, "0" requires Off and any other text
    // requires On.
    if (*want.display && std::wcscmp(want.display, L"2") != 0)
    {
        const int wantDisplay = std::wcscmp(want.display, L"0") == 0 ? 0 : 1;
        if (fteDialog_getTagValueFieldDisplayInt(cellText(row, FTE_TAGVALUES_COL_DISPLAY)) != wantDisplay)
            judgeCell(row, FTE_TAGVALUES_COL_DISPLAY, wantDisplay ? L"On" : L"Off", true, r.fixedCount,
                      r.errorCount);
    }
}

/* One row of a definition with the next rule item. */
void addRow(ListModel* list, const wchar_t* set, const DgnTagDefinition& def, const RuleItem& item,
            const Repair* repair)
{
    ListRow* row = mdlListRow_create(list);
    if (!row)
        return;
    wchar_t text[RULE_FIELD_CHARS + 1];
    setCell(row, FTE_TAGVALUES_COL_SET, set);
    setCell(row, FTE_TAGVALUES_COL_TAG, def.name);

    // The rule's own type goes before the definition's, so a row can show a type other than the
    // one the tag was defined with.
    fteDialog_getTagValueFieldTypeName(text, *item.type ? int(std::wcstol(item.type, nullptr, 10))
                                                        : definitionType(def.value.type));
    setCell(row, FTE_TAGVALUES_COL_TYPE, text);
    // The test is on the item and not on its text: a rule with an empty value leaves the cell
    // empty, and only a missing rule brings in the tag's default.
    if (item.present)
        setCell(row, FTE_TAGVALUES_COL_VALUE, item.value);
    else
    {
        defaultValueText(text, RULE_FIELD_CHARS + 1, def.value);
        setCell(row, FTE_TAGVALUES_COL_VALUE, text);
    }
    // Without a display in the rule, the definition's display-off property decides.
    if (*item.display)
        fteDialog_getTagValueFieldDisplayName(text, int(std::wcstol(item.display, nullptr, 10)));
    else
        std::wcscpy(text, (def.propsMask & TAG_PROP_DISPLAY_OFF) ? L"Off" : L"On");
    setCell(row, FTE_TAGVALUES_COL_DISPLAY, text);

    mdlListCell_setEditor(mdlListRow_getCellAtIndex(row, FTE_TAGVALUES_COL_TYPE), RTYPE_OptionButton,
                          FTE_ITEMID_TagValueType);
    mdlListCell_setEditor(mdlListRow_getCellAtIndex(row, FTE_TAGVALUES_COL_VALUE), RTYPE_Text,
                          FTE_ITEMID_TagValueText);
    mdlListCell_setEditor(mdlListRow_getCellAtIndex(row, FTE_TAGVALUES_COL_DISPLAY), RTYPE_OptionButton,
                          repair ? FTE_ITEMID_TagValueDisplayRepair : FTE_ITEMID_TagValueDisplay);
    // Judging reads the cells and may replace the value cell's editor, so it has to follow both
    // the filling and the editor settings above.
    if (repair)
        judgeRow(row, set, def.name, *repair);
    mdlListModel_addRow(list, row);
}

} // namespace

bool fteDialog_tagValueMeets(const wchar_t* required, int type, const wchar_t* value, int wildcardLevel,
                             DgnModelRefP model)
{
    // A missing argument never meets a requirement, while a type outside 0 to 2 has no test and
    // always does.
    if (!required || !value)
        return false;
    if (type < 0 || type > 2)
        return true;
    // Real values are tested as numbers against the required range. Text without a leading number
    // converts to 0 and is tested as 0.
    if (type == 2)
        return comSymb_matchOneDoubleInRange(std::wcstod(value, nullptr), required, 0, 0, model, nullptr, false);
#if QX_WIDE_TEXT
    const TChar* pattern = required;
    const TChar* text = value;
#else
    TChar pattern[RULE_FIELD_CHARS * 4 + 1], text[RULE_FIELD_CHARS * 4 + 1];
    qxTChar_fromwcs(pattern, required, sizeof pattern - 1);
    qxTChar_fromwcs(text, value, sizeof text - 1);
#endif
    // Text is matched with wildcards at the given level. What is left is type 1, tested against a
    // comma list of values and ranges in which double quotes are allowed.
    if (type == 0)
    {
        bool matched = false;
        qxStringMatch_withWildcards(&matched, pattern, text, wildcardLevel, true);
        return matched;
    }
    return qxStringAsList_matchStringInAlphaNumericRange(pattern, text, wildcardLevel, TEXT(" "), TEXT(" "), nullptr,
                                                         TEXT(","), TEXT("\""), nullptr, nullptr, nullptr, true);
}

int fteDialog_buildTagValuesListModel(ListModel* list, const wchar_t* tagSets, const wchar_t* pairs,
                                      const wchar_t* rules, const wchar_t* allowedSets, const wchar_t* allowedTags,
                                      const wchar_t* requiredRules, int* fixedCount, int* errorCount,
                                      DgnModelRefP model, int wildcardLevel)
{
    if (!list)
        return QX_ERROR;
    const Repair  repair{allowedSets, allowedTags, requiredRules, fixedCount, errorCount, model, wildcardLevel};
    // Rows are judged only when all three requirement strings are given; otherwise the list is
    // filled without colours, repairs or counts.
    const Repair* judge = allowedSets && allowedTags && requiredRules ? &repair : nullptr;
    const wchar_t* nextRule = rules;
    RuleItem       item;
    wchar_t        set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
    // Pairs go before tag sets. With pairs each round reads a set and a tag and adds at most one
    // row; with sets each round reads one name and adds a row for every tag of that set.
    const wchar_t* p = pairs ? pairs : tagSets;
    while (p && tagValues_nextMember(p, set, TAG_NAME_MAX))
    {
        if (pairs && !tagValues_nextMember(p, tag, TAG_NAME_MAX))
            break;
        DgnTagDefinition* defs = nullptr;
        int               n = 0;
        if (mdlTag_getSetDef(&defs, &n, nullptr, set, model) != SUCCESS)
            continue;
        for (int i = 0; i < n; ++i)
        {
            if (pairs && std::wcscmp(defs[i].name, tag) != 0)
                continue;
            // One rule item is used up for each definition that gets this far, so the rules must
            // be in row order. If set A has two tags and B has one, the third item belongs to B's
            // tag. When the rules run out, the remaining rows take the definitions' defaults.
            nextItem(item, nextRule);
            addRow(list, set, defs[i], item, judge);
            if (pairs)
                break;
        }
        // The early leave after a matched pair ends only the inner loop, so the definitions are
        // freed here in that case too.
        mdlTag_freeTagDefs(defs, n);
    }
    return 0;
}

int fteDialog_buildTagValuesString(ListModel* list, wchar_t** out)
{
    const int rows = mdlListModel_getRowCount(list);
    // An empty list is an error and leaves the caller's string as it was.
    if (!out || rows == 0)
        return QX_ERROR;
    int status = 0;
    for (int i = 0; i < rows; ++i)
    {
        ListRow*       row = mdlListModel_getRowAtIndex(list, i);
        const wchar_t* type = cellText(row, FTE_TAGVALUES_COL_TYPE);
        const wchar_t* value = cellText(row, FTE_TAGVALUES_COL_VALUE);
        const wchar_t* display = cellText(row, FTE_TAGVALUES_COL_DISPLAY);

        std::wstring field;
        if (value)
        {
            /* the value as one field: quoted when a separator, a quote or an outer blank would
               not read back as it stands */
            const size_t length = std::wcslen(value);
            // Plain text such as 12 stays unquoted. The value a;b is written in quotes, since its
            // semicolon would otherwise end the item when the string is read again.
            if (std::wcspbrk(value, L"`;\"") || (length && (std::iswspace(value[0]) || std::iswspace(value[length - 1]))))
            {
                field = L"\"";
                // Quotes inside are doubled, the form readField turns back into one: 5" becomes
                // "5""".
                for (const wchar_t* c = value; *c; ++c)
                    field += *c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, *c);
                field += L"\"";
            }
            else
                field = value;
            if (field.size() > RULE_FIELD_CHARS)
                field.resize(RULE_FIELD_CHARS);
        }
        // The 16 extra characters cover the two one-digit codes, the three separators and the
        // terminator.
        wchar_t item[RULE_FIELD_CHARS + 16];
        // Writes the form nextItem reads: an Integer row with value 5 and display On gives
        // "1`5`1;". A missing type or display cell is written as 0.
        std::swprintf(item, sizeof item / sizeof *item, L"%d`%ls`%ls;", type ? fteDialog_getTagValueFieldTypeInt(type) : 0,
                      field.c_str(), !display ? L"0" : std::wcscmp(display, L"On") == 0 ? L"1"
                                                  : std::wcscmp(display, L"Off") == 0 ? L"0" : L"2");
        status = qxStringDynamic_addW(out, item);
    }
    return status;
}

void fteDialog_freeTagValuesRowData(ListRow*, void* data)
{
    // Releases the copy of the required value that judgeRow attached to the row, so the copy has
    // to come from the matching allocator.
    dlmSystem_mdlFree(data);
}

void fteDialog_freeTagValuesListModel(ListModel* list)
{
    mdlListModel_destroy(list, true);
}
