/* Configuration values with defaults, the folders they name, and variables expanded into
   lists of found files. */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "WString.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "qxConfig.h"
#include "qxConfigCut.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"

// Reads configuration values, falling back on a default that can also be defined as the variable,
// and turns list values into the paths of found files. qxConfig_getExpandedWithDefault does the
// reading for two of the other functions: the A form converts its 8-bit texts, calls it and
// converts the result back, and the Ext form calls it and then looks for, or makes, the folder
// that the value names. The file list stands apart: it reads its value itself and collects the
// members in a growing string.
typedef std::basic_string<TChar> TString;
static std::wstring wideOf(const TChar* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    WString w;
    w.AssignA(text);
    return w;
#endif
}

int qxConfig_getExpandedWithDefault(TChar* buffer, const TChar* name, const TChar* defaultValue, const TChar* file,
                                    int level, bool define, bool rewrite, bool warn, size_t size)
{
    if (!buffer || !name)
        return QX_ERROR;
    const int read = qxConfig_getString(name, buffer, size);
    // A defined variable ends the call here, cut or not, so a default never replaces it. Any other
    // status counts as undefined and goes on to the default.
    if (read == 0 || read == QXCONFIG_VALUE_CUT)
        return read;
    if (defaultValue)
    {
        int status = 0;
        qxTChar_copyN(buffer, defaultValue, size);
        if (define)
        {
            /* the variable keeps the default's macros; only the caller's copy is expanded */
            status = qxConfig_defineCfgVar(name, defaultValue, level);
            // The file is touched only once the definition has succeeded, and it receives the
            // default with its macros unexpanded, like the variable.
            if (status == 0 && rewrite)
                status = qxConfig_rewriteCfgVarFile(file, name, defaultValue);
        }
        TChar* expanded = nullptr;
        if (qxConfig_expand(&expanded, defaultValue) != 0 || !expanded)
            buffer[0] = 0;
        else
        {
            // The length comes from the full expansion, since the copy no longer shows what was
            // lost: with size 10 and an expansion of 14 characters, the buffer keeps the first 10
            // and the status becomes QXCONFIG_VALUE_CUT. A failed define or rewrite keeps its own
            // status instead.
            const size_t length = qxTChar_strlen(expanded);
            qxTChar_copyN(buffer, expanded, size);
            qxConfig_free(expanded);
            if (length > size && status == 0)
                status = qxConfig_valueCut(name, length, size);
        }
        return status;
    }
    // Reached only when there is neither a value nor a default. The box informs the user and the
    // status is the same without it.
    if (warn)
    {
        std::wstring text = L"The configuration variable '" + wideOf(name) +
                            L"' has not been set. Please check your Workspace Configuration.";
        qxDialog_openMessageBox(-97, text.c_str(), 3);
    }
    return QX_ERROR;
}

/* a Windows-1252 field's text as T text */
static TString textOfCp1252(const char* field)
{
    const size_t bytes = std::strlen(field);
    TString text(bytes * 4 + 1, 0);   /* a character may take several units of 8-bit T */
    // The string shrinks from its worst-case room to the count of units converted, so a 5-byte
    // field starts with 21 units and keeps only those used.
    text.resize(qxData_textFromCp1252Field(text.data(), text.size(), field, bytes));
    return text;
}

/* the A texts are stored 8-bit fields: Windows-1252 both ways, never the host's code page */
int qxConfig_getExpandedWithDefaultA(char* buffer, const char* name, const char* defaultValue, const char* file,
                                     int level, bool define, bool rewrite, bool warn, size_t size)
{
    if (!buffer || !name)
        return QX_ERROR;
    const TString tName = textOfCp1252(name);
    const TString tDefault = defaultValue ? textOfCp1252(defaultValue) : TString();
    const TString tFile = file ? textOfCp1252(file) : TString();
    // With 8-bit T a single field character may need several units, so the inner read gets four
    // per character; otherwise it could cut a text that fits the caller's field.
    const size_t room = QX_WIDE_TEXT ? size : size * 4;
    std::vector<TChar> value(room + 1, 0);
    // A missing default or file is passed on as null, not as the empty string made above, because
    // an empty default would count as a default and suppress the warning.
    int status = qxConfig_getExpandedWithDefault(value.data(), tName.c_str(), defaultValue ? tDefault.c_str() : nullptr,
                                                 file ? tFile.c_str() : nullptr, level, define, rewrite, warn, room);
    // With any other status the caller's buffer is left untouched.
    if (status == 0 || status == QXCONFIG_VALUE_CUT)
    {
        /* only the text and its terminator are written into the caller's buffer; the whole
           text is converted first to tell one that does not fit */
        std::string field(std::max(size, room) + 1, '\0');
        const size_t n = qxData_textToCp1252Field(field.data(), field.size(), value.data());
        // The limit is applied to the converted field: with size 10 and a text that converts to 12
        // characters, 10 are copied, the terminator goes to index 10 and the value is reported as
        // cut. The buffer therefore needs size + 1 characters.
        const size_t kept = std::min(n, size);
        std::memcpy(buffer, field.data(), kept);
        buffer[kept] = 0;
        // A value the inner read already cut keeps that status and is not reported a second time.
        if (status == 0 && n > size)
            status = qxConfig_valueCut(tName.c_str(), n, size);
    }
    return status;
}

