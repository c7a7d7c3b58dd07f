/* The settings file's elements and attributes as data: the writer walks them in file
   order, the reader finds each element by its path. Each attribute names its field by an
   access string under the published settings record, so the record's one description
   locates every field. */
#pragma once
#include "mdlTypes.h"

/* Attribute flags. */
#define SETTINGSXML_WRITE_ONLY    0x001u   /* written, never read back */
#define SETTINGSXML_READ_ONLY     0x002u   /* read when a file holds it, never written */
#define SETTINGSXML_POINT         0x004u   /* three doubles as "x,y,z" (wide text) */
#define SETTINGSXML_INT_PAIR      0x008u   /* two int32 as "a,b" (wide text) */
#define SETTINGSXML_INT16         0x010u   /* an int16 field carried as int32 */
#define SETTINGSXML_INT_ARRAY     0x020u   /* a whole int32 array in one attribute, "a,b,..." */
#define SETTINGSXML_LOGIN_SECRET  0x040u   /* written only when the user keeps the password */
#define SETTINGSXML_PASSWORD_HASH 0x080u   /* written from the typed password when there is one */
#define SETTINGSXML_HEAP_TEXT     0x100u   /* the field points to heap text */
#define SETTINGSXML_USER_AUTOLOGIN 0x200u  /* read only when the user may set automatic login */
#define SETTINGSXML_FROM_TOP      0x400u   /* field path under the whole record, not the element's */

/* Widest list a heap text attribute keeps, without the terminator. */
#define SETTINGSXML_HEAP_TEXT_CHARS 511

struct SettingsXmlAttribute
{
    const char* name = nullptr;
    int         type = 0;   /* XMLDATATYPE_*: 1 8-bit text, 2 wide, 3 int32, 4 uint32, 5 double, 6 bool, 8 time64 */
    unsigned    flags = 0;  /* SETTINGSXML_* */
    const char* field = nullptr;   /* access under the element's record; null: the name. "%d" takes the indexes */
    int         inner = 0;  /* a second index 0..inner-1 named "_%d" after the element's; 0 none */
    int         readChars = 0;   /* a text read takes at most this many characters; 0: the field's width */
};

struct SettingsXmlElement
{
    const char*                 path;        /* below the root, "Conform/Period/Date1" */
    const char*                 record;      /* under the record; null: holds child elements only */
    const SettingsXmlAttribute* attributes;
    int                         count;
    int                         slots;       /* every attribute once per index 0..slots-1, named "_%d" */
    unsigned                    flags;       /* SETTINGSXML_READ_ONLY: an element only the reader knows */
};

/* The settings file's elements in file order, without the checksum element. */
extern const SettingsXmlElement settingsXml_elements[];
extern const int                settingsXml_elementCount;
