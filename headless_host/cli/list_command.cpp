#include "headless_host/cli/list_command.h"

#include <algorithm>
#include <array>
#include <string>

#include "headless_host/cli/plugin_files.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/releases.h"

namespace knotwell::cli {
namespace {

// The packed version word as "major.minor.fix".
std::string PackedVersionText(std::uint32_t word) {
    return std::to_string((word >> 19) & 0x7) + "." + std::to_string((word >> 15) & 0xF) + "." +
           std::to_string((word >> 11) & 0xF);
}

// `text` padded to `width`, and never run into the next column.
std::string Column(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text + ' ';
}

using Row = std::array<std::string, 7>;

// The table, each column as wide as its widest cell and two spaces; the
// last runs to the end of the line.
void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
    constexpr std::size_t columns = std::tuple_size_v<Row>;
    std::array<std::size_t, columns> widths{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], row[c].size() + 2);
    }
    for (const Row& row : rows) {
        for (std::size_t c = 0; c + 1 < columns; ++c) out << Column(row[c], widths[c]);
        out << row[columns - 1] << "\n";
    }
}

Row RowOf(const host::InstalledEffect& effect, std::optional<host::InterfaceVersion> release) {
    return {Printable(effect.display_name, kMaxNameText),
            Printable(effect.category, kMaxNameText),
            Printable(effect.match_name, kMaxNameText),
            PackedVersionText(effect.version),
            host::InterfaceText(effect.interface_version) + " (" + std::string(host::NameOf(effect.generation)) + ")",
            host::ReleaseText(host::ReleaseFor(effect.interface_version, release)),
            Printable(effect.path.filename().string())};
}

// Said once under a folder's table: the release asked for does not apply
// to its libraries of the other generation, which run in their own.
void PrintReleaseNote(const std::vector<host::InstalledEffect>& effects, std::optional<host::InterfaceVersion> release,
                      std::ostream& out) {
    if (!release) return;
    const host::Generation asked = host::GenerationOf(*release);
    const auto other = std::find_if(effects.begin(), effects.end(),
                                    [&](const host::InstalledEffect& effect) { return effect.generation != asked; });
    if (other == effects.end()) return;
    out << "release " << host::ReleaseText(*release) << " does not apply to the plug-ins of interface "
        << host::VersionOf(other->generation).major << ".x: they run in their own\n";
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
        out << "plug-ins in " << Printable(folder.string()) << ":\n";
        std::vector<Row> rows = {{"Effect", "Category", "Match name", "Version", "Interface", "Runs in", "File"}};
        for (const host::InstalledEffect& effect : effects) rows.push_back(RowOf(effect, release));
        PrintTable(rows, out);
        if (verbose) {
            for (const host::InstalledEffect& effect : effects) {
                for (const std::string& property : effect.unknown_properties) {
                    out << Printable(effect.display_name, kMaxNameText) << ": skipped property "
                        << Printable(property, kMaxNameText) << "\n";
                }
            }
        }
        PrintReleaseNote(effects, release, out);
        for (const host::SkippedLibrary& library : skipped) {
            if (library.damaged) {
                out << "(refused) " << Printable(library.path.string() + ": " + library.reason) << "\n";
                exit_code = std::max(exit_code, kExitFindings);
            } else {
                err << "knotwell-host: " << Printable(library.path.string() + ": " + library.reason) << "\n";
            }
        }
    }
    return exit_code;
}

}  // namespace knotwell::cli
