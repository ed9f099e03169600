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

#include "app/image_folder.h"
#include "console/raster.h"
#include "tools/picture_show.h"
#include "tools/picture_source.h"
#include "tools/png_file.h"
#include "tools/screen_match.h"
#include "tools/screen_script.h"

namespace {

using kazoot::CellGrid;
namespace picture = kazoot::picture;

// Differs from the 1 that compare and scaled return for "does not show", so a calling script can
// tell a mistyped command from a mismatch.
constexpr int kUsageStatus = 2;  // wrong arguments, as command-line tools report them

// A file that could not be read or written.
struct FileError {
    // Has to name the file itself, because main prints this text with nothing but the tool's name
    // in front.
    std::string message;
};

// Print how the tool is used.
void printUsage(std::ostream& out) {
    // The caller picks the stream: standard output when help was asked for, standard error when
    // the command line was wrong, so redirected output never receives the usage text by mistake.
    out << "usage: kazoot-image compile SOURCE IMAGE     picture source to screen image file\n"
           "       kazoot-image decompile IMAGE [SOURCE] screen image file to picture source\n"
           "       kazoot-image print [--colour] FILE    a picture's characters on standard output\n"
           "       kazoot-image show FILE                a picture on the terminal, until a key\n"
           "       kazoot-image png [--blink-off] [--scale N] FILE OUT.png\n"
           "                                          a picture as the PC's screen shows it, as PNG\n"
           "       kazoot-image play [OPTIONS] [OUT.png]  a game played from a key script, its screens as PNG\n"
           "       kazoot-image compare SHOT.png SCREEN.png...\n"
           "                                          whether a screenshot shows one of the screens,\n"
           "                                          enlarged by a whole factor, pixel for pixel\n"
           "       kazoot-image scaled SHOT.png SCREEN.png LEFT TOP WIDTH HEIGHT\n"
           "                                          whether a screenshot shows the screen drawn at any\n"
           "                                          size in that rectangle, and its count of colours\n"
           "FILE is a picture source or a screen image file.\n"
           "play's options:\n"
           "  --keys SCRIPT       the keys: characters, {Return} {Space} {Esc} {Backspace} {Tab} {Up} {Down}\n"
           "                      {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}-{F12}, {{ for {;\n"
           "                      {wait SECONDS}, {until TEXT} (until the screen shows TEXT), {shot FILE.png}\n"
           "  --keys-file FILE    the key script from a file (line ends are ignored)\n"
           "  --time HH:MM[:SS]   the time of day the game starts at, which seeds the dice (default 10:00)\n"
           "  --settle SECONDS    how long each screen stands still before the next step (default 2)\n"
           "  --images DIR        the game's pictures (default: the ones the game would use)\n"
           "  --blink-off, --scale N   as for png\n"
           "Every step waits for the screen to stand still; OUT.png is the screen after the last step.\n";
}

// The whole content of a file.
std::string readFile(const std::filesystem::path& path) {
    // Binary mode matters for image files: on Windows, text mode would turn CR LF pairs into LF
    // and take a 0x1A byte for the end of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError{"cannot read " + path.string()};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty string, not an error.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError{"cannot read " + path.string()};
    return bytes;
}

// Write a file whole: into a neighbour first, then renamed over the target,
// so a failed run never leaves half a picture behind.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    // The neighbour lies in the target's own folder, which keeps the rename within one volume. For
    // "title.img" it is "title.img.partial"; a file already there under that name is overwritten.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk may show up only here. The state
        // is therefore tested after close, and the stream is closed before the rename, which
        // Windows would refuse on an open file.
        out.close();
        if (!out) {
            // The outcome of the clean-up is dropped on purpose: the failed write is what the user
            // needs to hear about.
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw FileError{"cannot write " + path.string()};
        }
    }
    // The error_code form is used so that a failure returns here, where the neighbour can be
    // removed and the error turned into the FileError that main handles.
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw FileError{"cannot write " + path.string()};
    }
}

