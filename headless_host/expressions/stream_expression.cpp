/*
 * Turns an expression's source into a model expression for one stream. Each call converts the
 * stream's pre-expression value into an expression value and builds readers that convert the
 * layer's controls, its own stream and its masks the same way. It then evaluates at the frame's
 * composition seconds and converts the result back. Numbers, 2-D points and mask outlines cross in
 * both directions; other values are refused with an error.
 */
#include "headless_host/expressions/stream_expression.h"

#include <cmath>
#include <utility>

namespace knotwell::expressions {

namespace {

// Splits each vertex into three parallel arrays, so points, in_tangents and out_tangents get one
// entry per vertex; an outline flagged open gives an unclosed path.
ExpressionPath ToPath(const model::MaskOutline& outline) {
    ExpressionPath path;
    path.closed = !outline.open;
    for (const AEGP_MaskVertex& v : outline.vertices) {
        path.points.push_back({v.x, v.y});
        path.in_tangents.push_back({v.tan_in_x, v.tan_in_y});
        path.out_tangents.push_back({v.tan_out_x, v.tan_out_y});
    }
    return path;
}

std::optional<ExpressionValue> ToExpressionValue(const model::StreamValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const AEGP_TwoDVal* point = std::get_if<AEGP_TwoDVal>(&value)) return ExpressionPoint{point->x, point->y};
    if (const auto* outline = std::get_if<model::MaskOutline>(&value)) return ToPath(*outline);
    return std::nullopt;  // a 3-D point or a colour
}

// The inverse of ToPath: anything that is neither a number nor a point is taken as a path, and the
// tangents are indexed by the points' index, so their arrays must be at least as long as points.
model::StreamValue ToStreamValue(const ExpressionValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const auto* point = std::get_if<ExpressionPoint>(&value)) return AEGP_TwoDVal{(*point)[0], (*point)[1]};
    const auto& path = std::get<ExpressionPath>(value);
    model::MaskOutline outline{{}, !path.closed};
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        outline.vertices.push_back({path.points[i][0], path.points[i][1], path.in_tangents[i][0],
                                    path.in_tangents[i][1], path.out_tangents[i][0], path.out_tangents[i][1]});
    }
    return outline;
}

// Composition time t (seconds) as a time of the stream's layer.
std::optional<model::Ticks> LayerTicks(const ExpressionTiming& timing, double t, std::string* error) {
    // Seconds become the time scale's ticks, rounded, then shifted by the layer's start: with t =
    // 2.5, time_scale 24 and layer_start 12, round(60) - 12 gives 48.
    const double ticks = std::round(t * timing.time_scale) - timing.layer_start;
    // Written negated so that a NaN or infinite t fails as well as one a billion ticks or more
    // away.
    if (!(std::abs(ticks) < 1e9)) {
        *error = "the time t is too far from the composition";
        return std::nullopt;
    }
    return static_cast<model::Ticks>(ticks);
}

// Names the control as an expression would, such as effect("Blur")(2) or effect("Blur")("Amount").
std::string Describe(std::string_view effect, const model::ControlRef& control) {
    std::string text = "effect(\"" + std::string(effect) + "\")(";
    if (const int* index = std::get_if<int>(&control)) return text + std::to_string(*index) + ")";
    return text + "\"" + std::get<std::string>(control) + "\")";
}

}  // namespace

model::Expression MakeStreamExpression(std::shared_ptr<ExpressionEngine> engine, std::string source,
                                       ExpressionTiming timing, const model::Stream& stream, StreamReaders readers,
                                       const std::string& where) {
    const std::string lead = where.empty() ? std::string() : where + ": ";
    // The stream is held by reference, so it must outlive the returned expression; everything else
    // is copied or moved in.
    return [engine = std::move(engine), source = std::move(source), timing, &stream, readers = std::move(readers),
            lead](model::Ticks time, const model::StreamValue& pre_expression) -> model::StreamValue {
        const std::optional<ExpressionValue> value = ToExpressionValue(pre_expression);
        if (!value) throw ExpressionError(lead + "expressions on 3-D points and colours are not supported");
        // These readers capture this call's locals by reference, so they are valid only while
        // Evaluate runs.
        ExpressionReaders read;
        read.control = [&](std::string_view effect, const model::ControlRef& control,
                           std::string* error) -> std::optional<ExpressionValue> {
            // Controls are read at the frame being evaluated, not at a time the expression passes.
            const std::optional<model::StreamValue> read_value = readers.control(time, effect, control, error);
            if (!read_value) return std::nullopt;
            std::optional<ExpressionValue> converted = ToExpressionValue(*read_value);
            if (!converted)
                *error = Describe(effect, control) + " is a 3-D point or a colour, which expressions cannot read";
            return converted;
        };
        read.own = [&](double t, std::string* error) -> std::optional<ExpressionValue> {
            const std::optional<model::Ticks> ticks = LayerTicks(timing, t, error);
            if (!ticks) return std::nullopt;
            return ToExpressionValue(stream.ValueAt(*ticks));
        };
        if (readers.mask) {
            read.mask = [&](const MaskRef& mask, double t, std::string* error) -> std::optional<ExpressionPath> {
                const std::optional<model::Ticks> ticks = LayerTicks(timing, t, error);
                if (!ticks) return std::nullopt;
                const std::optional<model::MaskOutline> outline = readers.mask(*ticks, mask, error);
                if (!outline) return std::nullopt;
                return ToPath(*outline);
            };
        }
        const double seconds = CompositionSeconds(timing, time);
        try {
            return ToStreamValue(engine->Evaluate(source, seconds, *value, read));
        } catch (const ExpressionError& e) {
            // Engine errors are rethrown with `where` in front, when it is given, so the message
            // names the stream.
            throw ExpressionError(lead + e.what());
        }
    };
}

}  // namespace knotwell::expressions
