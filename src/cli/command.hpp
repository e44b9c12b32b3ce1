// src/cli/: our declarative layer over CLI11 (definitions, parser, help).
//
// Declarative command-line definitions: commands, their arguments and the
// value checks, the parse result and the parse errors. The command groups
// define their subcommand trees with these types only; the parsing engine
// behind them is private to this module.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "secret.hpp"

namespace vantorctl::cli {

// One word of a word list, with its optional help text.
struct Word {
  std::string word;
  std::string help;
};

// The check of one value: nothing when the text is accepted, otherwise the
// reason of the refusal.
using Check = std::function<std::optional<std::string>(std::string_view)>;

struct ValueType {
  Check check;
  // Word lists: the accepted words in the order the help lists them.
  std::vector<Word> words;
};

// Unsigned decimal numbers of 8, 16 or 32 bits (no sign, no hexadecimal).
ValueType u8();
ValueType u16();
ValueType u32();
// Any text; a path is any text as well and is never opened.
ValueType text();
ValueType path();
// Exactly one character.
ValueType one_char();
// Exactly "true" or "false".
ValueType boolean();
// Exactly one of the words, capitals included.
ValueType words(std::vector<Word> list);
// A value checked by the program's own function.
ValueType validated(Check check);
// "[possible values: a, b]": the words of a list, as refusals and help show them.
std::string possible_values(const std::vector<Word>& list);
// A value checked by a parser of the program: refused with the parser's
// error text.
template <class T, class E>
ValueType checked_by(std::expected<T, E> (*parse)(std::string_view)) {
  return validated([parse](std::string_view text) -> std::optional<std::string> {
    auto r = parse(text);
    if (r) return std::nullopt;
    return std::move(r.error());
  });
}

// Parses an unsigned decimal number of at most max; absent otherwise.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max);

// Parses an 8-bit number of digits in base 10 or 16 (either case), optionally
// behind one plus sign; absent for anything else or a number above 255.
std::optional<std::uint8_t> parse_u8_radix(std::string_view text, unsigned base);

enum class Action : std::uint8_t {
  Set,     // takes one value
  Append,  // takes any number of values (positional only)
  Flag,    // takes no value; true when given
  Count,   // takes no value; counts its occurrences
};

class Arg {
 public:
  // An argument that takes its value from its position.
  static Arg positional(std::string id) { return Arg(std::move(id)); }
  // An option with a short and/or long form (0 / empty for none).
  static Arg option(std::string id, char short_name, std::string long_name) {
    Arg a(std::move(id));
    a.short_ = short_name;
    a.long_ = std::move(long_name);
    return a;
  }

  Arg& value_name(std::string name) {
    value_name_ = std::move(name);
    return *this;
  }
  Arg& help(std::string text) {
    help_ = std::move(text);
    return *this;
  }
  Arg& type(ValueType t) {
    type_ = std::move(t);
    return *this;
  }
  Arg& action(Action a) {
    action_ = a;
    return *this;
  }
  Arg& default_value(std::string text) {
    default_ = std::move(text);
    return *this;
  }
  Arg& required() {
    required_ = true;
    return *this;
  }
  Arg& conflicts_with(std::string id) {
    conflicts_.push_back(std::move(id));
    return *this;
  }
  // The value is kept in a wiping holder, and never shown.
  Arg& secret() {
    secret_ = true;
    return *this;
  }

  const std::string& id() const { return id_; }
  char short_name() const { return short_; }
  const std::string& long_name() const { return long_; }
  const std::string& value_name() const { return value_name_; }
  const std::string& help_text() const { return help_; }
  const ValueType& value_type() const { return type_; }
  Action get_action() const { return action_; }
  const std::optional<std::string>& default_text() const { return default_; }
  bool is_required() const { return required_; }
  const std::vector<std::string>& conflicts() const { return conflicts_; }
  bool is_secret() const { return secret_; }
  bool is_positional() const { return short_ == 0 && long_.empty(); }
  bool takes_value() const { return action_ == Action::Set || action_ == Action::Append; }

 private:
  explicit Arg(std::string id) : id_(std::move(id)), type_(text()) {}

  std::string id_;
  char short_ = 0;
  std::string long_;
  std::string value_name_;
  std::string help_;
  ValueType type_;
  Action action_ = Action::Set;
  std::optional<std::string> default_;
  bool required_ = false;
  std::vector<std::string> conflicts_;
  bool secret_ = false;
};

class Command {
 public:
  explicit Command(std::string name) : name_(std::move(name)) {}

  Command& about(std::string text) {
    about_ = std::move(text);
    return *this;
  }
  Command& hidden_alias(std::string alias) {
    aliases_.push_back(std::move(alias));
    return *this;
  }
  // Requires a subcommand, and shows the help when given nothing at all.
  Command& subcommand_required_else_help() {
    required_else_help_ = true;
    return *this;
  }
  Command& version(std::string text) {
    version_ = std::move(text);
    return *this;
  }
  Command& arg(Arg a) {
    args_.push_back(std::move(a));
    return *this;
  }
  Command& subcommand(Command sub) {
    subs_.push_back(std::move(sub));
    return *this;
  }

