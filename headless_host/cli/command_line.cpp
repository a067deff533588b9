#include "headless_host/cli/command_line.h"

#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "frame/version.h"
#include "headless_host/application/run_project.h"
#include "headless_host/check/isolated_check.h"
#include "headless_host/cli/check_command.h"
#include "headless_host/cli/list_command.h"
#include "headless_host/cli/parser_conventions.h"
#include "headless_host/cli/plugin_files.h"
#include "headless_host/cli/progress.h"
#include "headless_host/cli/run_command.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/releases.h"

namespace knotwell::cli {

namespace {

// --release names a release of the table or an interface version.
const CLI::Validator kRelease(
    [](std::string& text) {
        std::string error;
        return host::ParseRelease(text, &error) ? std::string() : error;
    },
    "RELEASE");

// Seconds: an hour is far beyond any library's check.
constexpr long kMaxTimeout = 3600;

// Under every command's help; README.md's table says the same.
const char* const kExitStatus =
    "Exit status:\n"
    "  0  done, nothing found\n"
    "  1  findings: check found faults, list refused a damaged library, or the plug-ins of a finished run\n"
    "     leaked or answered a render with an error\n"
    "  2  a usage or input error: a bad option, a missing or unreadable file, a project that cannot be used\n"
    "     or run (a step or an expression that fails), an output file or folder that cannot be opened\n"
    "  3  a failure of knotwell-host itself: an unexpected error, a library it could not check, or output\n"
    "     it could not finish writing\n";

// The first `count` default folders, as the help shows them.
std::string DefaultsText(const std::vector<std::filesystem::path>& folders, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < folders.size() && i < count; ++i) text += (i > 0 ? ", " : "") + folders[i].string();
    return text.empty() ? "none" : text;
}

ExitCode Refuse(const std::string& message, std::ostream& err) {
    err << "knotwell-host: " << Printable(message) << "\n";
    return kExitUsage;
}

}  // namespace

