// Numbered files: the next free number, never a file replaced, nothing left by a failure.
#include "snapshot/NumberedFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names another run (or another program) left are passed over and kept.
TEST(NumberedFile, TakesTheNextFreeNumberAndKeepsWhatIsThere) {
    ScratchDir dir;
    std::ofstream("location_1.txt") << "mine";
    std::filesystem::create_directory("location_3.txt");
    int counter = 0;
    std::string name, error;
    ASSERT_TRUE(writeNumberedFile("location_", ".txt", counter, "first", name, error)) << error;
    EXPECT_EQ(name, "location_2.txt");
    ASSERT_TRUE(writeNumberedFile("location_", ".txt", counter, "second", name, error)) << error;
    EXPECT_EQ(name, "location_4.txt");
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(contents("location_1.txt"), "mine");
    EXPECT_EQ(contents("location_2.txt"), "first");
    EXPECT_EQ(contents("location_4.txt"), "second");
}

// A directory it may not write to: one line naming the file, nothing made.
TEST(NumberedFile, AFailureSaysWhyAndLeavesNothing) {
    ScratchDir dir;
    std::filesystem::create_directory("locked");
    std::filesystem::permissions("locked", std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
    std::string name, error;
    {
        UnprivilegedScope unprivileged;
        int counter = 0;
        EXPECT_FALSE(writeNumberedFile("locked/location_", ".txt", counter, "text", name, error));
    }
    EXPECT_NE(error.find("locked/location_1.txt"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty("locked"));
}

// A disk that fills up part way: no partial file takes the number.
TEST(NumberedFile, AFullDiskLeavesNothing) {
    ScratchDir dir;
    std::string name, error;
    int counter = 0;
    {
        FileSizeLimit limit(4);
        EXPECT_FALSE(
            writeNumberedFile("location_", ".txt", counter, "more than four bytes", name, error));
    }
    EXPECT_NE(error.find("location_1.txt: File too large"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

} // namespace
