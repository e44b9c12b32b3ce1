// Error values shared by the interface and the command groups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace vantorctl {

// The error type of the IPMI interface and of several command groups.
class IpmiError {
 public:
  enum class Kind : std::uint8_t {
    Interface,
    CompletionCode,
    Timeout,
    InvalidData,
    Network,
    Authentication,
    Session,
    NotSupported,
    Generic,
    ResponseError,
    System,
  };

  static IpmiError interface(std::string text) { return {Kind::Interface, std::move(text)}; }
  static IpmiError completion_code(std::uint8_t code) { return IpmiError{code}; }
  static IpmiError timeout() { return {Kind::Timeout, {}}; }
  static IpmiError invalid_data(std::string text) { return {Kind::InvalidData, std::move(text)}; }
  static IpmiError network(std::string text) { return {Kind::Network, std::move(text)}; }
  static IpmiError authentication(std::string text) { return {Kind::Authentication, std::move(text)}; }
  static IpmiError session(std::string text) { return {Kind::Session, std::move(text)}; }
  static IpmiError not_supported(std::string text) { return {Kind::NotSupported, std::move(text)}; }
  static IpmiError generic(std::string text) { return {Kind::Generic, std::move(text)}; }
  static IpmiError response_error() { return {Kind::ResponseError, {}}; }
  static IpmiError system(std::string text) { return {Kind::System, std::move(text)}; }

  Kind kind() const { return kind_; }
  // The completion code of a CompletionCode error, 0 for every other kind.
  std::uint8_t code() const { return code_; }
  const std::string& text() const { return text_; }

  // Display text.
  std::string message() const;
  // Variant name, with the payload in parentheses where there is one.
  std::string debug() const;

  bool operator==(const IpmiError&) const = default;

 private:
  IpmiError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  explicit IpmiError(std::uint8_t code) : kind_(Kind::CompletionCode), code_(code) {}

  Kind kind_;
  std::uint8_t code_ = 0;
  std::string text_;
};

// An owned error object of any error type: it gives its display text and
// debug form, and the concrete error can be recovered by type.
class Error {
 public:
  template <class E>
    requires(!std::is_same_v<std::remove_cvref_t<E>, Error> && !std::is_convertible_v<E, std::string_view>)
  Error(E err) : impl_(std::make_shared<Holder<std::remove_cvref_t<E>>>(std::move(err))) {}

  // A plain text error.
  static Error msg(std::string text) { return Error(TextError{std::move(text)}); }

  std::string message() const { return impl_->message(); }
  std::string debug() const { return impl_->debug(); }

  template <class E>
  const E* downcast() const {
    auto* holder = dynamic_cast<const Holder<E>*>(impl_.get());
    return holder != nullptr ? &holder->value : nullptr;
  }

 private:
  struct TextError {
    std::string text;
    std::string message() const { return text; }
    std::string debug() const;
  };
  struct Base {
    virtual ~Base() = default;
    virtual std::string message() const = 0;
    virtual std::string debug() const = 0;
  };
  template <class E>
  struct Holder final : Base {
    explicit Holder(E v) : value(std::move(v)) {}
    std::string message() const override { return value.message(); }
    std::string debug() const override { return value.debug(); }
    E value;
  };

  std::shared_ptr<const Base> impl_;
};

// An error number's text: its symbolic name, ": " and its description.
std::string errno_text(int errnum);

// Texts of the IPMI completion codes, built on first use.
using CodeTextMap = std::map<std::uint8_t, std::string_view>;
const CodeTextMap& COMPLETION_CODE_VALS();

// The text of a code in a code map, "Unknown value" when it has none.
std::string_view val2str(std::uint8_t code, const CodeTextMap& map);

// The four ways a failed command's completion code is worded:
// "Completion code error: 0x{:02x}" (the error value's own text),
std::string completion_code_error(std::uint8_t code);
// the code's name or "Unknown value",
std::string_view completion_code_name(std::uint8_t code);
// the code's name or "Unknown (0x{:02x})",
std::string completion_code_text(std::uint8_t code);
// "completion code 0x{:02x}".
std::string completion_code_number(std::uint8_t code);

}  // namespace vantorctl
