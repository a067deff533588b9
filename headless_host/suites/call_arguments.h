// How a traced host call shows its arguments, by their types alone, so
// that every call of every table shows them without its own code: numbers
// as numbers, a C text in quotes, a time as value/scale, a rectangle, a
// point, a pixel or a mask vertex with its members, and any other pointer
// as set or null.
// Only a pointer to an input the call reads (const, or a rectangle) is
// followed.
#pragma once

#include <string>
#include <type_traits>

#include "frame/host/ae_types.h"
#include "frame/host/aegp_suites.h"

namespace knotwell::host {

std::string QuotedText(const char* text);
std::string NumberText(double number);
std::string TimeText(const A_Time& time);
std::string RectText(const PF_LRect& rect);
std::string PointText(const PF_Point& point);
std::string PixelText(const PF_Pixel& pixel);
std::string PixelText(const PF_Pixel16& pixel);
std::string PixelText(const PF_PixelFloat& pixel);
// "{x 10, y 20, in [0, 0], out [5, 0]}", as a project file writes a vertex.
std::string VertexText(const AEGP_MaskVertex& vertex);

template <class T>
std::string ArgumentText(const T& value);

namespace detail {

template <class T>
inline constexpr bool kShownStruct = std::is_same_v<T, A_Time> || std::is_same_v<T, PF_LRect> ||
                                     std::is_same_v<T, PF_Point> || std::is_same_v<T, PF_Pixel> ||
                                     std::is_same_v<T, PF_Pixel16> || std::is_same_v<T, PF_PixelFloat> ||
                                     std::is_same_v<T, AEGP_MaskVertex>;

template <class T>
std::string StructText(const T& value) {
    if constexpr (std::is_same_v<T, A_Time>)
        return TimeText(value);
    else if constexpr (std::is_same_v<T, PF_LRect>)
        return RectText(value);
    else if constexpr (std::is_same_v<T, PF_Point>)
        return PointText(value);
    else if constexpr (std::is_same_v<T, AEGP_MaskVertex>)
        return VertexText(value);
    else
        return PixelText(value);
}

}  // namespace detail

template <class T>
std::string ArgumentText(const T& value) {
    if constexpr (std::is_same_v<T, const char*>) {
        return QuotedText(value);
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_pointer_t<T>;
        constexpr bool input = std::is_const_v<Pointee> || std::is_same_v<Pointee, PF_LRect>;
        if constexpr (input && detail::kShownStruct<std::remove_cv_t<Pointee>>) {
            if (value) return detail::StructText(*value);
        }
        return value ? "set" : "null";
    } else if constexpr (std::is_floating_point_v<T>) {
        return NumberText(value);
    } else if constexpr (std::is_enum_v<T>) {  // NOLINT(bugprone-branch-clone): other types, same text
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return std::to_string(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (detail::kShownStruct<T>) {
        return detail::StructText(value);
    } else {
        return "{...}";
    }
}

// "(\"PF Handle Suite\", 1, set)".
template <class... Args>
std::string ArgumentsText(const Args&... args) {
    std::string text = "(";
    ((text += (text.size() > 1 ? ", " : "") + ArgumentText(args)), ...);
    return text + ")";
}

}  // namespace knotwell::host
