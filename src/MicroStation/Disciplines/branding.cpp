/* Loading the brand of the active model. */
#include "branding.h"
#include <string>
#include <vector>
#include "dgnData.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxTChar.h"
#include "standard.h"
#include "users.h"

namespace {

/* The brand texts as read; freed with the host's heap. */
struct Brand
{
    WChar* standard = nullptr;
    WChar* discipline = nullptr;
    WChar* database = nullptr;
    ~Brand()
    {
        dlmSystem_mdlFree(standard);
        dlmSystem_mdlFree(discipline);
        dlmSystem_mdlFree(database);
    }
    static std::wstring text(const WChar* value) { return value ? value : L""; }
};

template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    WChar wide[Size];
    qxData_wideFromCp1252Field(wide, Size, field, Size);
    return wide;
}

/* the field keeps at most limit characters */
template <size_t Size>
void toField(char (&field)[Size], const std::wstring& value, size_t limit)
{
    qxData_wideToCp1252Field(field, limit + 1 < Size ? limit + 1 : Size, value.c_str());
}

std::wstring fileDsnPath()
{
    const TChar* list = gSettings.config.cFileDsnDirP;
    if (!list)
        return L"";
    std::vector<WChar> wide(qxTChar_strlen(list) + 1);
    qxTChar_towcs(wide.data(), list, wide.size() - 1);
    return wide.data();
}

int connectDatabase(const std::wstring& name)
{
    const std::wstring path = fileDsnPath();
    return qxDB_attachDatabase(name.c_str(), path.c_str());
}

bool isFileDsn(const std::wstring& name)
{
    WChar found[MAXFILELENGTH];
    const std::wstring path = fileDsnPath();
    return qxDB_findFileDSN(found, name.c_str(), path.c_str()) == QX_SUCCESS;
}

/* loads the discipline for the logged-in user and makes it the login's */
int loadDiscipline(const std::wstring& name)
{
    int status = disciplines_load(name.c_str(), &gSettings.currentUser);
    if (status == QX_SUCCESS)
    {
        toField(gSettings.login.Discipline, name, 127);
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    }
    return status;
}

void showNotAvailable(std::wstring text)
{
    const UInt32 rights = gSettings.currentUser.iRights;
    text += L"\n\nPlease check you are in the correct Standard and Discipline for this model.";
    if (rights & USERS_RIGHT_ModifyBranding)
        text += L"\n\nYou may wish to either unbrand or rebrand this model with a different set of tables.";
    if (rights & USERS_RIGHT_Administrator)
        text += L"\n\nAs an administrator, you can also remap branding from one standard to another when a "
                L"standard, discipline or table name has changed. See the configuration variable "
                L"'_QUILLMARSH_BRANDING_RENAME_TABLES' for more information.\n\n";
    std::vector<TChar> message(text.size() * 4 + 1);
    qxTChar_fromwcs(message.data(), text.c_str(), message.size() - 1);
    errorMsg_logMessage(message.data(), (rights & USERS_RIGHT_Administrator) ? MSGBOX_OK_119 : MSGBOX_OK_97,
                        MSGBOX_ICON_WARNING, true);
}

} // namespace

