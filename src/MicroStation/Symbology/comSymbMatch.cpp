/* The whole comparison of a feature with an element, and the element's tag values. */
#include "comSymbMatch.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>
#include "comSymbCellCache.h"
#include "comSymbDiff.h"
#include "comSymbKept.h"
#include "comSymbMatchCell.h"
#include "comSymbMatchDim.h"
#include "comSymbMatchScore.h"
#include "comSymbMatchText.h"
#include "featureForest.h"
#include "featureKeyinParse.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlLevel.h"
#include "mdlTag.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxMath.h"
#include "qxStringAsList.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"


#define VALUE_TEXT           64     /* a colour, weight or class as text */
#define NO_PARTIAL           SYMB_NO_PARTIAL
#define ANGLE_TOLERANCE      0.25   /* degrees */
#define MODEL_LIST_WILDCARDS 3
#define SET_NAME_CHARS       31     /* a member of a tag-set list */
#define REQUIRED_FIELD_CHARS 255    /* a required tag-value entry and each of its fields */
#define ELEMENT_FIELD_CHARS  511    /* an element's tag-value entry and each of its fields */
#define CELL_3D              0x800

/* name pairs whose scores are kept across lists before they are dropped and kept afresh */
constexpr size_t kKeptNamePairs = 16384;

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;
using Feature = QXLIB_SYMBOLOGYDIALOG;
using Outcome = SymbOutcome;

namespace {

using LevelSymbology = ComSymbLevelSymbology;

/* The symbology of the two levels; only partial scores use it, and most of them none (it
   stands in for ByLevel values), so each is read at its first use (requiredLevel,
   elementLevel): a kept answer, or read into the comparison's own (not cleared for every
   comparison: the array is large). Without a score both are none. */
struct Levels
{
    bool                  scoring = false;
    /* while answers are kept: the two level names, read once for every answer asked */
    bool                  keeping = false;
    ComSymbKeptText       requiredName, elementName;
    const char (*requiredField)[1024] = nullptr;
    const QXLIB_ELEMENTSYMBOLOGY* elementRecord = nullptr;
    ComSymbElementSide*   side = nullptr;
    DgnModelRefP          model = nullptr;
    const LevelSymbology& requiredLevel() const;
    const LevelSymbology& elementLevel() const;
    static const LevelSymbology none;

private:
    mutable const LevelSymbology* required = nullptr;
    mutable const LevelSymbology* element = nullptr;
    mutable LevelSymbology        own[2];
};

const LevelSymbology Levels::none{};

/* The settings of one comparison that the type checks share. */
struct Context
{
    const Feature& feature;
    const Record&  element;
    double         scale, tolerance, errorScale;
    const wchar_t* multiScales;
    bool           useRanges;
    bool           rgb;   /* _QUILLMARSH_CHECK_RGB_COLOUR_MATCH */
    DgnModelRefP   model;
    const Levels&  levels;
};

}

/* an 8-bit record field as wide text */
template <size_t N, size_t M>
static void wide(wchar_t (&out)[N], const char (&field)[M])
{
    symbText_fromField(out, N, field, M);
}

static int weighting(int which)
{
    return gSettings.config.weighting[which];
}

/* A difference: flag, text, then true when the caller must stop at once; otherwise it is
   counted with its partial score (NO_PARTIAL adds nothing to the score). The text and the
   partial score are made only when a list or a score asks for them. */
template <class Flag, class Text, class Partial>
static bool differs(Outcome& o, Flag Checks::*flag, int w, Text text, Partial partial)
{
    o.match = false;
    if (o.flags && flag)
        o.flags->*flag = 1;
    if (o.differences)
        text();
    if (o.stopAtFirst)
        return true;
    if (o.score)
    {
        o.score->iMismatches += w + 1;
        int p = partial();
        if (p != NO_PARTIAL)
            o.score->iScore += p * (w + 1);
    }
    return false;
}

static int noPartial()
{
    return NO_PARTIAL;
}

/* A level's colour, weight and line-style name; left at 0 and empty when not found. */
static void lookUpLevel(UInt32* colour, UInt32* weight, wchar_t* style, const char (&levelName)[1024],
                        DgnModelRefP model)
{
    wchar_t      name[1024];
    unsigned     id = 0;
    DgnModelRefP holder = nullptr;
    wide(name, levelName);
    if (qxLevel_getIdFromNameExt(&id, name, model, &holder, true, true) != QX_SUCCESS)
        return;
    if (!holder)
        holder = model;
    UInt32 c = 0, w = 0;
    Int32  s = 0;
    if (mdlLevel_getSymbology(&c, &s, &w, holder, id) != SUCCESS)
        return;
    *colour = c;
    *weight = w;
    qxLineStyle_getNameFromNumber(style, UInt32(s), holder);
}

/* The same, kept while an element scope is open or a candidate list is being scored:
   every comparison with a score reads the levels of the element and of the feature. The
   answer is kept (by the name's text, given while answers are kept), or read into own. */
static ComSymbKeptAnswers<LevelSymbology>& keptLevels()
{
    static ComSymbKeptAnswers<LevelSymbology> kept;
    return kept;
}

static const LevelSymbology* readLevel(const ComSymbKeptText* name, LevelSymbology& own, const char (&levelName)[1024],
                                       DgnModelRefP model)
{
    const auto read = [&](LevelSymbology& into) {
        into.colour = into.weight = 0;
        into.style[0] = 0;
        lookUpLevel(&into.colour, &into.weight, into.style, levelName, model);
    };
    if (!name)
    {
        read(own);
        return &own;
    }
    const ComSymbKeptView asked{reinterpret_cast<std::uintptr_t>(model), *name, {}};
    if (const LevelSymbology* kept = keptLevels().find(asked))
        return kept;
    LevelSymbology& added = keptLevels().add(asked, LevelSymbology{});
    read(added);
    return &added;
}

/* ---- general attributes ---- */

/* What the bytes of two names tell of their comparison without regard to case: 1 equal
   (the same bytes), 0 different (other lengths, or a differing byte where neither is an
   ASCII letter nor beyond ASCII: no case folding maps such a byte to another), -1 to be
   asked. */
static int sameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return 0;
    const auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    for (size_t i = 0; i < a.size(); ++i)
    {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80 || (letter(x) && letter(y)))
            return -1;
        return 0;
    }
    return 1;
}

/* 100 for the required level, 99 for a level in the feature's range, else 0; same: what
   sameNameNoCase tells of the two names (-1: nothing) */
static int levelOutcome(const Feature& f, const char (&levelName)[1024], bool useRanges, DgnModelRefP model,
                        int same = -1)
{
    if (same == 1 || (same < 0 && qxStringMatch_cmpNoCaseA(f.required.cLevelNameA, levelName) == 0))
        return 100;
    if (useRanges && f.checks.iLevelRange &&
        comSymb_matchLevelInRangeField(f.cLevelRangeA, sizeof f.cLevelRangeA, levelName, sizeof levelName, model))
        return 99;
    return 0;
}

bool comSymb_admitsLevel(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                         DgnModelRefP model)
{
    return feature && element &&
           (!feature->checks.iLevel || levelOutcome(*feature, element->cLevelNameA, useRanges, model) > 0);
}

/* The partial score of two level names; a list's candidates share few required levels
   and one element level, and a run's lists the same few pairs: a score depends on the two
   names alone, so it is kept from list to list. */
