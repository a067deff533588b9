#include "maker/vertex_keys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "frame/keyframe_batch.h"
#include "frame/param_values.h"
#include "vertex_editor/geometry.h"
#include "vertex_editor/params.h"

namespace knotwell {
namespace {

// The controls keyed, and the groups that each make one part of the vertex
// and are keyed as one.
constexpr PF_ParamIndex kKeyed[] = {kKnotwellPoint,       kKnotwellTanIn,      kKnotwellTanOut,
                                    kKnotwellTanInRadius, kKnotwellTanInAngle, kKnotwellTanOutRadius,
                                    kKnotwellTanOutAngle};
constexpr std::size_t kKeyedCount = std::size(kKeyed);
using ControlValues = std::array<AEGP_StreamVal2, kKeyedCount>;

struct Group {
    std::size_t first;  // in kKeyed
    std::size_t count;
};
// "Point", "Tan In", "Tan Out", the polar in tangent, the polar out tangent.
constexpr Group kGroups[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 2}};
constexpr std::size_t kGroupCount = std::size(kGroups);

// The part of the vertex a group's values make, in layer pixels.
Vector2 Part(const ControlValues& values, std::size_t group) {
    const Group& g = kGroups[group];
    if (g.count == 1) return {values[g.first].two_d.x, values[g.first].two_d.y};
    return TangentFromPolar(values[g.first].one_d, RadiansFromDegrees(values[g.first + 1].one_d));
}

bool SamePart(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) <= kVertexTolerance && std::fabs(a.y - b.y) <= kVertexTolerance;
}

// An angle continued from the one before by whole turns, so that the keys
// turn the short way round; a tangent of no length keeps the angle before.
double Continued(const Polar& polar, std::optional<double>& before) {
    double degrees = polar.degrees;
    if (before) degrees = polar.radius == 0.0 ? *before : degrees + 360.0 * std::round((*before - degrees) / 360.0);
    before = degrees;
    return degrees;
}

// The controls' values that give the vertex at each sample.
std::vector<ControlValues> WantedValues(const MaskAnimation& animation, A_long vertex) {
    std::vector<ControlValues> wanted;
    wanted.reserve(animation.samples.size());
    std::optional<double> in_angle;
    std::optional<double> out_angle;
    for (const ShapeSample& sample : animation.samples) {
        const GeometryControls c = ControlsFromVertex(sample.vertices.at(static_cast<std::size_t>(vertex)));
        ControlValues& v = wanted.emplace_back();
        v[0].two_d = {c.point.x, c.point.y};
        v[1].two_d = {c.tan_in.x, c.tan_in.y};
        v[2].two_d = {c.tan_out.x, c.tan_out.y};
        v[3].one_d = c.in.radius;
        v[4].one_d = Continued(c.in, in_angle);
        v[5].one_d = c.out.radius;
        v[6].one_d = Continued(c.out, out_angle);
    }
    return wanted;
}

// The controls' streams, and a value of each read at the action's time, which
// every key of that control is written from.
struct KeyedControls {
    explicit KeyedControls(const suite::Stream* streams) : params(streams) {}

    ParamValues params;

    PF_Err Open(const ActionContext& action, AEGP_EffectRefH instance) {
        return params.Fetch(action.plugin_id, instance, action.now, true, kKeyed);
    }
    // One key batch on control `control` at the samples `at`.
    PF_Err AddKeys(const ActionContext& action, std::size_t control, const MaskAnimation& animation,
                   const std::vector<ControlValues>& wanted, const std::vector<std::size_t>& at) {
        const suite::Keyframe* keys = action.suites.KeyframeSuite();
        KeyframeBatch batch(keys);
        PF_Err err = batch.Start(params.stream(control));
        AEGP_StreamValue2 value = params.value(control);
        for (std::size_t i = 0; i < at.size() && !err; ++i) {
            A_long key_index = 0;
            err = keys->AEGP_AddKeyframes(batch.get(), AEGP_LTimeMode_LayerTime, &animation.samples[at[i]].time,
                                          &key_index);
            value.val = wanted[at[i]][control];
            if (!err) err = keys->AEGP_SetAddKeyframe(batch.get(), key_index, &value);
        }
        KeepFirst(err, batch.End(!err));
        return err;
    }
    // The controls as the host plays them at `time`.
    PF_Err Read(const ActionContext& action, const A_Time& time, ControlValues* read) {
        PF_Err err = PF_Err_NONE;
        for (std::size_t k = 0; k < kKeyedCount && !err; ++k) {
            StreamValue value(action.suites.StreamSuite());
            err = value.Fetch(action.plugin_id, params.stream(k), time, true);
            if (!err) (*read)[k] = value.value().val;
            KeepFirst(err, value.Release());
        }
        return err;
    }
};

// The runs of frames between two keys, as sample indices.
std::vector<std::vector<std::size_t>> Spans(const MaskAnimation& animation) {
    std::vector<std::vector<std::size_t>> spans;
    for (std::size_t i = 0; i < animation.samples.size(); ++i) {
        if (animation.samples[i].key) {
            spans.emplace_back();
        } else {
            spans.back().push_back(i);
        }
    }
    return spans;
}

}  // namespace

PF_Err KeyVertexControls(const ActionContext& action, AEGP_EffectRefH instance, const MaskAnimation& animation,
                         A_long vertex, A_long* key_times) {
    const std::vector<ControlValues> wanted = WantedValues(animation, vertex);
    const std::vector<std::vector<std::size_t>> spans = Spans(animation);
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < animation.samples.size(); ++i) {
        if (animation.samples[i].key) keys.push_back(i);
    }

    KeyedControls controls(action.suites.StreamSuite());
    PF_Err err = controls.Open(action, instance);
    for (std::size_t k = 0; k < kKeyedCount && !err; ++k) err = controls.AddKeys(action, k, animation, wanted, keys);

    // Which groups miss the vertex somewhere in each span, and the frames
    // they need keyed there.
    std::array<std::vector<std::size_t>, kGroupCount> filled;
    std::vector<bool> keyed_frame(animation.samples.size(), false);
    for (const std::vector<std::size_t>& span : spans) {
        std::array<bool, kGroupCount> missed{};
        const auto all_missed = [&] { return std::ranges::all_of(missed, [](bool m) { return m; }); };
        for (std::size_t f = 0; f < span.size() && !err && !all_missed(); ++f) {
            ControlValues read{};
            err = controls.Read(action, animation.samples[span[f]].time, &read);
            for (std::size_t g = 0; g < kGroupCount && !err; ++g) {
                missed[g] = missed[g] || !SamePart(Part(read, g), Part(wanted[span[f]], g));
            }
        }
        for (std::size_t g = 0; g < kGroupCount && !err; ++g) {
            if (!missed[g]) continue;
            filled[g].insert(filled[g].end(), span.begin(), span.end());
            for (const std::size_t i : span) keyed_frame[i] = true;
        }
    }
    for (std::size_t g = 0; g < kGroupCount && !err; ++g) {
        for (std::size_t k = kGroups[g].first; k < kGroups[g].first + kGroups[g].count && !err; ++k) {
            if (!filled[g].empty()) err = controls.AddKeys(action, k, animation, wanted, filled[g]);
        }
    }
    KeepFirst(err, controls.params.Release());
    *key_times = static_cast<A_long>(keys.size() + static_cast<std::size_t>(std::ranges::count(keyed_frame, true)));
    return err;
}

}  // namespace knotwell
