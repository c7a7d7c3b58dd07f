// A temporary folder reached as drive Q:, removed after each test.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testingWin.h"

struct DriveQTest : ::testing::Test
{
    std::filesystem::path dir;
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("qm_streams_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        hostTesting::mapDrive(L'Q', dir.string());
    }
    void TearDown() override
    {
        hostTesting::mapDrive(L'Q', "");
        std::filesystem::remove_all(dir);
    }
    void write(const char* name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string bytes(const char* name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