static int levelNameScore(const char (&required)[1024], const char (&own)[1024], const Levels& levels)
{
    auto score = [&] {
        wchar_t r[1024], e[1024];
        wide(r, required);
        wide(e, own);
        return comSymbMatch_getStringScore(r, e, false);
    };
    static ComSymbKeptAnswers<int> kept;
    if (!kept.keepAcross(comSymbMatch_getKeepingKey(), kKeptNamePairs))
        return score();
    const ComSymbKeptView asked{0, levels.keeping ? levels.requiredName : comSymbKept_field(required),
                                levels.keeping ? levels.elementName : comSymbKept_field(own)};
    if (const int* known = kept.find(asked))
        return *known;
    return kept.add(asked, score());
}

static bool levelCheck(Outcome& o, const Context& x)
{
    const Record& r = x.feature.required;
    const Record& e = x.element;
    const int     w = weighting(QXWEIGHTING_LEVEL_NAME);
    /* the names are known as texts while answers are kept */
    const int same = x.levels.keeping ? sameNameNoCase(x.levels.requiredName.text, x.levels.elementName.text) : -1;
    if (const int points = levelOutcome(x.feature, e.cLevelNameA, x.useRanges, x.model, same))
    {
        symbCountMatch(o, w, points);
        return false;
    }
    return differs(
        o, &Checks::iLevel, w,
        [&] {
            wchar_t name[1024];
            wide(name, r.cLevelNameA);
            appendDifferenceF(o.differences, L"Level (%ls)", name);
        },
        [&] { return levelNameScore(r.cLevelNameA, e.cLevelNameA, x.levels); });
}

/* The level's colour or weight a partial score reads for a value: only a ByLevel value
   stands for its level's, so the level is read for none other (0). */
static UInt32 levelColour(UInt32 value, const LevelSymbology& (Levels::*level)() const, const Levels& levels)
{
    return value == COLOR_BYLEVEL ? (levels.*level)().colour : 0;
}

static UInt32 levelWeight(UInt32 value, const LevelSymbology& (Levels::*level)() const, const Levels& levels)
{
    return value == COLOR_BYLEVEL ? (levels.*level)().weight : 0;
}

static bool colourInRange(const Context& x, UInt32 colour)
{
    if (!x.useRanges || !x.feature.checks.iColourRange)
        return false;
    return comSymb_matchColourInRangeField(x.feature.cColourRangeA, sizeof x.feature.cColourRangeA, colour);
}

/* Exact (100), near (99) or a difference (0) of the element's colour E (and RGB) with the
   required R; inRange(E) tells whether the feature's range holds it. */
template <class InRange>
static int colourPoints(UInt32 E, const UInt8* elementRgb, UInt32 R, const UInt8* requiredRgb, bool rgb,
                        InRange inRange)
{
    /* asked for every candidate: the RGB compared only where it counts */
    const auto sameRgb = [&] { return std::memcmp(elementRgb, requiredRgb, 3) == 0; };
    if (E == R)
        return 100;
    if (E > 255 || R > 255)
    {
        bool special = E == COLOR_BYLEVEL || E == COLOR_BYCELL || R == COLOR_BYLEVEL || R == COLOR_BYCELL;
        return !special && ((E > 255 && R > 255) || rgb) && sameRgb() ? 100 : 0;
    }
    if (rgb && sameRgb())
        return 99;
    return inRange(E) ? 99 : 0;
}

static int colourOutcome(const Context& x)
{
    return colourPoints(x.element.iColour, x.element.rgbColour, x.feature.required.iColour,
                        x.feature.required.rgbColour, x.rgb, [&](UInt32 E) { return colourInRange(x, E); });
}

static bool colourCheck(Outcome& o, const Context& x)
{
    const int w = weighting(QXWEIGHTING_COLOUR);
    const int points = colourOutcome(x);
    if (points)
    {
        symbCountMatch(o, w, points);
        return false;
    }
    const UInt32 R = x.feature.required.iColour;
    return differs(
        o, &Checks::iColour, w,
        [&] {
            wchar_t value[VALUE_TEXT] = {0};
            qxSymb_getColourAsString(value, int(R));
            appendDifferenceF(o.differences, L"Colour (%ls)", value);
        },
        [&] {
            const UInt32 E = x.element.iColour;
            return comSymbMatch_getColourScore(R, E, levelColour(R, &Levels::requiredLevel, x.levels),
                                               levelColour(E, &Levels::elementLevel, x.levels), true);
        });
}

static bool textColourCheck(Outcome& o, const Context& x)
{
    const int    w = weighting(QXWEIGHTING_COLOUR);
    const UInt32 E = x.element.iColour, R = x.feature.required.iDimTextColour;
    if (E == R || colourInRange(x, E))
    {
        symbCountMatch(o, w, E == R ? 100 : 99);
        return false;
    }
    return differs(
        o, &Checks::iDimTextColour, w,
        [&] {
            wchar_t value[VALUE_TEXT] = {0};
            qxSymb_getColourAsString(value, int(R));
            appendDifferenceF(o.differences, L"Text colour (%ls)", value);
        },
        [&] {
            return comSymbMatch_getColourScore(R, E, levelColour(R, &Levels::requiredLevel, x.levels),
                                               levelColour(E, &Levels::elementLevel, x.levels), true);
        });
}

static bool weightCheck(Outcome& o, const Context& x, bool noteText)
{
    const int    w = weighting(QXWEIGHTING_WEIGHT);
    const UInt32 E = x.element.iWeight;
    const UInt32 R = noteText ? x.feature.required.iDimTextWeight : x.feature.required.iWeight;
    if (E == R)
    {
        symbCountMatch(o, w, 100);
        return false;
    }
    if (x.useRanges && x.feature.checks.iWeightRange)
    {
        if (comSymb_matchWeightInRangeField(x.feature.cWeightRangeA, sizeof x.feature.cWeightRangeA, E))
        {
            symbCountMatch(o, w, 99);
            return false;
        }
    }
    return differs(
        o, noteText ? &Checks::iDimTextWeight : &Checks::iWeight, w,
        [&] {
            wchar_t value[VALUE_TEXT] = {0};
            qxSymb_getWeightAsString(value, int(R));
            appendDifferenceF(o.differences, noteText ? L"Text weight (%ls)" : L"Weight (%ls)", value);
        },
        [&] {
            return comSymbMatch_getWeightScore(R, E, levelWeight(R, &Levels::requiredLevel, x.levels),
                                               levelWeight(E, &Levels::elementLevel, x.levels));
        });
}

