#include "headless_host/application/controls.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "headless_host/application/run_error.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/suites/call_arguments.h"

namespace knotwell::application {
namespace {

using host::NumberText;

std::string Describe(const project_file::ControlValue& value) {
    if (const double* number = std::get_if<double>(&value)) return "the number " + NumberText(*number);
    if (const auto* point = std::get_if<project_file::Point>(&value)) {
        return "the point [" + NumberText(point->x) + ", " + NumberText(point->y) + "]";
    }
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (const auto* numbers = std::get_if<project_file::Numbers>(&value)) {
        std::string text = "the list [";
        for (std::size_t i = 0; i < numbers->size(); ++i) text += (i ? ", " : "") + NumberText((*numbers)[i]);
        return text + "]";
    }
    return "the text \"" + std::get<std::string>(value) + "\"";
}

[[noreturn]] void Refuse(const std::string& path, const std::string& expected,
                         const project_file::ControlValue& value) {
    throw RunError(path, "expected " + expected + ", got " + Describe(value));
}

double Ranged(const project_file::ControlValue& value, const std::string& path, double min, double max, bool whole) {
    const std::string expected = std::string(whole ? "a whole number" : "a number") + " from " + NumberText(min) +
                                 " to " + NumberText(max);
    const double* number = std::get_if<double>(&value);
    if (number == nullptr || *number < min || *number > max || (whole && std::trunc(*number) != *number)) {
        Refuse(path, expected, value);
    }
    return *number;
}

double PopupItem(const PF_ParamDef& def, const project_file::ControlValue& value, const std::string& path) {
    const std::vector<std::string> items = PopupItems(def);
    if (const auto* text = std::get_if<std::string>(&value)) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == *text) return static_cast<double>(i + 1);
        }
    }
    std::string expected = "an item number from 1 to " + std::to_string(items.size()) + " or one of";
    for (std::size_t i = 0; i < items.size(); ++i) expected += (i ? ", \"" : " \"") + items[i] + "\"";
    const double* number = std::get_if<double>(&value);
    if (number == nullptr || *number < 1 || *number > static_cast<double>(items.size()) ||
        std::trunc(*number) != *number) {
        Refuse(path, expected, value);
    }
    return *number;
}

// One of `names` by its text or its number from 1, or 0 for none; `what`
// names the kind for the message.
double NamedItem(const std::vector<std::string>& names, const project_file::ControlValue& value,
                 const std::string& path, const std::string& what) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == *text) return static_cast<double>(i + 1);
        }
    }
    const double* number = std::get_if<double>(&value);
    if (number == nullptr || *number < 0 || *number > static_cast<double>(names.size()) ||
        std::trunc(*number) != *number) {
        std::string expected = "0 for none, a " + what + " number from 1 to " + std::to_string(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) expected += (i ? ", \"" : " or one of \"") + names[i] + "\"";
        Refuse(path, expected, value);
    }
    return *number;
}

std::vector<std::string> LayerNames(const model::Composition& comp) {
    std::vector<std::string> names;
    for (const model::Layer& layer : comp.layers) names.push_back(layer.name);
    return names;
}

std::vector<std::string> MaskNames(const model::Layer& layer) {
    std::vector<std::string> names;
    for (const model::Mask& mask : layer.masks) names.push_back(mask.name);
    return names;
}

const project_file::Numbers& Listed(const project_file::ControlValue& value, std::size_t count, const std::string& path,
                                    const std::string& expected) {
    const auto* numbers = std::get_if<project_file::Numbers>(&value);
    if (numbers == nullptr || numbers->size() != count) Refuse(path, expected, value);
    return *numbers;
}

AEGP_ColorVal Color(const project_file::ControlValue& value, const std::string& path) {
    const std::string expected = "a colour [r, g, b, a] of channels from 0 to 255";
    const project_file::Numbers& rgba = Listed(value, 4, path, expected);
    for (const double channel : rgba) {
        if (channel < 0 || channel > 255) Refuse(path, expected, value);
    }
    return {rgba[3], rgba[0], rgba[1], rgba[2]};
}

}  // namespace

PF_ParamIndex ResolveControl(host::EffectInstance& instance, const model::ControlRef& ref, const std::string& path) {
    std::string error;
    const std::optional<PF_ParamIndex> index = FindControl(instance, ref, &error);
    if (!index) throw RunError(path, error);
    return *index;
}

