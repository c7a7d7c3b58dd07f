/* Configuration files read the way the host reads them (levels, locks, includes and the
   assignment operators), and listings of the defined variables. */
#include <cstdio>
#include "WString.h"
#include "comLog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "msConfiguration.h"
#include "qxFile.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxConfig.h"

/*----------------------------------------------------------------------------------
  Finding a variable's assignments
----------------------------------------------------------------------------------*/
namespace {

// Searches configuration files for the assignments of one variable, and writes listings of the
// variables that are defined. The search is recursive: searchSpec turns a pattern into files,
// readFile goes through the lines of one, and readLine applies an assignment or hands an include
// back to searchSpec. The collected value, the levels and the lock belong to the caller and are
// carried from file to file, so the order of reading decides the result. In the search QX_ERROR
// mostly means that nothing was assigned, and reading continues. The listing is separate: an
// iterator object is called back for each variable and prints those that pass its patterns.
const int kLineLength  = 511;   /* a line's text, and a value, are read up to this */
const int kNameLength  = 255;
// Larger than kLineLength, so that a comment and surrounding blanks can be removed before the text
// is cut to 511 characters.
const int kLineBuffer  = 1024;
/* Files that include each other by pattern are read again once their reading has ended,
   which grows with the factorial of their number: a search is cut at this depth of
   includes and after this many file reads. */
const int kMaxIncludeDepth = 32;
const int kMaxFileReads    = 10000;

/* The caller's arguments, shared by every file the search reads. */
struct Search
{
    // The struct is passed as const, yet what its pointers lead to changes during the search. A
    // "%level" or "%lock" in an included file therefore still holds when reading returns to the
    // including file.
    const TChar* name;
    TChar**      value;
    TChar*       op;
    TChar*       filePath;
    int*         currentLevel;
    int*         bestLevel;
    bool*        locked;
    bool         followIncludes;
    int*         fileReads;
    bool*        cut;
};

/* The files being read, innermost first: an include of one of them would never end. */
struct Reading
{
    // Points to the key array in the frame of the readFile call that made this entry, so the chain
    // is valid only while that call runs.
    const TChar*   key;
    const Reading* including;
};

// Declared ahead because readLine, readFile and searchSpec call each other in a circle.
int searchSpec(const Search& s, const TChar* spec, const TChar* includingFile, const Reading* chain);

bool isBlankChar(TChar c) { return c == ' ' || c == '\t'; }

// Works in place: the end is cut in the caller's buffer, and the result points into that buffer,
// so it must not be freed or outlive it.
TChar* trimBlanks(TChar* text)
{
    while (isBlankChar(*text))
        ++text;
    size_t n = qxTChar_strlen(text);
    while (n && isBlankChar(text[n - 1]))
        text[--n] = 0;
    return text;
}

void cutTo(TChar* text, size_t n)
{
    if (qxTChar_strlen(text) > n)
        text[n] = 0;
}

// searchSpec looks only for a backslash or a colon to find where the folder ends.
void backslashes(TChar* path)
{
    for (TChar* p = path; *p; ++p)
        if (*p == '/')
            *p = '\\';
}

/* "=", ":", "+", ">" and "<" applied to the collected value. */
void applyOperator(TChar** value, TChar op, const TChar* text)
{
    // An empty value counts as nothing collected, so no separator is put before or after it. With
    // "a" collected and "b" assigned, "=" gives "b", "+" and ":" give "a b", ">" gives "a;b" and
    // "<" gives "b;a".
    bool collected = *value && **value;
    switch (op)
    {
    case '=':
        qxStringDynamic_free(value);
        qxStringDynamic_add(value, text);
        break;
    case ':':
    case '+':
        if (collected)
            qxStringDynamic_add(value, TEXT(" "));
        qxStringDynamic_add(value, text);
        break;
    case '>':
        if (collected)
            qxStringDynamic_add(value, TEXT(";"));
        qxStringDynamic_add(value, text);
        break;
    case '<':
    {
        // The new text must come first, so a second string is built, and the old value is freed
        // only after it has been copied into it.
        TChar* joined = nullptr;
        qxStringDynamic_add(&joined, text);
        if (collected)
        {
            qxStringDynamic_add(&joined, TEXT(";"));
            qxStringDynamic_add(&joined, *value);
        }
        qxStringDynamic_free(value);
        *value = joined;
        break;
    }
    }
}

/* The word after "%" (any case) and the rest of the line after it, trimmed. */
bool isDirective(const TChar* text, const TChar* word, const TChar** rest)
{
    if (qxStringMatch_cmpPrefixNoCase(text, word) != 0)
        return false;
    // Skips the whole first word and the blanks after it: "include  a.cfg" gives "a.cfg", and a
    // word with nothing after it gives an empty rest.
    const TChar* p = text;
    while (*p && !isBlankChar(*p))
        ++p;
    while (isBlankChar(*p))
        ++p;
    *rest = p;
    return true;
}

/* One line's text, without its comment and trimmed; 0 when it applied an assignment. */
int readLine(const Search& s, TChar* text, const TChar* path, const Reading* chain)
{
    if (*text == '%')
    {
        TChar* directive = trimBlanks(text + 1);
        const TChar* rest = nullptr;
        // The result of the included files is passed up, so an assignment made there counts for
        // the including file too.
        if (isDirective(directive, TEXT("include"), &rest))
            return s.followIncludes && *rest ? searchSpec(s, rest, path, chain) : QX_ERROR;
        if (isDirective(directive, TEXT("level"), &rest))
            *s.currentLevel = qxTChar_atoi(rest);
        else if (isDirective(directive, TEXT("lock"), &rest))
        {
            size_t n = 0;
            while (rest[n] && !isBlankChar(rest[n]))
                ++n;
            // Comparing the lengths first makes this an exact, case-sensitive match of the whole
            // name. Once set, the lock stops every later assignment in the search; the value
            // collected so far stays.
            if (n == qxTChar_strlen(s.name) && qxTChar_strncmp(rest, s.name, n) == 0)
                *s.locked = true;
        }
        return QX_ERROR;
    }

    // The first operator character ends the name; later ones belong to the value, so "NAME = C:\a"
    // assigns "C:\a".
    size_t end = qxTChar_strcspn(text, TEXT(":+=<>"));
    if (!text[end])
        return QX_ERROR;
    TChar op = text[end];
    text[end] = 0;
    TChar* assigned = trimBlanks(text);
    cutTo(assigned, kNameLength);
    // An equal level passes, so later lines of the same level build on earlier ones. With a best
    // level of 2, a line at level 1 is ignored, while one at level 3 is applied and raises the
    // best level to 3.
    if (qxTChar_strcmp(assigned, s.name) != 0 || *s.locked || *s.currentLevel < *s.bestLevel)
        return QX_ERROR;

    TChar* newText = trimBlanks(text + end + 1);
    cutTo(newText, kLineLength);
    // The false flag leaves "$(" macros in the value as written. A failed expansion returns before
    // anything of the caller's is changed.
    TChar* expanded = qxConfig_extExpandCfgVarNoFmt(newText, false);
    if (!expanded)
        return QX_ERROR;
    if (s.op)
        *s.op = op;
    // Written anew at each applied assignment, as op is, so both describe the last one in the end.
    if (s.filePath)
        qxTChar_copyN(s.filePath, path, MAXFILELENGTH - 1);
    applyOperator(s.value, op, expanded);
    qxConfig_free(expanded);
    *s.bestLevel = *s.currentLevel;
    return QX_SUCCESS;
}

int readFile(const Search& s, const TChar* path, const Reading* chain)
{
    // Files are compared by resolved path, so that the same file reached through different
    // relative paths is recognised.
    TChar key[MAXFILELENGTH + 1];
    if (qxFile_resolveRelativePath(key, MAXFILELENGTH + 1, path, TEXT(".")) != 0)
        return QX_ERROR;
    int depth = 0;
    // If A includes B and B includes A, the second A finds its key in the chain and is skipped.
    // Only files still being read are in the chain, so a file included twice in a row is read
    // twice. The loop also counts the depth.
    for (const Reading* r = chain; r; r = r->including, ++depth)
        if (qxTChar_strcmp(r->key, key) == 0)
            return QX_ERROR;
    // The first file has depth 0, so 32 files can be open inside each other and the next is
    // refused. The flag only records the cut; qxConfig_findVariable logs it once at the end.
    if (depth >= kMaxIncludeDepth || *s.fileReads >= kMaxFileReads)
    {
        *s.cut = true;
        return QX_ERROR;
    }
    ++*s.fileReads;
    // Lives in this frame, and the includes met in the loop below receive its address.
    Reading self{key, chain};

    QXTextFile file{};
    if (qxTextFile_open(&file, path, QXTEXTFILE_READ) != 0)
        return QX_ERROR;
    int status = QX_ERROR;
    TChar line[kLineBuffer];
    while (qxTextFile_getTString(line, kLineBuffer, &file, 0) == 0)
    {
        // The comment goes first, so that the blanks in front of it are trimmed too. A "#" starts
        // a comment anywhere in the line, inside a value as well.
        if (TChar* comment = qxTChar_strchr(line, '#'))
            *comment = 0;
        TChar* text = trimBlanks(line);
        cutTo(text, kLineLength);
        // One applied assignment makes the file a success, and later lines without one do not take
        // that back.
        if (*text && readLine(s, text, path, &self) == QX_SUCCESS)
            status = QX_SUCCESS;
    }
    qxTextFile_close(&file);
    return status;
}

/* Every file the pattern matches, the last first and the first last, so that at
   equal levels the first one's assignments are applied last. */
int searchSpec(const Search& s, const TChar* spec, const TChar* includingFile, const Reading* chain)
{
    TChar expanded[kLineLength + 1];
    if (qxConfig_expandN(expanded, spec ? spec : TEXT("$(MSDIR)config\\mslocal.cfg"), kLineLength) != 0)
        return QX_ERROR;
    TChar resolved[MAXFILELENGTH + 1];
    const TChar* pattern = expanded;
    // Only an include has a file to be relative to; the starting pattern is used as it was
    // expanded.
    if (includingFile)
    {
        if (qxFile_resolveRelativePath(resolved, MAXFILELENGTH + 1, expanded, includingFile) != 0)
            return QX_ERROR;
        pattern = resolved;
    }
    TChar path[MAXFILELENGTH + 1];
    // A separate copy, because the file names are written over its pattern part below.
    qxTChar_copyN(path, pattern, MAXFILELENGTH);
    backslashes(path);

    findfileinfo* records = nullptr;
    int count = 0;
    if (qxFile_findFiles(&records, &count, path, QXFILE_FIND_FILES) != 0 || count <= 0)
    {
        dlmSystem_mdlFree(records);
        return QX_ERROR;
    }
    /* the matches lie in the pattern's folder */
    size_t folder = qxTChar_strlen(path);
    // For "D:\cfg\*.cfg" this stops at 7, just after the last backslash, and each file name is
    // then written from index 7. A pattern without a folder gives 0, and the name takes the whole
    // buffer.
    while (folder && path[folder - 1] != '\\' && path[folder - 1] != ':')
        --folder;

    int status = QX_ERROR;
    for (int i = count; i-- > 0;)
    {
        qxTChar_fromwcs(path + folder, records[i].name, MAXFILELENGTH - folder);
        if (readFile(s, path, chain) == QX_SUCCESS)
            status = QX_SUCCESS;
    }
    dlmSystem_mdlFree(records);
    return status;
}

} // namespace

