#include "hosts/remote/seat_tokens.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kazoot {
namespace {

namespace fs = std::filesystem;

const std::string kRoom = "abcdefghijklmnopqrstuvwx27";
const std::string kToken = "tokentokentokentokentoken2";
const std::string kLater = "laterlaterlaterlaterlater3";

// A state folder of the test's own, removed after it.
class SeatTokensTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kazoot-tokens-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

TEST_F(SeatTokensTest, KeepsATokenForTheAccountAloneAndFindsItAgain) {
    const SeatTokens tokens(folder_ / "state");
    EXPECT_FALSE(tokens.find(kRoom));
    std::string problem;
    ASSERT_TRUE(tokens.keep(kRoom, kToken, problem)) << problem;
    EXPECT_EQ(tokens.find(kRoom), kToken);
    ASSERT_TRUE(tokens.keep(kRoom, kLater, problem)) << problem;
    EXPECT_EQ(SeatTokens(folder_ / "state").find(kRoom), kLater);  // the next run's too

    struct stat file {
    }, rooms{};
    ASSERT_EQ(::stat((folder_ / "state/rooms" / kRoom).c_str(), &file), 0);
    ASSERT_EQ(::stat((folder_ / "state/rooms").c_str(), &rooms), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(rooms.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(folder_ / "state/rooms" / (kRoom + ".new")));

    tokens.forget(kRoom);
    EXPECT_FALSE(tokens.find(kRoom));
}

TEST_F(SeatTokensTest, NeverFollowsALinkNorMakesANameOfWhatIsNoCode) {
    const SeatTokens tokens(folder_);
    std::string problem;
    ASSERT_TRUE(tokens.keep(kRoom, kToken, problem)) << problem;
    const fs::path rooms = folder_ / "rooms";
    const fs::path elsewhere = folder_ / "elsewhere";
    std::ofstream(elsewhere) << "precious\n";

    // A link planted where the new file is written is not written through.
    fs::create_symlink(elsewhere, rooms / (kRoom + ".new"));
    EXPECT_FALSE(tokens.keep(kRoom, kLater, problem));
    EXPECT_EQ(contents(elsewhere), "precious\n");
    fs::remove(rooms / (kRoom + ".new"));

    // A link in the token's place is not read through, and is replaced, not written through.
    std::ofstream(elsewhere) << kLater << "\n";
    fs::remove(rooms / kRoom);
    fs::create_symlink(elsewhere, rooms / kRoom);
    EXPECT_FALSE(tokens.find(kRoom));
    ASSERT_TRUE(tokens.keep(kRoom, kToken, problem)) << problem;
    EXPECT_EQ(contents(elsewhere), kLater + "\n");
    EXPECT_FALSE(fs::is_symlink(rooms / kRoom));

    // Codes and tokens that could climb out of the folder are refused.
    const std::vector<std::string> bads = {"../../etc/passwd", std::string(26, '.'), ""};
    for (const std::string& bad : bads) {
        EXPECT_FALSE(tokens.keep(bad, kToken, problem)) << bad;
        EXPECT_FALSE(tokens.keep(kRoom, bad, problem)) << bad;
        EXPECT_FALSE(tokens.find(bad)) << bad;
    }
    EXPECT_EQ(tokens.find(kRoom), kToken);

    // A file that holds no token gives none.
    std::ofstream(rooms / kRoom) << "not a token\n";
    EXPECT_FALSE(tokens.find(kRoom));
}

TEST_F(SeatTokensTest, WithoutAStateFolderNothingIsKept) {
    const SeatTokens tokens{fs::path()};
    std::string problem;
    EXPECT_FALSE(tokens.keep(kRoom, kToken, problem));
    EXPECT_NE(problem, "");
    EXPECT_FALSE(tokens.find(kRoom));
}

}  // namespace
}  // namespace kazoot
