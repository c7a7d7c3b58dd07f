/* Configuration variables with levels and locks, macro expansion, and the rewriting of
   one definition line of a configuration file. Level -1 is the process environment. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "host/testing.h"
#include "configPredefined.h"
#include "fault.h"
#include "hostUtil.h"
#include "msConfiguration.h"

// POSIX leaves this declaration to the program; IterateThroughVariables walks the array.
extern char** environ;

namespace {

struct Variable
{
    // Ordered by level, so the last entry is the one in effect. It may be empty, as when a name is
    // locked before it is defined; such a variable counts as undefined.
    std::map<int, std::wstring> definitions;   /* level -> raw value */
    bool                        locked = false;
};

std::map<std::wstring, Variable>& store()
{
    // Built on first use, so start-up code in other files can define variables whatever the order
    // of initialization.
    static std::map<std::wstring, Variable> variables;
    return variables;
}

// A null value only asks whether the name exists. A variable set to an empty string does exist.
bool environmentValue(const MSWChar* name, std::wstring* value)
{
    const char* v = std::getenv(hostUtil::toUtf8(name).c_str());
    if (!v)
        return false;
    if (value)
        *value = hostUtil::fromUtf8(v);
    return true;
}

/* The definition in effect: the highest level, the environment counting as level -1. */
bool lookup(const MSWChar* name, std::wstring* value, int* level, bool* locked)
{
    if (!name || !*name)
        return false;
    auto it = store().find(name);
    const Variable* var = it == store().end() ? nullptr : &it->second;
    // The lock is reported before any definition is looked for, so a name that is locked but
    // undefined still shows as locked.
    if (locked)
        *locked = var && var->locked;
    if (var && !var->definitions.empty())
    {
        auto top = var->definitions.rbegin();
        // A stored definition above the environment's level wins outright. One below it gives way
        // when the environment has the same name, and control falls through to the environment
        // test.
        if (top->first > CFGVAR_LEVEL_SysEnv || !environmentValue(name, nullptr))
        {
            if (value)
                *value = top->second;
            if (level)
                *level = top->first;
            return true;
        }
    }
    if (environmentValue(name, value))
    {
        if (level)
            *level = CFGVAR_LEVEL_SysEnv;
        return true;
    }
    /* the host's own variables (MSDIR), under everything else */
    if (hostConfig::predefinedValue(name, value))
    {
        if (level)
            *level = CFGVAR_LEVEL_Predefined;
        return true;
    }
    return false;
}

// Appends text to out with each reference replaced by its value, itself expanded. With A = "${B}"
// and B = "c", "${A}/x" gives "c/x". An undefined name adds nothing, and a reference that is never
// closed is copied as it stands. $(NAME) is recognized only when parens is set.
StatusInt expand(std::wstring& out, const std::wstring& text, bool parens, int depth)
{
    if (depth > 32)
        return MDLERR_BADMACRO;   /* a definition that refers to itself */
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == L'$' && i + 1 < text.size() && (text[i + 1] == L'{' || (parens && text[i + 1] == L'(')))
        {
            MSWChar closer = text[i + 1] == L'{' ? L'}' : L')';
            // The name ends at the first closer, so a reference cannot be nested inside a name.
            size_t end = text.find(closer, i + 2);
            if (end != std::wstring::npos)
            {
                std::wstring name = text.substr(i + 2, end - i - 2);
                std::wstring value;
                if (lookup(name.c_str(), &value, nullptr, nullptr))
                {
                    StatusInt st = expand(out, value, parens, depth + 1);
                    if (st != SUCCESS)
                        return st;
                }
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return SUCCESS;
}

} // namespace

// The value comes back raw, with its references unexpanded. A null value makes this a test for
// existence.
StatusInt mdlSystem_getCfgVar(WString* value, const MSWChar* name)
{
    std::wstring v;
    if (!lookup(name, &v, nullptr, nullptr))
        return MDLERR_NOSUCHVARIABLE;
    if (value)
        *value = v;
    return SUCCESS;
}

StatusInt mdlSystem_defineCfgVar(const MSWChar* name, const MSWChar* value, int level)
{
    if (!name || !*name || !value || level < CFGVAR_LEVEL_Predefined || level > CFGVAR_LEVEL_User)
        return MDLERR_BADARG;
    // The entry is created before the level is looked at. For an environment definition it may
    // stay without definitions, which lookup treats as undefined. A lock covers all levels, the
    // environment included.
    Variable& var = store()[name];
    if (var.locked)
        return MDLERR_CFGVARLOCKED;
    if (level == CFGVAR_LEVEL_SysEnv)
    {
        // This level lives in the process environment and not in the store, so child processes can
        // inherit it.
        if (setenv(hostUtil::toUtf8(name).c_str(), hostUtil::toUtf8(value).c_str(), 1) != 0)
            return MDLERR_BADARG;
        return SUCCESS;
    }
    var.definitions[level] = value;
    return SUCCESS;
}

