#include "baker/sampling.h"

#include <cstdint>

#include "baker/stream_variation.h"
#include "frame/keyframe_batch.h"

namespace knotwell {
namespace {

// Asking whether a stream can vary costs up to two host calls and saves two
// at every later sample when it cannot. A driver in polar form reads seven
// controls (14 calls of questions, 2 more for the mask's path) and saves at
// least 5 of the 20 calls a driven vertex cost per sample when every control
// was read: from four samples on the questions always pay.
constexpr std::int64_t kSamplesWorthAQuestion = 4;

std::int64_t SampleCount(const PF_InData* in_data) {
    return (std::int64_t{in_data->total_time} + in_data->time_step - 1) / in_data->time_step;
}

struct Sampling {
    bool ask;          // whether the host is asked which streams can vary
    bool roto_bezier;  // the mask keeps its own tangents
};

// One key at `time`: the mask's own shape there, with the driven vertices
// written as their drivers give them. `still_shape` is the shape of a mask
// path that cannot vary, held for every sample; its undriven vertices, and
// the vertices of still drivers once written, need no call at all.
PF_Err AddSample(const ActionContext& action, const KeyframeBatch& batch, AEGP_StreamRefH outline_stream,
                 const A_Time& time, DriverTable& drivers, const Sampling& sampling, StreamValue* still_shape) {
    SuiteHandler& suites = action.suites;
    const AEGP_MaskOutlineSuite3* outlines = suites.MaskOutlineSuite();
    StreamValue fresh_shape(suites.StreamSuite());
    StreamValue& shape = still_shape ? *still_shape : fresh_shape;
    A_long key_index = 0;
    PF_Err err = still_shape ? PF_Err_NONE : fresh_shape.Fetch(action.plugin_id, outline_stream, time, true);
    if (!err) {
        err = suites.KeyframeSuite()->AEGP_AddKeyframes(batch.get(), AEGP_LTimeMode_LayerTime, &time, &key_index);
    }
    const AEGP_MaskOutlineValH outline = shape.value().val.mask;
    for (std::size_t v = 0; v < drivers.size() && !err; ++v) {
        Driver& driver = drivers[v];
        if (!driver.ref || (still_shape && driver.still_written)) continue;
        const auto vertex_number = static_cast<AEGP_VertexIndex>(v);
        AEGP_MaskVertex target{};
        bool still = false;
        err = driver.Target(action, time, sampling.ask, sampling.roto_bezier, &target, &still);
        AEGP_MaskVertex vertex = target;
        if (!err && sampling.roto_bezier) {
            err = outlines->AEGP_GetMaskOutlineVertexInfo(outline, vertex_number, &vertex);
            vertex.x = target.x;
            vertex.y = target.y;
        }
        if (!err) err = outlines->AEGP_SetMaskOutlineVertexInfo(outline, vertex_number, &vertex);
        if (!err && still_shape && still) driver.still_written = true;
    }
    if (!err) err = suites.KeyframeSuite()->AEGP_SetAddKeyframe(batch.get(), key_index, &shape.value());
    KeepFirst(err, fresh_shape.Release());
    return err;
}

}  // namespace

PF_Err SampleMask(const ActionContext& action, AEGP_StreamRefH outline_stream, DriverTable& drivers, bool roto_bezier) {
    const PF_InData* in_data = action.in_data;
    const Sampling sampling{SampleCount(in_data) >= kSamplesWorthAQuestion, roto_bezier};
    // The mask's own shape is read before expressions: only keys move it.
    bool shape_varies = true;
    PF_Err err = sampling.ask ? StreamVaries(action, outline_stream, false, &shape_varies) : PF_Err_NONE;
    StreamValue still_shape(action.suites.StreamSuite());
    if (!err && !shape_varies) err = still_shape.Fetch(action.plugin_id, outline_stream, action.now, true);

    KeyframeBatch batch(action.suites.KeyframeSuite());
    if (!err) err = batch.Start(outline_stream);
    // Counted wide so the last step past the duration cannot overflow.
    for (std::int64_t t = 0; !err && t < in_data->total_time; t += in_data->time_step) {
        const A_Time time{static_cast<A_long>(t), in_data->time_scale};
        err = AddSample(action, batch, outline_stream, time, drivers, sampling, shape_varies ? nullptr : &still_shape);
    }
    // Keys reach the mask only from a complete sampling.
    KeepFirst(err, batch.End(!err));
    KeepFirst(err, still_shape.Release());
    return err;
}

}  // namespace knotwell
