// Fixture of the element-data tests: an active drawing (the design-file fixture) and
// helpers that look at the chunk elements it holds.
#pragma once
#include <memory>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "mdl.h"

namespace datatest {

/* the blob bytes: a pattern that differs from one chunk to the next */
inline std::vector<UInt8> pattern(size_t n, UInt8 seed = 1)
{
    std::vector<UInt8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = UInt8(i * 7 + i / 65535 * 31 + seed);
    return v;
}

/* a host-heap blob as a vector; the blob is freed */
inline std::vector<UInt8> take(UInt8* blob, UInt64 size)
{
    std::vector<UInt8> v(blob, blob + size);
    dlmSystem_mdlFree(blob);
    return v;
}

inline UInt16 u16At(const std::vector<UInt8>& rec, size_t at) { return UInt16(rec[at] | rec[at + 1] << 8); }
inline UInt32 u32At(const std::vector<UInt8>& rec, size_t at) { return u16At(rec, at) | UInt32(u16At(rec, at + 2)) << 16; }

class DataFixture : public dgntest::DgnFixture
{
protected:
    /* positions of the live type-66 records of the active model, in file order */
    std::vector<UInt32> chunkPositions()
    {
        std::vector<UInt32> out;
        DgnModelRefP model = model3d;
        UInt32 eof = mdlElement_getFilePos(FILEPOS_EOF, &model);
        auto el = std::make_unique<MSElement>();
        for (UInt32 p = 1; p < eof; ++p)
            if (mdlElement_read(el.get(), model3d, p) == SUCCESS && mdlElement_getType(el.get()) == MICROSTATION_ELM)
                out.push_back(p);
        return out;
    }
};

} // namespace datatest
