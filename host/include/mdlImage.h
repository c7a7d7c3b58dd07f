/* Image files: their type and their pixels as RGB. */
#pragma once
#include "mdlTypes.h"
#include "mdlDialog.h"

/* Image file types. */
#define IMAGEFILE_BMP  1
#define IMAGEFILE_JPEG 10
#define IMAGEFILE_PNG  27

#define MDLERR_UNKNOWNFORMAT     (-123)   /* the content is of no known type */
#define MDLERR_BADFILETYPE       (-126)   /* the extension is of no known type */

/* The type from the file's first bytes; MDLERR_UNKNOWNFORMAT when unknown, MDLERR_NOSUCHFILE. */
StatusInt mdlImage_typeFromFile(int* type, const MSWChar* path);
/* The type from the file name's extension (ignoring case); MDLERR_BADFILETYPE when unknown. */
StatusInt mdlImage_typeFromExtension(int* type, const MSWChar* path);
/* Reads the image into a new host-heap buffer of width x height x 3 bytes, row after
   row, each row all red values, then all green, then all blue. requestedSize (null or a
   zero member: the file's own size) scales it by nearest pixel; size receives the size
   of the buffer. Only PNG is decoded: other types give MDLERR_BADFILETYPE. */
StatusInt mdlImage_readFileToRGB(UInt8** buffer, Point2d* size, const MSWChar* path, int type, const Point2d* requestedSize);
/* Writes width x height pixels of a buffer laid out as mdlImage_readFileToRGB gives it.
   Only PNG is written (other types: MDLERR_BADFILETYPE); MDLERR_ACCESSVIOLATION when the
   file cannot be written. */
StatusInt mdlImage_createFileFromRGB(const MSWChar* path, int type, const UInt8* buffer, const Point2d* size);
