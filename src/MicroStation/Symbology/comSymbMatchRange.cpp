/* Range-string, tolerance and user-data matchers. */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include "comSymbDiff.h"
#include "comSymbMatchScore.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mdlHeap.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFeature.h"
#include "qxLevel.h"
#include "qxMath.h"
#include "qxMisc.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxWChar.h"

#define WILDCARD_ALTERNATIVES 3
#define MULTISCALE_MAX        63
#define LEVEL_NAME_BYTES      512   /* a canonical level name with its terminator */
#define USERDATA_SHOWN        127   /* bytes of required data put in a difference text */
#define USERDATA_LONG         25    /* longer data is shown cut ... */
#define USERDATA_CUT          21    /* ... to this many characters and "[etc]" */

/* The list readers take the build's text: wide texts pass through, 8-bit builds read a
   converted copy (on the stack when short). */
namespace {
class TText
{
public:
    explicit TText(const wchar_t* text)
    {
#if QX_WIDE_TEXT
        p = text;
#else
        if (!text)
            return;
        size_t n = std::wcslen(text) * 4;   /* room for any multibyte form */
        TChar* dest = local;
        if (n >= sizeof(local))
            dest = heap = static_cast<TChar*>(dlmSystem_mdlMalloc(n + 1));
        if (!dest)
            return;
        dest[0] = 0;
        qxTChar_fromwcs(dest, text, n);
        p = dest;
#endif
    }
    ~TText()
    {
#if !QX_WIDE_TEXT
        dlmSystem_mdlFree(heap);
#endif
    }
    TText(const TText&) = delete;
    TText& operator=(const TText&) = delete;
    const TChar* p = nullptr;

private:
#if !QX_WIDE_TEXT
    TChar  local[512];
    TChar* heap = nullptr;
#endif
};
}

static void setScore(int* score, int value)
{
    if (score)
        *score = value;
}

/* a ratio times 100 as a score; NaN and infinities of a zero divisor score 0 */
static int ratioScore(double ratio)
{
    double s = ratio * 100;
    return s > 0 ? (s < 100 ? int(s) : 100) : 0;
}

/* ---- range strings ---- */

static bool matchInRange(const wchar_t* range, const TChar* tested, int* low, int* high, bool quoted)
{
    TText list(range);
    return list.p && qxStringAsList_matchStringInAlphaNumericRange(list.p, tested, WILDCARD_ALTERNATIVES, TEXT(" "),
                                                                   TEXT(" "), nullptr, TEXT(","),
                                                                   quoted ? TEXT("\"") : nullptr, low, high, nullptr,
                                                                   false);
}

/* Answers of the range matchers that depend on their texts alone, kept for the run so that
   a range text is parsed once per value tested, not once per element. */
