/* Configuration variables with levels and locks, macro expansion, and the rewriting of
   one definition line of a configuration file. Level -1 is the process environment. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include "host/testing.h"
#include "configPredefined.h"
#include "hostUtil.h"
#include "msConfiguration.h"

extern char** environ;

namespace {

struct Variable
{
    std::map<int, std::wstring> definitions;   /* level -> raw value */
    bool                        locked = false;
};

std::map<std::wstring, Variable>& store()
{
    static std::map<std::wstring, Variable> variables;
    return variables;
}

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
    if (locked)
        *locked = var && var->locked;
    if (var && !var->definitions.empty())
    {
        auto top = var->definitions.rbegin();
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
    Variable& var = store()[name];
    if (var.locked)
        return MDLERR_CFGVARLOCKED;
    if (level == CFGVAR_LEVEL_SysEnv)
    {
        if (setenv(hostUtil::toUtf8(name).c_str(), hostUtil::toUtf8(value).c_str(), 1) != 0)
            return MDLERR_BADARG;
        return SUCCESS;
    }
    var.definitions[level] = value;
    return SUCCESS;
}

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
    if (st == SUCCESS)
        *expanded = out;
    return st;
}

/* A definition line is "NAME op value" with op one of = > < : and optional blanks. */
static bool definesName(const std::string& line, const std::string& name, std::string* op)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, name.size(), name) != 0)
        return false;
    size_t j = line.find_first_not_of(" \t", i + name.size());
    if (j == std::string::npos || std::string("=><:").find(line[j]) == std::string::npos)
        return false;
    *op = line.substr(j, 1);
    return true;
}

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
        if (!out.empty() && out.back() != '\n')
            out += "\n";
        out += uname + " = " + newValue + "\n";
    }
    /* write beside the file and rename, so a failed write leaves the old file whole */
    std::string temp = path + ".qmtmp";
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o || !(o << out) || !o.flush())
        {
            std::remove(temp.c_str());
            return MDLERR_ACCESSVIOLATION;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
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
    std::set<std::wstring> names;
    for (auto& [name, var] : store())
        if (!var.definitions.empty())
            names.insert(name);
    for (char** e = environ; e && *e; ++e)
    {
        const char* eq = std::strchr(*e, '=');
        if (eq && eq != *e)
            names.insert(hostUtil::fromUtf8(std::string(*e, static_cast<size_t>(eq - *e))));
    }
    hostConfig::addPredefinedNames(names);
    for (const std::wstring& name : names)
    {
        std::wstring value;
        int level = 0;
        bool locked = false;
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
    if (name && *name)
        store()[name].locked = false;
    StatusInt st = mdlSystem_defineCfgVar(name, value, level);
    if (st == SUCCESS && locked)
        store()[name].locked = true;
    return st;
}

void lockCfgVar(const MSWChar* name, bool locked)
{
    if (name && *name)
        store()[name].locked = locked;
}

void resetCfgVars()
{
    store().clear();
}

} // namespace hostTesting
