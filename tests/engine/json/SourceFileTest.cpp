#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/json/SourceFile.h"
#include "tests/support/TempDir.h"

namespace {

using engine::json::SourceFile;

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadBack(const SourceFile& file, std::size_t offset, std::size_t size) {
    std::string into(size, '?');
    return file.ReadAt(offset, size, into.data()) ? into : "(refused)";
}

TEST(SourceFile, PartsReadAgainAreTheTextsWhileTheFileIsUnchanged) {
    testing_support::TempDir dir;
    Write(dir / "c.json", "0123456789");
    auto file = SourceFile::Read((dir / "c.json").string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Text(), "0123456789");
    file->ReleaseText();
    EXPECT_TRUE(file->Text().empty());
    EXPECT_EQ(ReadBack(*file, 3, 4), "3456");
    EXPECT_EQ(ReadBack(*file, 0, 10), "0123456789");
    EXPECT_EQ(ReadBack(*file, 8, 3), "(refused)");

    EXPECT_EQ(SourceFile::Read((dir / "missing.json").string()), nullptr);
    EXPECT_EQ(SourceFile::Read(dir.Path().string()), nullptr);
    Write(dir / "empty.json", "");
    auto empty = SourceFile::Read((dir / "empty.json").string());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Text().empty());
}

// A file written to after it was read is not read in parts again: the pieces would belong to
// another text than the one the reader saw.
TEST(SourceFile, AFileChangedSinceItWasReadIsNotReadAgain) {
    testing_support::TempDir dir;
    const auto path = dir / "c.json";
    struct Case {
        const char* what;
        std::string after;
    };
    const Case cases[] = {
        {"grown", "0123456789 and more"}, {"cut", "01234"}, {"rewritten", "abcdefghij"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path, "0123456789");
        auto written = std::filesystem::last_write_time(path);
        auto file = SourceFile::Read(path.string());
        ASSERT_NE(file, nullptr);
        Write(path, c.after);
        // A change within the file system's clock tick would look the same; one a second later
        // cannot.
        std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
        EXPECT_EQ(ReadBack(*file, 0, 4), "(refused)");
    }
}

}  // namespace
