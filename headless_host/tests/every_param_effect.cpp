// A test effect that declares one parameter of each type the host models
// beyond the ones the Knotwell plug-ins use, registers a custom UI, at
// frame setup checks one out and asks the host whether to stop, and renders
// without smart render: PF_Cmd_RENDER copies the input layer to the output.
//
// Its arbitrary data is one number in a host handle, flattened as four
// bytes, high byte first. Every value made and not yet disposed is counted,
// so that a leak or a double dispose by the host shows. PF_Cmd_DO_DIALOG
// checks out the further types at the current time and reports them, the
// path read through the path suites.
#include <cstdio>
#include <cstring>

#include "frame/host/export.h"
#include "frame/host/pf_effect.h"
#include "frame/host/pf_suites.h"
#include "frame/host/sp_basic_suite.h"

namespace {

// Start value for a new arbitrary value, and the value a copy gets when the host passes no source
// handle.
constexpr A_long kDefaultNumber = 7;
// Values made by NewValue and not yet disposed. NEW, COPY and UNFLATTEN raise it and DISPOSE
// lowers it. Report prints it, so a leak or a double dispose by the host shows as a wrong count.
int live_values = 0;

// Appends at index -1. `def` is taken by value, so a caller passes a filled template or an empty
// one, and the type and name are written over it here.
PF_Err Add(PF_InData* in, PF_ParamType type, const char* name, PF_ParamDef def = {}) {
    def.param_type = type;
    std::strcpy(def.name, name);
    return in->inter.add_param(in->effect_ref, -1, &def);
}

// ---- the arbitrary data ----

A_long& NumberIn(PF_InData* in, PF_Handle handle) { return *static_cast<A_long*>(in->utils->host_lock_handle(handle)); }

// Allocates room for one A_long and writes the number through a lock, then unlocks. The count
// rises only after the allocation succeeds, so a failed NEW, COPY or UNFLATTEN returns out of
// memory and leaves live_values as it was.
PF_Err NewValue(PF_InData* in, A_long number, PF_ArbitraryH* made) {
    *made = in->utils->host_new_handle(sizeof(A_long));
    if (!*made) return PF_Err_OUT_OF_MEMORY;
    NumberIn(in, *made) = number;
    in->utils->host_unlock_handle(*made);
    ++live_values;
    return PF_Err_NONE;
}

// Locks only to read, then unlocks before returning, so every caller leaves the handle unlocked.
A_long Number(PF_InData* in, PF_Handle handle) {
    const A_long number = NumberIn(in, handle);
    in->utils->host_unlock_handle(handle);
    return number;
}

// Answers every arbitrary-data request the host makes for the "Data" parameter. A selector not
// handled here is answered as a bad callback parameter.
PF_Err Arbitrary(PF_InData* in, PF_ArbParamsExtra* extra) {
    auto& u = extra->u;
    switch (extra->which_function) {
        case PF_Arbitrary_NEW_FUNC:
            return NewValue(in, kDefaultNumber, u.new_func_params.arbPH);
        case PF_Arbitrary_DISPOSE_FUNC:
            in->utils->host_dispose_handle(u.dispose_func_params.arbH);
            // Drops the count by one per dispose, so a second dispose of the same value shows as a
            // count one too low.
            --live_values;
            return PF_Err_NONE;
        case PF_Arbitrary_COPY_FUNC: {
            const PF_Handle source = u.copy_func_params.src_arbH;
            // A null source copies as kDefaultNumber (7). Otherwise the source's number is read
            // and unlocked first, then a fresh handle is made for the destination.
            return NewValue(in, source ? Number(in, source) : kDefaultNumber, u.copy_func_params.dst_arbPH);
        }
        case PF_Arbitrary_FLAT_SIZE_FUNC:
            *u.flat_size_func_params.flat_data_sizePLu = 4;
            return PF_Err_NONE;
        case PF_Arbitrary_FLATTEN_FUNC: {
            // A buffer under four bytes is refused. A larger one is accepted and only its first
            // four bytes are written.
            if (u.flatten_func_params.buf_sizeLu < 4) return PF_Err_BAD_CALLBACK_PARAM;
            const auto number = static_cast<A_u_long>(Number(in, u.flatten_func_params.arbH));
            auto* bytes = static_cast<unsigned char*>(u.flatten_func_params.flat_dataPV);
            // High byte first: i = 0 shifts by 24 and i = 3 by 0. For example, 7 flattens to 00 00
            // 00 07 and 0x01020304 flattens to 01 02 03 04.
            for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(number >> (24 - 8 * i));
            return PF_Err_NONE;
        }
        case PF_Arbitrary_UNFLATTEN_FUNC: {
            // Any size but four is treated as damaged flat data, so a short buffer and a long
            // buffer are both refused.
            if (u.unflatten_func_params.buf_sizeLu != 4) return PF_Err_INTERNAL_STRUCT_DAMAGED;
            const auto* bytes = static_cast<const unsigned char*>(u.unflatten_func_params.flat_dataPV);
            A_u_long number = 0;
            // Each step shifts the number left a byte and ORs in the next one, so 00 00 00 07
            // builds back to 7, the inverse of FLATTEN.
            for (int i = 0; i < 4; ++i) number = number << 8 | bytes[i];
            return NewValue(in, static_cast<A_long>(number), u.unflatten_func_params.arbPH);
        }
        case PF_Arbitrary_COMPARE_FUNC: {
            // Orders values by their numbers alone. Both handles are read and unlocked before the
            // comparison.
            const A_long a = Number(in, u.compare_func_params.a_arbH), b = Number(in, u.compare_func_params.b_arbH);
            *u.compare_func_params.compareP = a == b  ? PF_ArbCompare_EQUAL
                                              : a < b ? PF_ArbCompare_LESS
                                                      : PF_ArbCompare_MORE;
            return PF_Err_NONE;
        }
        case PF_Arbitrary_PRINT_SIZE_FUNC:
            *u.print_size_func_params.print_sizePLu = 32;
            return PF_Err_NONE;
        case PF_Arbitrary_PRINT_FUNC:
            // snprintf bounds the text by the size the host passes, truncating if it is smaller
            // than asked.
            std::snprintf(u.print_func_params.print_bufferPC, u.print_func_params.print_sizeLu, "number %d",
                          static_cast<int>(Number(in, u.print_func_params.arbH)));
            return PF_Err_NONE;
        default:
            return PF_Err_BAD_CALLBACK_PARAM;
    }
}

// ---- commands ----

PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef fixed{};
    // PF_Fixed_ONE is 1.0 in 16.16 fixed point, so 5 * ONE / 2 is 163840, which is 2.5. The valid
    // range is 0 to 10.0.
    fixed.u.fd.value = fixed.u.fd.dephault = 5 * PF_Fixed_ONE / 2;
    fixed.u.fd.valid_min = 0;
    fixed.u.fd.valid_max = 10 * PF_Fixed_ONE;
    PF_ParamDef color{};
    // PF_Pixel's fields run alpha, red, green, blue. This is therefore opaque with red 10, green
    // 20 and blue 30, which Report prints as "rgba 10 20 30 255".
    color.u.cd.value = color.u.cd.dephault = {255, 10, 20, 30};
    PF_ParamDef point{};
    point.u.point3d_d.x_value = point.u.point3d_d.x_dephault = 1.5;
    point.u.point3d_d.y_value = point.u.point3d_d.y_dephault = 2.5;
    point.u.point3d_d.z_value = point.u.point3d_d.z_dephault = -3.5;
    PF_ParamDef layer{};
    layer.u.ld.dephault = PF_LayerDefault_NONE;
    PF_ParamDef data{};
    data.u.arb_d.id = 1;
    // Each Add runs only while every earlier one succeeded, and the first error is returned. With
    // the input layer at 0, the indices are: Group 1, Fixed 2, Button 3, Nothing 4, Group end 5,
    // Colour 6, Point 3D 7, Other layer 8, Path 9, Data 10. FrameSetup and Report check parameters
    // out by these numbers.
    PF_Err err = Add(in, PF_Param_GROUP_START, "Group");
    if (!err) err = Add(in, PF_Param_FIX_SLIDER, "Fixed", fixed);
    if (!err) err = Add(in, PF_Param_BUTTON, "Button");
    if (!err) err = Add(in, PF_Param_NO_DATA, "Nothing");
    if (!err) err = Add(in, PF_Param_GROUP_END, "Group end");
    if (!err) err = Add(in, PF_Param_COLOR, "Colour", color);
    if (!err) err = Add(in, PF_Param_POINT_3D, "Point 3D", point);
    if (!err) err = Add(in, PF_Param_LAYER, "Other layer", layer);
    if (!err) err = Add(in, PF_Param_PATH, "Path");
    // No default given: the host asks for one.
    if (!err) err = Add(in, PF_Param_ARBITRARY_DATA, "Data", data);
    PF_CustomUIInfo* ui = reinterpret_cast<PF_CustomUIInfo*>(&fixed);
    // The custom UI is registered only once all ten parameters were added.
    if (!err) err = in->inter.register_ui(in->effect_ref, ui);
    // Ten added parameters plus the input layer make 11. The count is set even when an earlier
    // step failed.
    out->num_params = 11;
    return err;
}