// The value, levels and lock are used as they come in and are not reset, so the caller must set
// them before the first call and can carry them through several calls.
int qxConfig_findVariable(const TChar* name, TChar** value, TChar* op, TChar* filePath, int* currentLevel,
                          int* bestLevel, bool* locked, bool followIncludes, const TChar* fileSpec)
{
    if (!name || !value || !currentLevel || !bestLevel || !locked)
        return QX_ERROR;
    // The limit on file reads applies to one call, not to the whole run.
    int fileReads = 0;
    bool cut = false;
    Search s{name, value, op, filePath, currentLevel, bestLevel, locked, followIncludes, &fileReads, &cut};
    int status = searchSpec(s, fileSpec, nullptr, nullptr);
    // A search cut short can still succeed: the status tells whether an assignment was applied
    // before or after the cut.
    if (cut)
        comLog_message(true, 0, TEXT("Configuration search for %s cut short: includes deeper than %d files or more than %d file reads"),
                       name, kMaxIncludeDepth, kMaxFileReads);
    return status;
}

/*----------------------------------------------------------------------------------
  Listing the variables
----------------------------------------------------------------------------------*/
qxConfig_iterateClass::qxConfig_iterateClass(const WChar* includePattern, const WChar* excludePattern,
                                             int wildcardLevel, bool numbered, bool showLevel, bool showLocked,
                                             bool showValue, FILE* output)
    : includePattern(includePattern), excludePattern(excludePattern), wildcardLevel(wildcardLevel),
      numbered(numbered), showLevel(showLevel), showLocked(showLocked), showValue(showValue), output(output), count(0)
{
}