namespace {
bool gCaching = true;

class RangeAnswers
{
public:
    /* -1 when not known, else the answer */
    int find(int kind, const wchar_t* range, const wchar_t* value)
    {
        if (!gCaching)
            return -1;
        makeKey(kind, range, value);
        auto it = answers.find(key);
        return it == answers.end() ? -1 : int(it->second);
    }
    /* the answer to what find was last asked */
    void keep(bool answer)
    {
        if (!gCaching)
            return;
        if (answers.size() >= kMaxAnswers)
            answers.clear();
        answers.emplace(key, answer);
    }
    void clear() { answers.clear(); }

private:
    void makeKey(int kind, const wchar_t* range, const wchar_t* value)
    {
        key.assign(1, wchar_t(L'0' + kind));
        key += range;
        key += L'\x1';   /* in no range text */
        key += value;
    }
    static constexpr size_t kMaxAnswers = 1 << 16;   /* bounds a run over ever new texts */
    std::unordered_map<std::wstring, bool> answers;
    std::wstring                           key;   /* reused: a lookup allocates nothing */
};

RangeAnswers& rangeAnswers()
{
    static RangeAnswers answers;
    return answers;
}

enum { RANGE_COLOUR, RANGE_WEIGHT, RANGE_STYLE, RANGE_LEVEL_NUMERIC, RANGE_LEVEL_NAME, RANGE_LEVEL_CODE };

/* What range strings test of a level: its canonical name, or its code as digits (the
   name itself when it has no code). Both depend on the model's level table. */
using TString = std::basic_string<TChar>;

struct LevelTexts
{
    TString name, code;
    bool    haveName = false, haveCode = false;
};

/* Level texts kept while an element scope is open; the level table does not change in it. */
struct ElementScope
{
    int      depth = 0;
    unsigned serial = 0, lastSerial = 0;
    std::map<std::pair<DgnModelRefP, std::wstring>, LevelTexts> levels;
    /* the level field last tested and the ids of its texts (-1 until asked) */
    std::string  levelField;
    DgnModelRefP levelModel = nullptr;
    bool         haveLevel = false;
    unsigned     levelGeneration = 0;
    int          nameId = -1, codeId = -1;
};

/* at namespace scope: opened and closed for every element searched, and a local static's
   guard costs more than that */
ElementScope gElementScope;

inline ElementScope& elementScope()
{
    return gElementScope;
}

void levelAsName(TString& out, const wchar_t* levelName)
{
    char  name[LEVEL_NAME_BYTES] = {0};   /* Windows-1252, as the level text gives it */
    TChar tested[LEVEL_NAME_BYTES] = {0};
    qxSymb_getLevelAsString(name, levelName);
    qxData_textFromCp1252Field(tested, LEVEL_NAME_BYTES, name, LEVEL_NAME_BYTES);
    out = tested;
}

void levelAsCode(TString& out, const wchar_t* levelName, DgnModelRefP model)
{
    TChar    tested[LEVEL_NAME_BYTES] = {0};
    unsigned code = 0;
    if (qxLevel_getLevelCodeFromName(&code, levelName, model, true, true) == QX_SUCCESS)
        qxTChar_sprintf(tested, TEXT("%d"), int(code));
    else
        qxTChar_fromwcs(tested, levelName, LEVEL_NAME_BYTES - 1);
    out = tested;
}

/* a build's text as a key of the answers, unit by unit */
const wchar_t* answerKey(const TString& text)
{
#if QX_WIDE_TEXT
    return text.c_str();
#else
    static std::wstring key;
    key.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        key[i] = wchar_t(std::make_unsigned_t<TChar>(text[i]));
    return key.c_str();
#endif
}

/* the level as tested by a numeric range or by any other, worked out once per scope */
const TString& testedLevel(const wchar_t* levelName, DgnModelRefP model, bool numeric, TString& local)
{
    ElementScope& scope = elementScope();
    LevelTexts*   kept = nullptr;
    if (gCaching && scope.depth > 0)
        kept = &scope.levels[{model, levelName}];
    if (!kept)
    {
        numeric ? levelAsCode(local, levelName, model) : levelAsName(local, levelName);
        return local;
    }
    bool& have = numeric ? kept->haveCode : kept->haveName;
    TString& text = numeric ? kept->code : kept->name;
    if (!have)
        numeric ? levelAsCode(text, levelName, model) : levelAsName(text, levelName);
    have = true;
    return text;
}

/* a range or level field as wide text; the field is read to its terminator, which most
   fields hold far before their end */
struct FieldText
{
    FieldText(const char* field, size_t bytes) : FieldText(field, std::min(strnlen(field, bytes) + 1, bytes), 0) {}
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;
    const wchar_t* c_str() const { return text; }

private:
    /* level names and most ranges fit here: a level list made per level converts its name
       without an allocation */
    static constexpr size_t kShort = 64;
    wchar_t                 shortText[kShort];
    std::vector<wchar_t>    longText;
    wchar_t*                text;
    FieldText(const char* field, size_t used, int)
        : longText(used + 1 > kShort ? used + 1 : 0), text(used + 1 > kShort ? longText.data() : shortText)
    {
        std::fill_n(text, used + 1, L'\0');
        symbText_fromField(text, used, field, used);
    }
};

std::wstring wideText(const char* field, size_t bytes)
{
    return FieldText(field, bytes).c_str();
}

/* Answers kept per range field of a feature and per value tested, so that a first-match
   walk neither converts nor hashes a range text for each element. A field is known by its
   address and checked against a copy of its text: an edited or reused field starts over.
   The answers themselves are kept per text, shared by the fields that hold it: features
   often share a few range texts, and each value is then tested once per text, not once
   per feature. */
struct FieldAnswers
{
    std::wstring             range;         /* the text, wide */
    int                      numeric = -1;  /* level ranges: whether codes are tested */
    unsigned                 generation = 0;
    std::vector<signed char> byValue;       /* -1 unknown, else the answer */
};

class FieldCache
{
public:
    FieldAnswers& get(int kind, const char* field, size_t bytes)
    {
        /* the fields last asked, by address: a first-match walk asks the same few for every
           element, and the map's lookup costs more than the check of the text below */
        Recent& r = recent[(uint64_t(reinterpret_cast<uintptr_t>(field)) * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
        if (r.field != field)
        {
            if (fields.size() >= kMaxFields)
                dropFields();
            r.field = field;
            r.text = &fields[field];   /* map nodes stay where they are until erased */
        }
        FieldKey&    f = *r.text;
        const size_t n = strnlen(field, bytes);
        if (!f.answers || f.kind != kind || f.text.size() != n || std::memcmp(f.text.data(), field, n) != 0)
        {
            if (texts.size() >= kMaxFields)   /* the fields' answers go with their texts */
            {
                dropFields();
                return get(kind, field, bytes);
            }
            f.kind = kind;
            f.text.assign(field, n);
            textKey.assign(1, char(kind));
            textKey += f.text;
            auto [it, added] = texts.try_emplace(textKey);
            f.answers = &it->second;
            if (added)
            {
                it->second.range = wideText(field, bytes);
                it->second.generation = generation;
            }
        }
        FieldAnswers& a = *f.answers;
        if (a.generation != generation)
        {
            a.generation = generation;
            a.numeric = -1;
            a.byValue.clear();
        }
        return a;
    }
    /* the kept answer for the value (-1: not kept), and room for it */
    static signed char& answer(FieldAnswers& a, size_t value)
    {
        if (value >= a.byValue.size())
            a.byValue.resize(value + 1, -1);
        return a.byValue[value];
    }
    /* a number for each level text tested, for the run; a new generation when they are
       dropped, and with it new answers */
    int levelId(const TString& text)
    {
        if (levelIds.size() >= kMaxLevelTexts)
        {
            levelIds.clear();
            levelTexts.clear();
            ++generation;
        }
        auto [it, added] = levelIds.try_emplace(text, int(levelIds.size()));
        if (added)
            levelTexts.push_back(&it->first);
        return it->second;
    }
    const TString& levelText(int id) const { return *levelTexts[size_t(id)]; }
    unsigned       currentGeneration() const { return generation; }
    void clear()
    {
        dropFields();
        levelIds.clear();
        levelTexts.clear();
        ++generation;
    }
    static constexpr size_t kMaxValue = 1024;   /* larger values are not kept by value */

private:
    /* a field's kind and text, and the answers for them */
    struct FieldKey
    {
        int           kind = -1;
        std::string   text;
        FieldAnswers* answers = nullptr;
    };
    struct Recent
    {
        const void* field = nullptr;
        FieldKey*   text = nullptr;
    };
    void dropFields()
    {
        fields.clear();
        texts.clear();
        for (Recent& r : recent)
            r = Recent{};
    }
    static constexpr int                        kRecentBits = 10;
    Recent                                      recent[size_t(1) << kRecentBits];
    static constexpr size_t                     kMaxFields = 1 << 16;
    static constexpr size_t                     kMaxLevelTexts = 1 << 14;
    std::unordered_map<const void*, FieldKey>   fields;
    std::unordered_map<std::string, FieldAnswers> texts;   /* by the kind's byte and the text */
    std::string                                 textKey;   /* reused: a lookup allocates nothing */
    std::unordered_map<TString, int>            levelIds;
    std::vector<const TString*>                 levelTexts;   /* by number */
    unsigned                                    generation = 0;
};

FieldCache& fieldAnswers()
{
    static FieldCache cache;
    return cache;
}

/* Answers for the range fields of the feature the indexed first-match search compares, by
   the field's address and the value alone: the forest does not change while its scope is
   open, so its fields are not read again. One probe, and an entry a later one overwrites. */
class ForestAnswers
{
public:
    const void* feature = nullptr;   /* the indexed feature's dialog, while it is compared */
    /* an answer its search already knows for one field and the element's text (by address:
       the element does not change while its feature is compared) */
    const char* knownField = nullptr;
    const char* knownText = nullptr;
    int         knownVariant = 0, knownAnswer = -1;

    bool holds(const char* field) const
    {
        const char* f = static_cast<const char*>(feature);
        return f && field >= f && field < f + sizeof(QXLIB_SYMBOLOGYDIALOG) && gCaching;
    }
    /* -1 when not known */
    int find(const char* field, unsigned value) const
    {
        const Slot& s = slots[slot(field, value)];
        return s.field == field && s.value == value ? s.answer : -1;
    }
    bool keep(const char* field, unsigned value, bool answer)
    {
        slots[slot(field, value)] = Slot{field, value, static_cast<signed char>(answer ? 1 : 0)};
        return answer;
    }
    /* the same for a test of a text (at most kTextBytes bytes) with a variant of the test:
       -1 when not known */
    int findText(const char* field, int variant, const char* text, size_t n) const
    {
        const TextSlot& t = texts[textSlot(field, variant, text, n)];
        return t.field == field && t.variant == variant && t.length == n && std::memcmp(t.text, text, n) == 0
                   ? t.answer
                   : -1;
    }
    void keepText(const char* field, int variant, const char* text, size_t n, int answer)
    {
        if (n > kTextBytes)
            return;
        TextSlot& t = texts[textSlot(field, variant, text, n)];
        t.field = field;
        t.variant = variant;
        t.length = n;
        std::memcpy(t.text, text, n);
        t.answer = answer;
    }
    static constexpr size_t kTextBytes = 40;
    void clear()
    {
        std::fill(slots.begin(), slots.end(), Slot{});
        std::fill(texts.begin(), texts.end(), TextSlot{});
    }

private:
    struct TextSlot
    {
        const char* field = nullptr;
        int         variant = 0, answer = 0;
        size_t      length = 0;
        char        text[kTextBytes];
    };
    static constexpr int kTextBits = 11;
    static size_t textSlot(const char* field, int variant, const char* text, size_t n)
    {
        uint64_t h = 1469598103934665603u;   /* FNV-1a */
        for (size_t i = 0; i < n; ++i)
            h = (h ^ UInt8(text[i])) * 1099511628211u;
        h ^= uint64_t(reinterpret_cast<uintptr_t>(field)) ^ uint64_t(variant);
        return size_t((h * 0x9E3779B97F4A7C15u) >> (64 - kTextBits));
    }
    std::vector<TextSlot> texts = std::vector<TextSlot>(size_t(1) << kTextBits);

    struct Slot
    {
        const char* field = nullptr;
        unsigned    value = 0;
        signed char answer = 0;
    };
    static constexpr int kSlotBits = 13;
    static size_t slot(const char* field, unsigned value)
    {
        const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(field)) ^ (uint64_t(value) << 40)) *
                           0x9E3779B97F4A7C15u;
        return size_t(h >> (64 - kSlotBits));
    }
    std::vector<Slot> slots = std::vector<Slot>(size_t(1) << kSlotBits);
};

/* at namespace scope: asked for every feature compared, and a local static's guard costs
   more than the question */
ForestAnswers gForestAnswers;

inline ForestAnswers& forestAnswers()
{
    return gForestAnswers;
}
}