int branding_loadFromModel(DgnModelRefP /*model*/, bool /*option*/, bool renameTables, bool showMessages,
                           bool* notAvailable)
{
    if (notAvailable)
        *notAvailable = false;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    const bool loggedIn = loginDialog_loggedIn();
    std::wstring currentStandard, currentDatabase, currentDiscipline;
    if (loggedIn)
    {
        const TChar* rules = gSettings.config.cBrandingRenameTablesP;
        if (renameTables && rules && rules[0])
        {
            std::vector<WChar> wideRules(qxTChar_strlen(rules) + 1);
            qxTChar_towcs(wideRules.data(), rules, wideRules.size() - 1);
            branding_renameTables(wideRules.data(), fromField(login.Discipline).c_str());
        }
        currentStandard = fromField(login.cStandardA);
        currentDatabase = fromField(login.cDatabaseNameA);
        currentDiscipline = fromField(login.Discipline);
        if (currentDatabase.empty())
        {
            toField(login.cDatabaseNameA, currentDiscipline, sizeof login.cDatabaseNameA - 1);
            currentDatabase = currentDiscipline;
        }
        if (currentDiscipline.empty())
            currentDiscipline = currentDatabase;
    }
    const bool databaseLogin = loggedIn && login.Type == STORAGE_MODE_DATABASE && !qxDB_isConnected();

    Brand brand;
    if (dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), &brand.standard, &brand.discipline, &brand.database,
                                      nullptr, nullptr, nullptr, nullptr, nullptr) != QX_SUCCESS)
    {
        if (databaseLogin)
            connectDatabase(currentDatabase.empty() ? currentDiscipline : currentDatabase);
        return QX_SUCCESS;
    }
    const std::wstring standard = Brand::text(brand.standard);
    const std::wstring discipline = Brand::text(brand.discipline);
    const std::wstring database = Brand::text(brand.database);
    if (databaseLogin)
        connectDatabase(database.empty() ? discipline : database);
    if (gSettings.config.bBrandingDisableAutoload)
        return QX_SUCCESS;

    int status = QX_SUCCESS;
    bool standardMissing = false;
    if (!standard.empty() && standard != currentStandard)
    {
        if (standard_dirExists(standard.c_str()))
            standard_setActive(standard.c_str());
        else
            standardMissing = true;
    }

    bool disciplineResolved = discipline == currentDiscipline;
    bool disciplineFailed = false;
    if (!discipline.empty() && !disciplineResolved && disciplineFile_dirExists(discipline.c_str()))
    {
        disciplineResolved = true;
        status = loadDiscipline(discipline);
        disciplineFailed = status != QX_SUCCESS;
    }
    const bool disciplineMissing = !discipline.empty() && !disciplineResolved;

    bool databaseMissing = false;
    if (loggedIn && !disciplineResolved && !database.empty() && database != currentDatabase &&
        database != currentDiscipline)
    {
        /* a brand's database may name a native discipline of the same name */
        if (!isFileDsn(database) && disciplineFile_dirExists(database.c_str()))
        {
            status = loadDiscipline(database);
            databaseMissing = status != QX_SUCCESS;
        }
        else
        {
            status = connectDatabase(database);
            if (status == QX_SUCCESS)
            {
                login.Type = STORAGE_MODE_DATABASE;
                toField(login.cDatabaseNameA, database, sizeof login.cDatabaseNameA - 1);
            }
            else
                databaseMissing = true;
        }
    }

    if (notAvailable)
        *notAvailable = standardMissing || disciplineMissing || disciplineFailed || databaseMissing;
    if (!showMessages || !loggedIn)
        return status;
    std::wstring text;
    auto addLine = [&](const wchar_t* format, const std::wstring& name) {
        if (!text.empty())
            text += L"\n";
        std::vector<WChar> line(name.size() + 256);
        std::swprintf(line.data(), line.size(), format, name.c_str());
        text += line.data();
        status = QX_SUCCESS;
    };
    if (standardMissing)
        addLine(L"This model was branded with a standard named '%ls'.\nThis standard is not available.", standard);
    if (disciplineMissing)
        addLine(L"This model was branded with a discipline named '%ls'.\n"
                L"This discipline is not available in the current standard.",
                discipline);
    else if (databaseMissing)
        addLine(L"This model was branded with a database named '%ls'.\n"
                L"This database is not available in the current standard.",
                database);
    if (!text.empty())
        showNotAvailable(text);
    return status;
}

int branding_renameTables(const wchar_t* /*rules*/, const wchar_t* /*currentDiscipline*/)
{
    mainUtility_logNotAvailable(TEXT("branding_renameTables"));
    return QX_ERROR;
}
