#pragma once
// The outcome of an operation that can fail: its value, or the text that says why it failed.
// The text is the one the caller logs or shows, so it is written where the failure is known.
// Dropping a result unread is a compile error; where dropping is right, the call says why.
// A failure a caller must tell apart from others carries a code beside its text (an errno
// number), so the caller branches on the number, never on the text.
//
//   Result<DetailItem> item = ReadDetailItem(entry, ';');
//   if (!item.ok()) return Error(item.error());
//   Status Save();  // Result<void>: nothing but success or the failure's text
//   if (made.errorCode() == EEXIST) ...  // made by Error(errno, std::strerror(errno))

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vw {

// A failure's text, and its code where a caller tells failures apart. Made explicitly, so a
// text can never be taken for a value by mistake (also not in a Result<std::string>).
class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  explicit Error(int code, std::string text) : code_(code), text_(std::move(text)) {}
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }
  std::optional<int> code() const { return code_; }

 private:
  std::optional<int> code_;
  std::string text_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  // Only for a success (a failure throws std::bad_variant_access).
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T value() && { return std::get<0>(std::move(state_)); }
  // Only for a failure (a success throws std::bad_variant_access).
  const std::string& error() const { return std::get<1>(state_).text(); }
  // The failure's code; none for a success or a failure made without one.
  std::optional<int> errorCode() const { return ok() ? std::nullopt : std::get<1>(state_).code(); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // success
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  // Only for a failure (a success throws std::bad_optional_access).
  const std::string& error() const { return error_.value().text(); }
  // The failure's code; none for a success or a failure made without one.
  std::optional<int> errorCode() const { return ok() ? std::nullopt : error_->code(); }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace vw
