/* The general log in sections, and secondary log files in the log folder. */
#include <cstdarg>
#include "mainSettings.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "comLog.h"

#define COMLOG_VAR_LOG_FILE TEXT("QUILLMARSH_LOG_FILE")
#define COMLOG_VAR_MAX_SIZE TEXT("QUILLMARSH_LOG_FILE_MAXSIZE")
static const size_t kSettingLength = 255;      /* the path fields of gSettings hold 256 */
static const int kLevelApplication = 1;
static const int kLevelUser = 6;

static FILE* sLog = nullptr;   /* the general log while a section is open */
static int sDepth = 0;         /* sections open beyond the first */

static bool atLevel(int level)
{
    return level <= gSettings.log.iDebugLevel;
}

static void toSetting(MSWChar* setting, const TChar* text)
{
    setting[0] = 0;
    qxTChar_towcs(setting, text, kSettingLength);
}

static void fromSetting(TChar* text, size_t length, const MSWChar* setting)
{
    text[0] = 0;
    qxTChar_fromwcs(text, setting, length);
}

/* The log folder, made when missing. It is read as a folder: read as a file path only its
   parent would be made, and no log could open in a new folder. */
static int readLogFolder(TChar* folder, bool warn)
{
    folder[0] = 0;
    int status = qxConfig_getExpandedWithDefaultExt(folder, COMLOG_VAR_LOG_FOLDER, COMLOG_DEFAULT_LOG_FOLDER, nullptr,
                                                    kLevelApplication, false, false, warn, kSettingLength, false, true);
    /* a folder longer than the setting is left out, never cut into another */
    if (status == QXCONFIG_VALUE_CUT)
        folder[0] = 0;
    if (folder[0])
        toSetting(gSettings.log.cLogDirW, folder);
    return status;
}

/* Fills the log folder and the general log's path of gSettings. */
static void resolveGeneralLog()
{
    TChar folder[kSettingLength + 1];
    readLogFolder(folder, false);
    /* "$(QUILLMARSH_LOG_FILE_DIR)" expands to nothing while that variable is undefined,
       which would put the log at the root: then the folder just read stands in for it */
    TChar fallback[MAXFILELENGTH];
    const TChar* defaultPath = TEXT("$(") COMLOG_VAR_LOG_FOLDER TEXT(")\\General.log");
    if (!qxConfig_exists(COMLOG_VAR_LOG_FOLDER))
    {
        qxFile_buildName(fallback, nullptr, folder, TEXT("General"), TEXT("log"));
        defaultPath = fallback;
    }
    TChar path[kSettingLength + 1] = {0};
    if (qxConfig_getExpandedWithDefaultExt(path, COMLOG_VAR_LOG_FILE, defaultPath, nullptr, kLevelUser, false, false,
                                           false, kSettingLength, true, true) == QXCONFIG_VALUE_CUT)
        path[0] = 0;
    toSetting(gSettings.log.cLogFileW, path);
}

/* Reads the size limit and the debug level, once the log file is found present. */
static void readLimits()
{
    TChar value[kSettingLength + 1] = {0};
    if (qxConfig_getExpandedWithDefault(value, COMLOG_VAR_MAX_SIZE, TEXT("10240"), nullptr, kLevelUser, false, false,
                                        false, kSettingLength) == 0)
    {
        Int32 kilobytes = qxTChar_atol(value);
        gSettings.log.ulMaxSize = kilobytes > 0 ? static_cast<UInt64>(kilobytes) * 1024 : 0;
    }
    qxConfig_getInteger(COMLOG_VAR_DEBUG_LEVEL, &gSettings.log.iDebugLevel);
}

/* "a+", or "w+" when the file exists and has grown past the known limit, so it restarts
   empty; with readSettings the limit is read first when it is not known yet. */
static const TChar* openMode(const TChar* path, bool readSettings)
{
    findfileinfo info;
    if (!qxFile_getInfo(path, &info))
        return TEXT("a+");
    if (readSettings && gSettings.log.ulMaxSize == 0)
        readLimits();
    if (gSettings.log.ulMaxSize != 0 && info.size > gSettings.log.ulMaxSize)
        return TEXT("w+");
    return TEXT("a+");
}

int comLog_beginLog(const TChar* section, int level)
{
    if (!section)
        section = TEXT("");
    if (sLog)
    {
        ++sDepth;
        if (atLevel(level))
        {
            qxFile_fprintf(sLog, TEXT("%s> *** Log file interrupted by '%s'\n"), qxMisc_getAsciiTime(), section);
            qxFile_fprintf(sLog, TEXT("%s> ***** Begin log '%s' *****\n"), qxMisc_getAsciiTime(), section);
        }
        return 0;
    }
    if (!gSettings.log.cLogFileW[0])
        resolveGeneralLog();
    TChar path[MAXFILELENGTH];
    fromSetting(path, MAXFILELENGTH - 1, gSettings.log.cLogFileW);
    if (!path[0])
        return QX_ERROR;
    sLog = qxFile_fopen(path, openMode(path, true));
    if (!sLog)
        return QX_ERROR;
    sDepth = 0;
    if (atLevel(level))
        qxFile_fprintf(sLog, TEXT("%s> ***** Begin log '%s' *****\n"), qxMisc_getAsciiTime(), section);
    return 0;
}

