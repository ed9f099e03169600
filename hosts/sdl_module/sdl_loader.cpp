/*
 * Finds the library of the window and the sound at run time and hands out its table of functions.
 * The search runs once, and its outcome, good or bad, is remembered for later callers. Opening a
 * window turns a failed load into an exception, whereas the sound output carries on silently and
 * reports that it has no bell.
 */
#include "hosts/sdl_module/sdl_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kazoot {

namespace {

constexpr const char* kLibraryName = "kazoot-sdl.so";

// The folders to look in, in order: the program's own (a build tree keeps
// the library beside the game), then the one it was installed to.
std::vector<std::filesystem::path> foldersToLookIn() {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // The link names the running executable whatever the working directory. If it cannot be read,
    // only the installed folder is searched.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) folders.push_back(program.parent_path());
    folders.emplace_back(KAZOOT_SDL_MODULE_DIR);
    return folders;
}

}  // namespace

const SdlModule* SdlLoader::module() {
    if (tried_) return module_;
    tried_ = true;
    std::string reasons;
    for (const std::filesystem::path& folder : foldersToLookIn()) {
        const std::filesystem::path path = folder / kLibraryName;
        std::error_code error;
        // A missing file adds no reason, so an empty `reasons` after the loop means no folder held
        // the library.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here, with
        // a reason, and not at its first call.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            reasons += std::string(reasons.empty() ? "" : "; ") + (why != nullptr ? why : path.string());
            continue;
        }
        const auto entry = reinterpret_cast<SdlModuleEntry>(::dlsym(library, kSdlModuleEntry));
        const SdlModule* found = entry != nullptr ? entry() : nullptr;
        // The build text is compared before any function in the table is called. A library without
        // the entry is refused in the same way.
        if (found == nullptr || std::strcmp(found->build, KAZOOT_SDL_MODULE_BUILD) != 0) {
            reasons += std::string(reasons.empty() ? "" : "; ") + path.string() + " is of another build of the game";
            ::dlclose(library);
            continue;
        }
        module_ = found;  // never closed: what it made may live to the end
        return module_;
    }
    failure_ = "the library of the window and the sound (" + std::string(kLibraryName) + ") could not be loaded: " +
               (reasons.empty() ? "it is neither beside the program nor in " KAZOOT_SDL_MODULE_DIR : reasons);
    return nullptr;
}

ToneOutput* OnDemandSound::output() {
    if (!tried_) {
        // Set before the attempt, so a failed load leaves `output_` null and is not repeated for
        // each tone.
        tried_ = true;
        if (const SdlModule* module = loader_.module()) output_ = module->openSound();
    }
    return output_.get();
}

void OnDemandSound::startTone(double frequencyHz, double seconds) {
    if (ToneOutput* tones = output()) tones->startTone(frequencyHz, seconds);
}

void OnDemandSound::silence() {
    // Uses `output_` and not output(), which would load the library merely to stop a sound.
    if (output_) output_->silence();  // nothing sounds before the first tone
}

bool OnDemandSound::bell() {
    ToneOutput* tones = output();
    // False tells the caller to ring another bell, as playInRoom does with the host's own.
    return tones != nullptr && tones->bell();
}

std::unique_ptr<Host> openWindowHost(SdlLoader& loader, HostServices services) {
    const SdlModule* module = loader.module();
    if (module == nullptr) throw std::runtime_error(loader.failure());
    return module->openWindow(services);
}

}  // namespace kazoot