int qxConfig_getExpandedWithDefaultExt(TChar* buffer, const TChar* name, const TChar* defaultValue, const TChar* file,
                                       int level, bool define, bool rewrite, bool warn, size_t size,
                                       bool isFile, bool create)
{
    if (!buffer || !name)
        return QX_ERROR;
    int status = qxConfig_getExpandedWithDefault(buffer, name, defaultValue, file, level, define, rewrite, warn, size);
    if (status != 0)
        return status;

    TString folder = buffer;
    if (isFile)
    {
        TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
        qxFile_parseName(buffer, device, directory, nullptr, nullptr);
        // Device and directory are joined as they come, with nothing put between them; the file's
        // name is left out, so the file itself need not exist.
        folder = TString(device) + directory;
    }
    int count = 0;
    // No records are asked for, because only the status matters: 0 means that the folder is there.
    status = qxFile_findFiles(nullptr, &count, folder.c_str(), QXFILE_FIND_FOLDERS);
    if (status == 0)
        return 0;
    if (!create)
        return status;
    // One character more than the value is enough room, as both branches only shorten it or copy
    // it whole.
    TString made(qxTChar_strlen(buffer) + 1, 0);
    if (isFile)
        qxFile_getParentDir(made.data(), buffer, false);
    else
    {
        /* the folder maker takes no trailing separator */
        qxTChar_strcpy(made.data(), buffer);
        qxFile_stripLastDirSeparator(made.data());
    }
    return qxFile_mkdir(made.c_str());
}

TChar* qxConfig_getExpandedCfgVarFileList(const TChar* nameOrExpression, bool findFiles)
{
    if (!nameOrExpression)
        return nullptr;
    TChar* value = nullptr;
    if (qxConfig_stringHasMacro(nameOrExpression))
        qxConfig_expand(&value, nameOrExpression);
    else
        qxConfig_getStringDynamicP(&value, nameOrExpression);
    // The pointer decides, not the status of the read or the expansion above.
    if (!value)
        return nullptr;

    TChar* list = nullptr;
    auto append = [&list](const TChar* member) {
        if (list)
            qxStringDynamic_add(&list, TEXT(";"));
        qxStringDynamic_add(&list, member);
    };
    if (!findFiles)
    {
        append(value);
        qxConfig_free(value);
        return list;
    }

    // Sized for the whole value, since a value without separators is a single member.
    TString member(qxTChar_strlen(value) + 1, 0);
    for (const TChar* p = value; *p;)
    {
        int used = qxStringToken_getTTokenExtN(member.data(), p, nullptr, nullptr, nullptr, TEXT(";"), nullptr,
                                               TEXT("\""), 0);
        // Without progress p would stay where it is and the loop would not end.
        if (used <= 0)
            break;
        p += used;
        // Empty members, as between two adjacent separators, are dropped.
        if (!member[0])
            continue;
        findfileinfo* records = nullptr;
        int count = 0;
        // A member that matches nothing stays in the list as written. With two files x.txt and
        // y.txt in C:\a, "C:\a\*.txt;;b.txt" becomes "C:\a\x.txt;C:\a\y.txt;b.txt" when b.txt is
        // not found.
        if (qxFile_findFiles(&records, &count, member.c_str(), QXFILE_FIND_FILES) != 0 || count == 0)
            append(member.c_str());
        else
        {
            TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
            // The records give names only, so the folder is taken from the member's own pattern.
            qxFile_parseName(member.c_str(), device, directory, nullptr, nullptr);
            for (int i = 0; i < count; i++)
            {
                TChar name[MAXNAMELENGTH];
                qxTChar_fromwcs(name, records[i].name, MAXNAMELENGTH - 1);
                TString path = TString(device) + directory + name;
                append(qxFile_exists(path.c_str()) ? path.c_str() : member.c_str());
            }
        }
        // Each member has its own records, so they are released before the next round.
        dlmSystem_mdlFree(records);
    }
    qxConfig_free(value);
    return list;
}