// Removes the stored definitions of all levels at once. The environment and the host's own values
// are untouched, so the name may still have a value afterwards; a name defined only there returns
// MDLERR_NOSUCHVARIABLE.
StatusInt mdlSystem_deleteCfgVar(const MSWChar* name)
{
    if (!name || !*name)
        return MDLERR_BADARG;
    auto it = store().find(name);
    if (it == store().end() || it->second.definitions.empty())
        return MDLERR_NOSUCHVARIABLE;
    if (it->second.locked)
        return MDLERR_CFGVARLOCKED;
    store().erase(it);
    return SUCCESS;
}

bool mdlSystem_isCfgVarLocked(const MSWChar* name)
{
    bool locked = false;
    lookup(name, nullptr, nullptr, &locked);
    return locked;
}

StatusInt mdlSystem_getCfgVarLevel(int* level, const MSWChar* name)
{
    int l = 0;
    if (!lookup(name, nullptr, &l, nullptr))
        return MDLERR_NOSUCHVARIABLE;
    if (level)
        *level = l;
    return SUCCESS;
}

StatusInt msMacro_expandMacroExpression(WString* expanded, const MSWChar* expression, int flag)
{
    if (!expanded || !expression)
        return MDLERR_BADARG;
    std::wstring out;
    StatusInt st = expand(out, expression, flag != 0, 0);
    // After an error the caller's string keeps its old content, not a half-expanded one.
    if (st == SUCCESS)
        *expanded = out;
    return st;
}

