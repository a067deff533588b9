#include "headless_host/cli/list_command.h"

#include <algorithm>
#include <string>

#include "headless_host/cli/plugin_files.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/releases.h"

namespace knotwell::cli {
namespace {

// The packed version word as "major.minor.fix".
std::string VersionText(std::uint32_t word) {
    return std::to_string((word >> 19) & 0x7) + "." + std::to_string((word >> 15) & 0xF) + "." +
           std::to_string((word >> 11) & 0xF);
}

// `text` padded to `width`, and never run into the next column.
std::string Column(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text + ' ';
}

}  // namespace

ExitCode ListEffects(const std::vector<std::filesystem::path>& folders, bool verbose,
                     std::optional<host::InterfaceVersion> release, std::ostream& out, std::ostream& err) {
    ExitCode exit_code = kExitOk;
    for (const std::filesystem::path& folder : folders) {
        if (const std::optional<std::string> problem = PluginFolderProblem(folder)) {
            err << "knotwell-host: " << Printable(*problem) << "\n";
            exit_code = std::max(exit_code, kExitUsage);
            continue;
        }
        std::vector<host::SkippedLibrary> skipped;
        const std::vector<host::InstalledEffect> effects = host::ScanPluginFolder(folder, &skipped);
        if (effects.empty() && skipped.empty()) {
            out << "no plug-ins in " << Printable(folder.string()) << ": it holds no " << LibrariesThisToolRuns()
                << "\n";
            continue;
        }
        out << "plug-ins in " << Printable(folder.string()) << ":\n"
            << Column("Effect", 16) << Column("Category", 10) << Column("Match name", 28) << Column("Version", 9)
            << Column("Interface", 16) << Column("Runs in", 25) << "File\n";
        for (const host::InstalledEffect& effect : effects) {
            out << Column(Printable(effect.display_name, kMaxNameText), 16)
                << Column(Printable(effect.category, kMaxNameText), 10)
                << Column(Printable(effect.match_name, kMaxNameText), 28) << Column(VersionText(effect.version), 9)
                << Column(host::InterfaceText(effect.interface_version) + " (" +
                              std::string(host::NameOf(effect.generation)) + ")",
                          16)
                << Column(host::ReleaseText(host::ReleaseFor(effect.interface_version, release)), 25)
                << Printable(effect.path.filename().string()) << "\n";
            if (!verbose) continue;
            for (const std::string& property : effect.unknown_properties) {
                out << Column("", 16) << "skipped property " << Printable(property, kMaxNameText) << "\n";
            }
        }
        for (const host::SkippedLibrary& library : skipped) {
            if (library.damaged) {
                out << Column("(refused)", 16) << Printable(library.path.string() + ": " + library.reason) << "\n";
                exit_code = std::max(exit_code, kExitFindings);
            } else {
                err << "knotwell-host: " << Printable(library.path.string() + ": " + library.reason) << "\n";
            }
        }
    }
    return exit_code;
}

}  // namespace knotwell::cli