PF_Err FrameSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef fixed{};
    // Index 2 is "Fixed", checked out at the frame being set up.
    PF_Err err = in->inter.checkout_param(in->effect_ref, 2, in->current_time, in->time_step, in->time_scale, &fixed);
    if (err) return err;
    // The abort and progress answers are only reported back. Frame setup carries on whatever they
    // say.
    const PF_Err abort = in->inter.abort(in->effect_ref);
    const PF_Err progress = in->inter.progress(in->effect_ref, 1, 2);
    // Shows the slider as its raw 16.16 value, so the default reads "fixed 163840/65536".
    in->utils->ansi.sprintf(out->return_msg, "fixed %d/65536 abort %d progress %d", fixed.u.fd.value, abort, progress);
    // The check-in's error becomes the result of frame setup.
    return in->inter.checkin_param(in->effect_ref, &fixed);
}

// The segments of path `id` now, through the path suites; -1 when any
// step fails.
A_long PathSegments(PF_InData* in, PF_PathID id) {
    const void* query_table = nullptr;
    const void* data_table = nullptr;
    A_long segments = -1;
    // The query suite is acquired before the data suite, and they are released in reverse. If the
    // data suite is refused, the query suite is still released.
    if (in->pica_basicP->AcquireSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &query_table) == kSPNoError) {
        if (in->pica_basicP->AcquireSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1, &data_table) == kSPNoError) {
            const auto* query = static_cast<const PF_PathQuerySuite1*>(query_table);
            const auto* data = static_cast<const PF_PathDataSuite1*>(data_table);
            PF_PathOutlinePtr path = nullptr;
            if (!query->PF_CheckoutPath(in->effect_ref, id, in->current_time, in->time_step, in->time_scale, &path)) {
                // A failed segment count resets the answer to -1, and the path is still checked in
                // below.
                if (data->PF_PathNumSegments(in->effect_ref, path, &segments)) segments = -1;
                // false: the path is handed back unchanged.
                query->PF_CheckinPath(in->effect_ref, id, false, path);
            }
            in->pica_basicP->ReleaseSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1);
        }
        in->pica_basicP->ReleaseSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
    }
    return segments;
}

