/*
 * Swaps placeholder texts in a watermark cell for their current values. The rewrite entry point
 * reads the cell from the file and works on a duplicate; the component loop asks for a replacement
 * for each text element, and the element writer puts a new text, or a text node for several lines,
 * in the old one's place. Placeholders, date format and line spacing come from the shared settings
 * and configuration variables, so results depend on their state at the call. The file is written
 * only after at least one replacement succeeded.
 */
#include "watermarkWrite.h"
#include <cstring>
#include <ctime>
#include <string>
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlText.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "watermarkUserData.h"

#define WATERMARK_DATE_CHARS 1024

// Settings fields are fixed byte arrays that may be filled to the last byte without a terminator,
// so strnlen bounds the read. The extra element leaves room for the converter's terminator, and
// the resize cuts the string to the converted length.
static std::wstring fromField(const char* field, size_t bytes)
{
    std::wstring out(bytes + 1, L'\0');
    size_t n = qxData_wideFromCp1252Field(out.data(), out.size(), field, strnlen(field, bytes));
    out.resize(n);
    return out;
}

static bool samePlaceholder(const std::wstring& text, const char* field, size_t bytes)
{
    std::wstring placeholder = fromField(field, bytes);
    // An unset placeholder matches nothing; otherwise an empty setting would claim every empty
    // text. The equal lengths checked here also keep the index in the loop below within both
    // strings.
    if (placeholder.empty() || placeholder.size() != text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (towlower(text[i]) != towlower(placeholder[i]))
            return false;
    return true;
}

/* The replacement of one text, or false when it stays. */
static bool replacementFor(std::wstring* out, const std::wstring& text, const WATERMARK_INFO* info)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    if (samePlaceholder(text, c.cReplaceTextDateStringA, sizeof c.cReplaceTextDateStringA))
    {
        struct tm now{};
        qxTime_buildTimeStruct(&now, nullptr, nullptr, nullptr, nullptr, nullptr, true);
        std::wstring format = fromField(c.cReplaceTextDateFormatA, sizeof c.cReplaceTextDateFormatA);
        TChar tformat[256], date[WATERMARK_DATE_CHARS + 1] = {};
        qxTChar_fromwcs(tformat, format.c_str(), 255);
        tformat[255] = 0;
        // strftime reports 0 when the result is empty or does not fit, so an empty format and an
        // unusable one end the same way: the error is logged and the placeholder stays in the
        // cell.
        if (!tformat[0] || qxTChar_strftime(date, WATERMARK_DATE_CHARS, tformat, &now) == 0)
        {
            errorMsg_logMessage(TEXT("ERROR: Unsupported date format."), -97, 4, true);
            return false;
        }
        wchar_t wide[WATERMARK_DATE_CHARS + 1];
        qxTChar_towcs(wide, date, WATERMARK_DATE_CHARS);
        wide[WATERMARK_DATE_CHARS] = 0;
        *out = wide;
        return true;
    }
    if (samePlaceholder(text, c.cReplaceTextAppVersionStringA, sizeof c.cReplaceTextAppVersionStringA))
    {
        *out = L"8.01.69";
        return true;
    }
    if (samePlaceholder(text, c.cReplaceTextDictVersionStringA, sizeof c.cReplaceTextDictVersionStringA))
    {
        /* read again at each replacement: the workspace may have changed it since start-up */
        TChar userDefined[256] = {};
        if (qxConfig_getStringExt(TEXT("_QUILLMARSH_REPLACETEXT_USERDEFINED_STRING"), userDefined, 255,
                                  TEXT("\"")) != QX_SUCCESS)
            userDefined[0] = 0;
        wchar_t wideUser[256];
        qxTChar_towcs(wideUser, userDefined, 255);
        wideUser[255] = 0;
        std::wstring user = wideUser;
        // The dictionary versions are a fallback for an empty user-defined text. With neither at
        // hand the result is still true with an empty string, so the caller goes on to build an
        // empty text.
        if (user.empty() && info)
        {
            wchar_t versions[256];
            qxTChar_towcs(versions, info->dictVersions, 255);
            versions[255] = 0;
            user = versions;
        }
        *out = user;
        return true;
    }
    return false;
}

/* _QUILLMARSH_REPLACETEXT_LINESPACING (1 when 0 or no number) times the text height, or
   times the master unit unless _QUILLMARSH_REPLACETEXT_LINESPACING_SCALED is on */
static double lineSpacing(double textHeight)
{
    double factor = 1;
    qxConfig_getDoubleWithDefault(TEXT("_QUILLMARSH_REPLACETEXT_LINESPACING"), &factor, 1);
    if (factor == 0)
        factor = 1;
    bool scaled = false;
    if (qxConfig_getBoolean(TEXT("_QUILLMARSH_REPLACETEXT_LINESPACING_SCALED"), &scaled) != QX_SUCCESS)
        scaled = false;
    // With a factor of 1.5, a text height of 200 and the scaled switch on, the spacing is 300;
    // with it off and 1000 units of resolution to the master unit, it is 1500.
    return factor * (scaled ? textHeight : qxDgnFile_getUorsByModelRef(mdlModelRef_getActive()));
}

