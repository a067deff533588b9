// `knotwell-host run`: runs a project file (application/run_project) and
// writes result.json, shapes.json, the picture of every layer and the
// rendered frames of the layers with pixels into the output folder, all or
// nothing; then prints what the run did.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace knotwell::cli {

struct RunOptions {
    std::filesystem::path project;
    std::filesystem::path plugins;  // a folder of plug-in libraries
    std::filesystem::path out;      // made when missing; its previous results are replaced
    bool progress = false;          // draw progress bars on `err`
    bool trace = false;             // every host call a plug-in makes, with its result, on `err`
    std::string release;            // the release to play, over the project file's; empty: none
    std::string expressions;        // the expression engine, over the project file's; empty: none
};

// Runs the project file of `options` and prints a short summary on `out`,
// or one line on `err` when the run cannot be made; returns the process
// exit code.
int RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