/* The line style, then its scale. */
static bool styleCheck(Outcome& o, const Context& x)
{
    const Record& r = x.feature.required;
    const Record& e = x.element;
    const int     w = weighting(QXWEIGHTING_STYLE);
    wchar_t       required[64], own[64];
    /* equal 8-bit texts are equal styles: no wide copies unless something else needs them */
    const bool same = qxStringMatch_cmpNoCaseA(r.cLineStyleA, e.cLineStyleA) == 0;
    if (!same || x.feature.checks.iLineStyleScale)
        wide(own, e.cLineStyleA);
    if (!same)
        wide(required, r.cLineStyleA);
    if (same || comSymbMatch_matchStyles(own, required))
        symbCountMatch(o, w, 100);
    else
    {
        bool inRange = false;
        if (x.useRanges && x.feature.checks.iStyleRange)
            inRange = comSymb_matchStyleInRangeField(x.feature.cStyleRangeA, sizeof x.feature.cStyleRangeA, own);
        if (inRange)
            symbCountMatch(o, w, 99);
        else if (differs(
                     o, &Checks::iStyle, w, [&] { appendDifferenceF(o.differences, L"Style (%ls)", required); },
                     [&] {
                         return comSymbMatch_getLineStyleScore(required, own, x.levels.requiredLevel().style,
                                                               x.levels.elementLevel().style);
                     }))
            return true;
    }

    if (!x.feature.checks.iLineStyleScale)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    if (!qxSymb_isCustomLineStyle(own))
        return false;
    const double E = e.dLineStyleScale, R = r.dLineStyleScale;
    const bool   byScale = r.iLineStyleScaleByDrawingScale != 0;
    int          partial = 0;
    if ((E == 1.0 && R == 0.0) || (E == 0.0 && R == 1.0) ||
        comSymb_matchTwoDoublesInRangeWithMultiScale(E, R, nullptr, byScale ? x.scale : 1.0,
                                                     byScale ? x.multiScales : nullptr, x.tolerance, x.errorScale,
                                                     nullptr, false, o.score ? &partial : nullptr, x.model))
    {
        symbCountMatch(o, 0, 99);
        return false;
    }
    return differs(
        o, &Checks::iLineStyleScale, 0,
        [&] { appendDifferenceF(o.differences, L"Linestyle scale (%.*f)", qxDgnFile_getNumDecPlaces(), E); },
        [&] { return partial; });
}

static bool modelCheck(Outcome& o, const Context& x)
{
    wchar_t list[512], name[512];
    wide(list, x.feature.required.cModelNameA);
    wide(name, x.element.cModelNameA);
    if (qxDgnFile_isFileNameModelNameInList(name, list, MODEL_LIST_WILDCARDS))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(
        o, &Checks::iModelName, 0, [&] { appendDifferenceF(o.differences, L"Not in design/model '%ls'", list); },
        [&] { return comSymbMatch_getStringScore(list, name, true); });
}

static bool classCheck(Outcome& o, const Context& x)
{
    const Int32 R = x.feature.required.iClass;
    if (x.element.iClass == R)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(
        o, &Checks::iClass, 0,
        [&] {
            wchar_t value[VALUE_TEXT] = {0};
            qxSymb_getClassAsString(value, R);
            appendDifferenceF(o.differences, L"Class (%ls)", value);
        },
        noPartial);
}

static bool maxSizeCheck(Outcome& o, const Context& x)
{
    const bool   memory = x.feature.checks.biMaxSizeByMemory != 0;
    const double value = memory ? x.element.dMemorySizeKB : x.element.dComponentCount;
    const double maximum = memory ? x.feature.required.dMemorySizeKB : x.feature.required.dComponentCount;
    if (!(value > maximum))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(
        o, &Checks::iMaxSize, 0,
        [&] {
            appendDifferenceF(o.differences,
                 memory ? L"Element over maximum size (%.0lf / %.0lf kB)"
                        : L"Element over maximum size (%.0lf / %.0lf components)",
                 value, maximum);
        },
        [&] { return comSymbMatch_getDoubleScore(maximum, value); });
}

static bool graphicGroupCheck(Outcome& o, const Context& x)
{
    const UInt32 R = x.feature.required.iGraphicGroup, E = x.element.iGraphicGroup;
    if (E == R)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(
        o, &Checks::iGraphicGroup, 0, [&] { appendDifferenceF(o.differences, L"Gfx Group (%d)", int(R)); },
        [&] { return comSymbMatch_getUIntScore(R, E, 65536); });
}

/* The attribute linkage id, then the user data's contents. */
static bool userDataCheck(Outcome& o, const Context& x)
{
    const Record& r = x.feature.required;
    const Record& e = x.element;
    if (e.iAttributeId == r.iAttributeId)
        symbCountMatch(o, 0, 100);
    else if (differs(
                 o, &Checks::iUserData, 0,
                 [&] {
                     if (e.iAttributeId == 0)
                         appendDifferenceF(o.differences, L"No Attribute Set");
                     else
                         appendDifferenceF(o.differences, L"Attribute (%d)", int(r.iAttributeId));
                 },
                 noPartial))
        return true;
    if (!x.feature.checks.iUserDataContents)
        return false;
    if (comSymb_matchUserDataContents(r.cUserData, r.iUserDataLength, e.cUserData, e.iUserDataLength,
                                      r.iUserDataMatchMode, o.differences))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(o, &Checks::iUserDataContents, 0, [] {}, noPartial);
}

/* ---- tags ---- */

/* The next member of a list (double quotes allowed) cut to max characters; false at the
   end of the list. */
static bool symbMatch_nextMember(const wchar_t*& p, wchar_t* out, int max, const wchar_t* separator = L",")
{
    return qxStringToken_nextListMember(&p, out, max, separator);
}

static bool listHas(const wchar_t* list, const wchar_t* item)
{
    wchar_t member[256];
    for (const wchar_t* p = list; symbMatch_nextMember(p, member, 255);)
        if (std::wcscmp(member, item) == 0)
            return true;
    return false;
}

static bool tagCountCheck(Outcome& o, const Context& x)
{
    const unsigned R = unsigned(mdlCnv_roundDoubleToLong(x.feature.required.dTagSetCount));
    const unsigned E = unsigned(mdlCnv_roundDoubleToLong(x.element.dTagSetCount));
    if (qxMath_matchIntByOperator(int(E), x.feature.required.iTagSetCountOperator, int(R)))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return differs(
        o, &Checks::biTagCount, 0, [&] { appendDifferenceF(o.differences, L"Attached tag sets (%d)", int(R)); },
        [&] { return comSymbMatch_getUIntScore(R, E, 256); });
}

static bool tagSetsCheck(Outcome& o, const Context& x)
{
    wchar_t required[256], own[256], member[256];
    wide(required, x.feature.required.cTagSetsA);
    wide(own, x.element.cTagSetsA);
    for (const wchar_t* p = own; symbMatch_nextMember(p, member, 255);)
    {
        if (listHas(required, member))
            continue;
        return differs(
            o, &Checks::biTagSets, 0, [&] { appendDifferenceF(o.differences, L"Tag set (%ls)", member); },
            [&] { return comSymbMatch_getBestListScore(required, member, true, L",", L"\""); });
    }
    symbCountMatch(o, 0, 100);
    return false;
}

namespace {

/* The element's tag lists as wide text, for the lookups. */
struct ElementTags
{
    wchar_t sets[256], names[256];
    explicit ElementTags(const Record& e)
    {
        wide(sets, e.cTagSetsA);
        wide(names, e.cTagNamesA);
    }
    bool has(const wchar_t* set, const wchar_t* tag, DgnModelRefP model) const
    {
        return fteDialog_getAllowedTagIndex(set, tag, sets, names, model) >= 0;
    }
};

}

