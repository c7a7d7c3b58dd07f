/* The Feature Table Manager's key-ins. */
#include "cmdFtm.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "conformEngine.h"
#include "draftFeature.h"
#include "featureTables.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxStringAsList.h"
#include "reportDialog.h"

Int32 ftmEditMode;

namespace {

/* the key-in's text argument as the stored 8-bit names hold it */
std::string argumentA(const MSWChar* unparsed)
{
    if (!unparsed || !*unparsed)
        return {};
    std::string out(4 * std::wcslen(unparsed) + 1, '\0');
    qxData_wideToCp1252Field(out.data(), out.size(), unparsed);
    return out.c_str();
}

std::wstring loginDatabase() { return fileDict_wideName(gSettings.login.cDatabaseNameA); }
std::wstring loginDiscipline() { return fileDict_wideName(gSettings.login.Discipline); }

char*        loadedNames() { return gSettings.dialog.feature.cLastShortNameListA; }
const size_t kLoadedNamesSize = sizeof gSettings.dialog.feature.cLastShortNameListA;

/* Puts the names of previous back after a failed choice, each once. */
void restoreLoadedNames(const std::string& previous)
{
    std::string names = loadedNames();
    size_t start = 0;
    while (start <= previous.size())
    {
        size_t comma = previous.find(',', start);
        if (comma == std::string::npos)
            comma = previous.size();
        std::string name = previous.substr(start, comma - start);
        start = comma + 1;
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name.empty() || qxStringAsList_isMemberA(names.c_str(), name.c_str(), ",", " \t", true))
            continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    std::snprintf(loadedNames(), kLoadedNamesSize, "%s", names.c_str());
}

/* Loads by name, or through the gate; the load's status. */
int loadTables(const std::string& names)
{
    int status;
    if (!names.empty())
    {
        status = featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, names.c_str(),
                                                  loginDatabase().c_str(), loginDiscipline().c_str(), 0, false);
        if (status == QX_SUCCESS)
            std::snprintf(loadedNames(), kLoadedNamesSize, "%s", names.c_str());
    }
    else
    {
        const bool        kept = gSettings.tableList != nullptr;
        const std::string previous = kept ? loadedNames() : "";
        status = ftm_checkFeatureTable(nullptr, false, false, true, true, 0, 1, true, false);
        if (status != QX_SUCCESS && kept)
            restoreLoadedNames(previous);
    }
    featureTable_initialise();
    conform_initialise(loadedNames());
    draft_initialise();
    reportDialog_initialise(true);
    return status;
}

} // namespace

void cmd_quillmarsh_ftm_load(const MSWChar* unparsed)
{
    loadTables(argumentA(unparsed));
}