ExitCode RunCommandLine(const std::vector<std::string>& args, const std::vector<std::filesystem::path>& default_plugins,
                        std::ostream& out, std::ostream& err) {
    CLI::App app("knotwell-host: the headless host, running the Knotwell plug-ins without After Effects",
                 "knotwell-host");
    app.require_subcommand(0, 1);
    // The release's version, the one ./knotwell release names its files with.
    app.set_version_flag("-V,--version", "knotwell-host " + VersionText());
    // Set before the commands are added, which take it over.
    app.footer(kExitStatus);

    RunOptions run;
    run.out = "knotwell-output";
    // Bars only where a person watches: the process's own stderr, a terminal.
    run.progress = &err == &std::cerr && Progress::StderrIsTerminal();
    std::string run_plugins;
    CLI::App* run_command = app.add_subcommand(
        "run", "Build a project file's project, play its steps, and write result.json and picture.svg");
    run_command->add_option("PROJECT", run.project, "the project file (JSON; see docs/project-format.md)")->required();
    run_command->add_option("--plugins", run_plugins,
                            "folder of plug-in libraries (default: " + DefaultsText(default_plugins, 1) + ")");
    run_command->add_option("--out", run.out, "output folder, made when missing")->capture_default_str();
    run_command
        ->add_option("--release", run.release,
                     "the release to play: CS5, CC 2015, 2022, newest, ... or an interface version such as 13.9 "
                     "(default: the project file's, else each plug-in's own)")
        ->check(kRelease);
    run_command
        ->add_option(std::string(application::kExpressionsOption), run.expressions,
                     "the expression engine (Project Settings > Expressions): javascript, from CC 2019 (16.0), or "
                     "legacy (default: the project file's, else javascript from CC 2019 and legacy before)")
        ->check(CLI::IsMember({std::string(ExpressionLanguageName(expressions::ExpressionLanguage::kJavaScript)),
                               std::string(ExpressionLanguageName(expressions::ExpressionLanguage::kLegacy))}));
    run_command->add_flag("--trace", run.trace, "print every host call a plug-in makes, with its result, on stderr");

    std::vector<std::string> list_folders;
    CLI::App* list_command = app.add_subcommand("list",
                                                "The installed effects of each folder: category, match name, version, "
                                                "interface, the release each runs in, and its file");
    list_command->add_option("--plugins", list_folders,
                             "folder of plug-in libraries, repeatable (default: " +
                                 DefaultsText(default_plugins, default_plugins.size()) + ")");
    bool list_verbose = false;
    list_command->add_flag("--verbose", list_verbose, "also the properties of each list the host skipped");
    std::string list_release;
    list_command->add_option("--release", list_release, "the release the host would play (default: each plug-in's own)")
        ->check(kRelease);

    CheckOptions check;
    check.progress = run.progress;
    std::vector<std::string> check_plugins;
    std::string check_json;
    long check_timeout = check.timeout.count();
    bool check_one = false;
    CLI::App* check_command = app.add_subcommand(
        "check",
        "Check plug-in libraries as a validator does: each one's property list, one whole life of "
        "commands, what it leaves behind; each in a process of its own");
    check_command->add_option("PLUGIN", check_plugins, "plug-in library files")->required();
    check_command->add_option("--level", check.level, "1 to 10; from 6 on, host calls also fail one at a time")
        ->check(WholeNumberIn(check::kMinLevel, check::kMaxLevel))
        ->capture_default_str();
    check_command->add_option("--timeout", check_timeout, "seconds each library may take, 1 to 3600")
        ->check(WholeNumberIn(1, kMaxTimeout))
        ->capture_default_str();
    check_command->add_option("--json", check_json,
                              "also write the report as JSON to this file, or to standard output for - (the "
                              "report's lines then go to standard error)");
    std::vector<std::string> check_releases;
    check_command
        ->add_option("--release", check_releases,
                     "also check in this release (repeatable): CS5, CC 2015, 2022, newest, ... or an interface "
                     "version such as 13.9; each library is checked in its own release too")
        ->check(kRelease)
        // One release each time it is given, so that the libraries after it stay libraries.
        ->allow_extra_args(false);
    check_command->add_flag("--trace", check.trace,
                            "print every host call a plug-in makes, with its arguments and result, on stderr");
    // The child side of one library's check; the tool runs itself with it,
    // in the one release given, else the library's own.
    check_command->add_flag("--one", check_one)->group("");

    std::string help_topic;
    CLI::App* help_command = app.add_subcommand("help", "This help, or a command's: knotwell-host help run");
    help_command->add_option("COMMAND", help_topic, "run, list or check");

    // A command's help and usage lines start with the program's name.
    const auto help_of = [&app](const std::string& command) {
        // The program's own help, not the one of the command given (`help`).
        return command.empty() ? app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal)
                               : app.get_subcommand(command)->help(app.get_name());
    };
    try {
        ParseArguments(app, args);
    } catch (const CLI::CallForHelp&) {
        out << help_of(app.get_subcommands().empty() ? "" : app.get_subcommands().front()->get_name());
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        const bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
        return Refuse((extras ? UnexpectedArguments(app, error.what()) : std::string(error.what())) + " (see " +
                          CommandName(app) + " --help)",
                      err);
    }

    if (app.get_subcommands().empty()) {
        return Refuse("give a command, run, list, check or help (see knotwell-host --help)", err);
    }
    // What each command does once its arguments are read.
    const auto dispatch = [&]() -> ExitCode {
        if (help_command->parsed()) {
            const auto named = [&help_topic](const CLI::App* command) { return command->get_name() == help_topic; };
            if (!help_topic.empty() && app.get_subcommands(named).empty()) {
                return Refuse("help: " + UnknownCommand(app, help_topic) + " (see knotwell-host --help)", err);
            }
            out << help_of(help_topic);
            return kExitOk;
        }
        if (run_command->parsed()) {
            run.plugins = !run_plugins.empty()       ? std::filesystem::path(run_plugins)
                          : !default_plugins.empty() ? default_plugins.front()
                                                     : std::filesystem::path("plugins");
            return RunProjectFile(run, out, err);
        }
        if (check_command->parsed()) {
            if (check_one) {
                if (check_plugins.size() != 1) return Refuse("check --one takes one plug-in library", err);
                check::CheckSettings settings{check.level, std::nullopt, {}};
                if (!check_releases.empty()) settings.release = host::ParseRelease(check_releases.front(), nullptr);
                if (check.trace) {
                    settings.trace = [&err](const std::string& line) { err << "trace: " << Printable(line) << "\n"; };
                }
                return check::CheckHere(check_plugins.front(), settings, out) ? kExitOk : kExitFindings;
            }
            for (const std::string& plugin : check_plugins) {
                if (const std::optional<std::string> problem = PluginFileProblem(plugin)) return Refuse(*problem, err);
            }
            for (const std::string& release : check_releases) {
                check.releases.push_back(*host::ParseRelease(release, nullptr));
            }
            check.plugins.assign(check_plugins.begin(), check_plugins.end());
            check.timeout = std::chrono::seconds(check_timeout);
            check.json = check_json;
            return CheckPlugins(check, out, err);
        }
        std::vector<std::filesystem::path> folders(list_folders.begin(), list_folders.end());
        if (folders.empty()) folders = default_plugins;
        return ListEffects(folders, list_verbose,
                           list_release.empty() ? std::nullopt : host::ParseRelease(list_release, nullptr), out, err);
    };
    try {
        return dispatch();
    } catch (const std::exception& failure) {
        err << "knotwell-host: unexpected failure: " << Printable(failure.what()) << "\n";
        return kExitToolFailure;
    }
}

}  // namespace knotwell::cli
