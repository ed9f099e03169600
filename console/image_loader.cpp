#include "console/image_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "console/file_descriptor.h"

namespace kazoot {

namespace {

constexpr int kHeaderBytes = 7;

// Read up to `count` bytes, as many as the file still has; -1 on an error.
long readFully(int fd, unsigned char* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, into + got, count - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

}  // namespace

// Load a screen image onto the grid, or end with the fatal error report.
void loadImage(Console& console, std::string_view fileName) {
    const std::filesystem::path path = console.imageFolder() / std::string(fileName);
    const std::string where = " (looked in " + console.imageFoldersLookedIn() + ")";
    const std::string name(fileName);

    // Opened without waiting, so that a FIFO or a device in the picture's
    // place cannot hold the game; only a regular file is a picture.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        console.fatalError("File not found", FaultPlace::imageLoader,
                           "Kazoot could not find its picture file " + name + where + ".");
    }
    const int openError = errno;
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string why = file.get() < 0 ? std::string(": ") + std::generic_category().message(openError)
                                               : std::string(": it is not a regular file");
        file.close();
        console.fatalError("Path/File access error", FaultPlace::imageLoader,
                           "Kazoot could not open its picture file " + name + where + why + ".");
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

    std::array<unsigned char, kHeaderBytes> header{};
    if (readFully(file.get(), header.data(), header.size()) != static_cast<long>(header.size())) {
        file.close();
        console.fatalError("Bad file mode", FaultPlace::imageLoader,
                           "Kazoot's picture file " + name + " is damaged: it is too short" + where + ".");
    }
    // Byte 0 is the kind and bytes 1-2 the segment; neither is looked at.
    const int offset = header[3] | (header[4] << 8);
    const int length = header[5] | (header[6] << 8);

    std::array<unsigned char, 4096> chunk{};
    int placed = 0;
    while (placed < length) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(length - placed));
        const long got = readFully(file.get(), chunk.data(), want);
        for (long i = 0; i < got; ++i) console.setGridByte(offset + placed + static_cast<int>(i), chunk[i]);
        if (got < 0) {
            file.close();
            console.fatalError("Path/File access error", FaultPlace::imageLoader,
                               "Kazoot could not read its picture file " + name + where + ".");
        }
        placed += static_cast<int>(got);
        if (got != static_cast<long>(want)) {
            file.close();
            console.fatalError("Bad file mode", FaultPlace::imageLoader,
                               "Kazoot's picture file " + name + " is damaged: it ends early" + where + ".");
        }
    }
}

}  // namespace kazoot
