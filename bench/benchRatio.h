// Which baseline a benchmark is divided by in the ratios benchMain.cpp prints: each
// benchmark family names the baseline of its own operation, or says plainly why it has
// none. A family that names neither gets no ratio.
#pragma once

namespace qmbench {
int compareWith(const char* family, const char* baseline);
int noBaseline(const char* family, const char* why);
} // namespace qmbench

#define QM_BENCH_BASELINE(family, baseline) \
    [[maybe_unused]] static const int family##_ratioTo = qmbench::compareWith(#family, #baseline)
#define QM_BENCH_NO_BASELINE(family, why) \
    [[maybe_unused]] static const int family##_ratioTo = qmbench::noBaseline(#family, why)
