// A folder with the test effect installed twice, as "Current" and as
// "Legacy", for the tests that load it into a host.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/host/pf_effect.h"
#include "headless_host/generation.h"
#include "headless_host/loading/plugin_library.h"
#include "resources/plugin_property_list.h"
#include "resources/property_list_writer.h"

namespace knotwell::host {

// Installs a test effect (by default the one like the real plug-ins) under
// the display name of `properties`: the
// library and its property list beside it, as the build installs the real
// plug-ins.
inline std::filesystem::path Install(const std::filesystem::path& folder, const PropertyList& properties,
                                     const std::filesystem::path& effect = HOST_TEST_EFFECT_PATH) {
    const std::filesystem::path library = folder / (properties.display_name + PluginExtension());
    std::filesystem::copy_file(effect, library, std::filesystem::copy_options::overwrite_existing);
    const auto bytes = pipl::WritePropertyList(properties);
    std::ofstream(std::filesystem::path(library).replace_extension(".pipl"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return library;
}

// The property list of a test effect that reports smart rendering at every
// depth, as the one like the real plug-ins does.
inline PropertyList SmartTestEffectPropertyList(const std::string& name) {
    PropertyList properties = pipl::PluginPropertyList(name, name + " by Tests", Generation::kCurrent);
    properties.global_outflags = PF_OutFlag_DEEP_COLOR_AWARE;
    properties.global_outflags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
    return properties;
}

inline std::filesystem::path Install(const std::filesystem::path& folder, const std::string& name,
                                     Generation generation) {
    return Install(folder, pipl::PluginPropertyList(name, name + " by Tests", generation));
}

class TestEffectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("knotwell_host_" + std::string(test->test_suite_name()) + "_" + test->name());
        std::filesystem::create_directories(folder_);
        current_ = Install(folder_, "Current", Generation::kCurrent);
        legacy_ = Install(folder_, "Legacy", Generation::kLegacy);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_, current_, legacy_;
};

}  // namespace knotwell::host
