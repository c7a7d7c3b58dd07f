// The certify example's plan carries the marker cell the marker key-in would place: its
// record says the watermark cell CERTIFIED stands there, placed by the example group.
//
// When the marker record's format changes, the test prints the new bytes: put them in the
// CERTMARK cell's links field of examples/certify/plan.dgn.txt.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "marker.h"
#include "mdlHeap.h"
#include "watermarkUserData.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPlan = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "certify" / "plan.dgn.txt";

std::string hexOf(const UInt8* bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < count; ++i)
        out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return out;
}

std::string markerLinksOfThePlan()
{
    std::ifstream in(kPlan);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("element type=2 ", 0) == 0 && line.find(" name=\"CERTMARK\" ") != std::string::npos)
        {
            const size_t at = line.find(" links=");
            return at == std::string::npos ? std::string() : line.substr(at + 7, line.find(' ', at + 7) - at - 7);
        }
    return {};
}

TEST(CertifyExample, ThePlansMarkerCellCarriesTheMarkerRecordOfTheWatermarkCell)
{
    WATERMARK_MARKER_INFO record{};
    ASSERT_EQ(QX_SUCCESS, marker_buildInfo(&record, TEXT("CERTIFIED"), TEXT("Example Checkers"), TEXT(""), TEXT(""), 0,
                                           0, 0));
    UInt8* linkage = nullptr;
    int    bytes = 0;
    ASSERT_EQ(QX_SUCCESS, marker_buildUserLinkage(&record, &linkage, &bytes));
    ASSERT_NE(nullptr, linkage);
    const std::string built = hexOf(linkage, bytes);
    dlmSystem_mdlFree(linkage);
    EXPECT_EQ(built, markerLinksOfThePlan()) << "the plan's marker record is stale: see the top of this file";
}

} // namespace