static bool requiredTagsCheck(Outcome& o, const Context& x)
{
    wchar_t names[256];
    wide(names, x.feature.required.cTagNamesA);
    if (std::wcscmp(names, L"<NONE>") == 0)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    const ElementTags own(x.element);
    wchar_t           set[TAG_NAME_MAX + 1] = {0}, tag[TAG_NAME_MAX + 1] = {0};
    if (std::wcscmp(names, L"<ALL>") == 0)
    {
        wchar_t sets[256], member[SET_NAME_CHARS + 1];
        wide(sets, x.feature.required.cTagSetsA);
        int  total = 0, found = 0;
        bool missing = false;
        for (const wchar_t* p = sets; symbMatch_nextMember(p, member, SET_NAME_CHARS);)
        {
            DgnTagDefinition* defs = nullptr;
            int               n = 0;
            if (mdlTag_getSetDef(&defs, &n, nullptr, member, x.model) != SUCCESS)
                continue;
            total += n;
            for (int i = 0; i < n; ++i, ++found)
                if (!own.has(member, defs[i].name, x.model))
                {
                    missing = true;
                    std::wcscpy(set, member);
                    std::wcscpy(tag, defs[i].name);
                    break;
                }
            mdlTag_freeTagDefs(defs, n);
        }
        if (!missing)
        {
            symbCountMatch(o, 0, 100);
            return false;
        }
        return differs(
            o, &Checks::biTags, 0, [&] { appendDifferenceF(o.differences, L"Required tag missing (%ls.%ls)", set, tag); },
            [&] { return std::min(found * 100 / total, 99); });
    }
    for (const wchar_t* p = names; symbMatch_nextMember(p, set, TAG_NAME_MAX) && symbMatch_nextMember(p, tag, TAG_NAME_MAX);)
    {
        if (own.has(set, tag, x.model))
            continue;
        return differs(
            o, &Checks::biTags, 0, [&] { appendDifferenceF(o.differences, L"Required tag missing (%ls.%ls)", set, tag); },
            [&] { return comSymbMatch_getBestListScore(names, tag, true, L",", L"\""); });
    }
    symbCountMatch(o, 0, 100);
    return false;
}

static bool isComplexComponent(const Record& e)
{
    Elm_hdr header;
    static_assert(sizeof header == sizeof e.elmHeader, "the record keeps the whole header");
    std::memcpy(&header, e.elmHeader, sizeof header);
    return qxElm_getComplexFlagFromElmHdr(&header);
}

/* The symbology of the element's displayed tags against the feature the requirement names;
   tags of more than one symbology never match. */
static bool tagSymbologyCheck(Outcome& o, const Context& x)
{
    const Record& e = x.element;
    if (!(e.dTagSetCount > 0) || !e.cTagKeyinA[0])
        return false;
    if (!comSymbMatch_tagSymbology(x.feature.required.cTagSymbologyA, e.cTagKeyinA, o.differences, x.scale,
                                   x.tolerance, x.errorScale, x.multiScales, x.useRanges, o.score, x.model))
    {
        o.match = false;
        if (o.flags)
            o.flags->biTagSymbology = 1;
        return o.stopAtFirst;
    }
    if (e.iTagSymbologyDiffers < 0)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    o.match = false;
    if (o.flags)
        o.flags->biTagSymbology = 1;
    if (o.stopAtFirst)
        return true;
    appendDifferenceF(o.differences, L"Tag symbology: (%ls)", L"Multiple tag symbologies defined");
    if (o.score)
        o.score->iMismatches += 1;
    return false;
}

static bool tagChecks(Outcome& o, const Context& x)
{
    const Checks& c = x.feature.checks;
    if (c.biTagCount && tagCountCheck(o, x))
        return true;
    if (c.biTagSets && tagSetsCheck(o, x))
        return true;
    if (c.biTags && requiredTagsCheck(o, x))
        return true;
    if (c.biTagSymbology && tagSymbologyCheck(o, x))
        return true;
    if (c.biTagValues && x.element.dTagSetCount > 0 &&
        !comSymbMatch_tagValues(&x.feature, &x.element, o.differences, o.score, o.stopAtFirst, x.model, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, x.model))
    {
        o.match = false;
        if (o.flags)
            o.flags->biTagValues = 1;
        return o.stopAtFirst;
    }
    return false;
}

/* ---- angles and type-specific checks ---- */

static bool angleChecks(Outcome& o, const Context& x)
{
    struct Axis
    {
        Int32 Checks::*check;
        double Record::*angle;
        const wchar_t*  format;
    };
    static const Axis axes[] = {
        {&Checks::iXAngle, &Record::dAngleX, L"X angle (%.1f\u00B0)"},
        {&Checks::iYAngle, &Record::dAngleY, L"Y angle (%.1f\u00B0)"},
        {&Checks::iAngle, &Record::dAngleZ, L"Z angle (%.1f\u00B0)"},
    };
    for (const Axis& a : axes)
    {
        if (!(x.feature.checks.*a.check))
            continue;
        const double R = x.feature.required.*a.angle, E = x.element.*a.angle;
        if (!(std::fabs(R - E) > ANGLE_TOLERANCE))
            symbCountMatch(o, 0, 100);
        else if (differs(
                     o, a.check, 0, [&] { appendDifferenceF(o.differences, a.format, R); },
                     [&] { return comSymbMatch_getDoubleScore(R, E); }))
            return true;
    }
    return false;
}

static bool fillChecks(Outcome& o, const Context& x)
{
    const Record& r = x.feature.required;
    const Record& e = x.element;
    if (x.feature.checks.iFill)
    {
        if (e.iFilled == r.iFilled)
            symbCountMatch(o, 0, 100);
        else if (differs(
                     o, &Checks::iFill, 0,
                     [&] { appendDifferenceF(o.differences, L"Fill type (%ls)", r.iFilled ? L"filled" : L"none"); }, noPartial))
            return true;
    }
    if (x.feature.checks.iFillColour)
    {
        if (e.iFillColour == r.iFillColour)
            symbCountMatch(o, 0, 100);
        else if (differs(
                     o, &Checks::iFillColour, 0,
                     [&] {
                         wchar_t value[VALUE_TEXT] = {0};
                         qxSymb_getColourAsString(value, r.iFillColour);
                         appendDifferenceF(o.differences, L"Fill colour (%ls)", value);
                     },
                     [&] { return comSymbMatch_getColourScore(UInt32(r.iFillColour), UInt32(e.iFillColour), 0, 0, true); }))
            return true;
    }
    return false;
}

/* A difference without a flag of its own; true when the caller must stop. */
static bool plainDifference(Outcome& o, const wchar_t* text)
{
    return differs<Int32>(o, nullptr, 0, [&] { appendDifferenceF(o.differences, L"%ls", text); }, noPartial);
}

static bool sharedCellDiffers(const Feature& feature, int t)
{
    const Checks& c = feature.checks;
    const int     required = feature.required.iElementType;
    return (t == SHARED_CELL_ELM && required == CELL_HEADER_ELM && !c.iElmTypes[SHARED_CELL_ELM]) ||
           (t == CELL_HEADER_ELM && required == SHARED_CELL_ELM && !c.iElmTypes[CELL_HEADER_ELM]);
}

bool comSymb_admitsElementType(const QXLIB_SYMBOLOGYDIALOG* feature, int t)
{
    return feature &&
           (sharedCellDiffers(*feature, t) || (t >= 1 && t < QXFEATURE_ELMTYPES && feature->checks.iElmTypes[t]));
}

const LevelSymbology& Levels::requiredLevel() const
{
    if (!required)
        required = scoring ? readLevel(keeping ? &requiredName : nullptr, own[0], *requiredField, model) : &none;
    return *required;
}

/* The element's level symbology of a score: the side's, read once for it (side may be
   null). */
