/*
 * Builds the host's project from a project file's description. The composition's settings come
 * first, then every layer with its pixels and masks, then each layer's effects, whose controls are
 * set quietly before opened instances are set up again and asked to show their controls. Frame
 * counts in the file become ticks by multiplying with the composition's time_step. Failures
 * surface as RunError naming the item's place in the file, and one progress counter advances once
 * per layer, mask and effect.
 */
#include "headless_host/application/open_project.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "headless_host/application/control_setting.h"
#include "headless_host/application/run_error.h"
#include "headless_host/application/whole_file.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/evaluation/expression_binding.h"
#include "headless_host/picture/png_file.h"
#include "headless_host/project_file/json_path.h"
#include "headless_host/releases.h"

namespace knotwell::application {
namespace {

// Copies each vertex's position and its in and out tangents, in file order, into the model's
// vertex record.
model::MaskOutline Outline(const std::vector<project_file::Vertex>& vertices, bool open) {
    model::MaskOutline outline{{}, open};
    for (const project_file::Vertex& v : vertices) {
        outline.vertices.push_back({v.position.x, v.position.y, v.in.x, v.in.y, v.out.x, v.out.y});
    }
    return outline;
}

// A path expression, from the release that has them on.
void AddMaskExpression(Run& run, model::Layer& layer, model::Mask& mask,
                       const project_file::MaskDescription& description) {
    // A missing or empty expression adds nothing, so releases without path expressions still
    // accept files that leave it blank.
    if (!description.expression || description.expression->empty()) return;
    const host::InterfaceVersion release = run.host().release();
    // The error points at the mask's expression field, not at the mask as a whole.
    if (release < host::kPathExpressionsFrom) {
        throw RunError(project_file::FieldPath(description.path.text, "expression"),
                       "a mask's path takes an expression only " + host::SinceText(host::kPathExpressionsFrom) +
                           "; the host plays " + host::ReleaseText(release));
    }
    run.project().expressions().BindMask(layer, mask, *description.expression);
}

void AddMask(Run& run, model::Layer& layer, const project_file::MaskDescription& description) {
    model::Mask* mask = nullptr;
    // Without keyframes the mask gets one fixed outline; with them, each key's time is its frame
    // times time_step, e.g. frame 3 at a step of 100 is tick 300.
    if (description.keyframes.empty()) {
        mask = &run.project().AddMask(layer, Outline(description.vertices, description.open), description.roto_bezier);
    } else {
        const model::Ticks step = run.project().composition().time_step;
        std::map<model::Ticks, model::MaskOutline> keys;
        for (const project_file::MaskKeyframe& key : description.keyframes) {
            // The map orders keys by time whatever the file's order, and a second keyframe on the
            // same frame overwrites the first.
            keys[key.frame * step] = Outline(key.vertices, description.open);
        }
        mask = &run.project().AddMask(layer, keys, description.roto_bezier);
    }
    // Name and expression are set on the mask AddMask returns, after it exists.
    mask->name = description.name;
    AddMaskExpression(run, layer, *mask, description);
}

std::string InstalledNames(const host::Host& host) {
    std::string names;
    // Installed effect keys run from 1 to NumInstalledEffects inclusive; the names are joined with
    // commas, and an empty list reads "none".
    for (AEGP_InstalledEffectKey key = 1; key <= host.NumInstalledEffects(); ++key) {
        names += (names.empty() ? "" : ", ") + host.TypeOfKey(key)->display_name();
    }
    return names.empty() ? "none" : names;
}

// The project file's names are UTF-8, whatever the system's own encoding.
std::filesystem::path Utf8Path(const std::string& name) { return std::u8string(name.begin(), name.end()); }

// The layer's pixels; a picture is read from its file, RunError naming the
// project's place when it cannot be.
model::LayerPixels LayerPixels(RunProgress& progress, const project_file::LayerPixelsDescription& pixels,
                               const std::string& folder, const std::string& path) {
    // Solid colours are copied channel by channel into bytes, and a test pattern needs no data;
    // only a picture file touches the disk.
    if (const auto* solid = std::get_if<project_file::SolidColour>(&pixels)) {
        model::SolidPixels colour;
        for (std::size_t c = 0; c < colour.rgba.size(); ++c) colour.rgba[c] = static_cast<std::uint8_t>(solid->rgba[c]);
        return colour;
    }
    if (std::holds_alternative<project_file::TestPattern>(pixels)) return model::PatternPixels{};
    // The picture's name is taken relative to the project file's folder, both converted from
    // UTF-8.
    const std::filesystem::path file = Utf8Path(folder) / Utf8Path(std::get<project_file::PictureFile>(pixels).name);
    const std::string where = project_file::FieldPath(project_file::FieldPath(path, "pixels"), "png");
    // A RunError from reading keeps its message but moves to the layer's pixels.png field; any
    // other runtime_error also gains the file's name.
    try {
        return picture::DecodePng(ReadWholeFile(file, progress));
    } catch (const RunError& failure) {
        throw RunError(where, failure.what());
    } catch (const std::runtime_error& failure) {
        throw RunError(where, "cannot use " + file.string() + ": " + failure.what());
    }
}

}  // namespace

host::EffectInstance& AddEffect(Run& run, model::Layer& layer, const project_file::EffectDescription& description,
                                Arrival arrival) {
    const std::string& path = description.path.text;
    // The type is checked before applying, so that the error names the effect field and lists
    // every installed name.
    if (run.host().TypeNamed(description.display_name) == nullptr) {
        throw RunError(project_file::FieldPath(path, "effect"), "no installed effect is named \"" +
                                                                    description.display_name +
                                                                    "\"; installed: " + InstalledNames(run.host()));
    }
    // An empty instance name skips the check; a non-empty one that InstanceNameProblem rejects
    // fails at the name field.
    if (!description.instance_name.empty()) {
        if (const std::optional<std::string> problem = host::InstanceNameProblem(description.instance_name)) {
            throw RunError(project_file::FieldPath(path, "name"), *problem);
        }
    }
    host::EffectInstance& instance = run.project().ApplyEffect(layer, description.display_name,
                                                               description.instance_name);
    // Clearing the ACTIVE bit leaves the instance applied but switched off.
    if (!description.active) instance.effect().flags &= ~AEGP_EffectFlags_ACTIVE;
    // Settings go in file order with Change::kQuiet, and both path arguments carry the setting's
    // own path.
    for (const project_file::ControlSetting& setting : description.controls) {
        ApplySetting(run, instance, setting, {setting.path.text, setting.path.text}, Change::kQuiet);
    }
    // The UI thread's copy, as After Effects sets up each effect of a
    // project it opens.
    if (arrival == Arrival::kOpened) instance.SequenceResetup();
    // Every instance, applied or opened, is asked for its controls' UI last, once its values are
    // in place.
    instance.UpdateParamsUi();
    return instance;
}

void OpenProject(Run& run, const project_file::ProjectDescription& description) {
    const project_file::CompositionDescription& comp_description = description.composition;
    model::Composition& comp = run.project().composition();
    comp.name = comp_description.name;
    comp.width = comp_description.width;
    comp.height = comp_description.height;
    comp.time_scale = static_cast<A_u_long>(comp_description.time_scale);
    comp.time_step = comp_description.time_step;
    // Durations are stored in ticks: 48 frames at a time_step of 100 give 4800. Each downsample
    // factor n becomes the ratio 1/n.
    comp.duration = comp_description.duration * comp.time_step;
    comp.downsample_x = {1, static_cast<A_u_long>(comp_description.downsample_x)};
    comp.downsample_y = {1, static_cast<A_u_long>(comp_description.downsample_y)};
    comp.bit_depth = comp_description.bit_depth;

    // Pictures first, each read with a progress of its own.
    std::vector<model::LayerPixels> pixels;
    // One item per layer plus its masks and effects: layers with 1 mask and 2 effects, then none
    // and 1, give 4 + 2 = 6, matching the Advance calls below.
    long items = 0;
    for (const project_file::LayerDescription& layer : description.layers) {
        // A layer without a pixels entry gets a default LayerPixels, which keeps `pixels`
        // index-aligned with the layer descriptions.
        pixels.push_back(layer.pixels
                             ? LayerPixels(run.progress(), *layer.pixels, description.folder.text, layer.path.text)
                             : model::LayerPixels{});
        items += 1 + static_cast<long>(layer.masks.size() + layer.effects.size());
    }
    run.progress().Start("building the project (layers, masks and effects)", items);
    // Every layer and mask before the effects: a layer control may name a
    // layer further down.
    std::vector<model::Layer*> layers;
    for (std::size_t i = 0; i < description.layers.size(); ++i) {
        const project_file::LayerDescription& layer_description = description.layers[i];
        // Layer start and duration are frame counts turned into ticks, as for the composition.
        model::Layer& layer = run.project().AddLayer({.name = layer_description.name,
                                                      .width = layer_description.width,
                                                      .height = layer_description.height,
                                                      .start = layer_description.start * comp.time_step,
                                                      .duration = layer_description.duration * comp.time_step});
        // Each decoded picture is moved into its layer; its slot in `pixels` is not used again.
        layer.pixels = std::move(pixels[i]);
        // The pointers let the effect pass reach each layer by the same index as its description.
        layers.push_back(&layer);
        run.progress().Advance();
        for (const project_file::MaskDescription& mask : layer_description.masks) {
            AddMask(run, layer, mask);
            run.progress().Advance();
        }
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (const project_file::EffectDescription& effect : description.layers[i].effects) {
            // Opened effects take Arrival::kOpened, so each is set up again from its saved state
            // before showing its controls.
            AddEffect(run, *layers[i], effect, Arrival::kOpened);
            run.progress().Advance();
        }
    }
    // Finish is reached only when nothing threw; a RunError from any layer, mask or effect skips
    // it.
    run.progress().Finish();
}

}  // namespace knotwell::application
