/* Pixel layouts, grey-scale maps, raster format codes, image files and resizing.
   RGB buffers hold rows one after the other, each row all red values, then all green,
   then all blue; they come from the host heap and the caller frees them with it. */
#pragma once
#include "qxTypes.h"
#include "mdlColor.h"
#include "mdlImage.h"

bool qxImage_colourIsBlack(const RgbColorDef* rgb);
bool qxImage_colourIsWhite(const RgbColorDef* rgb);
/* Each component is 255 - its ink - black, raised to 0 when negative. */
void qxImage_convertCMYKToRGB(int* red, int* green, int* blue, int cyan, int magenta, int yellow, int black);
/* Component c of pixel p between k*p + c (chunky) and n*c + p (planar); 0x8000 for a null buffer. */
int qxImage_convertChunkyToPlanar(UInt8* planar, const UInt8* chunky, int n, int k);
int qxImage_convertPlanarToChunky(UInt8* chunky, const UInt8* planar, int n, int k);
/* Entry i of each map is i * (255 / (n - 1)); 0x8000 for a null map or n <= 1. */
int qxImage_setPlanarColourMapForGreyScale(UInt8* red, UInt8* green, UInt8* blue, int n);
int qxImage_getMSBytesPerRow(int format, int width);
int qxImage_getRasterFormat(int format, bool flag);
typedef int (*QXImageAbortFunc)(void);
/* Reads the file at the requested size into a new buffer; the host's status. The abort
   function is not used. */
int qxImage_readFileToRGB(UInt8** buffer, Point2d* size, const WChar* path, int fileFormat,
                          const Point2d* requestedSize, QXImageAbortFunc abortFunc);
/* Area-averaged reduction into a new buffer; 0. A destination larger than the source in
   either direction (which the averaging cannot fill) gives 0x8000 and no buffer. */
int qxImage_resizeRGB(UInt8** buffer, const Point2d* destSize, const UInt8* source, const Point2d* sourceSize, void* unused);
/* The RGB triple of a colour in a table of triples: colour n (0 to 254) at position n + 1;
   255 and above give the triple at position 1. */
const UInt8* qxImage_getRGBEntryFromIndex(const UInt8* colourTable, UInt32 colour);
