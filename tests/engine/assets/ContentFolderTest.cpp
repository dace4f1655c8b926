/*
 * Checks when CheckContentFolder accepts a folder and what its message says when it refuses one,
 * using a table of cases over a temporary directory.
 */
#include "engine/assets/ContentFolder.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

TEST(ContentFolderTest, SaysWhyAFolderCannotBePlayedFrom) {
    testing_support::TempDir temp;
    std::filesystem::create_directories(temp / "empty" / "ui");  // folders, but no file
    std::ofstream(temp / "file.txt") << "x";
    std::filesystem::create_directories(temp / "full" / "catalogue");
    std::ofstream(temp / "full" / "catalogue" / "EN.json") << "{}";
    struct Case {
        std::filesystem::path root;
        std::vector<std::string> required;
        std::string error;  // empty: the folder is fine
    };
    // The full folder holds only catalogue/EN.json, so of the three files required in the fourth
    // case the message lists the other two, in the order given.
    const Case cases[] = {
        {temp / "missing", {}, "does not exist"},
        {temp / "file.txt", {}, "is not a folder"},
        {temp / "empty", {}, "is empty"},
        {temp / "full",
         {"catalogue/EN.json", "localization.csv", "ui/Menu.json"},
         "lacks localization.csv, ui/Menu.json"},
        {temp / "full", {"catalogue/EN.json"}, ""},
        {temp / "full", {}, ""},
    };
    for (const Case& c : cases) {
        auto status = engine::CheckContentFolder(c.root, c.required);
        if (c.error.empty()) {
            EXPECT_TRUE(status.Ok()) << c.root << ": " << status.Message();
            continue;
        }
        // A wrongly accepted folder ends the test here, because the checks below need a failure
        // message to search.
        ASSERT_FALSE(status.Ok()) << c.root;
        EXPECT_NE(status.Message().find(c.error), std::string::npos) << status.Message();
        // The message also has to name the folder itself, not just the reason.
        EXPECT_NE(status.Message().find(c.root.string()), std::string::npos) << status.Message();
    }
}

}  // namespace
