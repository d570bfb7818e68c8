#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A folder of its own per test, with a temporary folder and a save-to folder in it.
class FolderTest : public ::testing::Test {
protected:
    FolderTest();
    ~FolderTest() override;

    std::string tempPath(const std::string& name) const { return (temp / name).string(); }
    std::string savePath(const std::string& name) const { return (save / name).string(); }
    // The files a folder holds, by name, sorted.
    static std::vector<std::string> filesIn(const std::filesystem::path& folder);

    std::filesystem::path root;
    std::filesystem::path temp;
    std::filesystem::path save;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string fixture(const std::string& name); // tests/data/<name>
// Lines joined, each followed by CR LF.
std::string crlf(const std::vector<std::string>& lines);
