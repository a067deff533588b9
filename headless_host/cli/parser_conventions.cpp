/*
 * Sets how the command line is parsed and how its mistakes are worded. ParseArguments turns off
 * slash-started options on the whole subcommand tree before CLI11 reads any argument, then hands
 * CLI11 the arguments reversed. WholeNumberIn builds a validator whose message always names the
 * allowed range. UnexpectedArguments and UnknownCommand turn CLI11's leftover arguments into one
 * line that names the unknown option or command and, through Nearest, the closest known one.
 * CommandName names the command that was parsed.
 */
#include "headless_host/cli/parser_conventions.h"

#include <charconv>

#include "headless_host/cli/did_you_mean.h"
#include "headless_host/cli/terminal_text.h"

namespace knotwell::cli {
namespace {

// A typed number is shown as typed, but never as a screenful of digits.
constexpr std::size_t kMaxNumberText = 24;

// A predicate that accepts every subcommand makes CLI11 return all declared subcommands, not only
// the ones given on the command line.
std::vector<CLI::App*> Subcommands(CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// The subcommand given, or null.
CLI::App* Given(CLI::App& app) {
    // Only the first subcommand given is named, so nested commands are never reported.
    const std::vector<CLI::App*> given = app.get_subcommands();
    return given.empty() ? nullptr : given.front();
}

// Each CLI11 App keeps this setting for itself, so the call recurses into every level of
// subcommands.
void OnlyDashesStartOptions(CLI::App& app) {
    app.allow_windows_style_options(false);
    for (CLI::App* subcommand : Subcommands(app)) OnlyDashesStartOptions(*subcommand);
}

// The shown options of `app`, as typed.
std::vector<std::string> OptionNames(CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        // An option in the empty group is hidden from help in CLI11; skipping it keeps suggestions
        // to options the user can see.
        if (option->get_group().empty()) continue;
        // CLI11 stores names without dashes; the dashes are put back so the candidates compare
        // with the word as typed, e.g. "--plugns" against "--plugins".
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::string Suggestion(const std::string& word, const std::vector<std::string>& candidates) {
    const std::optional<std::string> nearest = Nearest(word, candidates);
    // The empty string lets callers append the result whether or not a near name was found.
    return nearest ? "; did you mean '" + *nearest + "'?" : "";
}

}  // namespace

CLI::Validator WholeNumberIn(long min, long max) {
    // The range text is built once and serves both in the error messages and as the validator's
    // description.
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](const std::string& text) {
            long value = 0;
            // from_chars reads an optional leading '-' and digits only, so "+5", " 5" and "" stop
            // at once and are not whole numbers.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            const std::string shown = Printable(text, kMaxNumberText);
            // A trailing rest such as "12abc" leaves `end` short of the text, so it is not a whole
            // number; "99999999999999999999" reaches the end with result_out_of_range, so it is
            // reported as out of range instead.
            if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range)) {
                return shown + " is not a whole number from " + range;
            }
            // With min 1 and max 3600, "0" parses cleanly but fails the bounds and gives "0 is not
            // in 1 to 3600"; any out-of-range overflow also ends here.
            return error == std::errc() && value >= min && value <= max ? std::string() : shown + " is not in " + range;
        },
        range);
}

void ParseArguments(CLI::App& app, const std::vector<std::string>& args) {
    // This must run before parse, since CLI11 reads the setting while it matches arguments.
    OnlyDashesStartOptions(app);
    // CLI11 takes the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
}

std::string UnexpectedArguments(CLI::App& app, const std::string& cli11_text) {
    // Passing true gathers the leftovers of the subcommands as well as of the top level.
    const std::vector<std::string> unexpected = app.remaining(true);
    if (unexpected.empty()) return cli11_text;
    const std::string& word = unexpected.front();
    CLI::App* command = Given(app);
    // A lone "-" is not taken for an option because of the size check.
    if (word.size() > 1 && word[0] == '-') {
        return (command ? command->get_name() + ": " : "") + "unknown option '" + Printable(word, kMaxNameText) + "'" +
               Suggestion(word, OptionNames(command ? *command : app));
    }
    // A stray word after a valid command keeps CLI11's own text; only at the top level is a word
    // taken as a mistyped command.
    return command ? cli11_text : UnknownCommand(app, word);
}

std::string UnknownCommand(CLI::App& app, const std::string& word) {
    std::vector<std::string> commands;
    for (CLI::App* subcommand : Subcommands(app)) commands.push_back(subcommand->get_name());
    const std::string suggestion = Suggestion(word, commands);
    return "unknown command '" + Printable(word, kMaxNameText) + "'" +
           (suggestion.empty() ? "; the commands are " + CLI::detail::join(commands, ", ") : suggestion);
}

std::string CommandName(CLI::App& app) {
    CLI::App* command = Given(app);
    // With the "run" subcommand given this yields "knotwell-host run", otherwise just the program
    // name.
    return app.get_name() + (command ? " " + command->get_name() : "");
}

}  // namespace knotwell::cli