// The further types checked out at the current time, and the count of
// arbitrary values alive while the data is checked out.
PF_Err Report(PF_InData* in, PF_OutData* out) {
    PF_ParamDef checked[5] = {};
    PF_Err err = PF_Err_NONE;
    // Indices 6 to 10 are Colour, Point 3D, Other layer, Path and Data. The loop stops at the
    // first checkout that fails and returns its error.
    for (int i = 0; i < 5 && !err; ++i) {
        err = in->inter.checkout_param(in->effect_ref, 6 + i, in->current_time, in->time_step, in->time_scale,
                                       &checked[i]);
    }
    if (err) return err;
    const PF_Pixel& c = checked[0].u.cd.value;
    const PF_Point3DDef& p = checked[1].u.point3d_d;
    const PF_LayerDef& layer = checked[2].u.ld;
    const PF_PathID path = checked[3].u.path_d.path_id;
    char segments[32] = "";
    // The segment text is filled in only when a path is chosen, so with no path the message just
    // shows its id.
    if (path != PF_PathID_NONE) in->utils->ansi.sprintf(segments, " of %d segments", PathSegments(in, path));
    in->utils->ansi.sprintf(out->return_msg, "rgba %d %d %d %d xyz %g %g %g layer %dx%d%s path %u%s number %d live %d",
                            c.red, c.green, c.blue, c.alpha, p.x_value, p.y_value, p.z_value, layer.width, layer.height,
                            layer.data ? " with pixels" : "", path, segments, Number(in, checked[4].u.arb_d.value),
                            live_values);
    // Checks each parameter back in while no error has occurred. The first check-in error is what
    // Report returns.
    for (PF_ParamDef& param : checked) err = err ? err : in->inter.checkin_param(in->effect_ref, &param);
    return err;
}

PF_Err Render(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output) {
    // params[0] is the effect's input layer.
    PF_EffectWorld& input = params[0]->u.ld;
    in->utils->ansi.sprintf(out->return_msg, "render %dx%d", output->width, output->height);
    // Null source and destination rectangles copy the whole input into the output.
    return in->utils->copy(in->effect_ref, &input, output, nullptr, nullptr);
}

}  // namespace

extern "C" KNOTWELL_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                                 PF_LayerDef* output, void* extra) {
    // Commands not listed here succeed without doing anything.
    switch (cmd) {
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in, out);
        case PF_Cmd_FRAME_SETUP:
            return FrameSetup(in, out);
        case PF_Cmd_RENDER:
            return Render(in, out, params, output);
        case PF_Cmd_DO_DIALOG:
            return Report(in, out);
        case PF_Cmd_ARBITRARY_CALLBACK:
            // For this command, `extra` carries the arbitrary-data request.
            return Arbitrary(in, static_cast<PF_ArbParamsExtra*>(extra));
        default:
            return PF_Err_NONE;
    }
}
