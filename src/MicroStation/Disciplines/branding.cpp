/* Loading the brand of the active model, and rewriting it by the rename rules. */
#include "branding.h"
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "comLog.h"
#include "dgnData.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "featureTables.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "standard.h"
#include "users.h"

namespace {

/* The brand texts as read; freed with the host's heap. */
struct Brand
{
    // Each pointer starts null and is filled by dgnData_readDisciplineFromDGN; the destructor
    // releases them on every way out of the function holding the Brand, so early returns need no
    // cleanup of their own.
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

// Size is deduced from the array itself, so a plain pointer does not compile here. One cp1252 byte
// becomes one wide character, so a buffer of Size elements is large enough.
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
    // The helper takes a capacity including the terminator, hence limit + 1, capped by the real
    // field size. A limit of 127 asks for 128 bytes; a smaller field gets its own size instead.
    qxData_wideToCp1252Field(field, limit + 1 < Size ? limit + 1 : Size, value.c_str());
}

// Yields an empty string when no directory is configured, so callers can test for that instead of
// a null pointer.
std::wstring fileDsnPath()
{
    const TChar* list = gSettings.config.cFileDsnDirP;
    if (!list)
        return L"";
    // One element more than the text is allocated and zero-filled, and the conversion is told of
    // one less, so the last element stays a terminator whatever the conversion writes.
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
    // The path found is thrown away; only whether the File DSN exists matters to the caller.
    WChar found[MAXFILELENGTH];
    const std::wstring path = fileDsnPath();
    return qxDB_findFileDSN(found, name.c_str(), path.c_str()) == QX_SUCCESS;
}

/* the characters the login keeps of a brand's discipline */
constexpr size_t kBrandDisciplineChars = 127;

/* loads the discipline for the logged-in user and makes it the login's; a name the login
   cannot keep whole is not loaded (QX_ERROR), as the login would name another discipline */
int loadDiscipline(const std::wstring& name)
{
    // A name of 127 characters passes and one of 128 is refused before anything is loaded, so the
    // copy into the login below does not cut it.
    if (name.size() > kBrandDisciplineChars)
        return QX_ERROR;
    int status = disciplines_load(name.c_str(), &gSettings.currentUser);
    // The login changes only after the load has succeeded. After a failure it still names the
    // earlier discipline and keeps its storage type.
    if (status == QX_SUCCESS)
    {
        toField(gSettings.login.Discipline, name, kBrandDisciplineChars);
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    }
    return status;
}

// Takes the text by value because it appends to it: everybody gets the general hint, and the
// rebranding and remapping hints follow only for users whose rights let them act on them.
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
    // Allows four TChars for each wide character plus a terminator, as one character may need
    // several bytes when TChar is narrow.
    std::vector<TChar> message(text.size() * 4 + 1);
    qxTChar_fromwcs(message.data(), text.c_str(), message.size() - 1);
    errorMsg_logMessage(message.data(), (rights & USERS_RIGHT_Administrator) ? MSGBOX_OK_119 : MSGBOX_OK_97,
                        MSGBOX_ICON_WARNING, true);
}

} // namespace