const LevelSymbology& Levels::elementLevel() const
{
    if (element)
        return *element;
    if (!scoring)
        element = &none;
    else if (side && side->levelRead && side->levelModel == model)
        element = &side->level;
    else
    {
        element = readLevel(keeping ? &elementName : nullptr, own[1], elementRecord->cLevelNameA, model);
        if (side)
        {
            side->level = *element;
            side->levelModel = model;
            side->levelRead = true;
            element = &side->level;
        }
    }
    return *element;
}

/* side: the element's (null: worked out here) */
static bool matchFeature(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                         double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                         bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                         DgnModelRefP model, bool admitted, ComSymbElementSide* side = nullptr)
{
    if (!feature || !element)
        return false;
    const Checks& c = feature->checks;
    const Record& r = feature->required;
    const Record& e = *element;
    const int     t = e.iElementType;
    const int     type = feature->iType;

    /* a shared cell for a cell, or the reverse, is noted for the end */
    bool sharedDiffers = sharedCellDiffers(*feature, t);
    if (!admitted && !comSymb_admitsElementType(feature, t))
    {
        if (differences)
            appendDifferenceF(differences, L"Unsupported element (type %d)", t);
        return false;
    }

    Outcome o{differences, flags, stopAtFirst, score};
    Levels  levels;
    if (score)
    {
        *score = QXLIB_MATCHSCORE{};
        levels.keeping = keptLevels().keepFor(comSymbMatch_getKeepingKey());
        if (levels.keeping)
        {
            levels.requiredName = comSymbKept_field(r.cLevelNameA);
            levels.elementName = side ? side->levelName : comSymbKept_field(e.cLevelNameA);
        }
        levels.scoring = true;
        levels.requiredField = &r.cLevelNameA;
        levels.elementRecord = &e;
        levels.side = side;
        levels.model = model;
    }
    const Context x{*feature, e, scale, tolerance, errorScale, multiScales, useRanges,
                    gSettings.config.bCheckRgbColourMatch != 0, model, levels};
    const bool noteText = type == QXFEATURE_TYPE_Note && (t == TEXT_ELM || t == TEXT_NODE_ELM);
    const bool gfxExempt = (type == QXFEATURE_TYPE_Cell || type == QXFEATURE_TYPE_AnyElement) && feature_isGfxCell(&e);

    if (c.iLevel && !admitted && levelCheck(o, x))
        return false;
    if (c.iColour && !gfxExempt && colourCheck(o, x))
        return false;
    if (noteText && c.iDimTextColour && textColourCheck(o, x))
        return false;
    if (((c.iWeight && !gfxExempt) || (noteText && c.iDimTextWeight)) && weightCheck(o, x, noteText))
        return false;
    if (c.iStyle && !gfxExempt && styleCheck(o, x))
        return false;
    if (c.iModelName && modelCheck(o, x))
        return false;
    if (c.iClass && classCheck(o, x))
        return false;
    if (c.iMaxSize && maxSizeCheck(o, x))
        return false;
    if (c.iGraphicGroup && graphicGroupCheck(o, x))
        return false;
    if (c.iUserData && userDataCheck(o, x))
        return false;
    const bool anyTagCheck = c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagValues;
    if (anyTagCheck && gSettings.config.bCheckAttachedTags && !isComplexComponent(e) && tagChecks(o, x))
        return false;
    if ((type == QXFEATURE_TYPE_Cell || type == QXFEATURE_TYPE_Text) && angleChecks(o, x))
        return false;

    switch (type)
    {
    case QXFEATURE_TYPE_Cell:
        if (!comSymbMatch_cell(feature, element, scale, tolerance, errorScale, multiScales, differences, useRanges,
                               flags, stopAtFirst, score, model, side ? &side->cellName : nullptr))
        {
            o.match = false;
            if (stopAtFirst)
                return false;
        }
        if (sharedDiffers)
        {
            const bool unshared = t == CELL_HEADER_ELM;
            if (flags)
                flags->iElmTypes[unshared ? CELL_HEADER_ELM : SHARED_CELL_ELM] = 1;
            if (plainDifference(o, unshared ? L"Cell is not shared" : L"Cell is shared"))
                return false;
        }
        break;
    case QXFEATURE_TYPE_Shape:
    case QXFEATURE_TYPE_Linear:
        if (type == QXFEATURE_TYPE_Shape)
        {
            if (!e.bOpen)
                symbCountMatch(o, 0, 100);
            else if (plainDifference(o, L"Not closed element"))
                return false;
        }
        if (fillChecks(o, x))
            return false;
        break;
    case QXFEATURE_TYPE_Command:
    case QXFEATURE_TYPE_Separator:
        return o.match;
    case QXFEATURE_TYPE_Hatch:
        if (!comSymbMatch_hatch(feature, element, scale, tolerance, errorScale, multiScales, differences, useRanges,
                                flags, stopAtFirst, score, model, levels.requiredLevel().colour,
                                levels.elementLevel().colour, levels.requiredLevel().weight, levels.elementLevel().weight,
                                levels.requiredLevel().style, levels.elementLevel().style))
        {
            o.match = false;
            if (stopAtFirst)
                return false;
        }
        break;
    case QXFEATURE_TYPE_3DObject:
        if (t == CELL_HEADER_ELM && !(e.iCellFlags & CELL_3D))
        {
            if (plainDifference(o, L"Cell missing 3D Object attributes"))
                return false;
        }
        else
            symbCountMatch(o, 0, 100);
        break;
    case QXFEATURE_TYPE_Text:
    case QXFEATURE_TYPE_Note:
        if ((type == QXFEATURE_TYPE_Text || t == CELL_HEADER_ELM || t == TEXT_NODE_ELM || t == TEXT_ELM) &&
            !comSymbMatch_text(feature, element, scale, tolerance, errorScale, multiScales, differences, useRanges,
                               flags, stopAtFirst, score, model, levels.requiredLevel().colour, levels.elementLevel().colour))
        {
            o.match = false;
            if (stopAtFirst)
                return false;
        }
        break;
    default:
        break;
    }

    if ((type == QXFEATURE_TYPE_Dimension || (type == QXFEATURE_TYPE_Note && (t == DIMENSION_ELM || t == CELL_HEADER_ELM))) &&
        !comSymbMatch_dim(feature, element, scale, tolerance, errorScale, multiScales, differences, useRanges, flags,
                          stopAtFirst, score, model, levels.requiredLevel().colour, levels.elementLevel().colour,
                          levels.requiredLevel().style, levels.elementLevel().style))
        o.match = false;
    return o.match;
}

bool comSymb_match(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                   double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                   bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                   DgnModelRefP model)
{
    return matchFeature(feature, element, scale, tolerance, errorScale, multiScales, differences, useRanges, flags,
                        stopAtFirst, score, model, false);
}

void comSymb_beginElementSide(ComSymbElementSide* side, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    *side = ComSymbElementSide{};
    side->element = element;
    if (!element)
        return;
    side->levelName = comSymbKept_field(element->cLevelNameA);
    side->cellName = comSymbKept_field(element->cCellNameA);
}

bool comSymb_matchScored(const QXLIB_SYMBOLOGYDIALOG* feature, ComSymbElementSide* side, double scale,
                         double tolerance, double errorScale, const wchar_t* multiScales, bool useRanges,
                         QXLIB_MATCHSCORE* score, DgnModelRefP model)
{
    if (!side || !side->element)
        return false;
    return matchFeature(feature, side->element, scale, tolerance, errorScale, multiScales, nullptr, useRanges, nullptr,
                        false, score, model, false, side);
}

