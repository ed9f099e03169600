// kazoot-image: compiles the game's picture sources into screen image files,
// turns image files back into sources, and shows or prints a picture.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picture_show.h"
#include "tools/picture_source.h"

namespace {

using kazoot::CellGrid;
namespace picture = kazoot::picture;

constexpr int kUsageStatus = 2;  // wrong arguments, as command-line tools report them

// A file that could not be read or written.
struct FileError {
    std::string message;
};

// Print how the tool is used.
void printUsage(std::ostream& out) {
    out << "usage: kazoot-image compile SOURCE IMAGE     picture source to screen image file\n"
           "       kazoot-image decompile IMAGE [SOURCE] screen image file to picture source\n"
           "       kazoot-image print [--colour] FILE    a picture's characters on standard output\n"
           "       kazoot-image show FILE                a picture on the terminal, until a key\n"
           "FILE is a picture source or a screen image file.\n";
}

// The whole content of a file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError{"cannot read " + path.string()};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError{"cannot read " + path.string()};
    return bytes;
}

// Write a file whole: into a neighbour first, then renamed over the target,
// so a failed run never leaves half a picture behind.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw FileError{"cannot write " + path.string()};
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw FileError{"cannot write " + path.string()};
    }
}

// A picture from a source or an image file, whichever the file holds.
CellGrid readPicture(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    if (picture::looksLikeSource(bytes)) return picture::parseSource(bytes);
    return picture::fromImageFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Run one subcommand; returns the exit status.
int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        printUsage(std::cerr);
        return kUsageStatus;
    }
    const std::string& command = args[0];
    if (command == "compile" && args.size() == 3) {
        const CellGrid cells = picture::parseSource(readFile(args[1]));
        const auto image = picture::toImageFile(cells);
        writeFile(args[2], std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        return 0;
    }
    if (command == "decompile" && (args.size() == 2 || args.size() == 3)) {
        const std::string bytes = readFile(args[1]);
        bool partial = false;
        const CellGrid cells = picture::fromImageFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &partial);
        if (partial) {
            std::cerr << "kazoot-image: " << args[1]
                      << " does not cover the whole screen; the rest is written as blanks\n";
        }
        const std::string source = picture::writeSource(cells, std::filesystem::path(args[1]).filename().string());
        if (args.size() == 3) {
            writeFile(args[2], source);
        } else {
            std::cout << source;
        }
        return 0;
    }
    if (command == "print" && (args.size() == 2 || (args.size() == 3 && args[1] == "--colour"))) {
        std::cout << picture::printPicture(readPicture(args.back()), args.size() == 3);
        return 0;
    }
    if (command == "show" && args.size() == 2) {
        return picture::showPicture(readPicture(args[1]));
    }
    if (command == "--help" || command == "-h" || command == "help") {
        printUsage(std::cout);
        return 0;
    }
    printUsage(std::cerr);
    return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const picture::PictureError& error) {
        std::cerr << "kazoot-image: " << (args.size() > 1 ? args.back() + ": " : "") << error.what() << "\n";
    } catch (const FileError& error) {
        std::cerr << "kazoot-image: " << error.message << "\n";
    }
    return 1;
}
