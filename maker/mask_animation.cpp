#include "maker/mask_animation.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/memory_text.h"
#include "vertex_editor/expression_sync.h"
#include "vertex_editor/path_expression.h"

namespace knotwell {
namespace {

// a < b for times of any scale; both products fit 64 bits.
bool Earlier(const A_Time& a, const A_Time& b) {
    return std::int64_t{a.value} * std::int64_t{b.scale} < std::int64_t{b.value} * std::int64_t{a.scale};
}

bool SameTime(const A_Time& a, const A_Time& b) { return !Earlier(a, b) && !Earlier(b, a); }

// Whether the path carries an expression of the user's. Only hosts with
// path expressions are asked.
PF_Err HasUserExpression(const ActionContext& action, AEGP_StreamRefH path, bool* user) {
    *user = false;
    if (!DrivesThroughExpressions(action.in_data)) return PF_Err_NONE;
    // Had before the text is: a suite that cannot be had must not strand it.
    const AEGP_MemorySuite1* memory = action.suites.MemorySuite();
    AEGP_MemHandle text = nullptr;
    std::u16string current;
    PF_Err err = action.suites.StreamSuite()->AEGP_GetExpression(action.plugin_id, path, &text);
    if (!err) err = TakeText(memory, text, &current);
    *user = !err && !IsOwnPathExpression(current);
    return err;
}

// The times of the path's keys, in time order, then each frame of the layer
// strictly between the first and the last.
PF_Err SampleTimes(const ActionContext& action, AEGP_StreamRefH path, A_long key_count,
                   std::vector<ShapeSample>* samples) {
    const suite::Keyframe* keys = action.suites.KeyframeSuite();
    PF_Err err = PF_Err_NONE;
    for (AEGP_KeyframeIndex k = 0; k < key_count && !err; ++k) {
        A_Time time{};
        err = keys->AEGP_GetKeyframeTime(path, k, AEGP_LTimeMode_LayerTime, &time);
        if (!err) samples->push_back({time, true, {}});
    }
    if (err || samples->empty()) return err;
    std::ranges::sort(*samples, Earlier, &ShapeSample::time);
    const std::size_t keyed = samples->size();
    const A_Time first = samples->front().time;
    const A_Time last = samples->back().time;
    const PF_InData* in_data = action.in_data;
    std::size_t next_key = 0;  // the first key not before the frame
    // Counted wide, as the bake counts, so the last step cannot overflow.
    for (std::int64_t t = 0; in_data->time_step > 0 && t < in_data->total_time; t += in_data->time_step) {
        const A_Time frame{static_cast<A_long>(t), in_data->time_scale};
        while (next_key < keyed && Earlier((*samples)[next_key].time, frame)) ++next_key;
        const bool at_key = next_key < keyed && SameTime((*samples)[next_key].time, frame);
        if (Earlier(first, frame) && Earlier(frame, last) && !at_key) samples->push_back({frame, false, {}});
    }
    std::ranges::stable_sort(*samples, Earlier, &ShapeSample::time);
    return err;
}

// The shape at the sample's time; *fits tells whether it has the vertex
// count the mask has now.
PF_Err ReadShape(const ActionContext& action, AEGP_StreamRefH path, A_long vertex_count, ShapeSample* sample,
                 bool* fits) {
    const AEGP_MaskOutlineSuite3* outlines = action.suites.MaskOutlineSuite();
    StreamValue shape(action.suites.StreamSuite());
    A_long count = 0;
    PF_Err err = shape.Fetch(action.plugin_id, path, sample->time, true);
    if (!err) err = CountOutlineVertices(outlines, shape.value().val.mask, &count);
    *fits = !err && count == vertex_count;
    sample->vertices.resize(*fits ? static_cast<std::size_t>(vertex_count) : 0);
    for (A_long v = 0; *fits && !err && v < vertex_count; ++v) {
        err = outlines->AEGP_GetMaskOutlineVertexInfo(shape.value().val.mask, v,
                                                      &sample->vertices[static_cast<std::size_t>(v)]);
    }
    KeepFirst(err, shape.Release());
    return err;
}

}  // namespace

PF_Err ReadMaskAnimation(const ActionContext& action, const OpenedMask& opened, MaskAnimation* animation) {
    *animation = MaskAnimation{};
    AEGP_StreamRefH path = opened.stream.get();
    A_long key_count = 0;
    PF_Err err = action.suites.KeyframeSuite()->AEGP_GetStreamNumKFs(path, &key_count);
    if (err || key_count <= 0) return err;
    bool user_expression = false;
    err = HasUserExpression(action, path, &user_expression);
    if (!err && user_expression) {
        animation->unmakeable = Unmakeable::kUserExpression;
        return err;
    }
    if (!err) err = SampleTimes(action, path, key_count, &animation->samples);
    for (std::size_t i = 0; i < animation->samples.size() && !err; ++i) {
        bool fits = true;
        err = ReadShape(action, path, opened.vertex_count, &animation->samples[i], &fits);
        if (!err && !fits) {
            animation->unmakeable = Unmakeable::kVertexCount;
            break;
        }
    }
    // Nothing is made from a part of an animation.
    if (err || animation->unmakeable != Unmakeable::kNo) animation->samples.clear();
    return err;
}

}  // namespace knotwell
