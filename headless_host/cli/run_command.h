// `knotwell-host run`: runs a project file (application/run_project) and
// writes result.json, shapes.json, the picture of every layer and the
// rendered frames of the layers with pixels into the output folder, all or
// nothing; then prints what the run did.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "headless_host/cli/exit_code.h"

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
// exit status: a usage or input error when the project file, an option or
// the output folder cannot be used, findings when the run fails, a failure
// of the tool when the results cannot be written or memory runs out.
ExitCode RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
