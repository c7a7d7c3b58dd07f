// A temporary folder reached as drive Q:, removed after each test.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testingWin.h"
#include "common/tempFolder.h"

struct DriveQTest : ::testing::Test
{
    qmtest::TempFolder    temp;
    // Initialised from temp, which must therefore be declared first.
    std::filesystem::path dir = temp.path();
    void SetUp() override
    {
        hostTesting::mapDrive(L'Q', dir.string());
    }
    void TearDown() override
    {
        // An empty folder takes the mapping away before temp is destroyed.
        hostTesting::mapDrive(L'Q', "");
    }
    // Writes directly in binary, as the reader below does, so tests see exact bytes without going
    // through the streams they check.
    void write(const char* name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string bytes(const char* name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