namespace {

std::wstring trimmed(const std::wstring& text)
{
    size_t b = text.find_first_not_of(L" \t");
    if (b == std::wstring::npos)
        return L"";
    size_t e = text.find_last_not_of(L" \t");
    return text.substr(b, e - b + 1);
}

// Names are plain ASCII whatever the locale.
bool isNameChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Declared ahead because %include leads from a directive back to a whole file.
StatusInt processFile(const std::wstring& file, int level, int depth);

/* One directive line (after '%'); skipping tells whether an %ifdef branch is off. */
StatusInt processDirective(const std::wstring& line, int level, int depth, std::vector<bool>& skipping)
{
    size_t space = line.find_first_of(L" \t");
    std::wstring word = line.substr(0, space);
    std::wstring arg = space == std::wstring::npos ? L"" : trimmed(line.substr(space));
    // skipping holds one entry for each open %ifdef or %ifndef, true while its current branch is
    // off. The last entry alone decides, because an inner block inherits the outer one's off
    // state.
    bool off = !skipping.empty() && skipping.back();
    if (word == L"ifdef" || word == L"ifndef")
    {
        if (arg.empty())
            return MDLERR_BADARG;
        bool defined = lookup(arg.c_str(), nullptr, nullptr, nullptr);
        // For a defined name %ifdef pushes false and its lines count, while %ifndef pushes true.
        // Inside a branch that is off, the new entry is true either way.
        skipping.push_back(off || (word == L"ifdef") != defined);
        return SUCCESS;
    }
    if (word == L"else" || word == L"endif")
    {
        if (skipping.empty())
            return MDLERR_BADARG;
        // %else must not switch on a block whose outer branch is off: with {true, true} the last
        // entry stays true, while with {false, true} it becomes false.
        bool outerOff = skipping.size() > 1 && skipping[skipping.size() - 2];
        if (word == L"else")
            skipping.back() = outerOff || !skipping.back();
        else
            skipping.pop_back();
        return SUCCESS;
    }
    // Conditionals were handled above even in skipped text, to keep each %endif paired with its
    // opening. The other directives are ignored there, unknown ones included.
    if (off)
        return SUCCESS;
    if (word == L"include")
    {
        std::wstring path;
        StatusInt st = expand(path, arg, true, 0);
        if (st != SUCCESS)
            return st;
        // The included file defines at the same level but starts with its own skipping list, so a
        // conditional cannot begin in one file and end in another.
        return path.empty() ? MDLERR_BADARG : processFile(path, level, depth + 1);
    }
    if (word == L"undef")
    {
        StatusInt st = mdlSystem_deleteCfgVar(arg.c_str());
        // Removing what is not defined is no error, but a locked variable stops the file.
        return st == MDLERR_NOSUCHVARIABLE ? SUCCESS : st;
    }
    if (word == L"lock")
    {
        if (arg.empty())
            return MDLERR_BADARG;
        // Works on a name not yet defined too. A later definition of it, at any level, then fails
        // and ends the processing.
        store()[arg].locked = true;
        return SUCCESS;
    }
    return MDLERR_BADARG;
}

StatusInt processLine(const std::wstring& raw, int level, int depth, std::vector<bool>& skipping)
{
    std::wstring line = raw;
    // A '#' starts a comment wherever it stands, so a value cannot contain one.
    size_t hash = line.find(L'#');
    if (hash != std::wstring::npos)
        line.erase(hash);
    line = trimmed(line);
    if (line.empty())
        return SUCCESS;
    // Directives come before the skip test, since a branch that is off can end only if its %else
    // or %endif is seen.
    if (line[0] == L'%')
        return processDirective(line.substr(1), level, depth, skipping);
    if (!skipping.empty() && skipping.back())
        return SUCCESS;
    size_t n = 0;
    while (n < line.size() && isNameChar(line[n]))
        ++n;
    // In "A_B > x" the name takes 3 characters and the operator is found at index 4. The blanks
    // may be absent.
    size_t opAt = line.find_first_not_of(L" \t", n);
    if (n == 0 || opAt == std::wstring::npos || std::wstring(L"=><:").find(line[opAt]) == std::wstring::npos)
        return MDLERR_BADARG;
    std::wstring name = line.substr(0, n), value = trimmed(line.substr(opAt + 1));
    std::wstring current;
    // The current value is the one in effect from any level, the environment included, while the
    // result is stored at this file's level. Appending can thus copy a lower level's text into the
    // new definition.
    bool defined = lookup(name.c_str(), &current, nullptr, nullptr);
    switch (line[opAt])
    {
    // ':' gives a default only: an existing definition stays, even an empty one.
    case L':':
        if (defined)
            return SUCCESS;
        break;
    // With the current value "a", "NAME > b" stores "a;b" and "NAME < b" stores "b;a". An empty
    // current value adds no separator.
    case L'>':
        if (defined && !current.empty())
            value = current + L";" + value;
        break;
    case L'<':
        if (defined && !current.empty())
            value = value + L";" + current;
        break;
    default:
        break;
    }
    // The value is stored with its references intact, so they follow later changes to the
    // variables they name.
    return mdlSystem_defineCfgVar(name.c_str(), value.c_str(), level);
}

// Stops at the first line that fails and returns its status; definitions made by earlier lines
// stay in effect.
StatusInt processFile(const std::wstring& file, int level, int depth)
{
    if (depth > 16)
        return MDLERR_BADARG;   /* a file that includes itself */
    std::string path = hostUtil::nativePath(file);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return MDLERR_NOSUCHFILE;
    std::ifstream in(path, std::ios::binary);
    // A folder passes the stat above and may even open as a stream, so the file type is tested as
    // well.
    if (!S_ISREG(info.st_mode) || !in)
        return MDLERR_ACCESSVIOLATION;
    std::string text;
    std::vector<bool> skipping;
    while (std::getline(in, text))
    {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        StatusInt st = processLine(hostUtil::fromUtf8(text), level, depth, skipping);
        if (st != SUCCESS)
            return st;
    }
    return skipping.empty() ? SUCCESS : MDLERR_BADARG;   /* an %ifdef left open */
}

} // namespace

StatusInt mdlSystem_processCfgVarFile(const MSWChar* file, int level)
{
    // Files cannot define at the environment's level or at the predefined one.
    if (!file || !*file || level < CFGVAR_LEVEL_System || level > CFGVAR_LEVEL_User)
        return MDLERR_BADARG;
    return processFile(file, level, 0);
}

/* A definition line is "NAME op value" with op one of = > < : and optional blanks. */
static bool definesName(const std::string& line, const std::string& name, std::string* op)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, name.size(), name) != 0)
        return false;
    // The next non-blank after the name must be an operator. That keeps "A" from matching the line
    // "AB = 1", where the next character is 'B'.
    size_t j = line.find_first_not_of(" \t", i + name.size());
    if (j == std::string::npos || std::string("=><:").find(line[j]) == std::string::npos)
        return false;
    *op = line.substr(j, 1);
    return true;
}

