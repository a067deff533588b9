#include "maker/make.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/installed_effect.h"
#include "frame/mask_outline.h"
#include "frame/param_setup.h"
#include "maker/instances.h"
#include "maker/mask_animation.h"
#include "maker/params.h"
#include "vertex_editor/expression_sync.h"
#include "vertex_editor/vertex_drivers.h"

namespace knotwell {
namespace {

// What the make did with one mask, as the Info panel tells it.
struct MaskReport {
    A_long last_vertex = -1;
    bool unmade = false;
    A_long passed_over = 0;  // vertices an instance drives already
    A_long fewest_keys = 0;  // times keyed per instance made, on an animated mask
    A_long most_keys = 0;

    void CountKeys(A_long key_times, bool first) {
        fewest_keys = first ? key_times : std::min(fewest_keys, key_times);
        most_keys = first ? key_times : std::max(most_keys, key_times);
    }
};

// "Vertex:0-3", and what became of the vertices when not every one got a
// plain instance: "Vertex:0-3, 2 keys each, 1 passed over (driven)".
std::string VertexLine(const MaskReport& report) {
    std::string line = "Vertex:0-" + std::to_string(report.last_vertex);
    if (report.unmade) return line + ", not made";
    if (report.most_keys > 0) {
        line += ", " + std::to_string(report.fewest_keys);
        if (report.most_keys != report.fewest_keys) line += " to " + std::to_string(report.most_keys);
        line += " keys each";
    }
    if (report.passed_over > 0) line += ", " + std::to_string(report.passed_over) + " passed over (driven)";
    return line;
}

// Shows which mask was made and its vertex range in the Info panel.
void ShowMaskInfo(const ActionContext& action, A_long mask_index, const MaskReport& report) {
    A_char index_line[32] = {};
    // Room for the longest line VertexLine makes: five numbers of 11
    // characters and the words, 92 characters in all.
    A_char vertex_line[128] = {};
    const PF_ANSICallbacks& ansi = action.in_data->utils->ansi;
    ansi.sprintf(index_line, "Index:%d", static_cast<int>(mask_index));
    ansi.sprintf(vertex_line, "%s", VertexLine(report).c_str());
    // Information only: a panel that cannot show it changes nothing made.
    action.suites.AdvAppSuite()->PF_InfoDrawText(index_line, vertex_line);
}

// Why an animated mask was left unmade, for the user.
void NoticeUnmade(const ActionContext& action, PF_OutData* out_data, A_long mask_index, Unmakeable why) {
    const std::string reason =
        why == Unmakeable::kUserExpression
            ? "its path has keyframes and an expression of its own, so what the mask shows is not its keyframes"
            : "its keyframes do not all have as many vertices as the mask has now, which one Knotwell per vertex "
              "cannot follow";
    const std::string text = "Knotwell Maker made nothing for mask " + std::to_string(mask_index) + ": " + reason + ".";
    WriteNotice(action.suites, out_data, text.c_str());
}

// Which vertices of the mask a switched-on instance of the layer drives
// already. An effect whose key cannot be read ends the make: it might be
// one, and a second instance would fight it.
PF_Err FindDrivenVertices(const ActionContext& action, AEGP_InstalledEffectKey knotwell, A_long mask_index,
                          A_long vertex_count, std::vector<bool>* driven) {
    driven->assign(static_cast<std::size_t>(std::max<A_long>(0, vertex_count)), false);
    return ForEachVertexDriver(action, knotwell, UnreadableKey::kFails, mask_index,
                               [&](AEGP_EffectRefH, AEGP_EffectIndex, A_long vertex) -> PF_Err {
                                   if (vertex >= 0 && vertex < vertex_count) {
                                       (*driven)[static_cast<std::size_t>(vertex)] = true;
                                   }
                                   return PF_Err_NONE;
                               });
}

// One instance per vertex of mask `mask_index` that no instance drives
// yet, following the mask's animation. Takes the running code and returns
// it; the Info panel lines are shown whatever it is, with vertex range -1
// for a mask that could not be read.
PF_Err MakeMask(const ActionContext& action, AEGP_InstalledEffectKey knotwell, A_long mask_index, PF_OutData* out_data,
                PF_Err err) {
    OpenedMask opened(action.suites);
    if (!err) err = OpenMask(action, mask_index, opened);
    MaskReport report;
    report.last_vertex = opened.vertex_count - 1;
    std::vector<bool> driven;
    if (!err) err = FindDrivenVertices(action, knotwell, mask_index, opened.vertex_count, &driven);
    MaskAnimation animation;
    if (!err) err = ReadMaskAnimation(action, opened, &animation);
    report.unmade = !err && animation.unmakeable != Unmakeable::kNo;
    bool first = true;
    for (A_long v = 0; !err && !report.unmade && v <= report.last_vertex; ++v) {
        if (driven[static_cast<std::size_t>(v)]) {
            ++report.passed_over;
            continue;
        }
        A_long key_times = 0;
        err = ApplyVertexInstance(action, knotwell, mask_index, v, opened.outline.value().val.mask, animation,
                                  &key_times);
        report.CountKeys(key_times, std::exchange(first, false));
    }
    ShowMaskInfo(action, mask_index, report);
    if (report.unmade) NoticeUnmade(action, out_data, mask_index, animation.unmakeable);

    KeepFirst(err, opened.Release());
    return err;
}

}  // namespace

PF_Err Make(const ActionContext& action, const MakerPreRenderData& d, A_long mask_count, PF_OutData* out_data) {
    SuiteHandler& suites = action.suites;
    const AEGP_EffectSuite3* effects = suites.EffectSuite3();
    // Both lookups walk the same stretch of the installed list.
    std::optional<A_long> installed_count;
    AEGP_InstalledEffectKey knotwell = AEGP_InstalledEffectKey_NONE;
    AEGP_InstalledEffectKey baker = AEGP_InstalledEffectKey_NONE;

    // A lookup that failed proves nothing missing, so it gives no notice.
    PF_Err err = FindInstalledEffect(effects, kKnotwellDisplayName, installed_count, &knotwell);
    if (!err && knotwell == AEGP_InstalledEffectKey_NONE) WriteNotice(suites, out_data, "No Knotwell");
    if (!err) err = FindInstalledEffect(effects, kBakerDisplayName, installed_count, &baker);
    if (!err && baker == AEGP_InstalledEffectKey_NONE && d.baker) {
        WriteNotice(suites, out_data, "No Knotwell Baker");
    }
    // "Make" stays on "Execute", so the make runs once Knotwell is there.
    if (knotwell == AEGP_InstalledEffectKey_NONE) return err;

    // Put back before anything is applied: the instances' own re-renders
    // must not start a second make.
    if (!err) err = WriteOwnParam(action, kMakerMake, kActionIdle);
    const A_long first = d.all ? 0 : d.index;
    const A_long end = d.all ? mask_count : d.index + 1;
    for (A_long k = first; k < end; ++k) err = MakeMask(action, knotwell, k, out_data, err);
    if (!err && baker != AEGP_InstalledEffectKey_NONE && d.baker) {
        err = ApplyBakerInstance(action, baker, d);
    }
    // The new instances drive their masks through the masks' expressions.
    SyncReport report;
    if (!err && DrivesThroughExpressions(action.in_data)) err = SyncPathExpressions(action, knotwell, &report);
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    return err;
}

namespace {

// "Index" naming a mask the layer does not have is lowered to the last
// mask, -1 on a layer without masks.
PF_Err ClampIndex(const ActionContext& action, A_long mask_count, MakerPreRenderData* d) {
    if (d->index + 1 <= mask_count) return PF_Err_NONE;
    d->index = mask_count - 1;
    return WriteOwnParam(action, kMakerIndex, d->index);
}

}  // namespace

PF_Err ActOnControls(const ActionContext& action, A_long mask_count, MakerPreRenderData* d, PF_OutData* out_data) {
    PF_Err err = ClampIndex(action, mask_count, d);
    if (err || d->make != kActionExecute) return err;
    if (mask_count > 0 && (d->index >= 0 || d->all)) return Make(action, *d, mask_count, out_data);
    // Nothing to make: the button goes back all the same.
    err = WriteOwnParam(action, kMakerMake, kActionIdle);
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    return err;
}

}  // namespace knotwell
