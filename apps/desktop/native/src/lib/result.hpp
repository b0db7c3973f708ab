#pragma once
// Errors as values at boundaries: a Result holds either a value or one error. The
// error is a text unless its reader needs more (an HTTP failure's kind, the exit
// status a helper ends with). A page command's answer is Result<ordered_json>.

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tamrel {

// An error on its way into a Result; it says which side a value goes to even when
// value and error are of one type (a path or the reason there is none).
template <class E>
struct Failed {
  E error;
};

template <class E>
Failed<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

using Error = Failed<std::string>;

inline Error make_error(std::string text) { return Error{std::move(text)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  template <class G>
  requires std::constructible_from<E, G&&> Result(Failed<G> failed)  // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<1>, std::move(failed.error)) {}

  static Result success(T value = T{}) { return Result(std::move(value)); }
  static Result failure(E error) { return Result(Failed<E>{std::move(error)}); }

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the side that is not there throws std::bad_variant_access.
  [[nodiscard]] T& value() & { return std::get<0>(state_); }
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const E& error() const& { return std::get<1>(state_); }
  [[nodiscard]] E&& error() && { return std::get<1>(std::move(state_)); }

  bool operator==(const Result& other) const = default;

 private:
  std::variant<T, E> state_;
};

// The outcome of an operation that has no value.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class G>
  requires std::constructible_from<E, G&&> Result(Failed<G> failed)
      : error_(std::move(failed.error)) {}  // NOLINT(google-explicit-constructor)

  static Result success() { return {}; }
  static Result failure(E error) { return Result(Failed<E>{std::move(error)}); }

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Throws std::bad_optional_access when there is no error.
  [[nodiscard]] const E& error() const& { return error_.value(); }
  [[nodiscard]] E&& error() && { return std::move(error_).value(); }

  bool operator==(const Result& other) const = default;

 private:
  std::optional<E> error_;
};

}  // namespace tamrel
