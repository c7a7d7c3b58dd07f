/* Basic types, status values and limits of the host. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <wchar.h>

typedef wchar_t MSWChar;      /* the host's wide character */
typedef wchar_t MSWideChar;
typedef int StatusInt;
typedef int BoolInt;
typedef uint8_t  UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef uint64_t UInt64;
typedef int16_t  Int16;
typedef int32_t  Int32;
typedef int64_t  Int64;

#ifndef SUCCESS
#define SUCCESS 0
#endif
#ifndef ERROR
#define ERROR 32768
#endif

/* Host error statuses the product sees. */
#define MDLERR_BADARG            (-1)
#define MDLERR_NOSUCHFILE        (-701)
#define MDLERR_FILEEXISTS        (-702)
#define MDLERR_ACCESSVIOLATION   (-703)
#define MDLERR_CANNOTCOPY        (-704)
#define MDLERR_NOSUCHVARIABLE    (-710)
#define MDLERR_CFGVARLOCKED      (-711)
#define MDLERR_BADMACRO          (-712)
#define MDLERR_INDEXOUTOFRANGE   (-720)
#define MDLERR_NOTFOUND          (-721)
#define MDLERR_INVALIDSTRINGLIST (-725)
#define MDLERR_INSFMEMORY        (-730)
#define MDLERR_NOTLOADED         (-740)

/* Limits of the host's fixed path buffers, in characters with the terminator. */
#define MAXFILELENGTH      1024
#define MAXDEVICELENGTH    256
#define MAXDIRLENGTH       1024
#define MAXNAMELENGTH      256
#define MAXEXTENSIONLENGTH 256

/* Four 16-bit numbers: release, major, minor, build. */
struct VersionNumber
{
    UInt16 release;
    UInt16 major;
    UInt16 minor;
    UInt16 subMinor;
};

#include "WString.h"

/* A loaded application as the host knows it. */
struct MdlDesc;
typedef MdlDesc* MdlDescP;

/* The application's entry point: the host passes the application's path first. */
extern "C" int MdlMain(int argc, const MSWChar* argv[]);
typedef int (*MdlMainFunc)(int argc, const MSWChar* argv[]);