void comSymb_setIndexedFeature(const QXLIB_SYMBOLOGYDIALOG* feature)
{
    ForestAnswers& indexed = forestAnswers();
    indexed.feature = feature;
    indexed.knownField = nullptr;
}

void comSymb_setIndexedTextAnswer(const char* field, int variant, const char* text, int answer)
{
    ForestAnswers& indexed = forestAnswers();
    if (!indexed.holds(field))
        return;
    indexed.knownField = field;
    indexed.knownText = text;
    indexed.knownVariant = variant;
    indexed.knownAnswer = answer;
}

int comSymb_findIndexedTextAnswer(const char* field, int variant, const char* text, size_t bytes)
{
    ForestAnswers& indexed = forestAnswers();
    if (!indexed.holds(field))
        return -1;
    if (field == indexed.knownField && text == indexed.knownText && variant == indexed.knownVariant)
        return indexed.knownAnswer;
    const size_t n = strnlen(text, bytes);
    return n <= ForestAnswers::kTextBytes ? indexed.findText(field, variant, text, n) : -1;
}

void comSymb_keepIndexedTextAnswer(const char* field, int variant, const char* text, size_t bytes, int answer)
{
    ForestAnswers& indexed = forestAnswers();
    if (indexed.holds(field))
        indexed.keepText(field, variant, text, strnlen(text, bytes), answer);
}

