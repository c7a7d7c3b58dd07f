#include <cassert>
#include <cwchar>
#include "mainSettings.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "settingsXml.h"

#define SETTINGS_FILE_NAME   TEXT("Quillmarsh.xml")
#define CLIENT_DIR_VAR       TEXT("QUILLMARSH_CLIENT_DIR")
#define SETTINGS_DIR_VAR     TEXT("QUILLMARSH_SETTINGS_DIR")
#define PLATFORM_VAR         TEXT("QUILLMARSH_CURRENT_PLATFORM")
#define SETTINGS_FOLDER_SIZE 512
#define PLATFORM_SIZE        256

static bool isSeparator(TChar c)
{
    return c == TEXT('/') || c == TEXT('\\');
}

/* The client folder is defined with its final separator and the default adds another; the
   folder maker takes each separator as one level, so a run of them becomes one '/'. A
   leading pair (a network share) stays. */
static void joinDoubledSeparators(TChar* folder)
{
    TChar* out = folder;
    for (const TChar* in = folder; *in; ++in)
    {
        if (isSeparator(*in) && in - folder >= 2 && isSeparator(in[-1]))
            continue;
        *out++ = isSeparator(*in) ? TEXT('/') : *in;
    }
    *out = 0;
}

int settingsXml_buildPath(MSWChar* path)
{
    if (!path)
        return QX_ERROR;
    path[0] = 0;
    TChar value[SETTINGS_FOLDER_SIZE];
    if (qxConfig_getCfgVar(value, CLIENT_DIR_VAR, SETTINGS_FOLDER_SIZE) != SUCCESS)
        return QX_ERROR;

    /* the default keeps the variable's reference; the expansion below resolves it */
    TChar folder[SETTINGS_FOLDER_SIZE];
    qxTChar_snprintf(folder, SETTINGS_FOLDER_SIZE, TEXT("$(%s)/Settings Files"), CLIENT_DIR_VAR);
    TChar platform[PLATFORM_SIZE];
    if (qxConfig_getCfgVar(platform, PLATFORM_VAR, PLATFORM_SIZE) == SUCCESS)
    {
        TChar workspace[256];
        qxTChar_fromwcs(workspace, gSettings.workspaceName, 256);
        size_t used = qxTChar_strlen(folder);
        if (workspace[0])
            qxTChar_snprintf(folder + used, SETTINGS_FOLDER_SIZE - used, TEXT("/%s/%s/"), platform, workspace);
        else
            qxTChar_snprintf(folder + used, SETTINGS_FOLDER_SIZE - used, TEXT("/%s/"), platform);
    }

    TChar expanded[SETTINGS_FOLDER_SIZE];
    if (qxConfig_getExpandedWithDefault(expanded, SETTINGS_DIR_VAR, folder, nullptr, CFGVAR_LEVEL_User, false, false,
                                        false, SETTINGS_FOLDER_SIZE) != 0)
        return QX_ERROR;
    joinDoubledSeparators(expanded);
    if (qxFile_ensurePathExists(expanded, true) != 0)
        return QX_ERROR;

    TChar full[MAXFILELENGTH];
    qxFile_buildName(full, nullptr, expanded, SETTINGS_FILE_NAME, nullptr);
    if (qxTChar_strlen(full) >= SETTINGSXML_PATH_SIZE)
        return QX_ERROR;
    qxTChar_towcs(path, full, SETTINGSXML_PATH_SIZE);
    return 0;
}

const MSWChar* settingsXml_formatPoint(const DPoint3d* point)
{
    static MSWChar text[3 * 330];   /* room for three of the widest doubles */
    assert(point);
    swprintf(text, sizeof text / sizeof text[0], L"%f,%f,%f", point->x, point->y, point->z);
    return text;
}

const MSWChar* settingsXml_formatIntPair(const Int32 pair[2])
{
    static MSWChar text[32];
    assert(pair);
    swprintf(text, sizeof text / sizeof text[0], L"%d,%d", pair[0], pair[1]);
    return text;
}

/* The text of part n (from 0) of a comma list, or null when there are fewer parts. */
static const MSWChar* listPart(const MSWChar* text, int n)
{
    for (; text && n > 0; --n)
    {
        text = wcschr(text, L',');
        if (text)
            ++text;
    }
    return text;
}

void settingsXml_parsePoint(DPoint3d* point, const MSWChar* text)
{
    assert(point);
    double* parts[] = {&point->x, &point->y, &point->z};
    for (int i = 0; i < 3; ++i)
    {
        const MSWChar* part = listPart(text, i);
        *parts[i] = part ? wcstod(part, nullptr) : 0.0;
    }
}

void settingsXml_parseIntPair(Int32 pair[2], const MSWChar* text)
{
    assert(pair);
    for (int i = 0; i < 2; ++i)
    {
        const MSWChar* part = listPart(text, i);
        pair[i] = part ? Int32(wcstol(part, nullptr, 10)) : 0;
    }
}
