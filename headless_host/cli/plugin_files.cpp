/*
 * Checks the plug-in paths given on the command line before any library is loaded, and words each
 * problem as a single message. The platform this tool runs is chosen by comparing
 * host::PluginExtension with the Windows extension, and the other platform is whichever one was
 * not chosen. PluginFolderProblem and PluginFileProblem return a message for a path that cannot be
 * read, a path of the wrong kind, or libraries of the other platform; they return nothing when the
 * path may be used.
 */
#include "headless_host/cli/plugin_files.h"

#include <string_view>
#include <system_error>

#include "headless_host/loading/dynamic_library.h"

namespace knotwell::cli {
namespace {

namespace fs = std::filesystem;

struct Platform {
    std::string_view name;
    std::string_view extension;
};

constexpr Platform kLinux{"Linux", ".so"};
constexpr Platform kWindows{"Windows", ".aex"};

// Any extension other than ".aex" counts as Linux.
const Platform& ThisPlatform() { return host::PluginExtension() == kWindows.extension ? kWindows : kLinux; }
// Comparing addresses works because ThisPlatform always returns a reference to one of the two
// constants.
const Platform& OtherPlatform() { return &ThisPlatform() == &kLinux ? kWindows : kLinux; }

std::string LibrariesOf(const Platform& platform) {
    return std::string(platform.name) + " libraries (" + std::string(platform.extension) + ")";
}

// Whether `folder` holds a file with `extension`.
bool Holds(const fs::path& folder, std::string_view extension) {
    // Errors are ignored: a folder that cannot be listed yields an empty iteration and counts as
    // holding nothing.
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        // The comparison is exact, so ".SO" or ".Aex" do not match.
        if (entry.path().extension() == extension) return true;
    }
    return false;
}

}  // namespace

std::string LibrariesThisToolRuns() { return LibrariesOf(ThisPlatform()); }

std::optional<std::string> PluginFolderProblem(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error) return "cannot open the plug-in folder " + folder.string() + ": " + error.message();
    if (!fs::is_directory(status)) {
        return folder.string() + " is a file, not a folder: give --plugins the folder that holds the libraries";
    }
    // Only a folder holding the other platform's libraries and none of this one's is refused; a
    // mixed folder or an empty one passes here. On Linux, a folder with only "a.aex" is refused.
    if (Holds(folder, OtherPlatform().extension) && !Holds(folder, ThisPlatform().extension)) {
        return folder.string() + " holds " + LibrariesOf(OtherPlatform()) + "; this knotwell-host runs " +
               LibrariesThisToolRuns();
    }
    return std::nullopt;
}

std::optional<std::string> PluginFileProblem(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error) return "cannot read " + file.string() + ": " + error.message();
    if (fs::is_directory(status)) {
        return file.string() + " is a folder: give check the library files in it (" +
               (file / ("*" + std::string(ThisPlatform().extension))).string() + ")";
    }
    // Only the other platform's extension is refused; a file with any other extension passes this
    // check.
    if (file.extension() == OtherPlatform().extension) {
        return file.string() + " is a " + std::string(OtherPlatform().name) + " library; this knotwell-host runs " +
               LibrariesThisToolRuns();
    }
    return std::nullopt;
}

}  // namespace knotwell::cli