void comSymb_dropIndexedAnswers()
{
    forestAnswers().feature = nullptr;
    forestAnswers().clear();
}

void comSymb_beginElementScope()
{
    ElementScope& scope = elementScope();
    if (scope.depth++ == 0)
        scope.serial = ++scope.lastSerial ? scope.lastSerial : ++scope.lastSerial;
}

void comSymb_endElementScope()
{
    ElementScope& scope = elementScope();
    if (scope.depth > 0 && --scope.depth == 0)
    {
        scope.levels.clear();
        scope.haveLevel = false;
        scope.serial = 0;
    }
}

unsigned comSymb_getElementScopeSerial()
{
    return gCaching ? elementScope().serial : 0;
}

void comSymb_setMatchCaching(bool on)
{
    gCaching = on;
    rangeAnswers().clear();
    fieldAnswers().clear();
    forestAnswers().clear();
}

bool comSymb_isMatchCaching()
{
    return gCaching;
}

static bool matchWideInRange(int kind, const wchar_t* range, const wchar_t* tested, int low, int high, bool quoted)
{
    int known = rangeAnswers().find(kind, range, tested);
    if (known >= 0)
        return known != 0;
    TText text(tested);
    bool answer = text.p && matchInRange(range, text.p, &low, &high, quoted);
    rangeAnswers().keep(answer);
    return answer;
}

static bool isNumericRange(const wchar_t* range)
{
    TText list(range);
    return list.p && qxStringAsList_isValidNumericRange(list.p, nullptr, nullptr);
}

static bool levelInRange(const wchar_t* range, const TString& tested)
{
    TText list(range);
    return list.p && qxStringAsList_matchStringInAlphaNumericRange(list.p, tested.c_str(), WILDCARD_ALTERNATIVES,
                                                                   TEXT(" "), TEXT(" "), nullptr, TEXT(","), nullptr,
                                                                   nullptr, nullptr, nullptr, false);
}

bool comSymb_matchLevelInRangeString(const wchar_t* range, const wchar_t* levelName, DgnModelRefP model)
{
    if (!range || !*range || !levelName)
        return false;
    /* whether the range is numeric depends on its text alone; the answer on the level's
       name or code, which the level table gives */
    int numeric = rangeAnswers().find(RANGE_LEVEL_NUMERIC, range, L"");
    if (numeric < 0)
    {
        numeric = isNumericRange(range) ? 1 : 0;
        rangeAnswers().keep(numeric != 0);
    }
    TString        local;
    const TString& tested = testedLevel(levelName, model, numeric != 0, local);
    const int      kind = numeric ? RANGE_LEVEL_CODE : RANGE_LEVEL_NAME;
    int known = rangeAnswers().find(kind, range, answerKey(tested));
    if (known >= 0)
        return known != 0;
    bool answer = levelInRange(range, tested);
    rangeAnswers().keep(answer);
    return answer;
}

