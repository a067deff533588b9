#include "headless_host/releases.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace knotwell::host {

namespace {

// The guide's table, up to 2022 (22.0); 13.28 and 13.29 are declared by
// effects built with later kits, by releases the guide does not name.
constexpr std::array kReleases{
    Release{"6.5", "6.5", {12, 10}},        Release{"7.0", "7.0", {12, 12}},
    Release{"CS3", "8.0", {12, 13}},        Release{"CS4", "9.0", {12, 14}},
    Release{"CS5", "10.0", {13, 0}},        Release{"CS5.5", "10.5", {13, 1}},
    Release{"CS6", "11.0", {13, 2}},        Release{"CS6.0.1", "11.0.1", {13, 3}},
    Release{"CC", "12.0", {13, 4}},         Release{"CC", "12.1", {13, 5}},
    Release{"CC", "12.2", {13, 6}},         Release{"CC 2014", "13.0", {13, 7}},
    Release{"CC 2015", "13.5", {13, 9}},    Release{"CC 2015", "13.6", {13, 10}},
    Release{"CC 2015.3", "13.8", {13, 11}}, Release{"CC 2017", "14.0", {13, 13}},
    Release{"CC 2017.1", "14.2", {13, 14}}, Release{"CC 2018", "15.0", {13, 15}},
    Release{"CC 2019", "16.0", {13, 16}},   Release{"CC 2019", "16.1", {13, 17}},
    Release{"2020", "17.0", {13, 18}},      Release{"2021", "18.0", {13, 24}},
    Release{"2021", "18.2", {13, 25}},      Release{"2022", "22.0", {13, 27}},
    Release{"after 2022", "", {13, 28}},    Release{"after 2022", "", {13, 29}},
};

// Letters and digits only, lower case: "CC 2015" and "cc2015" are one name.
std::string Folded(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == '.') {
            folded += c;
        }
    }
    return folded;
}

std::optional<InterfaceVersion> ParseVersion(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    InterfaceVersion version{};
    const auto whole = [](std::string_view part, int& number) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
        return ec == std::errc{} && end == part.data() + part.size() && !part.empty();
    };
    if (!whole(text.substr(0, dot), version.major) || !whole(text.substr(dot + 1), version.minor)) {
        return std::nullopt;
    }
    if ((version.major != 12 && version.major != 13) || version.minor < 0 || version.minor > 99) return std::nullopt;
    return version;
}

const Release* Reporting(InterfaceVersion version) {
    const auto found = std::find_if(kReleases.begin(), kReleases.end(),
                                    [&](const Release& release) { return release.interface_version == version; });
    return found != kReleases.end() && !found->version.empty() ? &*found : nullptr;
}

}  // namespace

std::span<const Release> Releases() { return kReleases; }

std::optional<InterfaceVersion> ParseRelease(std::string_view text, std::string* error) {
    const std::string folded = Folded(text);
    if (folded == "newest") return kReleases.back().interface_version;
    for (const Release& release : kReleases) {
        if (!release.version.empty() && Folded(release.name) == folded) return release.interface_version;
    }
    if (const std::optional<InterfaceVersion> version = ParseVersion(text)) return version;
    if (error) {
        *error = "\"" + std::string(text) +
                 "\" is no release: name one (CS5, CC 2015, 2022, newest, ...) or an interface version "
                 "(12.10 to 13.99, such as 13.9)";
    }
    return std::nullopt;
}

Generation GenerationOf(InterfaceVersion version) {
    return version.major == 12 ? Generation::kLegacy : Generation::kCurrent;
}

InterfaceVersion ReleaseFor(InterfaceVersion declared, std::optional<InterfaceVersion> asked) {
    return asked && GenerationOf(*asked) == GenerationOf(declared) ? *asked : declared;
}

std::string ReleaseText(InterfaceVersion version) {
    const Release* release = Reporting(version);
    return release ? std::string(release->name) + " (interface " + InterfaceText(version) + ")"
                   : "interface " + InterfaceText(version);
}

std::string SinceText(InterfaceVersion version) {
    const auto found = std::find_if(kReleases.begin(), kReleases.end(),
                                    [&](const Release& release) { return release.interface_version >= version; });
    if (found == kReleases.end() || found->version.empty()) return "from interface " + InterfaceText(version);
    return "from " + std::string(found->name) + ", interface " + InterfaceText(found->interface_version);
}

}  // namespace knotwell::host
