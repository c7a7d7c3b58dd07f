/* Resources: the application's own resources, compiled into it as a table, and resource
   files on disk (user preferences, histories). */
#pragma once
#include "mdlTypes.h"

/* Four-character resource and item type codes. */
#define QM_FOURCC(a, b, c, d) ((UInt32(UInt8(a)) << 24) | (UInt32(UInt8(b)) << 16) | (UInt32(UInt8(c)) << 8) | UInt32(UInt8(d)))

#define RTYPE_DialogBox     QM_FOURCC('d', 'B', 'o', 'x')   /* DialogBoxRsc */
#define RTYPE_CommandTable  QM_FOURCC('C', 'm', 'd', 'T')   /* CmdTableRsc */
#define RTYPE_CExprType     QM_FOURCC('C', 'T', 'y', 'p')   /* CExprRecordType */
#define RTYPE_MessageList   QM_FOURCC('M', 's', 'g', 'L')   /* MessageListRsc */
#define RTYPE_StringList    QM_FOURCC('S', 't', 'r', 'L')   /* a string list, see mdlResource_loadStringList */
#define RTYPE_Icon          QM_FOURCC('I', 'c', 'o', 'n')   /* IconRsc */
#define RTYPE_IconCmd       QM_FOURCC('i', 'C', 'T', 'n')
#define RTYPE_Integer       QM_FOURCC('I', 'n', 't', 'g')   /* 4 bytes */
#define RTYPE_CharArray     QM_FOURCC('C', 'h', 'r', '#')   /* 8-bit text */

/* One resource of an application's table. */
struct MdlResourceEntry
{
    UInt32      type;
    Int32       id;
    const void* data;
    UInt32      size;
};
struct MdlResourceTable
{
    const MdlResourceEntry* entries;
    int                     count;
};
/* An application exports its table under this name; the host registers it at load. */
#define MDL_RESOURCE_TABLE_SYMBOL "mdlAppResources"

/* A numbered list of messages (prompts, command names). */
struct MessageListEntry
{
    int            number;
    const MSWChar* text;
};
struct MessageListRsc
{
    const MessageListEntry* entries;
    int                     count;
};

/* An icon: nothing is drawn, so only its size and bits are kept. */
struct IconRsc
{
    Int16       width;
    Int16       height;
    const void* bits;
    UInt32      bitsSize;
};

typedef int RscFileHandle;
#define RSC_READONLY  0
#define RSC_READWRITE 1
#define RSC_QRY_SIZE  1

/* Opens a resource file: a null path opens the current application's own resources
   (read-write keeps changes for the run). MDLERR_NOSUCHFILE when a file is missing,
   MDLERR_ACCESSVIOLATION when it cannot be opened for writing, MDLERR_NOTLOADED when there
   is no current application. */
StatusInt mdlResource_openFile(RscFileHandle* handle, const MSWChar* path, int readWrite);
/* Creates an empty resource file (replacing one that exists). */
StatusInt mdlResource_createFile(const MSWChar* path);
StatusInt mdlResource_closeFile(RscFileHandle handle);
/* A copy of the resource, from the file (0: every open file, newest first); null when
   missing. The copy stays bound to its resource for mdlResource_write; free it with
   mdlResource_free. */
void*     mdlResource_load(RscFileHandle handle, UInt32 type, Int32 id);
void      mdlResource_free(void* resource);
/* Grows or shrinks a loaded copy; the new pointer, null on failure (the old one kept). */
void*     mdlResource_resize(void* resource, UInt32 newSize);
/* Writes a loaded copy back to its file. */
StatusInt mdlResource_write(void* resource);
/* Adds (or replaces) a resource in a file opened read-write. */
StatusInt mdlResource_add(RscFileHandle handle, UInt32 type, Int32 id, const void* data, UInt32 size);
StatusInt mdlResource_delete(RscFileHandle handle, UInt32 type, Int32 id);
/* Queries a loaded copy; RSC_QRY_SIZE writes its size (UInt32). */
StatusInt mdlResource_query(void* out, void* resource, int query);
/* The text of a message of a message list of the open files; MDLERR_NOTFOUND when missing. */
StatusInt mdlResource_loadFromStringList(MSWChar* out, int maxChars, RscFileHandle handle, Int32 listId, int number);

/* String lists stored as resources of type RTYPE_StringList (histories of combo boxes):
   a new list the caller destroys, null when missing; adding replaces one of the same id. */
struct StringList* mdlResource_loadStringList(RscFileHandle handle, Int32 id);
StatusInt          mdlResource_addStringList(RscFileHandle handle, Int32 id, struct StringList* list);

/* The host's user-preference resource file (created when missing). */
StatusInt mdlDialog_userPrefFileOpen(RscFileHandle* handle, int readWrite);
