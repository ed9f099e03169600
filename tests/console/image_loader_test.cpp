/*
 * Writes small picture files into a temporary folder, loads them with loadImage and compares the
 * console's cells with what the files held. The fixture starts each test with a blank screen of
 * known colours, so a cell that a load did not touch can be recognised. A failed load shows a
 * fatal report, waits for a key and throws ProgramExit, which the fixture's load turns into a
 * status number. A key press is therefore scheduled before a load that is to fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/program_exit.h"
#include "support/picture_folder.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attributeAt;
using test::screenText;
using test::ScriptedConsole;

// A temporary image folder with files the test writes.
class ImageLoader : public ::testing::Test {
protected:
    // Light grey on blue is attribute 0x17, the value that untouched looks for in every cell.
    // Changing the colours here means changing it there too.
    void SetUp() override {
        s.console.setImageFolder(folder_);
        s.console.setColor(lightGrey, blue);
        s.console.clearScreen();                   // every cell blank on blue, as "before"
        s.host.pressAt(1.0, HostKey{false, ' '});  // the key that ends a fatal report
    }
    // Write an image: header (kind, segment B800, offset, length) and data.
    void writeImage(const std::string& name, int offset, int length, const std::vector<std::uint8_t>& data,
                    std::uint8_t kind = 0xFD) {
        // Offset and length are stored low byte first. A length of 4000 is 0FA0 in hexadecimal and
        // is written as A0 0F. The length is given separately from the data, so a test can make
        // the two disagree.
        std::vector<std::uint8_t> bytes = {kind,
                                           0x00,
                                           0xB8,
                                           static_cast<std::uint8_t>(offset & 0xFF),
                                           static_cast<std::uint8_t>(offset >> 8),
                                           static_cast<std::uint8_t>(length & 0xFF),
                                           static_cast<std::uint8_t>(length >> 8)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        writeRaw(name, bytes);
    }
    void writeRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        pictures_.writeFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Cells of a pattern: character 'A' + k % 26, attribute k % 256.
    static std::vector<std::uint8_t> pattern(int bytes) {
        std::vector<std::uint8_t> data;
        for (int k = 0; k < bytes; ++k) {
            // Here k counts bytes, two to a cell: bytes 4 and 5 make cell 2, the letter 'C' with
            // attribute 2. Letters repeat after 26 cells and attributes after 256, so a shifted
            // load shows up in the attribute.
            data.push_back(static_cast<std::uint8_t>(k % 2 == 0 ? 'A' + (k / 2) % 26 : (k / 2) % 256));
        }
        return data;
    }
    // Load and return the fatal report's exit status, or -1 when it loaded.
    int load(const std::string& name) {
        try {
            loadImage(s.console, name);
            return -1;
        } catch (const ProgramExit& exit) {
            // The message is kept only when a load fails. After a successful load lastMessage
            // still holds the text of an earlier failure, if there was one.
            lastMessage = exit.message;
            return exit.status;
        }
    }
    // Cells count from 0 in rows of 80, and toCell itself is not looked at. Row 2 is therefore the
    // range 80 to 160.
    bool untouched(int fromCell, int toCell) const {
        for (int k = fromCell; k < toCell; ++k) {
            // A cell holds its character in the low byte and its attribute in the high byte, so a
            // blank on blue is 0x1720.
            if (s.console.cellAt(k) != (32 | (0x17 << 8))) return false;
        }
        return true;
    }

    ScriptedConsole s;
    test::PictureFolder pictures_;
    // This refers to the path inside pictures_, so pictures_ has to be declared before it.
    const std::filesystem::path& folder_ = pictures_.path();
    std::string lastMessage;
};

TEST_F(ImageLoader, FullScreenImageFillsEveryCell) {
    writeImage("full.dat", 0, 4000, pattern(4000));
    EXPECT_EQ(load("full.dat"), -1);
    EXPECT_EQ(screenText(s.console, 1, 1, 3), "ABC");
    // The last cell is number 1999, and 1999 % 256 is 207.
    EXPECT_EQ(attributeAt(s.console, 25, 80), 1999 % 256);
    EXPECT_EQ(s.console.cursorRow(), 1) << "the cursor is left alone";
    EXPECT_EQ(s.console.attribute(), 0x17) << "the colours are left alone";
}

TEST_F(ImageLoader, LengthZeroChangesNothing) {
    writeImage("empty.dat", 0, 0, {});
    EXPECT_EQ(load("empty.dat"), -1);
    EXPECT_TRUE(untouched(0, kCellCount));
}

TEST_F(ImageLoader, OffsetAndLengthReplaceExactlyRowTwo) {
    // The header counts bytes and the grid counts cells. Offset 160 is cell 80, the start of row
    // 2, and 160 bytes fill just that row, whose last cell gets attribute 79.
    writeImage("row2.dat", 160, 160, pattern(160));
    EXPECT_EQ(load("row2.dat"), -1);
    EXPECT_TRUE(untouched(0, 80));
    EXPECT_EQ(screenText(s.console, 2, 1, 2), "AB");
    EXPECT_EQ(attributeAt(s.console, 2, 80), 79);
    EXPECT_TRUE(untouched(160, kCellCount));
}

TEST_F(ImageLoader, BytesBeyondTheGridAreDroppedAndExtraBytesIgnored) {
    // The grid holds 2000 cells, or 4000 bytes, so the last 96 bytes have no place. The corner
    // cell must keep its own value, which shows that they did not wrap or overwrite it.
    writeImage("long.dat", 0, 4096, pattern(4096));
    EXPECT_EQ(load("long.dat"), -1);
    EXPECT_EQ(attributeAt(s.console, 25, 80), 1999 % 256);

    std::vector<std::uint8_t> data = pattern(160);
    // Offset 320 and length 160 cover cells 160 to 239. These two extra cells would land on 240
    // and 241 if the loader went by the file's size instead of the header's length.
    data.insert(data.end(), {'Z', 0x4F, 'Z', 0x4F});
    writeImage("extra.dat", 320, 160, data);
    s.console.clearScreen();
    EXPECT_EQ(load("extra.dat"), -1);
    EXPECT_TRUE(untouched(240, kCellCount)) << "bytes after the data are never read";
}

TEST_F(ImageLoader, KindByteIsNotLookedAt) {
    writeImage("kind0.dat", 0, 4, {'K', 0x4E, 'Z', 0x1F}, 0x00);
    EXPECT_EQ(load("kind0.dat"), -1);
    EXPECT_EQ(screenText(s.console, 1, 1, 2), "KZ");
}

TEST_F(ImageLoader, ControlCodesInTheDataAreStoredAsCodes) {
    // Printed as text, 7 would beep and 13 and 10 would move the cursor. A picture's bytes go
    // straight into the cells instead.
    writeImage("codes.dat", 0, 6, {7, 0x07, 13, 0x07, 10, 0x07});
    EXPECT_EQ(load("codes.dat"), -1);
    EXPECT_EQ(screenText(s.console, 1, 1, 3), std::string("\x07\x0D\x0A"));
    EXPECT_TRUE(s.host.bells().empty());
}

// The failures: each ends with the fatal report; status 1 and its text on screen.
TEST_F(ImageLoader, MissingFileIsFileNotFoundAndNamesWhereItLooked) {
    EXPECT_EQ(load("menu.dat"), 1);
    EXPECT_NE(s.console.cells()[0], 0);
    // The report starts on a new row: the cursor stood on row 1, so the text is on row 2.
    EXPECT_EQ(screenText(s.console, 2, 1, 14), "File not found") << test::dumpScreen(s.console);
    EXPECT_NE(lastMessage.find("menu.dat"), std::string::npos);
    EXPECT_NE(lastMessage.find(folder_.string()), std::string::npos);
}

// Should a load block on a FIFO after all, a writer comes and goes after a
// few seconds, so the test fails on its report instead of hanging.
class FifoRelease {
public:
    // The lambda copies the path, so the thread does not depend on the caller's object. It starts
    // running during construction and uses the other members at once.
    explicit FifoRelease(std::filesystem::path fifo)
        : thread_([this, fifo] {
              std::unique_lock lock(mutex_);
              // Returns early when the destructor has set finished_, which is the normal case.
              // Only after three seconds without that does the thread go on to open the FIFO.
              if (done_.wait_for(lock, std::chrono::seconds(3), [this] { return finished_; })) return;
              // Opening the write end frees a reader that is blocked in open, and closing it gives
              // that reader the end of the file. With O_NONBLOCK the open fails at once when
              // nobody is reading, so this thread cannot get stuck itself.
              const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0) ::close(writer);
          }) {}
    ~FifoRelease() {
        {
            // The flag changes under the lock, so the change cannot fall between the thread's test
            // of it and its going to sleep, where the notification would be lost.
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        // The thread uses the mutex and the flag, so it must have ended before they are destroyed.
        thread_.join();
    }
    // The running thread holds a pointer to this object, so a copy could not take it over.
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Declared last because members are built in this order: the mutex, the condition and the flag
    // must exist before the thread starts.
    std::thread thread_;
};

// What stands in the picture's place, and the report it gets: only a regular
// file is read, nothing waits, and only a name that leads nowhere is "not found".
TEST_F(ImageLoader, WhatIsNotARegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // puts it at the given path
        const char* report;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "Path/File access error"},
        {"a FIFO with no writer", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }, "Path/File access error"},
        {"a link to itself", [](const fs::path& at) { fs::create_symlink(at.filename(), at); },
         "Path/File access error"},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "Path/File access error"},
        {"a link to nothing", [](const fs::path& at) { fs::create_symlink("gone.dat", at); }, "File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = folder_ / "main.dat";
        // Clears away what the previous case put there. A symbolic link is removed itself, not
        // what it points to.
        fs::remove_all(at);
        c.make(at);
        // The report follows the cursor, so every case goes back to row 1 to find its text on row
        // 2.
        s.console.setCursor(1, 1);
        // The scripted clock has moved on during earlier reports, so the key is set relative to
        // the present time and not at a fixed second.
        s.host.pressAt(s.host.now() + 1.0, HostKey{false, ' '});  // ends this case's report
        // Lives until the end of this pass through the loop, so it watches over the load below and
        // is finished before the next case replaces the file.
        const FifoRelease release(at);
        EXPECT_EQ(load("main.dat"), 1);
        EXPECT_EQ(screenText(s.console, 2, 1, static_cast<int>(std::string_view(c.report).size())), c.report)
            << test::dumpScreen(s.console);
    }
}

TEST_F(ImageLoader, FolderThatIsAFileIsFileNotFound) {
    // The configured folder is itself a regular file, so no path below it can exist. That counts
    // as a missing picture, not as an access error.
    pictures_.writeFile("images", "not a folder");
    s.console.setImageFolder(folder_ / "images");
    EXPECT_EQ(load("menu.dat"), 1);
    EXPECT_EQ(screenText(s.console, 2, 1, 14), "File not found") << test::dumpScreen(s.console);
}

TEST_F(ImageLoader, FileShorterThanItsHeaderIsBadFileModeAndLeavesTheScreen) {
    // Five bytes of the seven in a header: the length is missing, so nothing can be placed on the
    // screen.
    writeRaw("short.dat", {0xFD, 0x00, 0xB8, 0x00, 0x00});
    EXPECT_EQ(load("short.dat"), 1);
    EXPECT_EQ(screenText(s.console, 2, 1, 13), "Bad file mode");
    // Cell 400 is the start of row 6, the first one compared, which leaves the rows above it to
    // the report.
    EXPECT_TRUE(untouched(5 * 80, kCellCount)) << "below the report the screen is as it was";
}

TEST_F(ImageLoader, FileShorterThanItsLengthShowsWhatItHasThenBadFileMode) {
    // The header promises 4000 bytes and the file has 2000. Those are 1000 cells: twelve full rows
    // make 960, and 40 more reach the middle of row 13. What was read stays on the screen although
    // the load fails.
    writeImage("half.dat", 0, 4000, pattern(2000));
    // The report prints from the cursor (row 1): move it below the data first.
    s.console.setCursor(20, 1);
    EXPECT_EQ(load("half.dat"), 1);
    EXPECT_EQ(attributeAt(s.console, 13, 40), 999 % 256) << "the first 40 cells of row 13 came";
    EXPECT_EQ(s.console.cell(13, 41), 32 | (0x17 << 8)) << "cell 41 of row 13 did not";
    EXPECT_EQ(screenText(s.console, 21, 1, 13), "Bad file mode") << test::dumpScreen(s.console);
}

}  // namespace
}  // namespace kazoot