// Replaces the first definition of the name, keeping its operator, or appends one with "=" when
// there is none. Anything else on the replaced line, such as a trailing comment, goes; the other
// lines keep their bytes. Only the file changes, not the variables in the store.
StatusInt mdlSystem_rewriteCfgVarFile(const MSWChar* file, const MSWChar* name, const MSWChar* value)
{
    if (!file || !*file || !name || !*name || !value)
        return MDLERR_BADARG;
    std::string path = hostUtil::nativePath(file);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return MDLERR_NOSUCHFILE;
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    std::string content = buffer.str(), out, uname = hostUtil::toUtf8(name);
    std::string newValue = hostUtil::toUtf8(value);
    bool done = false;
    size_t pos = 0;
    while (pos < content.size())
    {
        size_t eol = content.find('\n', pos);
        std::string line = content.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        // Each line keeps its own ending, so files with CR LF or mixed endings stay as they were,
        // and a last line without an ending gains none here.
        std::string ending = eol == std::string::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
            ending = "\r" + ending;
        }
        std::string op;
        if (!done && definesName(line, uname, &op))
        {
            line = uname + " " + op + " " + newValue;
            done = true;
        }
        out += line + ending;
        pos = eol == std::string::npos ? content.size() : eol + 1;
    }
    if (!done)
    {
        // Without this the new definition would be joined to an unfinished last line.
        if (!out.empty() && out.back() != '\n')
            out += "\n";
        out += uname + " = " + newValue + "\n";
    }
    /* write beside the file and rename, so a failed write leaves the old file whole */
    std::string temp = path + ".qmtmp";
    {
        if (hostFault::check(hostFault::Create, temp))
            return MDLERR_ACCESSVIOLATION;
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        // The flush brings out a write error still hidden in the buffer while the old file is
        // untouched and the temporary one can be dropped.
        if (!o || !(o << out) || hostFault::check(hostFault::Write, temp) || !o.flush())
        {
            std::remove(temp.c_str());
            return MDLERR_ACCESSVIOLATION;
        }
    }
    // The block above has closed the stream by now. The temporary file lies in the same folder, so
    // the rename stays within one directory and replaces the old file in one step.
    if ((hostFault::gArmed && hostFault::hit(hostFault::Rename, temp + " -> " + path)) ||
        std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return MDLERR_ACCESSVIOLATION;
    }
    return SUCCESS;
}

void ConfigurationManager::IterateThroughVariables(IConfigVariableIteratorDelegate* delegate)
{
    if (!delegate)
        return;
    // Names are collected before the first callback, so the delegate may define or delete
    // variables without upsetting the loop. The set also reports a name once when both the store
    // and the environment have it.
    std::set<std::wstring> names;
    for (auto& [name, var] : store())
        if (!var.definitions.empty())
            names.insert(name);
    for (char** e = environ; e && *e; ++e)
    {
        const char* eq = std::strchr(*e, '=');
        // Entries without a name before '=' are passed over.
        if (eq && eq != *e)
            names.insert(hostUtil::fromUtf8(std::string(*e, static_cast<size_t>(eq - *e))));
    }
    hostConfig::addPredefinedNames(names);
    for (const std::wstring& name : names)
    {
        std::wstring value;
        int level = 0;
        bool locked = false;
        // Looked up afresh at its turn, so a name that an earlier callback deleted is left out.
        if (lookup(name.c_str(), &value, &level, &locked))
            delegate->EachConfigVariable(name.c_str(), value.c_str(), static_cast<ConfigurationVariableLevel>(level), locked);
    }
}

MSWorkSpaceManager& MSWorkSpaceManager::GetManager()
{
    static MSWorkSpaceManager manager;
    return manager;
}

WString MSWorkSpaceManager::GetActiveWorkSpaceName() const
{
    WString v;
    // The status can be ignored: when the variable is undefined, v stays empty and is returned so.
    mdlSystem_getCfgVar(&v, L"_USTN_WORKSPACENAME");
    return v;
}

WString MSWorkSpaceManager::GetActiveWorkSetName() const
{
    WString v;
    mdlSystem_getCfgVar(&v, L"_USTN_WORKSETNAME");
    return v;
}

namespace hostTesting {

StatusInt defineCfgVar(const MSWChar* name, const MSWChar* value, int level, bool locked)
{
    // The lock is lifted first, so a locked variable can be defined again. It is put back only if
    // the caller asks for it and the definition succeeds.
    if (name && *name)
        store()[name].locked = false;
    StatusInt st = mdlSystem_defineCfgVar(name, value, level);
    if (st == SUCCESS && locked)
        store()[name].locked = true;
    return st;
}

void lockCfgVar(const MSWChar* name, bool locked)
{
    // Locking an unknown name creates an entry without definitions, which blocks later ones.
    if (name && *name)
        store()[name].locked = locked;
}

void resetCfgVars()
{
    // Drops stored definitions and locks; values written to the process environment remain.
    store().clear();
}

} // namespace hostTesting