// A picture from a source or an image file, whichever the file holds.
CellGrid readPicture(const std::filesystem::path& path) {
    // The content decides, not the file name's extension, so print, show and png accept either
    // kind under any name.
    const std::string bytes = readFile(path);
    if (picture::looksLikeSource(bytes)) return picture::parseSource(bytes);
    return picture::fromImageFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A wrong command line.
struct UsageError {
    // Unlike the other errors, this one makes main print the usage after the message and return
    // kUsageStatus.
    std::string message;
};

// Options shared by the commands that write PNG files.
struct PngOptions {
    bool blinkOn = true;
    int scale = 1;
};

// Take a PNG option off the front of `args` if there is one.
bool takePngOption(std::vector<std::string>& args, std::size_t& at, PngOptions& options) {
    // The caller guarantees that `at` is inside `args`. The vector itself stays unchanged: on
    // true, `at` has moved past the option and its value; on false it has not moved, and the
    // caller must deal with the argument.
    if (args[at] == "--blink-off") {
        options.blinkOn = false;
        ++at;
        return true;
    }
    // A --scale with nothing after it is not taken here and goes back to the caller as an ordinary
    // argument.
    if (args[at] == "--scale" && at + 1 < args.size()) {
        const std::string& value = args[at + 1];
        // One digit is all that is allowed: "3" gives 3, "10" fails on its length and "0" or "9"
        // on its range. That is why subtracting '0' is enough to convert it.
        if (value.size() != 1 || value[0] < '1' || value[0] > '8') throw UsageError{"--scale takes 1 to 8"};
        options.scale = value[0] - '0';
        at += 2;
        return true;
    }
    return false;
}

// Write a screen as the PC shows it.
void writeScreenPng(const std::filesystem::path& path, const CellGrid& cells, const PngOptions& options) {
    const kazoot::RgbaImage image = kazoot::rasterize(cells, options.blinkOn);
    picture::writePng(path, image, kazoot::kScreenWidthPixels, kazoot::kScreenHeightPixels, options.scale);
}

// kazoot-image png: one picture file as PNG.
int runPng(std::vector<std::string> args) {
    PngOptions options;
    std::vector<std::string> files;
    // Starts at 1 because args[0] is the command's own name. The loop header has no step, since
    // both branches advance `at`; options may stand before, between or after the two files.
    for (std::size_t at = 1; at < args.size();) {
        if (!takePngOption(args, at, options)) files.push_back(args[at++]);
    }
    if (files.size() != 2) throw UsageError{"png takes a picture file and a PNG file"};
    // The picture is read in full before the PNG is opened for writing, so a faulty picture leaves
    // an existing PNG untouched.
    writeScreenPng(files[1], readPicture(files[0]), options);
    return 0;
}

// kazoot-image play: a game from a key script, its shots and last screen as PNG.
int runPlay(std::vector<std::string> args) {
    PngOptions options;
    picture::PlayScript play;
    std::string script;
    std::string out;
    for (std::size_t at = 1; at < args.size();) {
        if (takePngOption(args, at, options)) continue;
        const std::string& option = args[at];
        // Each option below that needs a value also tests this, so such an option at the very end
        // falls through to the "does not know" error instead of reading past the arguments.
        const bool hasValue = at + 1 < args.size();
        if (option == "--keys" && hasValue) {
            // Appends, so several --keys and --keys-file options join into one script in the order
            // given.
            script += args[at + 1];
        } else if (option == "--keys-file" && hasValue) {
            for (char ch : readFile(args[at + 1])) {
                // Line ends only lay out the file and press no key; a Return has to be written as
                // {Return}.
                if (ch != '\n' && ch != '\r') script += ch;
            }
        } else if (option == "--time" && hasValue) {
            play.startSecondsSinceMidnight = picture::parseTimeOfDay(args[at + 1]);
        } else if (option == "--settle" && hasValue) {
            try {
                play.settleSeconds = std::stod(args[at + 1]);
            } catch (const std::exception&) {
                throw UsageError{"--settle takes a number of seconds"};
            }
            // Written as a negated range so that NaN, which std::stod accepts as "nan", is refused
            // too. Both bounds are exclusive.
            if (!(play.settleSeconds > 0 && play.settleSeconds < 3600)) throw UsageError{"--settle takes 0 to 3600"};
        } else if (option == "--images" && hasValue) {
            play.imageFolder = args[at + 1];
        } else if (option.starts_with("--") || !out.empty()) {
            // Reached by an unknown option, by an option lacking its value, and by a second bare
            // argument once the output name is set.
            throw UsageError{"play does not know \"" + option + "\""};
        } else {
            out = option;
            // A bare name uses up one argument, so it must skip the step of two that serves the
            // options with values.
            ++at;
            continue;
        }
        at += 2;
    }
    // Parsed only after the loop, when all pieces are joined; a mistake in the script is thus
    // reported before the game starts.
    play.steps = picture::parseKeyScript(script);
    if (play.imageFolder.empty()) play.imageFolder = kazoot::findImageFolder();
    const picture::ScriptRun run = picture::playScript(play);
    // The shots are written once the whole script has been played, so an error thrown during play
    // leaves none of them behind.
    for (const picture::Shot& shot : run.shots) writeScreenPng(shot.name, shot.cells, options);
    if (!out.empty()) writeScreenPng(out, run.finalScreen, options);
    // An early end counts as a note, not a failure: the screens reached so far are written and the
    // status stays 0.
    if (run.gameEnded) std::cerr << "kazoot-image: the game ended before the script did\n";
    return 0;
}

// kazoot-image compare: 0 when the screenshot shows one of the screens.
int runCompare(const std::vector<std::string>& args) {
    if (args.size() < 3) throw UsageError{"compare takes a screenshot and one or more screens"};
    const picture::PngPicture shot = picture::readPng(args[1]);
    // Stops at the first screen that matches, so the later ones are not even read. List the
    // likeliest first.
    for (std::size_t k = 2; k < args.size(); ++k) {
        const picture::PngPicture screen = picture::readPng(args[k]);
        // Only the reference screen must have the exact size; the screenshot may be larger, since
        // the screen is searched for inside it.
        if (screen.width != kazoot::kScreenWidthPixels || screen.height != kazoot::kScreenHeightPixels) {
            throw UsageError{args[k] + " is not a 720 x 400 screen"};
        }
        const picture::ScreenMatch match = picture::findScreen(shot, screen.rgba);
        if (match.found) {
            std::cout << args[1] << " shows " << args[k] << " at scale " << match.scale << " from (" << match.left
                      << ", " << match.top << ")\n";
            return 0;
        }
        std::cout << args[1] << " does not show " << args[k] << ": " << match.why << "\n";
    }
    // Reached only when none of the screens matched; each has had its reason printed by then.
    return 1;
}

// kazoot-image scaled: 0 when the screenshot shows the screen in the rectangle.
int runScaled(const std::vector<std::string>& args) {
    // The command name, two files and four numbers make seven.
    if (args.size() != 7) throw UsageError{"scaled takes a screenshot, a screen and a rectangle"};
    const picture::PngPicture shot = picture::readPng(args[1]);
    const picture::PngPicture screen = picture::readPng(args[2]);
    if (screen.width != kazoot::kScreenWidthPixels || screen.height != kazoot::kScreenHeightPixels) {
        throw UsageError{args[2] + " is not a 720 x 400 screen"};
    }
    // Holds left, top, width and height, in command-line order.
    int rectangle[4];
    for (int k = 0; k < 4; ++k) {
        try {
            rectangle[k] = std::stoi(args[3 + k]);
        } catch (const std::exception&) {
            throw UsageError{"not a number: " + args[3 + k]};
        }
    }
    const picture::ScaledMatch match =
        picture::matchScaledScreen(shot, screen.rgba, rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
    // The blended share in tenths of a percent, rounded down, to print one decimal without
    // floating point: 12345 of 288000 pixels gives 42, shown as "4.2 %". An empty rectangle gives
    // 0 instead of a division by zero.
    const long share = match.inside > 0 ? match.blended * 1000 / match.inside : 0;
    std::cout << args[1] << (match.wrong == 0 ? " shows " : " does not show ") << args[2] << " as " << rectangle[2]
              << " x " << rectangle[3] << " from (" << rectangle[0] << ", " << rectangle[1] << "): " << match.wrong
              << " pixels wrong, " << match.colours << " colours, " << match.blended << " pixels blended ("
              << share / 10 << "." << share % 10 << " %)\n";
    // Wrong pixels alone decide the status; the counts of colours and blended pixels are for the
    // reader.
    return match.wrong == 0 ? 0 : 1;
}

// Run one subcommand; returns the exit status.
int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        printUsage(std::cerr);
        return kUsageStatus;
    }
    const std::string& command = args[0];
    if (command == "compile" && args.size() == 3) {
        // Parsing finishes before writeFile is called, so an error in the source leaves the old
        // image file as it was.
        const CellGrid cells = picture::parseSource(readFile(args[1]));
        const auto image = picture::toImageFile(cells);
        // The view borrows the vector's bytes, so `image` must stay alive until writeFile returns.
        writeFile(args[2], std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        return 0;
    }
    if (command == "decompile" && (args.size() == 2 || args.size() == 3)) {
        const std::string bytes = readFile(args[1]);
        bool partial = false;
        const CellGrid cells = picture::fromImageFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &partial);
        if (partial) {
            // Goes to standard error because the source itself may be going to standard output.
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
        // The test above lets a third argument in only when it follows --colour, so the count
        // alone tells whether colour is wanted, and the file is last in both forms.
        std::cout << picture::printPicture(readPicture(args.back()), args.size() == 3);
        return 0;
    }
    if (command == "show" && args.size() == 2) {
        return picture::showPicture(readPicture(args[1]));
    }
    // These four check their own arguments and throw a UsageError with a precise message; the
    // commands above, given a wrong count, drop through to the plain usage at the end.
    if (command == "png") return runPng(args);
    if (command == "play") return runPlay(args);
    if (command == "compare") return runCompare(args);
    if (command == "scaled") return runScaled(args);
    if (command == "--help" || command == "-h" || command == "help") {
        printUsage(std::cout);
        return 0;
    }
    printUsage(std::cerr);
    return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's name, so args[0] is the command. Declared outside the try block
    // because a handler reads it as well.
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const picture::PictureError& error) {
        std::cerr << "kazoot-image: " << (args.size() > 1 ? args.back() + ": " : "") << error.what() << "\n";
    } catch (const FileError& error) {
        std::cerr << "kazoot-image: " << error.message << "\n";
    } catch (const picture::PngError& error) {
        std::cerr << "kazoot-image: " << error.what() << "\n";
    } catch (const picture::ScriptError& error) {
        std::cerr << "kazoot-image: key script: " << error.what() << "\n";
    } catch (const UsageError& error) {
        std::cerr << "kazoot-image: " << error.message << "\n";
        printUsage(std::cerr);
        return kUsageStatus;
    }
    // Every handled error except a UsageError ends here with status 1.
    return 1;
}
