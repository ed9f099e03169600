#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace kazoot::test {

// A private folder whose bin/ stands in for PATH while it lives, with
// stand-in spoolers (lp, lpr) written into it as scripts; PATH comes back and
// the folder goes when it ends.
class StandInSpoolers {
public:
    explicit StandInSpoolers(const std::string& prefix = "kazoot-spooler") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "bin");
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (folder_ / "bin").c_str(), 1);
    }
    StandInSpoolers(const StandInSpoolers&) = delete;
    StandInSpoolers& operator=(const StandInSpoolers&) = delete;
    ~StandInSpoolers() {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The folder; a stand-in runs in it.
    const std::filesystem::path& folder() const { return folder_; }

    // Write the executable stand-in `name` running `body` under `interpreter`
    // (under /bin/sh, with the system's PATH and in the folder).
    void write(const std::string& name, const std::string& body, const std::string& interpreter = "/bin/sh") const {
        const std::filesystem::path file = folder_ / "bin" / name;
        std::ofstream(file) << "#!" << interpreter << "\n"
                            << (interpreter == "/bin/sh" ? "PATH=/usr/bin:/bin; cd '" + folder_.string() + "'\n" : "")
                            << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

private:
    std::filesystem::path folder_;
    std::string savedPath_;
};

}  // namespace kazoot::test