/* a style text of digits alone, without a leading zero: a numbered style, equal to another
   such text only when the same, and neither ByLevel nor ByCell */
static bool isStyleNumber(const char* text, size_t bytes)
{
    if (!bytes || text[0] < '0' || text[0] > '9' || (text[0] == '0' && bytes > 1 && text[1]))
        return false;
    for (size_t i = 0; i < bytes && text[i]; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

/* Whether every check is off but colour, weight and style with their ranges, type and level
   (and the cell name when named), and the switches no comparison reads. */
static bool checksBeyondDigestOff(Checks c, bool cellName)
{
    c.iColour = c.iColourRange = c.iWeight = c.iWeightRange = c.iStyle = c.iStyleRange = 0;
    c.iLevel = c.iLevelRange = 0;
    if (cellName)
        c.iCellName = 0;
    std::memset(c.iElmTypes, 0, sizeof c.iElmTypes);
    c.iTextStyleOverrides = 0;
    c.iDraftByRanges = c.iAnnotationScaleLock = c.iIgnoreItemTypes = c.iPlaceCellInteractive = 0;
    c.iPostPlace = c.iPostPlaceOrReset = c.iOnReset = c.iTextOffset = 0;
    c.biTagMacro = 0;
    static const Checks none{};
    return std::memcmp(&c, &none, sizeof c) == 0;
}

/* Whether the comparison of a linear, shape, text or dimension feature admitted by type and
   level reads nothing but what its digest holds: no check on besides colour, weight and style
   with their ranges (the type and level ones were answered by admitting it); placing and
   drafting switches and the difference-only flag are read by no comparison. The text and
   dimension comparisons read only what their own checks switch on, and a text or dimension
   feature is neither exempt for graphic cells nor weighed by a note's text weight. */
static bool digestHoldsWholeComparison(const QXLIB_SYMBOLOGYDIALOG* feature)
{
    switch (feature->iType)
    {
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_Shape:
    case QXFEATURE_TYPE_Text:
    case QXFEATURE_TYPE_Dimension:
        break;
    default:
        return false;
    }
    return checksBeyondDigestOff(feature->checks, false);
}

/* Whether the comparison of a cell feature admitted by type and level reads of the element
   no more than its cell name, colour, weight and style (with their ranges): every cell check
   besides the name is off, and so are the angle, tag, class and other attribute checks and
   the line-style scale. The switches no comparison reads are as for a whole digest. */
static bool cellNameHoldsComparison(const QXLIB_SYMBOLOGYDIALOG* feature)
{
    if (feature->iType != QXFEATURE_TYPE_Cell)
        return false;
    return checksBeyondDigestOff(feature->checks, true);
}

void comSymb_makeMatchDigest(ComSymbMatchDigest* out, const QXLIB_SYMBOLOGYDIALOG* feature)
{
    const Checks& c = feature->checks;
    *out = ComSymbMatchDigest{};
    out->feature = feature;
    out->colour = feature->required.iColour;
    out->weight = feature->required.iWeight;
    std::memcpy(out->rgb, feature->required.rgbColour, sizeof out->rgb);
    out->checksColour = c.iColour != 0;
    /* a note's text is weighed by the text weight: left to the whole comparison */
    out->checksWeight = c.iWeight != 0 && feature->iType != QXFEATURE_TYPE_Note;
    out->gfxExempt = feature->iType == QXFEATURE_TYPE_Cell || feature->iType == QXFEATURE_TYPE_AnyElement;
    out->colourRange = c.iColourRange != 0;
    out->weightRange = c.iWeightRange != 0;
    const char* style = feature->required.cLineStyleA;
    if (c.iStyle && isStyleNumber(style, sizeof feature->required.cLineStyleA) &&
        std::strlen(style) < sizeof out->style)
    {
        out->checksStyle = true;
        std::strcpy(out->style, style);
        out->styleRange = c.iStyleRange != 0;
    }
    out->styleChecked = c.iStyle != 0;
    out->whole = digestHoldsWholeComparison(feature);
    out->closedOnly = feature->iType == QXFEATURE_TYPE_Shape;
    out->checksCellSums = c.iCellLibraryChecksum || c.iCellLevelChecksum;
    out->cellByName = cellNameHoldsComparison(feature);
}

/* own equal to the digest's style, whose terminator lies within its four bytes: asked for
   every feature of an element's list, too short a compare for a library call */
static bool sameStyleNumber(const char* own, const char (&style)[4])
{
    for (size_t i = 0; i < sizeof style; ++i)
    {
        if (own[i] != style[i])
            return false;
        if (!own[i])
            return true;
    }
    return false;
}

/* the range's answer for the value, asked once while a bit of the words keeps it */
template <class Word, class Ask>
static bool keptRangeAnswer(Word& asked, Word& taken, size_t value, Ask ask)
{
    if (value >= sizeof(Word) * 8)
        return ask();
    const Word bit = Word(Word(1) << value);
    if (!(asked & bit))
    {
        asked |= bit;
        if (ask())
            taken |= bit;
    }
    return (taken & bit) != 0;
}

ComSymbDigestAnswer comSymb_digestAnswer(ComSymbMatchDigest& d, const QXLIB_ELEMENTSYMBOLOGY* element,
                                         bool useRanges, bool gfxCell)
{
    using Answer = ComSymbDigestAnswer;
    if (d.gfxExempt && gfxCell)
        return Answer::Compare;
    const auto inRange = [&](bool checked, auto& asked, auto& taken, const char* range, size_t bytes,
                             bool (*match)(const char*, size_t, unsigned), UInt32 value) {
        return useRanges && checked &&
               keptRangeAnswer(asked, taken, value, [&] { return match(range, bytes, value); });
    };
    const Feature* f = d.feature;
    if (d.checksColour &&
        colourPoints(element->iColour, element->rgbColour, d.colour, d.rgb, gSettings.config.bCheckRgbColourMatch != 0,
                     [&](UInt32 E) {
                         return inRange(d.colourRange, d.colourAsked, d.colourTaken, f->cColourRangeA,
                                        sizeof f->cColourRangeA, comSymb_matchColourInRangeField, E);
                     }) == 0)
        return Answer::Differs;
    if (d.checksWeight && element->iWeight != d.weight &&
        !inRange(d.weightRange, d.weightAsked, d.weightTaken, f->cWeightRangeA, sizeof f->cWeightRangeA,
                 comSymb_matchWeightInRangeField, element->iWeight))
        return Answer::Differs;
    /* what is left of a whole digest: the style, then a shape's closure */
    const Answer passed = !d.whole ? Answer::Compare : d.closedOnly && element->bOpen ? Answer::Differs
                                                                                      : Answer::Matches;
    if (!d.styleChecked)
        return passed;
    /* two different numbered styles: only the range can take the element's */
    const char* own = element->cLineStyleA;
    if (!d.checksStyle || !isStyleNumber(own, sizeof element->cLineStyleA))
        return Answer::Compare;
    if (sameStyleNumber(own, d.style))
        return passed;
    if (!useRanges || !d.styleRange)
        return Answer::Differs;
    const auto ask = [&] {
        wchar_t wide[sizeof element->cLineStyleA];
        size_t  n = 0;
        for (; n + 1 < std::size(wide) && own[n]; ++n)
            wide[n] = wchar_t(own[n]);
        wide[n] = 0;
        return comSymb_matchStyleInRangeField(f->cStyleRangeA, sizeof f->cStyleRangeA, wide);
    };
    /* a number of more digits than a kept one has is asked every time */
    const size_t number = !own[1] ? size_t(own[0] - '0')
                          : !own[2] ? size_t(own[0] - '0') * 10 + size_t(own[1] - '0')
                                    : SIZE_MAX;
    return keptRangeAnswer(d.styleAsked, d.styleTaken, number, ask) ? passed : Answer::Differs;
}

UInt32 comSymb_digestColourIndex(const ComSymbMatchDigest& d, bool useRanges)
{
    /* colourPoints of a required index up to 255 without the RGB switch: the same colour,
       or the range, which is not asked here; nor is a graphic cell exempt */
    if (!d.checksColour || (useRanges && d.colourRange) || d.gfxExempt || d.colour > 255)
        return COMSYMB_DIGEST_ANYCOLOUR;
    return d.colour;
}

bool comSymb_digestMayMatch(ComSymbMatchDigest& d, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                            bool gfxCell)
{
    return comSymb_digestAnswer(d, element, useRanges, gfxCell) != ComSymbDigestAnswer::Differs;
}

bool comSymb_longStyleKeyWord(UInt64* word, const char* style, size_t bytes)
{
    if (!isStyleNumber(style, bytes))
    {
        *word = UInt8(kComSymbKeyOtherStyle);
        return true;
    }
    UInt32 digits;
    std::memcpy(&digits, style, 4);
    *word = digits;
    return false;
}

bool comSymb_digestKeyDecides(const ComSymbMatchDigest& d, const ComSymbDigestKey& key)
{
    /* a graphic cell is exempt from the colour, weight and style of a cell feature; else
       the style check reads the whole text, which a key holds only when a number */
    return d.cellByName &&
           (!d.styleChecked || (key.flags & kComSymbKeyGfxCell) || key.style[0] != kComSymbKeyOtherStyle);
}

int comSymb_cellNameOutcome(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    if (feature->iType != QXFEATURE_TYPE_Cell || !feature->checks.iCellName)
        return -1;
    /* as the cell comparison asks it, and keeps it for that comparison */
    const char* pattern = feature->required.cCellNameA;
    const int   wildcards = gSettings.config.iWildcardType;
    int outcome = comSymb_findIndexedTextAnswer(pattern, wildcards, element->cCellNameA, sizeof element->cCellNameA);
    if (outcome < 0)
    {
        bool matched = false;
        outcome = qxStringMatch_withWildcardsA(&matched, pattern, element->cCellNameA, wildcards, false) ? 2
                  : matched                                                                              ? 1
                                                                                                         : 0;
        comSymb_keepIndexedTextAnswer(pattern, wildcards, element->cCellNameA, sizeof element->cCellNameA, outcome);
    }
    return outcome;
}

bool comSymb_matchAdmitted(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                           double tolerance, double errorScale, const wchar_t* multiScales, bool useRanges,
                           DgnModelRefP model)
{
    return matchFeature(feature, element, scale, tolerance, errorScale, multiScales, nullptr, useRanges, nullptr, true,
                        nullptr, model, true);
}

/* ---- tag values ---- */

namespace {

enum class EntryRule
{
    Running,   /* required tags "<ALL>": the position across the required sets */
    None,      /* "<NONE>": no element entry */
    Lookup,    /* a pair list: the position among the element's tags */
};

/* One run of the tag-value check. */
struct TagValues
{
    const Feature&    feature;
    wchar_t**         differences;
    bool              stopAtFirst;
    DgnModelRefP      rangeModel, tagModel;
    int*              failureIndex;
    int*              failureKind;
    int*              entryCount;
    EntryRule         rule;
    ElementTags       own;
    wchar_t           requiredValues[512] = {0};
    wchar_t           elementValues[512] = {0};
    const wchar_t*    nextRequired = nullptr;
    int               successes = 0, failures = 0;
    /* where a stop came from */
    wchar_t           stopSet[TAG_NAME_MAX + 1] = {0}, stopTag[TAG_NAME_MAX + 1] = {0};
    wchar_t           stopValue[ELEMENT_FIELD_CHARS + 1] = {0};
};

/* The three fields of a tag-value entry: type, value, display. */
struct Fields
{
    wchar_t type[ELEMENT_FIELD_CHARS + 1] = {0};
    wchar_t value[ELEMENT_FIELD_CHARS + 1] = {0};
    wchar_t display[ELEMENT_FIELD_CHARS + 1] = {0};
};

}

static void splitFields(Fields& f, const wchar_t* entry, int max)
{
    const wchar_t* p = entry;
    symbMatch_nextMember(p, f.type, max, L"`") && symbMatch_nextMember(p, f.value, max, L"`") && symbMatch_nextMember(p, f.display, max, L"`");
}

/* The element's entry at the position; false when the list is shorter. */
static bool elementEntry(wchar_t* out, const wchar_t* list, int position)
{
    const wchar_t* p = list;
    for (int i = 0; i <= position; ++i)
        if (!symbMatch_nextMember(p, out, ELEMENT_FIELD_CHARS, L";"))
            return false;
    return true;
}

static bool valueMatches(const TagValues& run, const wchar_t* required, int requiredType, const wchar_t* value)
{
    return fteDialog_tagValueMeets(required, requiredType, value, run.feature.iTagWildcardLevel, run.rangeModel);
}

/* One failure; true when the whole check stops here. */
static bool failed(TagValues& run, const wchar_t* set, const wchar_t* tag, const wchar_t* value, int position, int kind)
{
    ++run.failures;
    if (kind >= 0 && run.failureIndex && run.failureKind)
    {
        *run.failureIndex = position;
        *run.failureKind = kind;
    }
    if (!run.stopAtFirst)
        return false;
    std::wcsncpy(run.stopSet, set, TAG_NAME_MAX);
    std::wcsncpy(run.stopTag, tag, TAG_NAME_MAX);
    std::wcsncpy(run.stopValue, value, ELEMENT_FIELD_CHARS);
    return true;
}

/* One examined tag: it takes the next required entry. True when the check stops. */
static bool examineTag(TagValues& run, const wchar_t* set, const wchar_t* tag, int running)
{
    wchar_t required[REQUIRED_FIELD_CHARS + 1] = {0};
    if (!symbMatch_nextMember(run.nextRequired, required, REQUIRED_FIELD_CHARS, L";"))
        required[0] = 0;
    if (run.entryCount)
        ++*run.entryCount;
    if (run.rule == EntryRule::None)
        return false;
    const int position = run.rule == EntryRule::Running
                             ? running
                             : fteDialog_getAllowedTagIndex(set, tag, run.own.sets, run.own.names, run.tagModel);
    if (position < 0)
        return false;
    wchar_t entry[ELEMENT_FIELD_CHARS + 1];
    if (!elementEntry(entry, run.elementValues, position))
    {
        if (run.differences)
            appendDifferenceF(run.differences, L"Tag value missing (%ls.%ls)", set, tag);
        return failed(run, set, tag, L"", position, -1);
    }
    Fields want, have;
    splitFields(want, required, REQUIRED_FIELD_CHARS);
    splitFields(have, entry, ELEMENT_FIELD_CHARS);

    const int wantType = int(std::wcstol(want.type, nullptr, 10));
    if (*want.type && *have.type && wantType != int(std::wcstol(have.type, nullptr, 10)))
    {
        if (run.differences)
        {
            wchar_t name[16];
            fteDialog_getTagValueFieldTypeName(name, wantType);
            appendDifferenceF(run.differences, L"Tag type (%ls.%ls : %ls)", set, tag, name);
        }
        if (failed(run, set, tag, have.value, position, 0))
            return true;
    }
    else if (*want.type && *have.type)
        ++run.successes;

    if (!*want.value || valueMatches(run, want.value, wantType, have.value))
        ++run.successes;
    else
    {
        if (run.differences)
            appendDifferenceF(run.differences, L"Tag value (%ls.%ls)", set, tag);
        if (failed(run, set, tag, have.value, position, 1))
            return true;
    }

    /* an entry without a display part asks nothing of the display */
    if (!*want.display)
        return false;
    if (std::wcscmp(want.display, L"2") == 0 || std::wcscmp(want.display, have.display) == 0)
        ++run.successes;
    else
    {
        if (run.differences)
            appendDifferenceF(run.differences, L"Tag display (%ls.%ls : %ls)", set, tag,
                 std::wcscmp(want.display, L"1") == 0 ? L"On" : L"Off");
        if (failed(run, set, tag, have.value, position, 2))
            return true;
    }
    return false;
}

/* Every tag of every required set in definition order; true when the check stopped. */
static bool examineSets(TagValues& run)
{
    wchar_t sets[256], set[SET_NAME_CHARS + 1];
    wide(sets, run.feature.required.cTagSetsA);
    int running = 0;
    for (const wchar_t* p = sets; symbMatch_nextMember(p, set, SET_NAME_CHARS);)
    {
        DgnTagDefinition* defs = nullptr;
        int               n = 0;
        if (mdlTag_getSetDef(&defs, &n, nullptr, set, run.tagModel) != SUCCESS)
            continue;
        bool stopped = false;
        for (int i = 0; i < n && !stopped; ++i)
            stopped = examineTag(run, set, defs[i].name, running++);
        mdlTag_freeTagDefs(defs, n);
        if (stopped)
            return true;
    }
    return false;
}

/* The pairs of the required tag list, each by the first definition of its tag; true when
   the check stopped. */
static bool examinePairs(TagValues& run, const wchar_t* pairs)
{
    wchar_t set[TAG_NAME_MAX + 1], tag[TAG_NAME_MAX + 1];
    for (const wchar_t* p = pairs; symbMatch_nextMember(p, set, TAG_NAME_MAX) && symbMatch_nextMember(p, tag, TAG_NAME_MAX);)
    {
        DgnTagDefinition* defs = nullptr;
        int               n = 0;
        if (mdlTag_getSetDef(&defs, &n, nullptr, set, run.tagModel) != SUCCESS)
            continue;
        bool defined = false;
        for (int i = 0; i < n && !defined; ++i)
            defined = std::wcscmp(defs[i].name, tag) == 0;
        mdlTag_freeTagDefs(defs, n);
        if (defined && examineTag(run, set, tag, -1))
            return true;
    }
    return false;
}

bool comSymbMatch_tagValues(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                            wchar_t** differences, QXLIB_MATCHSCORE* score, bool stopAtFirst, DgnModelRefP rangeModel,
                            int* failureIndex, int* failureKind, int* entryCount, wchar_t* setName, wchar_t* tagName,
                            wchar_t* value, DgnModelRefP tagModel)
{
    if (entryCount)
        *entryCount = -1;
    if (!feature || !element)
        return false;
    wchar_t names[256];
    wide(names, feature->required.cTagNamesA);
    const bool all = std::wcscmp(names, L"<ALL>") == 0;
    const bool none = std::wcscmp(names, L"<NONE>") == 0;
    TagValues  run{*feature,     differences, stopAtFirst, rangeModel,
                  tagModel,     failureIndex, failureKind, entryCount,
                  all ? EntryRule::Running : none ? EntryRule::None : EntryRule::Lookup,
                  ElementTags(*element)};
    wide(run.requiredValues, feature->required.cTagValuesA);
    wide(run.elementValues, element->cTagValuesA);
    run.nextRequired = run.requiredValues;

    const bool pairs = feature->checks.biTags && !all && !none;
    if (pairs ? examinePairs(run, names) : examineSets(run))
    {
        if (setName && tagName)
        {
            std::wcscpy(setName, run.stopSet);
            std::wcscpy(tagName, run.stopTag);
            if (value)
                std::wcscpy(value, run.stopValue);
        }
        return false;
    }
    if (score)
    {
        if (run.failures)
        {
            score->iMismatches += 1;
            score->iScore += run.successes * 100 / (run.successes + run.failures);
        }
        else
        {
            score->iMatches += 1;
            score->iScore += 100;
        }
    }
    return run.failures == 0;
}

bool comSymbMatch_tagSymbology(const char* requiredText, const char* elementKeyin, wchar_t** differences,
                               double scale, double tolerance, double errorScale, const wchar_t* multiScales,
                               bool useRanges, QXLIB_MATCHSCORE* score, DgnModelRefP model)
{
    if (!requiredText || !elementKeyin)
        return false;
    const size_t requiredChars = sizeof(QXLIB_ELEMENTSYMBOLOGY::cTagSymbologyA);
    TChar        name[requiredChars];
    qxData_textFromCp1252Field(name, requiredChars, requiredText, requiredChars);
    const QXLIB_SYMBOLOGYFEATURE* found = feature_getByFullName(gSettings.featureForest, name, true, true);
    if (!found)
    {
        if (differences)
        {
            wchar_t wideName[requiredChars], item[SYMB_DIFFERENCE_MAX];
            symbText_fromField(wideName, requiredChars, requiredText, requiredChars);
            std::swprintf(item, SYMB_DIFFERENCE_MAX, L"tag feature not found (%ls)", wideName);
            qxStringDynamic_addW(differences, item);
        }
        if (score)
            score->iMismatches += 1;
        return false;
    }

    QXLIB_ELEMENTSYMBOLOGY tagged;
    std::memset(&tagged, 0, sizeof tagged);
    featureDefine_symbologyFromKeyin(&tagged, elementKeyin, QXFEATURE_TYPE_Text,
                                     gSettings.config.bCheckShapesAsLinear != 0);
    wchar_t*         inner = nullptr;
    QXLIB_MATCHSCORE own{};
    const bool matched = comSymb_match(&found->dialog, &tagged, scale, tolerance, errorScale, multiScales,
                                       differences ? &inner : nullptr, useRanges, nullptr, false, &own, model);
    if (!matched && differences)
    {
        /* the inner list whole: it may be longer than one difference text */
        wchar_t* item = nullptr;
        qxStringDynamic_addW(&item, L"Tag symbology: (");
        if (inner)
            qxStringDynamic_addW(&item, inner);
        qxStringDynamic_addW(&item, L")");
        appendDifference(differences, item);
        qxStringDynamic_freeW(&item);
    }
    qxStringDynamic_freeW(&inner);
    if (score)
    {
        score->iMatches += own.iMatches;
        score->iMismatches += own.iMismatches;
        score->iScore += own.iScore;
    }
    return matched;
}
