#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "app/image_folder.h"

namespace kazoot {
namespace {

namespace fs = std::filesystem;

// A made-up install tree in a temporary folder, removed when it goes.
class InstallTree : public ::testing::Test {
protected:
    InstallTree() {
        root_ = fs::temp_directory_path() / ("kazoot-tree-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~InstallTree() override { fs::remove_all(root_); }

    // Make folders under the root.
    fs::path make(const std::string& relative) const {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }

    fs::path root_;
};

TEST_F(InstallTree, LooksBesideTheProgramThenInTheInstalledFolders) {
    struct Case {
        std::vector<std::string> folders;  // made under the root
        std::string program;
        std::string expected;  // under the root
    };
    const std::vector<Case> cases = {
        // A build tree: the pictures beside the program win over everything.
        {{"build/images", "share/kazoot/images", "data/images"}, "build/kazoot", "build/images"},
        // cmake --install to a prefix: bin/kazoot and share/kazoot/images.
        {{"bin", "share/kazoot/images", "data/images"}, "bin/kazoot", "share/kazoot/images"},
        // The games layout of the package: games/kazoot and share/games/kazoot/images.
        {{"games", "share/games/kazoot/images", "data/images"}, "games/kazoot", "share/games/kazoot/images"},
        // A copy moved away from its data finds the configured folder.
        {{"elsewhere", "data/images"}, "elsewhere/kazoot", "data/images"},
        // Nothing anywhere: the first place looked, for the report.
        {{"elsewhere"}, "elsewhere/kazoot", "elsewhere/images"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_);
        for (const std::string& folder : c.folders) make(folder);
        EXPECT_EQ(findImageFolder(root_ / c.program, root_ / "data/images"), (root_ / c.expected).lexically_normal())
            << c.program << " with " << ::testing::PrintToString(c.folders);
    }
}

TEST_F(InstallTree, AReportNamesEveryFolderLookedInWhenNoneHoldsThePictures) {
    make("games");
    const std::string games = (root_ / "games").string();
    const std::string share = (root_ / "share").string();
    EXPECT_EQ(imageFoldersLookedIn(root_ / "games/kazoot", root_ / "data/images"),
              games + "/images, " + share + "/kazoot/images, " + share + "/games/kazoot/images or " +
                  (root_ / "data/images").string());
    make("share/games/kazoot/images");
    EXPECT_EQ(imageFoldersLookedIn(root_ / "games/kazoot", root_ / "data/images"), share + "/games/kazoot/images")
        << "once found, the folder alone";
}

TEST_F(InstallTree, AFileNamedLikeTheFolderIsPassedOver) {
    make("bin");
    make("share/kazoot/images");
    std::FILE* file = std::fopen((root_ / "bin/images").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(findImageFolder(root_ / "bin/kazoot", {}), root_ / "share/kazoot/images");
}

TEST_F(InstallTree, AnUnknownProgramPathFallsBackToTheInstalledFolder) {
    const fs::path data = make("data/images");
    EXPECT_EQ(findImageFolder({}, data), data);
    EXPECT_EQ(findImageFolder({}, {}), fs::path("images"));
}

TEST(FindImageFolder, LooksBesideTheRunningProgram) {
    if (fs::is_directory(KAZOOT_DATA_DIR)) GTEST_SKIP() << "an installed copy's pictures are in " KAZOOT_DATA_DIR;
    // The test program has no images folder beside it: the report names the one beside it.
    EXPECT_EQ(findImageFolder(), fs::read_symlink("/proc/self/exe").parent_path() / "images");
}

}  // namespace
}  // namespace kazoot
