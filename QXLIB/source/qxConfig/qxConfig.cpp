/* Configuration variables over the host's configuration store. The host is wide; 8-bit
   text is converted with the host's code page at this boundary. */
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include "WString.h"
#include "winCrt.h"
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "msConfiguration.h"
#include "winCrt.h"
#include "qxData.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "comLog.h"
#include "qxConfig.h"
#include "qxConfigCut.h"

/*----------------------------------------------------------------------------------
  Text across the boundary
----------------------------------------------------------------------------------*/
namespace {

/* A wide view of a caller's text (null stays null). */
class Wide
{
public:
    // Wide text is not copied: p is the caller's pointer, so the text must outlive this object.
    explicit Wide(const WChar* text) : p(text) {}
    explicit Wide(const char* text)
    {
        if (text)
            p = s.AssignA(text).c_str();
    }
    // p may point into this object's own s; a copied p would still refer to the first object's
    // text and dangle once that is gone.
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    const WChar* p = nullptr;

private:
    WString s;
};

/* At most size characters of the value and the terminator; false when the value was longer. */
bool copyOut(WChar* buffer, size_t size, const std::wstring& value)
{
    // The buffer needs size + 1 characters, as size leaves the terminator out. With size 3, "abcd"
    // is stored as "abc" with the terminator at index 3, and the result is false.
    size_t n = value.size() < size ? value.size() : size;
    std::wmemcpy(buffer, value.c_str(), n);
    buffer[n] = 0;
    return n == value.size();
}

[[maybe_unused]] bool copyOut(char* buffer, size_t size, const std::wstring& value)
{
    // The host's limit is an int that includes the terminator, hence size + 1; the clamp keeps a
    // huge size from overflowing it.
    int max = size >= INT_MAX ? INT_MAX : static_cast<int>(size + 1);
    if (mdlCnv_convertUnicodeToMultibyte(value.c_str(), -1, buffer, max) <= 0)
        buffer[0] = 0;
    // The length is judged in 8-bit text, which may differ from the number of wide characters.
    return AString(value.c_str()).size() <= size;
}

/* The whole value and its terminator into size characters; false (the buffer emptied) when
   it does not fit. */
bool fitOut(TChar* buffer, size_t size, const std::wstring& value)
{
#if QX_WIDE_TEXT
    const std::wstring& text = value;
#else
    const AString text(value.c_str());
#endif
    // Here size includes the terminator, unlike in copyOut: a text of 4 characters needs size 5.
    // With size 0 not even the terminator may be written.
    if (text.size() >= size)
    {
        if (size > 0)
            buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(TChar));
    return true;
}

// The copy belongs to the caller, who releases it with qxConfig_free.
TChar* heapCopy(const std::wstring& value)
{
#if QX_WIDE_TEXT
    return dlmSystem_wcsdup(value.c_str());
#else
    AString a(value.c_str());
    return qxTChar_strdup(a.c_str());
#endif
}

// True when a "$(" or "${" is followed somewhere by its own kind of closer: "$(A)" and even "$()"
// count, "$(A}" does not. Reading p[1] at the last character meets the terminator, which is
// neither bracket.
template <class Ch>
bool hasMacro(const Ch* text)
{
    if (!text)
        return false;
    for (const Ch* p = text; *p; ++p)
    {
        if (p[0] != '$' || (p[1] != '(' && p[1] != '{'))
            continue;
        Ch closer = p[1] == '(' ? ')' : '}';
        for (const Ch* q = p + 2; *q; ++q)
            if (*q == closer)
                return true;
    }
    return false;
}

/* The expanded value of a variable, or of an expression holding a macro. */
StatusInt expandedValue(const WChar* nameOrExpression, WString& value)
{
    // Text without a macro is taken for a variable's name and looked up; text with one is expanded
    // directly as an expression. A caller can therefore pass either "NAME" or "$(NAME)sub".
    if (!hasMacro(nameOrExpression))
    {
        StatusInt st = mdlSystem_getCfgVar(&value, nameOrExpression);
        if (st != SUCCESS || !hasMacro(value.c_str()))
            return st;
        /* the store keeps definitions as written */
        WString raw(std::move(value));
        // The definition was moved out of value so that the expansion does not read from the
        // string it writes to.
        return msMacro_expandMacroExpression(&value, raw.c_str(), 1);
    }
    return msMacro_expandMacroExpression(&value, nameOrExpression, 1);
}

/* The same for a caller's text of either width. */
template <class Ch>
StatusInt expandedValueOf(const Ch* nameOrExpression, WString& value)
{
    // w has to live until the call returns, since it may own the converted text.
    Wide w(nameOrExpression);
    return expandedValue(w.p, value);
}

/* The raw value as the store keeps it. */
template <class Ch>
StatusInt rawValueOf(const Ch* name, WString* value)
{
    Wide w(name);
    return mdlSystem_getCfgVar(value, w.p);
}

/* The host's expansion of a caller's text; "$(" macros too with flag 1. */
template <class Ch>
StatusInt hostExpand(const Ch* text, WString& value, int flag = 1)
{
    Wide w(text);
    return msMacro_expandMacroExpression(&value, w.p, flag);
}

/* Replaces every macro opened by "$" open with the value of a defined variable; the rest
   is left as it is. */
std::wstring replaceDefined(const std::wstring& text, WChar open, WChar close)
{
    // With X defined as 1, "a${X}b" gives i = 1 and end = 4, so the name is the single character
    // at 3; out becomes "a1" and the scan goes on at 5. An inserted value is not scanned again in
    // the same pass, so a variable that names itself cannot loop.
    std::wstring out;
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == L'$' && i + 1 < text.size() && text[i + 1] == open)
        {
            // The first closer ends the name, so macros nested in a name are not resolved. Without
            // a closer the "$" is copied like an ordinary character.
            size_t end = text.find(close, i + 2);
            if (end != std::wstring::npos)
            {
                WString value;
                std::wstring name = text.substr(i + 2, end - i - 2);
                if (!name.empty() && mdlSystem_getCfgVar(&value, name.c_str()) == SUCCESS)
                    out += value;
                else
                    out.append(text, i, end + 1 - i);
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace

/*----------------------------------------------------------------------------------
  Reading
----------------------------------------------------------------------------------*/
TChar* qxConfig_getExpandedCfgVar(const TChar* nameOrExpression)
{
    if (!nameOrExpression)
        return nullptr;
    WString value;
    // Null stands for an undefined name, a failed expansion and a failed copy alike; the caller
    // frees any other result with qxConfig_free.
    return expandedValueOf(nameOrExpression, value) == SUCCESS ? heapCopy(value) : nullptr;
}

TChar* qxSystem_getExpandedCfgVar(const TChar* name)
{
    if (!name || !*name)
        return nullptr;
    return qxConfig_getExpandedCfgVar(name);
}

TChar* qxConfig_getSafeExpandedCfgVar(const TChar* text)
{
    if (!text)
        return nullptr;
    // Text without a macro comes back as a copy of itself and is not looked up: "ABC" gives "ABC"
    // here, but the value of the variable ABC in qxConfig_getExpandedCfgVar.
    if (!qxConfig_stringHasMacro(text))
        return qxTChar_strdup(text);
    WString value;
    return hostExpand(text, value) == SUCCESS ? heapCopy(value) : nullptr;
}

/* The variable's name as T text, for the log. */
static std::basic_string<TChar> nameOf(const WChar* name)
{
#if QX_WIDE_TEXT
    return name;
#else
    return AString(name).c_str();
#endif
}
[[maybe_unused]] static std::basic_string<TChar> nameOf(const char* name) { return nameOf(Wide(name).p); }

int qxConfig_valueCut(const TChar* name, size_t length, size_t size)
{
    /* once a variable: a reader in a loop would fill the log */
    static std::set<std::basic_string<TChar>> logged;
    // insert reports true just the first time a name arrives; later cuts of that variable return
    // the same code without a log line, even when the lengths differ.
    if (logged.insert(name ? name : TEXT("")).second)
        comLog_message(true, 0,
                       TEXT("*** The configuration variable '%") QX_PRI_T
                           TEXT("' is %zu characters long, more than the %zu its reader holds: it is not taken"),
                       name ? name : TEXT(""), length, size);
    return QXCONFIG_VALUE_CUT;
}

// Shared by the T and wide readers. A null buffer asks whether the value can be read and expanded;
// size then plays no part. Otherwise the buffer must hold size + 1 characters, and a longer value
// leaves its first part there while the result is QXCONFIG_VALUE_CUT, so callers must check the
// result before using the text.
template <class Ch>
static int getStringOf(const Ch* name, Ch* buffer, size_t size)
{
    if (!name)
        return QX_ERROR;
    WString value;
    if (expandedValueOf(name, value) != SUCCESS)
        return QX_ERROR;
    if (buffer && !copyOut(buffer, size, value))
        return qxConfig_valueCut(nameOf(name).c_str(), value.size(), size);
    return QX_SUCCESS;
}

int qxConfig_getString(const TChar* name, TChar* buffer, size_t size) { return getStringOf(name, buffer, size); }
int qxConfig_getStringW(const WChar* name, WChar* buffer, size_t size) { return getStringOf(name, buffer, size); }
/* the A texts are stored 8-bit fields: Windows-1252 both ways, never the host's code page */
int qxConfig_getStringA(const char* name, char* buffer, size_t size)
{
    if (!name)
        return QX_ERROR;
    const size_t nameBytes = std::strlen(name);
    // The string is made one character longer than the name for the terminator, then shortened to
    // the converted length so that its end is right for the lookup.
    std::wstring wideName(nameBytes + 1, L'\0');
    wideName.resize(qxData_wideFromCp1252Field(wideName.data(), wideName.size(), name, nameBytes));
    WString value;
    if (expandedValueOf(wideName.c_str(), value) != SUCCESS)
        return QX_ERROR;
    if (buffer)
    {
        /* only the text and its terminator are written into the caller's buffer; one byte
           a character */
        std::string field(size + 1, '\0');
        const size_t n = qxData_wideToCp1252Field(field.data(), field.size(), value.c_str());
        std::memcpy(buffer, field.data(), n + 1);
        // The buffer is already filled when the cut is reported.
        if (value.size() > size)
            return qxConfig_valueCut(nameOf(wideName.c_str()).c_str(), value.size(), size);
    }
    return QX_SUCCESS;
}

int qxConfig_getStringExt(const TChar* name, TChar* buffer, size_t size, const TChar* quotes)
{
    // Without a buffer there is no token to return, so this becomes the plain check that the
    // variable can be read.
    if (!buffer)
        return qxConfig_getString(name, nullptr, size);
    if (!name)
        return QX_ERROR;
    /* the whole value: its blanks and quotes may be what makes it longer than size */
    WString wide;
    if (expandedValueOf(name, wide) != SUCCESS)
        return QX_ERROR;
#if QX_WIDE_TEXT
    const std::wstring& value = wide;
#else
    const std::string value = AString(wide.c_str()).c_str();
#endif
    // The token is taken from the value, so it gets room for the whole value whatever size the
    // caller gave.
    std::basic_string<TChar> token(value.size() + 1, 0);
    qxStringToken_getTToken(token.data(), value.c_str(), TEXT(" \t"), TEXT(" \t"), quotes, nullptr, nullptr);
    // What has to fit is the token, not the value: a token of 5 characters fits size 5 even if
    // blanks around it made the value longer. The terminator goes to buffer[n], so the buffer
    // needs size + 1 characters.
    const size_t length = qxTChar_strlen(token.c_str());
    const size_t n = length < size ? length : size;
    std::memcpy(buffer, token.c_str(), n * sizeof(TChar));
    buffer[n] = 0;
    return n == length ? QX_SUCCESS : qxConfig_valueCut(name, length, size);
}

int qxConfig_getStringDynamicP(TChar** growing, const TChar* name)
{
    if (!growing || !name)
        return QX_ERROR;
    WString value;
    // The definition is handed on as stored, with its macros unexpanded. A failed read returns the
    // host's own status and leaves the growing string alone.
    StatusInt st = rawValueOf(name, &value);
    if (st != SUCCESS)
        return st;
#if QX_WIDE_TEXT
    return qxStringDynamic_add(growing, value.c_str());
#else
    AString a(value.c_str());
    return qxStringDynamic_add(growing, a.c_str());
#endif
}

int qxConfig_getAndExpandN(TChar* buffer, const TChar* name, size_t size)
{
    if (!buffer || !name)
        return QX_ERROR;
    WString raw, value;
    // name must be a variable here: unlike qxConfig_getString, an expression holding macros is not
    // accepted in its place, because the text goes to the store unexamined.
    StatusInt st = rawValueOf(name, &raw);
    if (st == SUCCESS)
        st = msMacro_expandMacroExpression(&value, raw.c_str(), 1);
    if (st != SUCCESS)
    {
        buffer[0] = 0;
        return st;
    }
    // A value longer than size is shortened and the result is still QX_SUCCESS; callers who must
    // know about a cut use qxConfig_getString.
    copyOut(buffer, size, value);
    return QX_SUCCESS;
}

int qxConfig_getCfgVar(TChar* buffer, const TChar* name, size_t size)
{
    if (!buffer || !name)
        return QX_ERROR;
    WString value;
    StatusInt st = rawValueOf(name, &value);
    // On failure the buffer keeps its former content, whereas qxConfig_getAndExpandN empties it.
    // Macros stay as written.
    if (st == SUCCESS)
        copyOut(buffer, size, value);
    return st;
}

// Reads the configuration store, not the process environment; qxConfig_getEnvP does the latter.
int qxConfig_getEnv(TChar* buffer, const TChar* name, size_t size) { return qxConfig_getCfgVar(buffer, name, size); }

// The pointer refers to the C runtime's own environment: it must not be freed or written to, and a
// later change of the environment can invalidate it.
const TChar* qxConfig_getEnvP(const TChar* name)
{
    if (!name)
        return nullptr;
#if QX_WIDE_TEXT
    return _wgetenv(name);
#else
    return std::getenv(name);
#endif
}

bool qxConfig_exists(const TChar* name)
{
    if (!name)
        return false;
    // Only the status matters, and nothing is expanded, so a variable whose macros cannot be
    // resolved still exists.
    return rawValueOf(name, static_cast<WString*>(nullptr)) == SUCCESS;
}

/* The expanded value for a typed read: false for a missing argument or an undefined name. */
static bool typedValue(const TChar* name, const void* target, WString& value)
{
    // The typed readers return before writing when this is false, so their outputs keep the
    // caller's earlier value.
    return name && target && expandedValueOf(name, value) == SUCCESS;
}

// False just for a value beginning with "0"; an empty value is true, and so are "no" and "false".
// qxConfig_getSwitch reads words instead, so the two disagree on such values.
int qxConfig_getBoolean(const TChar* name, bool* value)
{
    WString v;
    if (!typedValue(name, value, v))
        return QX_ERROR;
    *value = v.empty() || v[0] != L'0';
    return QX_SUCCESS;
}

int qxConfig_getSwitch(const TChar* name, bool* value)
{
    WString v;
    if (!typedValue(name, value, v))
        return QX_ERROR;
    // For " Yes " first is 1 and last is 3, which leaves "Yes". A blank or empty value finds no
    // position, and the empty word matches nothing below, so it reads as false.
    const size_t first = v.find_first_not_of(L" \t");
    const size_t last = v.find_last_not_of(L" \t");
    const WString word = first == WString::npos ? WString() : v.substr(first, last - first + 1);
    *value = false;
    // These four words, in any case, switch on; everything else, "2" included, is off and still a
    // successful read.
    for (const WChar* on : {L"1", L"true", L"yes", L"on"})
        if (_wcsicmp(word.c_str(), on) == 0)
            *value = true;
    return QX_SUCCESS;
}

// Parsing stops at the first character that is no digit: "12abc" gives 12, and "abc" gives 0 with
// QX_SUCCESS. The number is read in 64 bits and then clamped, so "5000000000" becomes 2147483647
// instead of wrapping.
int qxConfig_getInteger(const TChar* name, int* value)
{
    WString v;
    if (!typedValue(name, value, v))
        return QX_ERROR;
    const WChar* digits = v.c_str();
    WChar quoted[64];
    if (v[0] == L'"')
    {
        // Emptied first so that a token that yields nothing parses as 0; the limit of 63 leaves
        // the last of the 64 characters for the terminator.
        quoted[0] = 0;
        qxStringToken_getCSV(quoted, v.c_str(), L" \t", L" \t", nullptr, nullptr, nullptr, L"\"", 63);
        digits = quoted;
    }
    /* atol: 32 bits, saturated */
    long long n = std::wcstoll(digits, nullptr, 10);
    *value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return QX_SUCCESS;
}

// An undefined variable gives the default together with QX_ERROR, so a caller content with the
// default may ignore the result. The default does not cover a defined value that is no number:
// that reads as 0. With a null argument nothing is written.
int qxConfig_getDoubleWithDefault(const TChar* name, double* value, double defaultValue)
{
    if (!name || !value)
        return QX_ERROR;
    WString v;
    if (expandedValueOf(name, v) != SUCCESS)
    {
        *value = defaultValue;
        return QX_ERROR;
    }
    *value = std::wcstod(v.c_str(), nullptr);
    return QX_SUCCESS;
}

int qxConfig_getCfgVarLevel(int* level, const TChar* name)
{
    if (!level || !name)
        return QX_ERROR;
    Wide w(name);
    // The host writes to a local, so *level changes only on success.
    int found = 0;
    StatusInt st = mdlSystem_getCfgVarLevel(&found, w.p);
    if (st == SUCCESS)
        *level = found;
    return st;
}

const TChar* qxConfig_getConfigLevelName(int level)
{
    // One buffer serves all calls: the next call overwrites the name returned before, so a caller
    // needing two names must copy the first. It must not be freed.
    static TChar name[32];
    const TChar* text;
    switch (level)
    {
    case -2: text = TEXT("Predefined"); break;
    case -1: text = TEXT("System Environment"); break;
    case 0: text = TEXT("System"); break;
    case 1: text = TEXT("Application"); break;
    case 2: text = TEXT("Organisation"); break;
    case 3: text = TEXT("WorkSpace"); break;
    case 4: text = TEXT("WorkSet"); break;
    case 5: text = TEXT("Role"); break;
    case 6: text = TEXT("User"); break;
    default: text = TEXT("Unknown"); break;
    }
    qxTChar_copyN(name, text, 31);
    return name;
}

/*----------------------------------------------------------------------------------
  Expansion
----------------------------------------------------------------------------------*/
bool qxConfig_stringHasMacro(const TChar* text) { return hasMacro(text); }

// *expanded is cleared before the expansion, so after a failure it is null and not an old pointer.
// On success the caller owns the text and releases it with qxConfig_free.
int qxConfig_expand(TChar** expanded, const TChar* expression)
{
    if (!expanded || !expression)
        return QX_ERROR;
    *expanded = nullptr;
    WString value;
    StatusInt st = hostExpand(expression, value);
    if (st != SUCCESS)
        return st;
    *expanded = heapCopy(value);
    return *expanded ? QX_SUCCESS : QX_ERROR;
}

// The buffer needs size + 1 characters. A failed expansion empties it and returns the host's
// status; a result longer than size is cut and still counts as success.
template <class Ch>
static int expandInto(Ch* buffer, const Ch* expression, size_t size)
{
    if (!buffer || !expression)
        return QX_ERROR;
    WString value;
    StatusInt st = hostExpand(expression, value);
    if (st != SUCCESS)
    {
        buffer[0] = 0;
        return st;
    }
    copyOut(buffer, size, value);
    return QX_SUCCESS;
}

int qxConfig_expandN(TChar* buffer, const TChar* expression, size_t size) { return expandInto(buffer, expression, size); }
/* Windows-1252 both ways, as qxConfig_getStringA */
int qxConfig_expandNA(char* buffer, const char* expression, size_t size)
{
    if (!buffer || !expression)
        return QX_ERROR;
    const size_t bytes = std::strlen(expression);
    // Converted by hand and not through Wide, which would use the host's code page; the extra
    // character is room for the terminator.
    std::wstring wide(bytes + 1, L'\0');
    wide.resize(qxData_wideFromCp1252Field(wide.data(), wide.size(), expression, bytes));
    WString value;
    StatusInt st = hostExpand(wide.c_str(), value);
    if (st != SUCCESS)
    {
        buffer[0] = 0;
        return st;
    }
    /* only the text and its terminator are written into the caller's buffer */
    std::string field(size + 1, '\0');
    // field has size + 1 bytes, the most the caller's buffer has to hold; n leaves out the
    // terminator, hence n + 1 in the copy.
    const size_t n = qxData_wideToCp1252Field(field.data(), field.size(), value.c_str());
    std::memcpy(buffer, field.data(), n + 1);
    return QX_SUCCESS;
}

TChar* qxConfig_extExpandCfgVarNoFmt(const TChar* text, bool expandParentheses)
{
    if (!text)
        return nullptr;
    Wide w(text);
    WString value;
    // The host's expansion is all or nothing. When it fails, the replacement below resolves the
    // macros that are defined and leaves the others as written, so one undefined name does not
    // lose the rest.
    if (msMacro_expandMacroExpression(&value, w.p, expandParentheses ? 1 : 0) == SUCCESS)
        return heapCopy(value);
    // Braces go first, so a "$(" macro brought in by a brace value is still resolved by the second
    // pass: with X as "$(Y)" and Y as 1, "${X}" becomes "$(Y)" and then "1". A "${" brought in by
    // the second pass stays.
    std::wstring own = replaceDefined(w.p, L'{', L'}');
    if (expandParentheses)
        own = replaceDefined(own, L'(', L')');
    return heapCopy(own);
}

// size includes the terminator here, and a path is delivered whole or not at all: one of 10
// characters needs size 11, otherwise the buffer is emptied and the result is QX_ERROR.
int qxConfig_getSingleExpandedPath(TChar* buffer, size_t size, const TChar* path)
{
    if (!buffer || !path || size == 0)
        return QX_ERROR;
    const std::basic_string<TChar> given(path);   // the buffer may be the path itself
    if (!qxConfig_stringHasMacro(given.c_str()))
    {
        if (given.size() >= size)
        {
            buffer[0] = 0;
            return QX_ERROR;
        }
        std::memmove(buffer, given.c_str(), (given.size() + 1) * sizeof(TChar));
        return QX_SUCCESS;
    }
    // Undefined macros remain in the text, so success does not mean that the path is free of them.
    TChar* expanded = qxConfig_extExpandCfgVarNoFmt(given.c_str(), true);
    if (!expanded)
        return QX_ERROR;
    const size_t length = qxTChar_strlen(expanded);
    // The status is kept until after the release below, so the expanded text is freed whether it
    // fitted or not.
    const int    st = length < size ? QX_SUCCESS : QX_ERROR;
    if (st == QX_SUCCESS)
        std::memcpy(buffer, expanded, (length + 1) * sizeof(TChar));
    else
        buffer[0] = 0;
    qxConfig_free(expanded);
    return st;
}

/*----------------------------------------------------------------------------------
  Definition and workspace
----------------------------------------------------------------------------------*/
int qxConfig_defineCfgVar(const TChar* name, const TChar* value, int level)
{
    if (!name || !value)
        return QX_ERROR;
    // Both views must stay alive during the call, as they may own the converted text.
    Wide n(name), v(value);
    return mdlSystem_defineCfgVar(n.p, v.p, level);
}

int qxConfig_defineCfgVarW(const WChar* name, const WChar* value, int level)
{
    // Arguments go to the host as they are, null included, whereas qxConfig_defineCfgVar turns
    // null away.
    return mdlSystem_defineCfgVar(name, value, level);
}

int qxConfig_rewriteCfgVarFile(const TChar* file, const TChar* name, const TChar* value)
{
    // Null arguments stay null through Wide and reach the host that way.
    Wide f(file), n(name), v(value);
    return mdlSystem_rewriteCfgVarFile(f.p, n.p, v.p);
}

// Copies the expanded value of a configuration variable into the process environment under the
// same name, where qxConfig_getEnvP can find it.
int qxConfig_setEnvDir(const TChar* name)
{
    if (!name || !*name)
        return QX_ERROR;
    Wide w(name);
    WString value;
    if (expandedValue(w.p, value) != SUCCESS)
        return QX_ERROR;
    // A longer value is shortened to its first 512 characters without notice, which keeps the
    // entry within bounds for the fixed byte buffer below.
    if (value.size() > 512)
        value.resize(512);
    std::wstring entry = std::wstring(w.p) + L"=" + value;
    char bytes[1600];
    if (mdlCnv_convertUnicodeToMultibyte(entry.c_str(), -1, bytes, sizeof bytes) <= 0)
        return QX_ERROR;
    // The Windows runtime keeps its own copy of the entry, so the local buffer may go. An entry
    // with nothing after "=" removes the variable from the environment.
    return _putenv(bytes) == 0 ? QX_SUCCESS : QX_ERROR;
}

static int copyActiveName(TChar* buffer, size_t size, const WString& name)
{
    if (!buffer || size == 0)
        return QX_ERROR;
    // Emptied before the name is examined, so a missing name leaves an empty text beside the
    // QX_ERROR. size includes the terminator, and a name that does not fit is not shortened.
    buffer[0] = 0;
    if (name.empty())
        return QX_ERROR;
    return fitOut(buffer, size, name) ? QX_SUCCESS : QX_ERROR;
}

int qxConfig_getWorkspaceName(TChar* buffer, size_t size)
{
    // With a null buffer the workspace manager is not asked; copyActiveName then reports the
    // error.
    return copyActiveName(buffer, size, buffer ? MSWorkSpaceManager::GetManager().GetActiveWorkSpaceName() : WString());
}

int qxConfig_getWorkSetName(TChar* buffer, size_t size)
{
    return copyActiveName(buffer, size, buffer ? MSWorkSpaceManager::GetManager().GetActiveWorkSetName() : WString());
}

/* One output of qxConfig_getCurrentMSWorkspace: root and name, or the name alone. */
static int workspacePart(TChar* out, size_t size, const WChar* rootVar, const WChar* nameVar, bool fullPath)
{
    // A null output means that this part is not wanted, which is no failure.
    if (!out)
        return QX_SUCCESS;
    if (size == 0)
        return QX_ERROR;
    WString root, name;
    // The root is read just for full paths, so an undefined root does not matter when the name
    // alone is asked for.
    if ((fullPath && expandedValue(rootVar, root) != SUCCESS) || expandedValue(nameVar, name) != SUCCESS)
    {
        out[0] = 0;
        return QX_ERROR;
    }
    // Root and name are joined as they stand, with no separator put between them.
    return fitOut(out, size, fullPath ? root + name : name) ? QX_SUCCESS : QX_ERROR;
}

int qxConfig_getCurrentMSWorkspace(TChar* user, TChar* workset, TChar* userInterface, size_t size, bool fullPaths)
{
    // All three parts are tried even after one has failed, so the outputs that can be read are
    // filled although the result is QX_ERROR; a part that failed is left empty when size is above
    // 0.
    int st = workspacePart(user, size, L"_USTN_USER", L"_USTN_USERNAME", fullPaths);
    if (workspacePart(workset, size, L"_USTN_WORKSETROOT", L"_USTN_WORKSETNAME", fullPaths) != QX_SUCCESS)
        st = QX_ERROR;
    if (workspacePart(userInterface, size, L"_USTN_USERINT", L"_USTN_USERINTNAME", fullPaths) != QX_SUCCESS)
        st = QX_ERROR;
    return st;
}

// For texts made by heapCopy or qxTChar_strdup in the functions above; the results of
// qxConfig_getEnvP and qxConfig_getConfigLevelName must not come here. Null is accepted.
void qxConfig_free(TChar* text)
{
    if (text)
        dlmSystem_mdlFree(text);
}