std::vector<std::string> PopupItems(const PF_ParamDef& def) {
    std::vector<std::string> items;
    std::istringstream names(def.u.pd.u.namesptr ? def.u.pd.u.namesptr : "");
    for (std::string item; std::getline(names, item, '|');) items.push_back(item);
    return items;
}

namespace {

// The file's value in the control's shape and declared range.
model::StreamValue ShapedValue(const PF_ParamDef& def, const project_file::ControlValue& value, const std::string& path,
                               const ControlPlace& place) {
    switch (def.param_type) {
        case PF_Param_SLIDER:
            return Ranged(value, path, def.u.sd.valid_min, def.u.sd.valid_max, true);
        case PF_Param_FIX_SLIDER:
            return Ranged(value, path, static_cast<double>(def.u.fd.valid_min) / PF_Fixed_ONE,
                          static_cast<double>(def.u.fd.valid_max) / PF_Fixed_ONE, false);
        case PF_Param_FLOAT_SLIDER:
            return Ranged(value, path, def.u.fs_d.valid_min, def.u.fs_d.valid_max, false);
        case PF_Param_ANGLE:
            if (!std::holds_alternative<double>(value)) Refuse(path, "an angle in degrees", value);
            return std::get<double>(value);
        case PF_Param_CHECKBOX:
            if (!std::holds_alternative<bool>(value)) Refuse(path, "true or false", value);
            return std::get<bool>(value) ? 1.0 : 0.0;
        case PF_Param_POPUP:
            return PopupItem(def, value, path);
        case PF_Param_POINT:
            if (const auto* point = std::get_if<project_file::Point>(&value)) return AEGP_TwoDVal{point->x, point->y};
            Refuse(path, "a point [x, y]", value);
        case PF_Param_POINT_3D: {
            const project_file::Numbers& xyz = Listed(value, 3, path, "a 3-D point [x, y, z]");
            return AEGP_ThreeDVal{xyz[0], xyz[1], xyz[2]};
        }
        case PF_Param_COLOR:
            return Color(value, path);
        case PF_Param_LAYER:
            return NamedItem(LayerNames(place.comp), value, path, "layer");
        case PF_Param_PATH:
            return NamedItem(MaskNames(place.layer), value, path, "mask");
        default:
            throw RunError(path, "this control cannot be given a value");
    }
}

}  // namespace

model::StreamValue StreamValueOf(const PF_ParamDef& def, const project_file::ControlValue& value,
                                 const std::string& path, const ControlPlace& place) {
    model::StreamValue stream_value = ShapedValue(def, value, path, place);
    if (const std::optional<std::string> problem = FixedRangeProblem(def, stream_value, place.comp)) {
        throw RunError(path, *problem);
    }
    return stream_value;
}

host::FlatBytes ArbitraryBytesOf(const project_file::ControlValue& value, const std::string& path) {
    const auto* text = std::get_if<std::string>(&value);
    std::optional<host::FlatBytes> bytes = text ? host::HexBytes(*text) : std::nullopt;
    if (!bytes) Refuse(path, "the effect's flattened data as hex digits, two a byte", value);
    return *bytes;
}

project_file::ControlValue FileValueOf(const PF_ParamDef& def, const model::StreamValue& value,
                                       const ControlPlace& place) {
    if (const auto* point = std::get_if<AEGP_TwoDVal>(&value)) return project_file::Point{point->x, point->y};
    if (const auto* point = std::get_if<AEGP_ThreeDVal>(&value)) {
        return project_file::Numbers{point->x, point->y, point->z};
    }
    if (const auto* color = std::get_if<AEGP_ColorVal>(&value)) {
        return project_file::Numbers{color->redF, color->greenF, color->blueF, color->alphaF};
    }
    const double number = std::get<double>(value);
    if (def.param_type == PF_Param_CHECKBOX) return number != 0;
    std::vector<std::string> names;
    switch (def.param_type) {
        case PF_Param_POPUP:
            names = PopupItems(def);
            break;
        case PF_Param_LAYER:
            names = LayerNames(place.comp);
            break;
        case PF_Param_PATH:
            names = MaskNames(place.layer);
            break;
        default:
            break;
    }
    if (number >= 1 && number <= static_cast<double>(names.size()) && std::trunc(number) == number) {
        return names[static_cast<std::size_t>(number) - 1];
    }
    return number;
}

}  // namespace knotwell::application