  const std::string& name() const { return name_; }
  const std::string& about_text() const { return about_; }
  const std::vector<std::string>& aliases() const { return aliases_; }
  bool is_required_else_help() const { return required_else_help_; }
  const std::string& version_text() const { return version_; }
  const std::vector<Arg>& args() const { return args_; }
  const std::vector<Command>& subcommands() const { return subs_; }

  // Whether a subcommand word follows this command: it has subcommands, or
  // requires one (a group whose tree is still empty).
  bool takes_subcommand() const { return !subs_.empty() || required_else_help_; }

  // The subcommand named by a word or one of its hidden aliases.
  const Command* find_subcommand(std::string_view word) const;
  // True when the word is the command's name or one of its hidden aliases.
  bool is_named(std::string_view word) const;
  const Arg* find_arg(std::string_view id) const;

 private:
  std::string name_;
  std::string about_;
  std::vector<std::string> aliases_;
  bool required_else_help_ = false;
  std::string version_;
  std::vector<Arg> args_;
  std::vector<Command> subs_;
};

// What went wrong in a parse, as far as start-up needs to tell.
enum class ErrorKind : std::uint8_t {
  UnrecognizedSubcommand,   // a word where a subcommand belongs names none
  MissingSubcommandHelp,    // help shown for a command given nothing
  DisplayHelp,              // help requested
  DisplayVersion,           // version requested
  MissingSubcommand,        // a subcommand is required
  InvalidSubcommand,        // a subcommand name that the value type does not know
  MissingRequiredArgument,  // a required value is absent
  Usage,                    // any other usage error
};

class ParseError {
 public:
  ParseError(ErrorKind kind, std::string text, std::string rendered)
      : kind_(kind), text_(std::move(text)), rendered_(std::move(rendered)) {}

  // The errors that the value builders give.
  static ParseError missing_subcommand();
  static ParseError invalid_subcommand(std::string_view name);
  static ParseError missing_argument(std::string_view id);

  ErrorKind kind() const { return kind_; }
  // The bare error text (for an unrecognized subcommand: the word).
  const std::string& text() const { return text_; }
  // The whole message as it is printed.
  const std::string& rendered() const { return rendered_; }
  bool to_stdout() const { return kind_ == ErrorKind::DisplayHelp || kind_ == ErrorKind::DisplayVersion; }
  int exit_code() const { return to_stdout() ? 0 : 2; }
  // Prints the message on its stream and gives the exit status.
  int print() const;

 private:
  ErrorKind kind_;
  std::string text_;
  std::string rendered_;
};

// The parse result of one command: its values and the chosen subcommand.
class Matches {
 public:
  bool contains(std::string_view id) const { return values_.contains(std::string(id)); }
  std::optional<std::string> get_text(std::string_view id) const;
  std::vector<std::string> get_texts(std::string_view id) const;
  std::optional<std::uint8_t> get_u8(std::string_view id) const;
  std::optional<std::uint16_t> get_u16(std::string_view id) const;
  std::optional<std::uint32_t> get_u32(std::string_view id) const;
  std::optional<bool> get_bool(std::string_view id) const;
  bool get_flag(std::string_view id) const;
  std::uint8_t get_count(std::string_view id) const;
  // Moves a secret value out of the result.
  std::optional<SecretString> take_secret(std::string_view id) const;

  // A required value, or the missing-argument error naming it.
  std::expected<std::string, ParseError> require_text(std::string_view id) const;
  std::expected<std::uint8_t, ParseError> require_u8(std::string_view id) const;
  std::expected<std::uint16_t, ParseError> require_u16(std::string_view id) const;

  // The chosen subcommand (by its canonical name) and its result.
  const std::string* subcommand_name() const { return sub_ ? &sub_->first : nullptr; }
  const Matches* subcommand_matches() const { return sub_ ? sub_->second.get() : nullptr; }

  // Filled by the parser.
  void add_value(const std::string& id, std::string value) { values_[id].push_back(std::move(value)); }
  void set_count(const std::string& id, std::size_t n) { counts_[id] = n; }
  void add_secret(const std::string& id, SecretString value) { secrets_.emplace(id, std::move(value)); }
  void set_subcommand(std::string name, Matches sub) {
    sub_ = std::make_unique<std::pair<std::string, std::unique_ptr<Matches>>>(
        std::move(name), std::make_unique<Matches>(std::move(sub)));
  }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::map<std::string, std::size_t, std::less<>> counts_;
  mutable std::map<std::string, SecretString, std::less<>> secrets_;
  std::unique_ptr<std::pair<std::string, std::unique_ptr<Matches>>> sub_;
};

// Where in the process arguments a secret value stands, so that the caller
// can overwrite its own copy.
struct SecretPosition {
  std::size_t arg_index;
  std::size_t offset;
  std::size_t length;
};

struct ParseOutput {
  Matches matches;
};

// Matches the arguments (program name first) against a definition. The
// positions of secret values are reported whether or not the parse succeeds.
std::expected<ParseOutput, ParseError> parse(const Command& root, const std::vector<std::string>& args,
                                             std::vector<SecretPosition>* secrets = nullptr);

// The help text of a command; path is the words from the root to it.
std::string help_text(const Command& cmd, const std::vector<std::string>& path);

}  // namespace vantorctl::cli