int comLog_endLog(const TChar* section, int level)
{
    if (!sLog)
        return QX_ERROR;
    if (!section)
        section = TEXT("");
    if (atLevel(level))
        qxFile_fprintf(sLog, TEXT("\n%s> ***** End log '%s' *****\n\n"), qxMisc_getAsciiTime(), section);
    if (sDepth == 0)
    {
        qxFile_fclose(sLog);
        sLog = nullptr;
        return 0;
    }
    if (atLevel(level))
        qxFile_fprintf(sLog, TEXT("\n%s> *** Resuming previous log\n"), qxMisc_getAsciiTime());
    --sDepth;
    return 0;
}

/* The formatted text, at most limit characters; the usual limit is formatted on the
   stack, as traces write many lines. */
static void writeText(FILE* stream, const TChar* format, size_t limit, va_list args)
{
    if (limit > COMLOG_MAX_TEXT)
    {
        qxFile_vfprintfn(stream, format, limit, args);
        return;
    }
    TChar text[COMLOG_MAX_TEXT + 1];
    if (qxTChar_vsnprintf(text, limit, format, args) >= 0)
        qxFile_writeString(text, stream, false);
}

/* The optional time prefix, the text and, with time, the line feed. */
static void writeLine(FILE* stream, bool withTime, const TChar* format, size_t limit, va_list args)
{
    if (withTime)
        qxFile_fprintf(stream, TEXT("%s> "), qxMisc_getAsciiTime());
    writeText(stream, format, limit, args);
    if (withTime)
        qxFile_writeString(TEXT("\n"), stream, false);
}

int comLog_message(bool withTime, int level, const TChar* format, ...)
{
    if (!atLevel(level) || !format || !sLog)
        return QX_ERROR;
    size_t limit = qxTChar_strlen(format) + 1;
    if (limit < COMLOG_MAX_TEXT)
        limit = COMLOG_MAX_TEXT;
    va_list args;
    va_start(args, format);
    writeLine(sLog, withTime, format, limit, args);
    va_end(args);
    return 0;
}

int comLog_buildLogFileName(TChar* out, const TChar* logName)
{
    if (!out || !logName)
        return QX_ERROR;
    TChar folder[kSettingLength + 1];
    if (readLogFolder(folder, true) != 0)
        return QX_ERROR;
    TChar name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    qxFile_parseName(logName, nullptr, nullptr, name, extension);
    return qxFile_buildName(out, nullptr, folder, name, extension[0] ? extension : TEXT("log"));
}

bool comLog_isAtLevel(int level)
{
    return atLevel(level);
}

FILE* comLog_openLogFile(int level, const TChar* logName)
{
    if (!atLevel(level))   /* before any name is built: most logs are off */
        return nullptr;
    TChar general[MAXFILELENGTH];
    if (!logName)
    {
        if (!gSettings.log.cLogFileW[0])
            resolveGeneralLog();
        fromSetting(general, MAXFILELENGTH - 1, gSettings.log.cLogFileW);
        logName = general;
    }
    TChar path[MAXFILELENGTH];
    if (comLog_buildLogFileName(path, logName) != 0)
        return nullptr;
    FILE* stream = qxFile_fopen(path, openMode(path, false));
    if (!stream)
    {
        qxTChar_printf(TEXT("Failed to open log file: '%s'\nCheck local user file write permissions.\n"), path);
        return nullptr;
    }
    qxFile_fprintf(stream, TEXT("\n*********** Open %s at level %d: %s ************\n"), logName, level,
                   qxMisc_getAsciiTime());
    return stream;
}

void comLog_closeLogFile(FILE** stream)
{
    if (!stream || !*stream)
        return;
    qxFile_fprintf(*stream, TEXT("\n*********** Close log: %s ************\n"), qxMisc_getAsciiTime());
    qxFile_fclose(*stream);
    *stream = nullptr;
}

static void printTo(FILE* stream, const TChar* format, va_list args)
{
    writeText(stream, format, COMLOG_MAX_TEXT, args);
    qxFile_fflush(stream);
}

void comLog_printAtLevel(FILE* stream, int level, const TChar* format, ...)
{
    if (!stream || !format || !atLevel(level))
        return;
    va_list args;
    va_start(args, format);
    printTo(stream, format, args);
    va_end(args);
}

void comLog_print(FILE* stream, const TChar* format, ...)
{
    if (!stream || !format)
        return;
    va_list args;
    va_start(args, format);
    printTo(stream, format, args);
    va_end(args);
}

int comLog_appendToNamedLog(const TChar* logName, int level, bool withTime, const TChar* format, ...)
{
    if (!logName || !atLevel(level))
        return QX_ERROR;
    TChar path[MAXFILELENGTH];
    if (comLog_buildLogFileName(path, logName) != 0)
        return QX_ERROR;
    FILE* stream = qxFile_fopen(path, openMode(path, false));
    if (!stream)
        return QX_ERROR;
    if (format)
    {
        va_list args;
        va_start(args, format);
        writeLine(stream, withTime, format, COMLOG_MAX_TEXT, args);
        va_end(args);
    }
    qxFile_fclose(stream);
    return 0;
}
