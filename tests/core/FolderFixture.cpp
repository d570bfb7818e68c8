/*
 * Gives each test its own folder tree and offers helpers that read and write files byte for byte.
 * The constructor creates the folders before the test body runs, and the destructor removes them
 * with everything inside.
 */
#include "FolderFixture.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

FolderTest::FolderTest()
{
    std::random_device random;
    // The random number keeps tests running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("pelmora-test-" + std::to_string(random()));
    temp = root / "tmp";
    save = root / "save";
    fs::create_directories(temp);
    fs::create_directories(save);
}

FolderTest::~FolderTest()
{
    // With an error code, remove_all reports a failed removal without throwing from the
    // destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::vector<std::string> FolderTest::filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF visible on Windows too.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string fixture(const std::string& name)
{
    return std::string(PELMORA_TEST_DATA) + "/" + name;
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}