/* the number of the element's level text as a range of this kind tests it; worked out once
   per element while a scope is open */
static int testedLevelId(const char* levelName, size_t levelBytes, DgnModelRefP model, bool numeric)
{
    FieldCache&   cache = fieldAnswers();
    ElementScope& scope = elementScope();
    int*          kept = nullptr;
    if (scope.depth > 0)
    {
        const size_t n = strnlen(levelName, levelBytes);
        if (!scope.haveLevel || scope.levelModel != model || scope.levelGeneration != cache.currentGeneration() ||
            scope.levelField.size() != n || std::memcmp(scope.levelField.data(), levelName, n) != 0)
        {
            scope.levelField.assign(levelName, n);
            scope.levelModel = model;
            scope.levelGeneration = cache.currentGeneration();
            scope.haveLevel = true;
            scope.nameId = scope.codeId = -1;
        }
        kept = numeric ? &scope.codeId : &scope.nameId;
        if (*kept >= 0)
            return *kept;
    }
    const FieldText name(levelName, levelBytes);
    TString         local;
    const int       id = cache.levelId(testedLevel(name.c_str(), model, numeric, local));
    if (kept && scope.levelGeneration == cache.currentGeneration())
        *kept = id;
    return id;
}

bool comSymb_matchLevelInRangeField(const char* range, size_t rangeBytes, const char* levelName, size_t levelBytes,
                                    DgnModelRefP model)
{
    if (!range || !levelName)
        return false;
    if (!gCaching)
        return comSymb_matchLevelInRangeString(FieldText(range, rangeBytes).c_str(),
                                               FieldText(levelName, levelBytes).c_str(), model);
    FieldCache&   cache = fieldAnswers();
    FieldAnswers& a = cache.get(RANGE_LEVEL_NAME, range, rangeBytes);
    if (a.range.empty())
        return false;
    if (a.numeric < 0)
        a.numeric = isNumericRange(a.range.c_str()) ? 1 : 0;
    const int id = testedLevelId(levelName, levelBytes, model, a.numeric != 0);
    if (a.generation != cache.currentGeneration())   /* the level numbers were just dropped */
    {
        a.byValue.clear();
        a.generation = cache.currentGeneration();
    }
    signed char& known = FieldCache::answer(a, size_t(id));
    if (known < 0)
        known = levelInRange(a.range.c_str(), cache.levelText(id)) ? 1 : 0;
    return known != 0;
}