// Works in a fixed order: rename rules, snapshot of the login, reading the brand, database
// connection, standard, discipline, and the brand's database as a last resort. Later steps depend
// on what the earlier ones resolved, so they cannot be swapped freely.
int branding_loadFromModel(DgnModelRefP /*model*/, bool /*option*/, bool renameTables, bool showMessages,
                           bool* notAvailable)
{
    // Set before the first return, so the caller's flag is defined even for an unbranded model or
    // when autoload is disabled.
    if (notAvailable)
        *notAvailable = false;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    const bool loggedIn = loginDialog_loggedIn();
    std::wstring currentStandard, currentDatabase, currentDiscipline;
    if (loggedIn)
    {
        // The rules run before the brand is read below, so the rest of the function sees the
        // rewritten brand. branding_renameTables may call back into this function, but passes
        // renameTables as false, which ends the recursion.
        const TChar* rules = gSettings.config.cBrandingRenameTablesP;
        if (renameTables && rules && rules[0])
        {
            std::vector<WChar> wideRules(qxTChar_strlen(rules) + 1);
            qxTChar_towcs(wideRules.data(), rules, wideRules.size() - 1);
            branding_renameTables(wideRules.data(), fromField(login.Discipline).c_str());
        }
        // These copies must be taken after the renaming, which can itself load another discipline
        // and so change the login fields.
        currentStandard = fromField(login.cStandardA);
        currentDatabase = fromField(login.cDatabaseNameA);
        currentDiscipline = fromField(login.Discipline);
        // When only one of the two names is set it stands in for the other. The discipline is also
        // written into the login's database field, while the reverse case below changes the local
        // copy only.
        if (currentDatabase.empty())
        {
            toField(login.cDatabaseNameA, currentDiscipline, sizeof login.cDatabaseNameA - 1);
            currentDatabase = currentDiscipline;
        }
        if (currentDiscipline.empty())
            currentDiscipline = currentDatabase;
    }
    // Decided once, before loadDiscipline can switch login.Type to the dictionary mode.
    const bool databaseLogin = loggedIn && login.Type == STORAGE_MODE_DATABASE && !qxDB_isConnected();

    Brand brand;
    // A model whose brand cannot be read is not an error: a database login still gets connected,
    // to its own database, and the caller receives success.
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
    /* names from the file reach no folder, configuration file or File DSN unchecked */
    const std::wstring& brandStore = database.empty() ? discipline : database;
    // The brand's database is preferred and its discipline is the fallback. The connection is made
    // ahead of the autoload check, so a database login is served even when autoload is off; its
    // result does not influence the returned status.
    if (databaseLogin && disciplines_isSafeName(brandStore.c_str()))
        connectDatabase(brandStore);
    if (gSettings.config.bBrandingDisableAutoload)
        return QX_SUCCESS;

    int status = QX_SUCCESS;
    bool standardMissing = false;
    // The comparison is exact, including case. Without a login currentStandard is empty, so
    // whichever standard the brand names is looked up. An empty standard in the brand leaves the
    // active one alone.
    if (!standard.empty() && standard != currentStandard)
    {
        if (standard_dirExists(standard.c_str()))
            standard_setActive(standard.c_str());
        else
            standardMissing = true;
    }

    // Also true when both names are empty, as happens without a login for a brand that carries
    // only a database.
    bool disciplineResolved = discipline == currentDiscipline;
    bool disciplineFailed = false;
    if (!discipline.empty() && !disciplineResolved && disciplineFile_dirExists(discipline.c_str()))
    {
        // Resolved means that the folder exists, not that the load worked. A failed load is
        // therefore kept apart in disciplineFailed: it is not reported as missing, and the
        // database branch below is not tried in its place.
        disciplineResolved = true;
        status = loadDiscipline(discipline);
        disciplineFailed = status != QX_SUCCESS;
    }
    // True only when the brand names a discipline that is neither the login's nor present as a
    // folder.
    const bool disciplineMissing = !discipline.empty() && !disciplineResolved;

    bool databaseMissing = false;
    // The database is considered only when the discipline did not settle the matter and the name
    // differs from both names of the login. A brand with database 'Survey' under a login already
    // on 'Survey' does nothing here.
    if (loggedIn && !disciplineResolved && !database.empty() && database != currentDatabase &&
        database != currentDiscipline)
    {
        /* a brand's database may name a native discipline of the same name */
        if (!disciplines_isSafeName(database.c_str()))
            databaseMissing = true;
        else if (!isFileDsn(database) && disciplineFile_dirExists(database.c_str()))
        {
            // Reached only when no File DSN has this name, so a File DSN wins over a discipline
            // folder of the same name. loadDiscipline then also moves the login to the dictionary
            // mode.
            status = loadDiscipline(database);
            databaseMissing = status != QX_SUCCESS;
        }
        else
        {
            status = connectDatabase(database);
            if (status == QX_SUCCESS)
            {
                // Type and database name change together and only once the connection stands, so a
                // failed attempt leaves the login as it was.
                login.Type = STORAGE_MODE_DATABASE;
                toField(login.cDatabaseNameA, database, sizeof login.cDatabaseNameA - 1);
            }
            else
                databaseMissing = true;
        }
    }

    // Covers four causes, one more than the messages below: a discipline that exists but fails to
    // load gets no line of its own, and is seen through this flag and the status.
    if (notAvailable)
        *notAvailable = standardMissing || disciplineMissing || disciplineFailed || databaseMissing;
    if (!showMessages || !loggedIn)
        return status;
    std::wstring text;
    // Adds one message to the text and resets status to success, because a problem the user is
    // told about is no longer handed to the caller as an error. The 256 extra characters hold the
    // fixed wording, the longest of which is well under that, plus the terminator.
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
    // When both are missing only the discipline is named; the standard's line, if there is one,
    // stays above it.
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

namespace {

/* ---- rename rules ---- */

std::wstring trimmed(const std::wstring& text)
{
    // Only blanks are removed, not tabs. For '  a b ' first is 2 and the last non-blank is 4, so
    // three characters, 'a b', remain. A text of blanks alone must return early, as there would be
    // no valid start for substr.
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

/* One side of a rule: "S.D.T", "D.T" or "T"; the table is everything after the second '.'. */
struct RuleSide
{
    // 'A.B.C.D' gives standard 'A', discipline 'B' and table 'C.D'. Parts that are not written
    // stay empty, which matchesAll treats like '*', so a bare table name applies whatever the
    // brand's standard and discipline are.
    std::wstring standard, discipline, table;
    explicit RuleSide(const std::wstring& text)
    {
        const size_t first = text.find(L'.');
        if (first == std::wstring::npos)
        {
            table = text;
            return;
        }
        const size_t second = text.find(L'.', first + 1);
        if (second == std::wstring::npos)
        {
            discipline = text.substr(0, first);
            table = text.substr(first + 1);
            return;
        }
        standard = text.substr(0, first);
        discipline = text.substr(first + 1, second - first - 1);
        table = text.substr(second + 1);
    }
    static bool matchesAll(const std::wstring& part) { return part.empty() || part == L"*"; }
};

struct Rule
{
    // The from side selects brands and tables. Of the to side only the table reaches the new
    // brand; its standard and discipline appear in the log, as runRule stores those of the login.
    RuleSide from, to;
};

/* Rules separated by ',' or ';'; '"' quotes a rule; a rule with an empty side is skipped. */
std::vector<Rule> parseRules(const wchar_t* rules)
{
    // Starts with one empty text so that characters have somewhere to go before the first
    // separator.
    std::vector<std::wstring> texts(1);
    bool quoted = false;
    for (const wchar_t* c = rules; *c; ++c)
    {
        // The quote toggles a state and is itself dropped, so separators inside quotes stay in the
        // rule: '"A:B,C";D:E' becomes the two rules 'A:B,C' and 'D:E'. After an unclosed quote the
        // rest of the string belongs to one rule.
        if (*c == L'"')
            quoted = !quoted;
        else if (!quoted && (*c == L',' || *c == L';'))
            texts.emplace_back();
        else
            texts.back() += *c;
    }
    std::vector<Rule> parsed;
    for (const std::wstring& text : texts)
    {
        // The first colon divides the sides, so further colons belong to the to side. A text
        // without a colon, such as the empty one after a trailing separator, is dropped.
        const size_t colon = text.find(L':');
        if (colon == std::wstring::npos)
            continue;
        const std::wstring from = trimmed(text.substr(0, colon));
        const std::wstring to = trimmed(text.substr(colon + 1));
        if (!from.empty() && !to.empty())
            parsed.push_back({RuleSide(from), RuleSide(to)});
    }
    return parsed;
}

std::vector<TChar> tchars(const std::wstring& text)
{
    // Zero-filled and one element longer than the conversion may use, so the result is terminated.
    // It comes back as a vector because callers need it only until the end of their call
    // expression.
    std::vector<TChar> out(text.size() * 4 + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

/* wildcard level 1, ignoring case as names of files and folders do */
bool wildcardMatch(const std::wstring& pattern, const std::wstring& text)
{
    // Both conditions are needed: an error from the matcher counts as no match, as does a
    // successful call that leaves matched false.
    bool matched = false;
    return qxStringMatch_withWildcards(&matched, tchars(pattern).data(), tchars(text).data(), QXSTRING_WILDCARD_Simple,
                                       false) == QX_SUCCESS &&
           matched;
}

bool equalNoCase(const std::wstring& a, const std::wstring& b)
{
    // The sizes must be compared first, because this form of std::equal reads as many characters
    // from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::vector<std::wstring> splitTables(const std::wstring& list)
{
    std::vector<std::wstring> members;
    size_t from = 0;
    // The bound includes list.size() so that the last member is taken. For 'A,B' from runs 0, 2, 4
    // and the loop ends as 4 exceeds the size 3. Empty members, as in 'A,,B' or after a trailing
    // comma, are dropped.
    while (from <= list.size())
    {
        size_t comma = list.find(L',', from);
        if (comma == std::wstring::npos)
            comma = list.size();
        const std::wstring member = trimmed(list.substr(from, comma - from));
        if (!member.empty())
            members.push_back(member);
        from = comma + 1;
    }
    return members;
}

// Reverse of splitTables, with plain commas and no blanks; no members give an empty string.
std::wstring joinTables(const std::vector<std::wstring>& members)
{
    std::wstring list;
    for (const std::wstring& member : members)
        list += (list.empty() ? L"" : L",") + member;
    return list;
}

/* "Branding Renamed.log", opened for one rule */
class RenameLog
{
public:
    RenameLog() : file_(comLog_openLogFile(0, TEXT("Branding Renamed.log"))) {}
    ~RenameLog() { comLog_closeLogFile(&file_); }
    // A copy would close the same log file a second time.
    RenameLog(const RenameLog&) = delete;
    RenameLog& operator=(const RenameLog&) = delete;

    // The arguments must have c_str(), because swprintf needs raw pointers; pass std::wstring, not
    // a literal.
    template <class... Args>
    void line(int level, const wchar_t* format, const Args&... args)
    {
        // Checked before formatting, so a suppressed level costs nothing and a log that could not
        // be opened is ignored without stopping the renaming.
        if (!file_ || !comLog_isAtLevel(level))
            return;
        std::vector<wchar_t> text(1024);
        // swprintf gives a negative result when the text does not fit, so the buffer grows
        // fourfold from 1024. It can also fail for other reasons, so growth stops at 1048576
        // characters instead of looping for good.
        while (std::swprintf(text.data(), text.size(), format, args.c_str()...) < 0 && text.size() < (1u << 20))
            text.resize(text.size() * 4);
        comLog_print(file_, TEXT("%s> %s\n"), qxMisc_getAsciiTime(), tchars(text.data()).data());
    }

private:
    FILE* file_;
};

struct TableStrings
{
    // Filled by featureTableInfo_buildTableStringsFromList; the destructor frees them on each
    // return of runRule, including those after a failed build.
    char *names = nullptr, *versions = nullptr, *modified = nullptr, *checksums = nullptr;
    ~TableStrings()
    {
        qxStringDynamic_freeA(&names);
        qxStringDynamic_freeA(&versions);
        qxStringDynamic_freeA(&modified);
        qxStringDynamic_freeA(&checksums);
    }
    static std::wstring wide(const char* text) { return fileDict_wideName(text ? text : ""); }
};

/* Replaces every brand record by the new one in one undo group: when the store fails, the
   group is undone so the model keeps its old brand (inside a caller's open group, which
   cannot be undone yet, the old record is written back instead). */
int replaceBrand(const std::wstring& standard, const std::wstring& discipline, bool native, const TableStrings& tables)
{
    // The raw record has to be copied before the deletion below, as it is the only source for the
    // write-back.
    UInt64 oldSize = 0;
    UInt8* oldRecord = qxData_ConstructRawDataFromFile(&oldSize, DGNDATA_RECORD_BRAND, nullptr);
    // Deletion and store share one group, so that a single undo takes back both.
    mdlUndo_startGroup();
    dgnData_deleteAllDisciplineDataInDGN();
    const std::wstring names = TableStrings::wide(tables.names);
    // The discipline name goes into the discipline or the database argument depending on native,
    // and the other one is null. A brand thus names one of the two, not both.
    int status = dgnData_storeDisciplineInDGN(standard.c_str(), native ? discipline.c_str() : nullptr,
                                              native ? nullptr : discipline.c_str(), names.c_str(),
                                              TableStrings::wide(tables.versions).c_str(),
                                              TableStrings::wide(tables.modified).c_str(),
                                              TableStrings::wide(tables.checksums).c_str());
    mdlUndo_endGroup();
    // The order of the tests does the work: undo is attempted only after a failed store, and the
    // write-back happens only if that undo failed and an old record was there. The group must be
    // closed before this point.
    if (status != QX_SUCCESS && mdlUndo_undo() != SUCCESS && oldRecord)
    {
        // Clears whatever the failed store may have left, so that the old record is not added
        // beside it. The status returned remains that of the failed store even when the old brand
        // is back.
        dgnData_deleteAllDisciplineDataInDGN();
        qxData_StoreDataInDesignFile(DGNDATA_RECORD_BRAND, oldRecord, oldSize);
    }
    dlmSystem_mdlFree(oldRecord);
    return status;
}

struct RenameContext
{
    // Filled once by branding_renameTables and passed as const to each rule, so each rule is
    // matched against the brand as it was read there. The table list is owned by that function,
    // not by this struct.
    std::wstring                 brandStandard, brandedDiscipline, brandTables;
    QXLIB_LINKEDLISTNODE*        tableList;
};

// Applies one rule to the brand. QX_ERROR also means simply that the rule does not concern this
// model; the caller goes on with the next rule in either case.
int runRule(const Rule& rule, const RenameContext& context)
{
    RenameLog log;
    const RuleSide& from = rule.from;
    const RuleSide& to = rule.to;
    log.line(1, L"Search for '%ls.%ls.%ls' and replace with '%ls.%ls.%ls'.", from.standard, from.discipline,
             from.table, to.standard, to.discipline, to.table);
    // matchesAll is tested first, so a brand without a standard is still accepted by a rule that
    // names none or '*'.
    if (!RuleSide::matchesAll(from.standard) && !wildcardMatch(from.standard, context.brandStandard))
    {
        log.line(2, L"Branding rename not for standard: '%ls'", from.standard);
        return QX_ERROR;
    }
    log.line(2, L"Match standard '%ls' with branded standard '%ls'.", from.standard,
             context.brandStandard.empty() ? std::wstring(L"<No Std>") : context.brandStandard);
    // The branded name may be a discipline or a database, so a rule needs no separate form for
    // database brands.
    if (!RuleSide::matchesAll(from.discipline) && !wildcardMatch(from.discipline, context.brandedDiscipline))
    {
        log.line(2, L"Branding rename not for discipline/database: '%ls'", from.discipline);
        return QX_ERROR;
    }
    log.line(2, L"Match discipline/database for '%ls' with '%ls'.", from.discipline, context.brandedDiscipline);

    // Starts as the whole list. If the rule covers all tables it stays so and to.table is not
    // used; what changes then is the standard and discipline taken from the login.
    std::wstring result = context.brandTables;
    if (!RuleSide::matchesAll(from.table))
    {
        std::vector<std::wstring> members = splitTables(context.brandTables);
        auto matches = [&](const std::wstring& member) { return wildcardMatch(from.table, member); };
        // Nothing has been written at this point, so a rule without a matching table leaves the
        // brand as it is.
        if (std::none_of(members.begin(), members.end(), matches))
            return QX_ERROR;
        log.line(2, L"Match tables for '%ls' with '%ls'.", from.table, context.brandTables);
        std::vector<std::wstring> kept;
        // All matching members are removed but to.table is added just once, at the end: with 'B*'
        // to 'X' the list 'B1,C,B2' is first cut to 'C' and then becomes 'C,X'.
        for (const std::wstring& member : members)
            if (matches(member))
                log.line(2, L"Remove table: '%ls' from '%ls'.", member, context.brandTables);
            else
                kept.push_back(member);
        result = joinTables(kept);
        log.line(2, L"Resulting tables: '%ls'.", result);
        // to.table is appended as text, so a quoted rule such as '"A:X,Y"' replaces one table by
        // two.
        result += (result.empty() ? L"" : L",") + to.table;
        log.line(2, L"After adding table: '%ls' Result: '%ls'.", to.table, result);
    }
    else
        log.line(2, L"Match all tables with '%ls'.", context.brandTables);

    /* the brand holds only tables the logged-in discipline has, in its order; an empty
       list would mean every table to the list builder */
    if (splitTables(result).empty() || result == L"*")
        return QX_ERROR;
    // The table builder takes a cp1252 string, so the list is converted into a zero-filled buffer
    // with ample room and passed on as c_str(), which ends at the terminator.
    std::string filter(result.size() * 4 + 1, '\0');
    qxData_wideToCp1252Field(filter.data(), filter.size(), result.c_str());
    TableStrings tables;
    int status = featureTableInfo_buildTableStringsFromList(context.tableList, filter.c_str(), &tables.names,
                                                            &tables.versions, &tables.modified, &tables.checksums);
    if (status != QX_SUCCESS)
        return status;

    // Read from the login and not from the rule, because the table strings were built from the
    // list of the logged-in discipline and the brand must name the same one.
    const std::wstring standard = fromField(gSettings.login.cStandardA);
    const std::wstring discipline = fromField(gSettings.login.Discipline);
    status = replaceBrand(standard, discipline, gSettings.login.Type == STORAGE_MODE_DICTIONARY, tables);
    if (status == QX_SUCCESS)
    {
        // Only a successful store reaches this line, which is logged at level 0 while the matching
        // steps use levels 1 and 2. The tables shown are those really stored, not those the rule
        // asked for.
        WChar model[MAXFILELENGTH] = L"";
        qxDgnFile_getDisplayName(model, mdlModelRef_getActive(), false, false);
        log.line(0, L"Rebranded model: '%ls' with standard: '%ls', discipline: '%ls', tables: '%ls'.",
                 std::wstring(model), standard, discipline, TableStrings::wide(tables.names));
    }
    return status;
}

} // namespace

// Reads the brand, brings the login in line with it where possible, collects the tables of the
// login's discipline and then runs the rules one after another against both.
int branding_renameTables(const wchar_t* rules, const wchar_t* currentDiscipline)
{
    // Both rights are required, so the masked value is compared with the whole mask; testing it
    // against zero would accept a user who has only one of them.
    const UInt32 needed = USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding;
    if (!loginDialog_loggedIn() || (gSettings.currentUser.iRights & needed) != needed || !rules || !rules[0] ||
        rules[0] == L'0')
        return QX_ERROR;
    Brand brand;
    WChar* tableNames = nullptr;
    // Stays -1, which is neither a discipline nor a database below, if the reader does not set it.
    int kind = -1;
    const int read = dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), &brand.standard, &brand.discipline,
                                                   &brand.database, &tableNames, nullptr, nullptr, nullptr, &kind);
    // The texts are copied into the context before the status is checked, so that tableNames,
    // which Brand does not own, can be freed at one place for success and failure alike.
    RenameContext context{Brand::text(brand.standard), L"", Brand::text(tableNames), nullptr};
    dlmSystem_mdlFree(tableNames);
    if (read != QX_SUCCESS)
        return QX_ERROR;

    const std::wstring discipline = Brand::text(brand.discipline);
    const std::wstring database = Brand::text(brand.database);
    const std::wstring current = currentDiscipline ? currentDiscipline : L"";
    // Kind 1 is a brand by discipline, kind 0 one by database. If it differs from the login the
    // brand is loaded first, so that the login fields used below can follow the model. A
    // discipline without a folder, as after it was renamed, is not loaded, and the model can then
    // be rebranded to the login's discipline.
    if ((kind == 1 && disciplineFile_dirExists(discipline.c_str()) &&
         !equalNoCase(discipline, fromField(gSettings.login.Discipline))) ||
        (kind == 0 && !equalNoCase(database, current)))
        branding_loadFromModel(mdlModelRef_getActive(), false, false, false, nullptr);
    // Chosen by kind, not by which text is filled; with another kind it is empty.
    context.brandedDiscipline = kind == 1 ? discipline : kind == 0 ? database : L"";

    context.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (!context.tableList)
        return QX_ERROR;
    // Remains empty when no tables are disallowed. Otherwise the buffer is cut back to the
    // converted length, since it was allocated at four times the text plus a terminator.
    std::string excluded;
    if (const TChar* disallowed = gSettings.config.cDisallowedTableNamesP)
    {
        excluded.assign(4 * qxTChar_strlen(disallowed) + 1, '\0');
        qxData_textToCp1252Field(excluded.data(), excluded.size(), disallowed);
        excluded.resize(std::strlen(excluded.c_str()));
    }
    const std::wstring dsnPath = fileDsnPath();
    int count = 0;
    // The login fields are read anew here, after the possible load above, so the list belongs to
    // the discipline that is current now. An unset DSN directory is passed as null, not as an
    // empty string.
    ftm_readFeatureTableList(context.tableList, &count, gSettings.currentUser.cLockedTablesA,
                             fromField(gSettings.login.cDatabaseNameA).c_str(), dsnPath.empty() ? nullptr : dsnPath.c_str(),
                             fromField(gSettings.login.Discipline).c_str(), excluded.c_str());

    // Stands as the result when parseRules yields nothing, for instance for a text without a
    // colon.
    int status = QX_ERROR;
    bool rebranded = false;
    for (const Rule& rule : parseRules(rules))
    {
        status = runRule(rule, context);
        // Rules continue after a success, so the success is remembered separately: if the first
        // rule rebrands and the second does not match, status ends as QX_ERROR but the function
        // still returns QX_SUCCESS.
        rebranded |= status == QX_SUCCESS;
    }
    qxList_destroy(&context.tableList);
    return rebranded ? QX_SUCCESS : status;
}
