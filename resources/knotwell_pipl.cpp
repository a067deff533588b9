// knotwell_pipl: the resources of the plug-in libraries.
//   knotwell_pipl <current|legacy> <display name> <match name> <output file>
//                 [<out flags> <out flags 2>]
//     writes the property list of one plug-in library. The build runs it for
//     every plug-in and generation, natively and for the Windows resources
//     alike, so both carry the same bytes. The test effects, which report
//     other out flags than ours, give theirs.
//   knotwell_pipl code-page <number> <resource object>
//     sets the code page of every resource in a compiled resource object.
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/plugin_property_list.h"
#include "resources/property_list_writer.h"
#include "resources/resource_code_page.h"

namespace {

constexpr const char* kUsage =
    "usage: knotwell_pipl <current|legacy> <display name> <match name> <output file> [<out flags> <out flags 2>]\n"
    "       knotwell_pipl code-page <number> <resource object>\n";

bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out.flush()) return true;
    std::cerr << "knotwell_pipl: cannot write " << path << "\n";
    return false;
}

int SetCodePage(const std::string& number, const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> object{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        std::cerr << "knotwell_pipl: cannot read " << path << "\n";
        return 1;
    }
    const std::string error = knotwell::pipl::SetResourceCodePage(object, std::stoul(number));
    if (!error.empty()) {
        std::cerr << "knotwell_pipl: " << path << ": " << error << "\n";
        return 1;
    }
    return WriteFile(path, object) ? 0 : 1;
}

int WritePropertyList(int argc, char** argv) {
    const auto generation = knotwell::pipl::ParseGeneration(argv[1]);
    if (!generation) {
        std::cerr << "knotwell_pipl: unknown generation \"" << argv[1] << "\"\n";
        return 2;
    }
    knotwell::host::PropertyList properties = knotwell::pipl::PluginPropertyList(argv[2], argv[3], *generation);
    if (argc == 7) {
        properties.global_outflags = static_cast<std::uint32_t>(std::stoul(argv[5], nullptr, 0));
        properties.global_outflags2 = static_cast<std::uint32_t>(std::stoul(argv[6], nullptr, 0));
    }
    return WriteFile(argv[4], knotwell::pipl::WritePropertyList(properties)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "code-page") return SetCodePage(argv[2], argv[3]);
        if (argc == 5 || argc == 7) return WritePropertyList(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "knotwell_pipl: " << e.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