int watermarkWrite_replaceTextElement(MSElementDescr** cell, MSElementDescr* component, const TChar* text)
{
    if (!cell || !*cell || !component || !text || component->el.ehdr.type != TEXT_ELM)
        return QX_ERROR;
    DPoint3d origin{};
    RotMatrix rotation{};
    TextSizeParam size{};
    TextParamWide params{};
    if (mdlText_extract(nullptr, &origin, nullptr, &rotation, &size, &params, nullptr, &component->el) != SUCCESS)
        return QX_ERROR;
    wchar_t wide[WATERMARK_DATE_CHARS + 1];
    qxTChar_towcs(wide, text, WATERMARK_DATE_CHARS);
    wide[WATERMARK_DATE_CHARS] = 0;
    MSElementDescr* replacement = nullptr;
    // wcstok skips empty lines, so "A\n\nB" gives two texts, not three, and a text of line feeds
    // alone gives none and ends in QX_ERROR. It also writes terminators into its input, which is
    // why the local copy is split and not the caller's text.
    if (!std::wcschr(wide, L'\n'))
    {
        MSElement el;
        if (mdlText_create(&el, &component->el, wide, &origin, &rotation, &size, &params, nullptr, nullptr) != SUCCESS ||
            mdlElmdscr_new(&replacement, nullptr, &el) != SUCCESS)
            return QX_ERROR;
    }
    else
    {
        params.lineSpacing = lineSpacing(size.height);
        MSElementDescr* lines = nullptr;
        bool built = true;
        for (wchar_t *state = nullptr, *line = std::wcstok(wide, L"\n", &state); line && built;
             line = std::wcstok(nullptr, L"\n", &state))
        {
            MSElement el;
            MSElementDescr* next = nullptr;
            built = mdlText_create(&el, &component->el, line, &origin, &rotation, &size, &params, nullptr, nullptr) ==
                        SUCCESS &&
                    mdlElmdscr_new(&next, nullptr, &el) == SUCCESS;
            if (built && !lines)
                lines = next;
            else if (built)
                built = mdlElmdscr_addToChain(lines, next) == SUCCESS;
        }
        if (!built || !lines ||
            mdlTextNode_createEx(&replacement, &component->el, lines, &origin, &rotation, &size, &params, nullptr) !=
                SUCCESS)
        {
            mdlElmdscr_freeAll(&lines);
            return QX_ERROR;
        }
    }
    MSElementDescr* old = component;
    // Until this call succeeds the new descriptor belongs to this function and has to be freed on
    // failure. Afterwards it is part of the cell, and the caller must not go on through the old
    // component.
    if (mdlElmdscr_replaceDscr(&old, replacement) != SUCCESS)
    {
        mdlElmdscr_freeAll(&replacement);
        return QX_ERROR;
    }
    // The cell header has to be brought into line with its changed components before the cell is
    // written.
    return mdlElmdscr_validate(*cell, nullptr) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int watermarkWrite_replaceTextElmDSP(MSElementDescr** cell, const WATERMARK_INFO* info, int* positions, int* count)
{
    if (count)
        *count = 0;
    if (!cell || !*cell)
        return QX_ERROR;
    int replaced = 0, index = 0;
    for (MSElementDescr *c = (*cell)->h.firstElem, *next = nullptr; c; c = next, ++index)
    {
        // The successor is fetched first because a replacement takes c out of the chain. It also
        // keeps index in step with the original components, one for each.
        next = c->h.next;
        if (c->el.ehdr.type != TEXT_ELM)
            continue;
        WString text;
        std::wstring now;
        if (mdlText_extractString(&text, &c->el) != SUCCESS || !replacementFor(&now, text.c_str(), info))
            continue;
        TChar tnow[WATERMARK_DATE_CHARS + 1];
        qxTChar_fromwcs(tnow, now.c_str(), WATERMARK_DATE_CHARS);
        tnow[WATERMARK_DATE_CHARS] = 0;
        if (watermarkWrite_replaceTextElement(cell, c, tnow) != QX_SUCCESS)
            continue;
        // The index counts components of every type: in a cell of a line and two placeholder
        // texts, positions receives 1 and 2. A text that cannot be replaced is passed over and
        // takes no slot.
        if (positions)
            positions[replaced] = index;
        ++replaced;
    }
    if (count)
        *count = replaced;
    return replaced ? QX_SUCCESS : QX_ERROR;
}

UInt32 watermarkWrite_replaceTextAndRewrite(const WATERMARK_INFO* info, UInt32 filePos)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr *cell = nullptr, *edited = nullptr;
    if (mdlElmdscr_read(&cell, filePos, model, 0, nullptr) == 0 || !cell)
        return filePos;
    UInt32 pos = filePos;
    // The rewrite needs both the edited and the original descriptor, hence the duplicate. The
    // tests run in order, so a cell without a replaced placeholder is not written and keeps its
    // position.
    if (mdlElmdscr_duplicate(&edited, cell) == SUCCESS && edited &&
        watermarkWrite_replaceTextElmDSP(&edited, info, nullptr, nullptr) == QX_SUCCESS)
        pos = mdlElmdscr_rewrite(edited, cell, filePos);
    mdlElmdscr_freeAll(&edited);
    mdlElmdscr_freeAll(&cell);
    return pos;
}
