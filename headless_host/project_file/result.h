// A value or the error that stopped it from being made.
#pragma once

#include <utility>
#include <variant>

namespace knotwell::project_file {

template <typename T, typename E>
class Result {
public:
    // Implicit, so that a function returns a value or an error as it is.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return v_.index() == 0; }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const E& error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

}  // namespace knotwell::project_file
