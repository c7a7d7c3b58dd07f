/*
 * Converts pixel data between layouts, fills grey maps, looks up row sizes and format codes, and
 * shrinks RGB images by area averaging. The functions share no state, so they can be called in any
 * order. An image read through the host has the row layout that the reduction takes and gives
 * back.
 */
#include <cmath>
#include <vector>
#include "mdlHeap.h"
#include "qxImage.h"

bool qxImage_colourIsBlack(const RgbColorDef* rgb)
{
    return rgb && rgb->red == 0 && rgb->green == 0 && rgb->blue == 0;
}

bool qxImage_colourIsWhite(const RgbColorDef* rgb)
{
    return rgb && rgb->red == 255 && rgb->green == 255 && rgb->blue == 255;
}

void qxImage_convertCMYKToRGB(int* red, int* green, int* blue, int cyan, int magenta, int yellow, int black)
{
    // Black comes off after the ink: cyan 55 with black 100 gives 200 - 100 = 100, cyan 100 with
    // black 200 gives 155 - 200, raised to 0.
    auto ink = [black](int v) { return v - black < 0 ? 0 : v - black; };
    *red = ink(255 - cyan);
    *green = ink(255 - magenta);
    *blue = ink(255 - yellow);
}

int qxImage_convertChunkyToPlanar(UInt8* planar, const UInt8* chunky, int n, int k)
{
    if (!planar || !chunky)
        return QX_ERROR;
    // With n = 4 and k = 3, component 1 of pixel 2 moves from byte 7 to byte 6. The buffers must
    // not overlap, or a write could land on a byte not yet read.
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < k; ++c)
            planar[n * c + p] = chunky[k * p + c];
    return QX_SUCCESS;
}

int qxImage_convertPlanarToChunky(UInt8* chunky, const UInt8* planar, int n, int k)
{
    if (!chunky || !planar)
        return QX_ERROR;
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < k; ++c)
            chunky[k * p + c] = planar[n * c + p];
    return QX_SUCCESS;
}

int qxImage_setPlanarColourMapForGreyScale(UInt8* red, UInt8* green, UInt8* blue, int n)
{
    if (!red || !green || !blue || n <= 1)
        return QX_ERROR;
    // Whole division: n = 16 gives 17 and ends at 255, n = 100 gives 2 and ends at 198.
    int step = 255 / (n - 1);
    for (int i = 0; i < n; ++i)
        red[i] = green[i] = blue[i] = UInt8(i * step);
    return QX_SUCCESS;
}

int qxImage_getMSBytesPerRow(int format, int width)
{
    switch (format)
    {
    case 1: return 3 * width;
    case 2: return width / 2;
    case 3:
    case 4:
    case 9: return width;
    // Rounded up to whole bytes: a width of 9 takes 2.
    case 5: return (width + 7) / 8;
    case 6: return 4 * width;
    default: return 0;
    }
}

int qxImage_getRasterFormat(int format, bool flag)
{
    switch (format)
    {
    case 1: return flag ? 3 : 2;
    case 2:
    case 3: return 4;
    case 4: return 5;
    case 5:
    case 9: return 6;
    default: return 0;
    }
}

int qxImage_readFileToRGB(UInt8** buffer, Point2d* size, const WChar* path, int fileFormat,
                          const Point2d* requestedSize, QXImageAbortFunc abortFunc)
{
    (void)abortFunc;
    return mdlImage_readFileToRGB(buffer, size, path, fileFormat, requestedSize);
}

int qxImage_resizeRGB(UInt8** buffer, const Point2d* destSize, const UInt8* source, const Point2d* sourceSize, void* unused)
{
    (void)unused;
    if (!buffer || !destSize || !source || !sourceSize)
        return QX_ERROR;
    const int sw = sourceSize->x, sh = sourceSize->y, dw = destSize->x, dh = destSize->y;
    /* the averaging spreads a source pixel over at most two columns and rows: it only reduces */
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || dw > sw || dh > sh)
        return QX_ERROR;
    // Sums stay in doubles, in the same row layout as the output, so rounding happens once at the
    // end.
    std::vector<double> acc(size_t(dw) * dh * 3, 0.0);
    UInt8* out = static_cast<UInt8*>(dlmSystem_mdlMalloc(size_t(dw) * dh * 3));
    if (!out)
        return QX_ERROR;
    const double fx = double(dw) / sw, fy = double(dh) / sh;
    /* share of a source pixel in its first destination cell along one axis */
    auto split = [](int i, double f, int* cell) {
        // Reducing 3 columns to 2, pixel 1 covers 0.67 to 1.33: the edge at 1 halves it between
        // cells 0 and 1. Pixel 0 ends before an edge and goes whole to cell 0.
        double lo = i * f, hi = (i + 1) * f;
        *cell = int(std::floor(lo));
        double edge = std::floor(hi);
        return edge <= lo ? 1.0 : (edge - lo) / (hi - lo);
    };
    for (int y = 0; y < sh; ++y)
    {
        int r;
        double ry = split(y, fy, &r);
        const UInt8* row = source + size_t(3) * sw * y;
        for (int x = 0; x < sw; ++x)
        {
            int c;
            double cx = split(x, fx, &c);
            const double shares[4] = {cx * ry, (1 - cx) * ry, cx * (1 - ry), (1 - cx) * (1 - ry)};
            const int cols[4] = {c, c + 1, c, c + 1}, rows[4] = {r, r, r + 1, r + 1};
            for (int q = 0; q < 4; ++q)
            {
                // Rounding can leave a sliver past the last column or row; without the bounds test
                // it would be added outside its cell row or the buffer.
                if (shares[q] == 0.0 || cols[q] >= dw || rows[q] >= dh)
                    continue;
                double* dst = &acc[size_t(3) * dw * rows[q] + cols[q]];
                for (int k = 0; k < 3; ++k)
                    dst[size_t(k) * dw] += row[size_t(k) * sw + x] * shares[q];
            }
        }
    }
    // Source pixels per destination cell, the weight each sum has gathered: 1.5 for 3 columns to 2
    // at equal height.
    const double area = (double(sw) / dw) * (double(sh) / dh);
    for (size_t i = 0; i < acc.size(); ++i)
    {
        double v = std::floor(acc[i] / area + 0.5);
        out[i] = v > 254 ? 255 : UInt8(v);
    }
    *buffer = out;
    return QX_SUCCESS;
}

const UInt8* qxImage_getRGBEntryFromIndex(const UInt8* colourTable, UInt32 colour)
{
    // Comparing before adding keeps the largest colour from wrapping to 0. Colour 10 reads the
    // triple at byte 33.
    UInt32 position = colour < 255 ? colour + 1 : 1;
    return colourTable + 3 * position;
}
