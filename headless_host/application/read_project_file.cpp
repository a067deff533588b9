/*
 * Reads a project file whole, parses it while reporting progress in values read, and stamps the
 * result with the file's folder.
 */
#include "headless_host/application/read_project_file.h"

#include <string>
#include <utility>

#include "headless_host/application/run_error.h"
#include "headless_host/application/whole_file.h"
#include "headless_host/project_file/read_project.h"

namespace knotwell::application {

namespace pf = project_file;

pf::ProjectDescription ReadProjectFile(const std::filesystem::path& path, RunProgress& progress) {
    const std::string text = ReadWholeFile(path, progress);
    progress.Start("reading the project (values)");
    pf::Result<pf::ProjectDescription, pf::FileError> project = pf::ReadProject(
        text, [&progress](std::size_t values) { progress.Advance(static_cast<long>(values)); });
    // Progress is finished before the result is checked, so a failed parse still closes the step.
    progress.Finish();
    if (!project.ok()) throw RunError(path.string(), pf::ToString(project.error()));
    pf::ProjectDescription description = std::move(project).value();
    // Copied byte for byte from the path's UTF-8 form.
    const std::u8string folder = path.parent_path().u8string();
    description.folder.text.assign(folder.begin(), folder.end());
    return description;
}

}  // namespace knotwell::application