namespace {
bool asciiWord(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}

/* A member that starts with a letter or "_" is never a numeric range, and the wildcard
   matcher takes letters, digits and "_" as themselves, folding ASCII case only, and a last
   "*" as any rest: a name passes "NAME" when it is NAME and "NAME*" when it starts with
   NAME. Anything else is left to the matcher. */
bool comSymb_levelRangePrefixes(const char* range, size_t rangeBytes, std::vector<std::string>* prefixes)
{
    if (!range || !prefixes)
        return false;
    prefixes->clear();
    const size_t n = strnlen(range, rangeBytes);
    for (size_t pos = 0; pos <= n;)
    {
        size_t end = pos;
        while (end < n && range[end] != ',')
            ++end;
        size_t a = pos, b = end;
        while (a < b && range[a] == ' ')
            ++a;
        while (b > a && range[b - 1] == ' ')
            --b;
        pos = end + 1;
        if (a == b)
            continue;   /* an empty member passes no name */
        const bool starred = range[b - 1] == '*';
        const size_t literal = b - a - (starred ? 1 : 0);
        if (literal == 0 || literal > 255 || !(std::isalpha(UInt8(range[a])) || range[a] == '_'))
            return false;
        std::string prefix;
        for (size_t i = a; i < a + literal; ++i)
        {
            if (!asciiWord(UInt8(range[i])))
                return false;
            prefix += asciiUpper(range[i]);
        }
        if (starred)
            prefix += '*';
        prefixes->push_back(std::move(prefix));
    }
    return true;
}

/* The model is not asked: a range by name tests the name as the active model's table gives
   it. The key is read from the name's Windows-1252 bytes: a byte outside printable ASCII is
   a character outside it in any build's text. */
bool comSymb_testedLevelKey(const char* levelName, size_t levelBytes, DgnModelRefP, std::string* key)
{
    if (!levelName || !key)
        return false;
    char name[LEVEL_NAME_BYTES] = {0};
    qxSymb_getLevelAsString(name, FieldText(levelName, levelBytes).c_str());
    const size_t n = strnlen(name, sizeof name);
    if (n == 0)
        return false;
    key->clear();
    for (size_t i = 0; i < n; ++i)
    {
        const UInt8 c = UInt8(name[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
        key->push_back(asciiUpper(char(c)));
    }
    return true;
}

static bool matchNumberInField(int kind, const char* range, size_t bytes, unsigned value,
                               bool (*matchText)(const wchar_t*, unsigned))
{
    if (!range)
        return false;
    if (!gCaching || value >= FieldCache::kMaxValue)
        return matchText(FieldText(range, bytes).c_str(), value);
    ForestAnswers& indexed = forestAnswers();
    const bool     held = indexed.holds(range);
    if (held)
        if (const int known = indexed.find(range, value); known >= 0)
            return known != 0;
    FieldAnswers& a = fieldAnswers().get(kind, range, bytes);
    signed char&  known = FieldCache::answer(a, value);
    if (known < 0)
        known = matchText(a.range.c_str(), value) ? 1 : 0;
    return held ? indexed.keep(range, value, known != 0) : known != 0;
}

bool comSymb_matchColourInRangeField(const char* range, size_t bytes, unsigned colour)
{
    return matchNumberInField(RANGE_COLOUR, range, bytes, colour, comSymb_matchColourInRangeString);
}

bool comSymb_matchWeightInRangeField(const char* range, size_t bytes, unsigned weight)
{
    return matchNumberInField(RANGE_WEIGHT, range, bytes, weight, comSymb_matchWeightInRangeString);
}

/* a style text that is a plain number (no sign, no leading zero): its value, else -1 */
static long plainStyleNumber(const wchar_t* style)
{
    if (!std::iswdigit(style[0]) || (style[0] == L'0' && style[1]))
        return -1;
    long n = 0;
    for (const wchar_t* p = style; *p; ++p)
    {
        if (!std::iswdigit(*p) || n >= long(FieldCache::kMaxValue))
            return -1;
        n = n * 10 + (*p - L'0');
    }
    return n < long(FieldCache::kMaxValue) ? n : -1;
}

bool comSymb_matchStyleInRangeField(const char* range, size_t bytes, const wchar_t* style)
{
    if (!range || !style)
        return false;
    if (!gCaching)
        return comSymb_matchStyleInRangeString(FieldText(range, bytes).c_str(), style);
    const long     number = plainStyleNumber(style);
    ForestAnswers& indexed = forestAnswers();
    const bool     held = number >= 0 && indexed.holds(range);
    if (held)
        if (const int known = indexed.find(range, unsigned(number)); known >= 0)
            return known != 0;
    FieldAnswers& a = fieldAnswers().get(RANGE_STYLE, range, bytes);
    if (number < 0)   /* a named style: answered by its text */
        return comSymb_matchStyleInRangeString(a.range.c_str(), style);
    signed char& known = FieldCache::answer(a, size_t(number));
    if (known < 0)
        known = comSymb_matchStyleInRangeString(a.range.c_str(), style) ? 1 : 0;
    return held ? indexed.keep(range, unsigned(number), known != 0) : known != 0;
}

bool comSymb_matchColourInRangeString(const wchar_t* range, unsigned colour)
{
    if (!range)
        return false;
    wchar_t text[64] = L"BG";
    if (colour != 255)
        qxSymb_getColourAsString(text, int(colour));
    return matchWideInRange(RANGE_COLOUR, range, text, 0, 256, false);
}

bool comSymb_matchWeightInRangeString(const wchar_t* range, unsigned weight)
{
    if (!range)
        return false;
    wchar_t text[64] = {0};
    qxSymb_getWeightAsString(text, int(weight));
    return matchWideInRange(RANGE_WEIGHT, range, text, 0, 31, false);
}

bool comSymb_matchStyleInRangeString(const wchar_t* range, const wchar_t* style)
{
    if (!range || !style)
        return false;
    wchar_t text[64] = {0};
    qxSymb_getStyleAsString(text, style);
    return matchWideInRange(RANGE_STYLE, range, text, 0, 7, true);
}

/* ---- free-text lists ---- */

bool comSymb_matchStringInRangeString(const wchar_t* list, const wchar_t* text, int wildcardLevel, bool caseSensitive,
                                      int* score)
{
    setScore(score, 0);
    if (!list || !text)
        return false;
    TText patterns(list), tested(text);
    bool matched = false;
    if (patterns.p && tested.p)
        qxStringAsList_matchWithWildcards(&matched, nullptr, patterns.p, tested.p, wildcardLevel, TEXT(" "), TEXT(" "),
                                          nullptr, TEXT(","), TEXT("\""), caseSensitive);
    if (matched)
    {
        setScore(score, 100);
        return true;
    }
    if (score)
        *score = comSymbMatch_getBestListScore(list, text, caseSensitive, L",", L"\"");
    return false;
}

bool comSymb_matchStringOrRangeString(const wchar_t* required, const wchar_t* range, const wchar_t* element,
                                      int wildcardLevel, bool useRanges, bool caseSensitive, int* score)
{
    setScore(score, 0);
    if (!element)
        return false;
    if (required && (caseSensitive ? std::wcscmp(required, element) : qxWChar_cmpi(required, element)) == 0)
    {
        setScore(score, 100);
        return true;
    }
    int best = comSymbMatch_getStringScore(required, element, caseSensitive);
    if (range && useRanges)
    {
        int rangeScore = 0;
        if (comSymb_matchStringInRangeString(range, element, wildcardLevel, caseSensitive, &rangeScore))
        {
            setScore(score, 99);
            return true;
        }
        if (rangeScore > best)
            best = rangeScore;
    }
    setScore(score, best);
    return false;
}

/* ---- sizes ---- */

bool comSymb_matchTwoDoublesByModel(double element, double required, double tolerance, double errorScale,
                                    DgnModelRefP model, wchar_t* text, int* score, bool inStorageUnits)
{
    bool match;
    if (std::fabs(errorScale) < 0.0001)
        match = qxMath_compareDoublesWithinUOR(element, required, model, tolerance, text, inStorageUnits);
    else
    {
        double a = element, b = required;
        double uors = inStorageUnits ? qxDgnFile_getUors() : 0;
        if (uors > 0)
        {
            a /= uors;
            b /= uors;
        }
        match = qxMath_compareDoublesAsMaster(a, b, errorScale, text);
    }
    setScore(score, comSymbMatch_getDoubleScore(element, required));
    return match;
}

/* One member low..high of a range list against v; a miss leaves its partial score. */
static bool matchRangeMember(double v, double low, double high, double tolerance, double errorScale,
                             DgnModelRefP model, bool inStorageUnits, int* missScore)
{
    if (!(high > low))
        return comSymb_matchTwoDoublesByModel(v, low, tolerance, errorScale, model, nullptr, missScore, inStorageUnits);
    bool in;
    if (errorScale > 0)
        in = low - v * errorScale <= v && v <= high + v * errorScale;
    else if (tolerance > 0)
    {
        double units = inStorageUnits ? 1 : qxDgnFile_getUnitsByModel(model);
        in = low * units - tolerance <= v * units && v * units <= high * units + tolerance;
    }
    else
        in = low <= v && v <= high;
    if (!in)
        *missScore = low > v ? ratioScore(v / low) : ratioScore(high / v);
    return in;
}

bool comSymb_matchOneDoubleInRange(double element, const wchar_t* range, double tolerance, double errorScale,
                                   DgnModelRefP model, int* score, bool inStorageUnits)
{
    setScore(score, 0);
    TText list(range);
    if (!list.p)
        return false;
    int best = 0;
    for (const TChar* p = list.p;;)
    {
        double low = 0, high = 0;
        int used = qxStringFixed_listReadDoubleRange(p, &low, &high, inStorageUnits, model);
        if (used <= 0)
            break;
        p += used;
        int miss = 0;
        if (matchRangeMember(element, low, high, tolerance, errorScale, model, inStorageUnits, &miss))
        {
            setScore(score, 99);
            return true;
        }
        if (miss > best)
            best = miss;
    }
    setScore(score, best);
    return false;
}

/* The next positive number of a multi-scale list into *factor; false at the end. Members
   that are not positive numbers are skipped. */
static bool nextScale(const wchar_t*& p, double* factor)
{
    wchar_t member[MULTISCALE_MAX + 1];
    int used;
    while ((used = qxStringToken_getCSV(member, p, L" ", L" ", nullptr, L",", nullptr, L"\"", MULTISCALE_MAX)) > 0)
    {
        p += used;
        double f = std::wcstod(member, nullptr);
        if (f > 0)
        {
            *factor = f;
            return true;
        }
    }
    return false;
}

bool comSymb_matchOneDoubleInRangeWithMultiScale(double element, const wchar_t* range, const wchar_t* multiScales,
                                                 double scale, double tolerance, double errorScale,
                                                 DgnModelRefP model, int* score, bool inStorageUnits)
{
    if (!multiScales || !*multiScales)
        return comSymb_matchOneDoubleInRange(element / scale, range, tolerance, errorScale, model, score,
                                             inStorageUnits);
    int best = 0, s = 0;
    bool match = std::fabs(scale - 1) < 0.0001 &&
                 comSymb_matchOneDoubleInRange(element, range, tolerance, errorScale, model, &s, inStorageUnits);
    best = s;
    double f;
    for (const wchar_t* p = multiScales; !match && nextScale(p, &f);)
    {
        match = comSymb_matchOneDoubleInRange(element / f, range, tolerance, errorScale, model, &s, inStorageUnits);
        if (s > best)
            best = s;
    }
    setScore(score, match ? 99 : best);
    return match;
}

bool comSymb_matchTwoDoublesWithMultiscale(double element, double required, const wchar_t* multiScales,
                                           double tolerance, double errorScale, DgnModelRefP model, double scale,
                                           int* score, bool inStorageUnits)
{
    if (!multiScales || !*multiScales)
        return comSymb_matchTwoDoublesByModel(element / scale, required, tolerance, errorScale, model, nullptr, score,
                                              inStorageUnits);
    int best = 0, s = 0;
    bool match = std::fabs(scale - 1) < 0.00001 &&
                 comSymb_matchTwoDoublesByModel(element, required, tolerance, errorScale, model, nullptr, &s,
                                                inStorageUnits);
    best = s;
    double f;
    for (const wchar_t* p = multiScales; !match && nextScale(p, &f);)
    {
        match = comSymb_matchTwoDoublesByModel(element / f, required, tolerance, errorScale, model, nullptr, &s,
                                               inStorageUnits);
        if (s > best)
            best = s;
    }
    setScore(score, match ? 100 : best);
    return match;
}

bool comSymb_matchTwoDoublesInRangeWithMultiScale(double element, double required, const wchar_t* range, double scale,
                                                  const wchar_t* multiScales, double tolerance, double errorScale,
                                                  wchar_t* text, bool inStorageUnits, int* score, DgnModelRefP model)
{
    if (scale == 0)
        scale = 1;
    int s = 0;
    bool match;
    if (multiScales)
    {
        match = std::fabs(scale - 1) < 0.0001 &&
                comSymb_matchTwoDoublesByModel(element, required, tolerance, errorScale, model, nullptr, &s,
                                               inStorageUnits);
        if (!match)
            match = comSymb_matchTwoDoublesWithMultiscale(element, required, multiScales, tolerance, errorScale, model,
                                                          scale, &s, inStorageUnits);
    }
    else
        match = comSymb_matchTwoDoublesByModel(element / scale, required, tolerance, errorScale, model, nullptr, &s,
                                               inStorageUnits);
    if (!match && range)
        match = comSymb_matchOneDoubleInRangeWithMultiScale(element, range, multiScales, scale, tolerance, errorScale,
                                                            model, &s, inStorageUnits);
    setScore(score, s);
    if (!match && text)
    {
        if (inStorageUnits)
        {
#if QX_WIDE_TEXT
            qxString_fromUors(text, required, false, -1);
#else
            TChar units[64] = {0};
            qxString_fromUors(units, required, false, -1);
            qxTChar_towcs(text, units, 63);
#endif
        }
        else
            std::swprintf(text, 64, L"%.3lf", required);
    }
    return match;
}

/* ---- user data ---- */

static bool endsWith(const unsigned char* data, int length, const unsigned char* part, int partLength)
{
    return length >= partLength && std::memcmp(data + (length - partLength), part, size_t(partLength)) == 0;
}

bool comSymb_matchUserDataContents(const unsigned char* required, int requiredLength, const unsigned char* element,
                                   int elementLength, int matchMode, wchar_t** differences)
{
    if (!required || !element || requiredLength < 0 || elementLength < 0)
        return false;
    static const wchar_t* const kinds[] = {L"equals", L"contains", L"starts with", L"ends with"};
    wchar_t item[USERDATA_SHOWN + 64];
    bool match;
    switch (matchMode)
    {
    case COMSYMB_USERDATA_EQUALS:
        /* a length off by more than a terminating byte is a length difference; a last
           byte that is not 0 is a content difference */
        if (elementLength != requiredLength && elementLength != requiredLength + 1)
        {
            std::swprintf(item, sizeof item / sizeof item[0], L"Attribute (length %d vs %d)", requiredLength,
                          elementLength);
            appendDifference(differences, item);
            return false;
        }
        match = std::memcmp(required, element, size_t(requiredLength)) == 0 &&
                (elementLength == requiredLength || element[requiredLength] == 0);
        break;
    case COMSYMB_USERDATA_CONTAINS:
        match = qxMisc_findInBuffer(element, required, size_t(elementLength), size_t(requiredLength));
        break;
    case COMSYMB_USERDATA_STARTSWITH:
        match = elementLength >= requiredLength && std::memcmp(required, element, size_t(requiredLength)) == 0;
        break;
    case COMSYMB_USERDATA_ENDSWITH:
        match = endsWith(element, elementLength, required, requiredLength);
        break;
    default:
        return false;
    }
    if (!match)
    {
        wchar_t shown[USERDATA_SHOWN + 1] = {0};
        size_t count = size_t(requiredLength < USERDATA_SHOWN ? requiredLength : USERDATA_SHOWN);
        qxMisc_formatMemAsPrint(shown, required, L'.', count);
        if (requiredLength > USERDATA_LONG)
            std::wcscpy(shown + USERDATA_CUT, L"[etc]");
        std::swprintf(item, sizeof item / sizeof item[0], L"Attribute (%ls '%ls')", kinds[matchMode], shown);
        appendDifference(differences, item);
    }
    return match;
}
