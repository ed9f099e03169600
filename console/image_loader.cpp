#include "console/image_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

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

// Place a picture file's bytes (`got` of them) on the grid, or end with the
// fatal error report when they are too few for the header or its length.
void placePicture(Console& console, const std::string& name, const std::string& where, const unsigned char* bytes,
                  std::size_t got) {
    if (got < kHeaderBytes) {
        console.fatalError("Bad file mode", FaultPlace::imageLoader,
                           "Kazoot's picture file " + name + " is damaged: it is too short" + where + ".");
    }
    // Byte 0 is the kind and bytes 1-2 the segment; neither is looked at.
    const int offset = bytes[3] | (bytes[4] << 8);
    const int length = bytes[5] | (bytes[6] << 8);
    const std::size_t body = std::min(got - kHeaderBytes, static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < body; ++i) console.setGridByte(offset + static_cast<int>(i), bytes[kHeaderBytes + i]);
    if (body < static_cast<std::size_t>(length)) {
        console.fatalError("Bad file mode", FaultPlace::imageLoader,
                           "Kazoot's picture file " + name + " is damaged: it ends early" + where + ".");
    }
}

// Load a screen image onto the grid, or end with the fatal error report.
void loadImage(Console& console, std::string_view fileName) {
    const std::string name(fileName);
    if (const std::vector<BuiltInPicture>* pictures = console.builtInPictures()) {
        const auto found = std::find_if(pictures->begin(), pictures->end(),
                                        [&](const BuiltInPicture& picture) { return picture.name == name; });
        if (found == pictures->end()) {
            console.fatalError("File not found", FaultPlace::imageLoader,
                               "Kazoot could not find its picture file " + name + " among its own.");
        }
        placePicture(console, name, "", reinterpret_cast<const unsigned char*>(found->bytes.data()),
                     found->bytes.size());
        return;
    }
    const std::filesystem::path path = console.imageFolder() / std::string(fileName);
    const std::string where = " (looked in " + console.imageFoldersLookedIn() + ")";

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

    // The header and as much as its length can name: no picture is longer.
    std::vector<unsigned char> bytes(kHeaderBytes + 0xFFFF);
    long got = std::max(0L, readFully(file.get(), bytes.data(), kHeaderBytes));  // a failed read is a short file
    if (got == kHeaderBytes) {
        const int length = bytes[5] | (bytes[6] << 8);
        const long body = readFully(file.get(), bytes.data() + kHeaderBytes, static_cast<std::size_t>(length));
        got = body < 0 ? -1 : got + body;
    }
    file.close();
    if (got < 0) {
        console.fatalError("Path/File access error", FaultPlace::imageLoader,
                           "Kazoot could not read its picture file " + name + where + ".");
    }
    placePicture(console, name, where, bytes.data(), static_cast<std::size_t>(got));
}

}  // namespace kazoot
