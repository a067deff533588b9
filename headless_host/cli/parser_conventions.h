// How knotwell-host reads its command line, the same on every platform:
// only `-` and `--` start an option (so `/home/me/p.json` is a path on
// Windows too), a number out of its range says the range, and a mistyped
// command or option is answered with the nearest one.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace knotwell::cli {

// A whole number from `min` to `max`: "0 is not in 1 to 3600".
CLI::Validator WholeNumberIn(long min, long max);

// Parses `args` (without the program name) into `app` and its
// subcommands. CLI11 takes `/x` for an option where it is built for
// Windows; that is turned off here for the whole tree. Throws CLI11's
// errors.
void ParseArguments(CLI::App& app, const std::vector<std::string>& args);

// The line for a CLI::ExtrasError of `app`: an unknown command or option
// with the nearest known one ("unknown command 'lst'; did you mean
// 'list'?"), else CLI11's own text.
std::string UnexpectedArguments(CLI::App& app, const std::string& cli11_text);

// "unknown command 'lst'; did you mean 'list'?", or with the commands of
// `app` when none is near.
std::string UnknownCommand(CLI::App& app, const std::string& word);

// The command `app` parsed, "knotwell-host run", or "knotwell-host".
std::string CommandName(CLI::App& app);

}  // namespace knotwell::cli
