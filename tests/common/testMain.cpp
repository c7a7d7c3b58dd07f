// Every test program runs with the locale the host sets: UTF-8 character handling,
// "C" numbers and times.
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "C.utf8");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