#if QX_WIDE_TEXT
// In the 8-bit build the text belongs to a temporary that ends with the full expression, so pass
// the result straight to a call and do not keep the pointer.
#define QXCONFIG_TEXT(wide) (wide)
#else
/* the host's wide text in the build's 8-bit form */
#define QXCONFIG_TEXT(wide) AString(wide).c_str()
#endif

void qxConfig_iterateClass::EachConfigVariable(const MSWChar* name, const MSWChar* value,
                                               ConfigurationVariableLevel level, bool locked)
{
    if (!name || !includePattern)
        return;
    bool matched = false;
    // A pattern that cannot be matched lists nothing, the same as one that does not match.
    if (qxStringMatch_withWildcards(&matched, QXCONFIG_TEXT(includePattern), QXCONFIG_TEXT(name), wildcardLevel,
                                    false) != 0 ||
        !matched)
        return;
    // The status is tested before matched, which still holds true from the include test. An
    // exclude pattern that fails therefore excludes nothing.
    if (excludePattern && *excludePattern &&
        qxStringMatch_withWildcards(&matched, QXCONFIG_TEXT(excludePattern), QXCONFIG_TEXT(name), wildcardLevel,
                                    false) == 0 &&
        matched)
        return;

    // Counts only the variables that passed both patterns, so the numbers have no gaps.
    if (numbered)
        qxFile_fprintf(output, TEXT("%5d)  "), count++);
    qxFile_fprintf(output, TEXT("%-50s "), QXCONFIG_TEXT(name));
    // The level name lies in a shared static buffer, so it is printed before another name is asked
    // for.
    if (showLevel)
        qxFile_fprintf(output, TEXT(": %-19s"), qxConfig_getConfigLevelName(level));
    // An unlocked variable gets ten blanks, which keeps the values in one column.
    if (showLocked)
        qxFile_fprintf(output, TEXT("%-10s"), locked ? TEXT("<Locked>") : TEXT(""));
    // The line break is written here in both cases, so a variable without a value still ends its
    // line.
    if (showValue && value)
        qxFile_fprintf(output, TEXT("= %s\n"), QXCONFIG_TEXT(value));
    else
        qxFile_fprintf(output, TEXT("= \n"));
}

int qxConfig_outputSubset(const TChar* path, const TChar* includePattern, const TChar* excludePattern,
                          int wildcardLevel, bool numbered, bool showLevel, bool showLocked)
{
    if (!path || !includePattern)
        return QX_ERROR;
    // Mode "w" empties a file that already exists at the path.
    FILE* output = qxFile_fopen(path, TEXT("w"));
    if (!output)
        return QX_ERROR;
#if QX_WIDE_TEXT
    qxConfig_iterateClass iterator(includePattern, excludePattern, wildcardLevel, numbered, showLevel, showLocked,
                                   true, output);
#else
    // The iterator keeps only pointers, so these wide copies must live until the iteration has
    // ended.
    WString include, exclude;
    include.AssignA(includePattern);
    exclude.AssignA(excludePattern);
    qxConfig_iterateClass iterator(include.c_str(), excludePattern ? exclude.c_str() : nullptr, wildcardLevel,
                                   numbered, showLevel, showLocked, true, output);
#endif
    // The callbacks write to output during this call, so the file is closed only afterwards, and
    // here, since the iterator does not close it.
    ConfigurationManager::IterateThroughVariables(&iterator);
    qxFile_fclose(output);
    return QX_SUCCESS;
}
