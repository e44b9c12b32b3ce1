// Matching of the process arguments against a command definition. The
// matching engine is CLI11; around it, this file gives the arguments the
// meaning our definitions promise where CLI11 reads them differently:
// - global options are read here first, so that help and version requests,
//   secret values and the group word are known before CLI11 runs;
// - a word beginning with a hyphen and a digit is an option, never a value,
//   unless it follows the end-of-options marker "--";
// - after "--" every word is a plain value (CLI11 would hand words after the
//   marker back to a parent command);
// - a word in the place of a subcommand that names none is reported as an
//   unrecognized subcommand, and a command given nothing shows its help;
// - every command with subcommands has a "help" subcommand.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

#include "cli/command.hpp"
#include "cli/help.hpp"

namespace vantorctl::cli {

namespace {

// Marks the words after "--" so that CLI11 takes them as plain values.
constexpr std::string_view kValueMark = "\x1f";
constexpr std::string_view kSecretPlaceholder = "*";
constexpr const char* kCatchAll = "__unrecognized";
constexpr const char* kHelpPath = "__path";
constexpr std::size_t kManyValues = 1U << 20;

std::string unmark(std::string_view text) {
  if (text.starts_with(kValueMark)) text.remove_prefix(kValueMark.size());
  return std::string(text);
}

std::string render_error(std::string_view message, const Command& cmd, const std::vector<std::string>& path,
                         std::string_view tip = {}) {
  std::string out = fmt::format("error: {}\n", message);
  if (!tip.empty()) out += fmt::format("\n  tip: {}\n", tip);
  out += fmt::format("\n{}\nFor more information, try 'help'.\n", usage_line(cmd, path));
  return out;
}

// Levenshtein distance, for suggestions of near words.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string suggest_subcommand(const Command& cmd, std::string_view word) {
  const Command* best = nullptr;
  std::size_t best_d = 3;
  for (const auto& sub : cmd.subcommands()) {
    const std::size_t d = distance(word, sub.name());
    if (d < best_d && d < sub.name().size()) {
      best = &sub;
      best_d = d;
    }
  }
  return best != nullptr ? fmt::format("a similar subcommand exists: '{}'", best->name()) : std::string();
}

// A failed value check, recorded by the check itself while CLI11 runs.
struct Node;

struct ValueFailure {
  const Arg* arg;
  const Node* node;
  std::string value;
  std::string reason;
};

struct Node {
  const Command* def = nullptr;
  std::vector<std::string> path;  // words from the root
  CLI::App* app = nullptr;
  std::vector<std::pair<const Arg*, CLI::Option*>> options;
  CLI::Option* catch_all = nullptr;
  CLI::App* help = nullptr;
  CLI::Option* help_path = nullptr;
  std::vector<std::unique_ptr<Node>> children;
};

std::string cli11_names(const Arg& a) {
  if (a.is_positional()) return a.id();
  std::string names;
  if (a.short_name() != 0) names = std::string("-") + a.short_name();
  if (!a.long_name().empty()) names += (names.empty() ? "--" : ",--") + a.long_name();
  return names;
}

void build(Node& node, const Command& def, CLI::App* app, std::vector<std::string> path,
           std::vector<ValueFailure>& failures);

// A CLI11 option for an argument that takes a value; the argument's own
// value check runs on each value, and a refused value is kept in failures.
CLI::Option* add_value_option(const Node& node, const Arg& a, CLI::App* app, std::vector<ValueFailure>& failures) {
  CLI::Option* opt = app->add_option(cli11_names(a));
  if (a.get_action() == Action::Append) {
    opt->expected(1, static_cast<int>(kManyValues))->allow_extra_args();
  } else {
    opt->expected(1);
  }
  const Arg* arg = &a;
  const Node* owner = &node;
  opt->check(CLI::Validator(
      [arg, owner, &failures](std::string& value) -> std::string {
        const auto text = unmark(value);
        if (auto reason = arg->value_type().check(text)) {
          failures.push_back({arg, owner, text, *reason});
          return *reason;
        }
        return {};
      },
      ""));
  return opt;
}

// An option or flag for each argument of a definition, and the conflicts
// between them.
void add_arguments(Node& node, const Command& def, CLI::App* app, std::vector<ValueFailure>& failures) {
  for (const auto& a : def.args()) {
    CLI::Option* opt = a.takes_value() ? add_value_option(node, a, app, failures) : app->add_flag(cli11_names(a));
    if (a.is_required()) opt->required();
    node.options.emplace_back(&a, opt);
  }
  for (const auto& [a, opt] : node.options) {
    for (const auto& other : a->conflicts()) {
      for (const auto& [b, other_opt] : node.options) {
        if (b->id() == other) opt->excludes(other_opt);
      }
    }
  }
}

// The subcommands of a definition, each built into a child node, and the
// "help" subcommand every command with subcommands has. A command without
// positionals catches the words after it, so that a word naming no
// subcommand can be reported as such.
void add_subcommands(Node& node, const Command& def, CLI::App* app, std::vector<ValueFailure>& failures) {
  const bool has_positionals =
      std::any_of(def.args().begin(), def.args().end(), [](const Arg& a) { return a.is_positional(); });
  if (!has_positionals) {
    node.catch_all = app->add_option(kCatchAll)->expected(1, static_cast<int>(kManyValues))->allow_extra_args();
  }
  if (def.is_required_else_help() || app->get_parent() == nullptr) {
    app->require_subcommand(1);
  } else {
    app->require_subcommand(0, 1);
  }
  for (const auto& sub : def.subcommands()) {
    CLI::App* child = app->add_subcommand(sub.name());
    for (const auto& alias : sub.aliases()) child->alias(alias);
    auto node_child = std::make_unique<Node>();
    auto child_path = node.path;
    child_path.push_back(sub.name());
    build(*node_child, sub, child, std::move(child_path), failures);
    node.children.push_back(std::move(node_child));
  }
  node.help = app->add_subcommand("help");
  node.help->set_help_flag();
  node.help_path = node.help->add_option(kHelpPath)->expected(1, static_cast<int>(kManyValues))->allow_extra_args();
}

void build(Node& node, const Command& def, CLI::App* app, std::vector<std::string> path,
           std::vector<ValueFailure>& failures) {
  node.def = &def;
  node.app = app;
  node.path = std::move(path);
  app->set_help_flag();
  add_arguments(node, def, app, failures);
  if (def.takes_subcommand()) add_subcommands(node, def, app, failures);
}

// The chain of matched commands, root first.
std::vector<const Node*> matched_chain(const Node& root) {
  std::vector<const Node*> chain{&root};
  for (;;) {
    const Node* cur = chain.back();
    const Node* next = nullptr;
    for (const auto& child : cur->children) {
      if (child->app->parsed()) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) break;
    chain.push_back(next);
  }
  return chain;
}

std::vector<std::string> chain_path(const std::vector<const Node*>& chain, std::size_t upto) {
  return chain[upto]->path;
}

bool consumed_nothing(const Node& node) {
  if (!node.app->remaining(false).empty()) return false;
  if (node.catch_all != nullptr && node.catch_all->count() != 0) return false;
  if (node.help != nullptr && node.help->parsed()) return false;
  for (const auto& [a, opt] : node.options) {
    if (opt->count() != 0) return false;
  }
  return std::none_of(node.children.begin(), node.children.end(), [](const auto& c) { return c->app->parsed(); });
}

// Reads the global options ahead of CLI11: the first word that is no option
// of the root is the group word.
struct RootScan {
  std::optional<ErrorKind> request;  // help or version, the first asked for
  std::size_t group_index = 0;       // index into args; args.size() when none
  bool stopped = false;              // an unknown option: CLI11 reports it
  std::vector<SecretPosition> secrets;
  std::vector<const Arg*> secret_args;  // the option of each secret position
};

// Secret values taken out of the words, wiped when the parse ends.
struct SecretValues {
  std::vector<std::pair<const Arg*, std::string>> values;  // argument, value
  SecretValues() = default;
  SecretValues(const SecretValues&) = delete;
  SecretValues& operator=(const SecretValues&) = delete;
  ~SecretValues() {
    for (auto& [id, v] : values) {
      v.resize(v.capacity());
      wipe_bytes(v.data(), v.size());
    }
  }
};

// The first of help and version that the words ask for.
void note_request(RootScan& scan, const Arg& a) {
  if (scan.request) return;
  if (a.id() == "help") scan.request = ErrorKind::DisplayHelp;
  if (a.id() == "version") scan.request = ErrorKind::DisplayVersion;
}

// Where the value of a secret option stands in the words.
void note_secret(RootScan& scan, const Arg& a, SecretPosition at) {
  if (!a.is_secret()) return;
  scan.secrets.push_back(at);
  scan.secret_args.push_back(&a);
}

// The option of a command with this long name or this short letter.
const Arg* long_option(const Command& def, std::string_view name) {
  const auto it = std::find_if(def.args().begin(), def.args().end(),
                               [&](const Arg& a) { return !a.long_name().empty() && a.long_name() == name; });
  return it != def.args().end() ? &*it : nullptr;
}
const Arg* short_option(const Command& def, char letter) {
  const auto it =
      std::find_if(def.args().begin(), def.args().end(), [&](const Arg& a) { return a.short_name() == letter; });
  return it != def.args().end() ? &*it : nullptr;
}

// A long option at args[i], its value after "=" or in the next word, which i
// then moves to. False when the root has no such option.
bool scan_long_option(const Command& root, const std::vector<std::string>& args, std::size_t& i, RootScan& scan) {
  const std::string& tok = args[i];
  const auto eq = tok.find('=');
  const auto name = std::string_view(tok).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  const Arg* it = long_option(root, name);
  if (it == nullptr) return false;
  note_request(scan, *it);
  if (!it->takes_value()) return true;
  if (eq != std::string::npos) {
    note_secret(scan, *it, {i, eq + 1, tok.size() - eq - 1});
  } else if (i + 1 < args.size()) {
    ++i;
    note_secret(scan, *it, {i, 0, args[i].size()});
  }
  return true;
}

// A cluster of short options at args[i]: the first one that takes a value
// ends it, its value being the rest of the word or the next word, which i
// then moves to. False at a letter that names no option of the root.
bool scan_short_cluster(const Command& root, const std::vector<std::string>& args, std::size_t& i, RootScan& scan) {
  const std::string& tok = args[i];
  for (std::size_t k = 1; k < tok.size(); ++k) {
    const Arg* it = short_option(root, tok[k]);
    if (it == nullptr) return false;
    note_request(scan, *it);
    if (!it->takes_value()) continue;
    if (k + 1 < tok.size()) {
      const std::size_t off = tok[k + 1] == '=' ? k + 2 : k + 1;
      note_secret(scan, *it, {i, off, tok.size() - off});
    } else if (i + 1 < args.size()) {
      ++i;
      note_secret(scan, *it, {i, 0, args[i].size()});
    }
    return true;
  }
  return true;
}

RootScan scan_root(const Command& root, const std::vector<std::string>& args) {
  RootScan scan;
  scan.group_index = args.size();
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& tok = args[i];
    if (tok == "--" || tok == "-" || !tok.starts_with('-')) {
      scan.group_index = i;
      return scan;
    }
    const bool known =
        tok.starts_with("--") ? scan_long_option(root, args, i, scan) : scan_short_cluster(root, args, i, scan);
    if (!known) {
      scan.stopped = true;
      return scan;
    }
  }
  return scan;
}

bool looks_like_number_option(std::string_view tok) {
  return tok.size() > 1 && tok[0] == '-' && tok[1] >= '0' && tok[1] <= '9';
}

ParseError usage(std::string message, const Command& cmd, const std::vector<std::string>& path) {
  auto rendered = render_error(message, cmd, path);
  return ParseError(ErrorKind::Usage, std::move(message), std::move(rendered));
}

// The option of a command that a word names ("-c", "-c1", "--channel",
// "--channel=1").
const Arg* option_named(const Command& def, std::string_view word) {
  if (!word.starts_with("--")) return short_option(def, word[1]);
  const std::string_view name = word.substr(2);
  return long_option(def, name.substr(0, name.find('=')));
}

// Whether an option word carries its value ("-c1", "--channel=1").
bool value_in_word(std::string_view word) {
  return word.find('=') != std::string_view::npos || (!word.starts_with("--") && word.size() > 2);
}

// The index in args of the n-th plain word after the command word at `at`:
// options and their values are passed over, and every word after "--" is
// plain.
std::optional<std::size_t> plain_word(const Command& def, const std::vector<std::string>& args, std::size_t at,
                                      std::size_t n) {
  bool values_only = false;
  for (std::size_t j = at + 1; j < args.size(); ++j) {
    const std::string& w = args[j];
    if (!values_only && w == "--") {
      values_only = true;
    } else if (!values_only && w.size() > 1 && w.starts_with('-')) {
      const Arg* o = option_named(def, w);
      if (o != nullptr && o->takes_value() && !value_in_word(w)) ++j;
    } else if (n-- == 0) {
      return j;
    }
  }
  return std::nullopt;
}

// The length of the option part of a word that gives a global secret option
// its value in the same word ("-Pvalue", "-vP=value", "--password=value").
std::optional<std::size_t> inline_secret_option(const Command& root, std::string_view word) {
  if (word.starts_with("--")) {
    const auto eq = word.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const Arg* a = long_option(root, word.substr(2, eq - 2));
    return a != nullptr && a->is_secret() ? std::optional(eq) : std::nullopt;
  }
  for (std::size_t k = 1; k < word.size(); ++k) {
    const Arg* a = short_option(root, word[k]);
    if (a == nullptr) return std::nullopt;
    if (!a->takes_value()) continue;
    if (!a->is_secret() || k + 1 == word.size()) return std::nullopt;
    return k + 1;
  }
  return std::nullopt;
}

// The n-th positional argument of a command.
const Arg* positional_arg(const Command& def, std::size_t n) {
  for (const auto& a : def.args()) {
    if (a.is_positional() && n-- == 0) return &a;
  }
  return nullptr;
}

// Words of the group that a refusal must not show, each with the message
// that refuses it: a word taken for an option where a secret value stands (a
// password beginning with '-'), and a global secret option written with its
// value after the group word.
using SecretRefusals = std::map<std::string, std::string, std::less<>>;

SecretRefusals secret_refusals(const Command& root, const std::vector<std::string>& args, const RootScan& scan) {
  SecretRefusals out;
  if (scan.stopped) return out;
  const Command* def = &root;
  std::size_t plain = 0;  // positional places taken in the current command
  for (std::size_t j = scan.group_index; j < args.size(); ++j) {
    const std::string& w = args[j];
    // After "--" every word is a value, never refused as an option.
    if (w == "--") break;
    const Command* sub = plain == 0 ? def->find_subcommand(w) : nullptr;
    if (sub != nullptr) {
      def = sub;
      continue;
    }
    if (w.size() < 2 || !w.starts_with('-')) {
      ++plain;
      continue;
    }
    if (const Arg* o = option_named(*def, w)) {
      if (o->takes_value() && !value_in_word(w)) ++j;
      continue;
    }
    // A refused word takes no place: the next plain word takes it.
    if (const auto cut = inline_secret_option(root, w)) {
      out.emplace(w, fmt::format("unexpected argument '{}' found", w.substr(0, *cut)));
    } else if (const Arg* a = positional_arg(*def, plain); a != nullptr && a->is_secret()) {
      out.emplace(w, fmt::format("a value of '{}' that begins with '-' must follow '--'", arg_display(*a)));
    }
  }
  return out;
}

// The message that refuses a word taken for an option where none belongs.
std::string unexpected_word(const SecretRefusals& secrets, std::string_view word) {
  if (const auto it = secrets.find(word); it != secrets.end()) return it->second;
  return fmt::format("unexpected argument '{}' found", word);
}

// Secret positional values of the subcommands: CLI11's copy is moved into
// the wiping holder, and the position of the word in the process arguments
// is reported so that the caller can overwrite its own copy. A command's
// word is the first one after its parent's that names it.
void take_secret_positionals(const std::vector<const Node*>& chain, const std::vector<std::string>& args,
                             std::size_t group_index, SecretValues& secrets, std::vector<SecretPosition>* positions) {
  std::size_t at = group_index;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Command& def = *chain[i]->def;
    if (i > 1) {
      const auto names = [&](const std::string& w) { return def.is_named(w); };
      const auto it =
          std::find_if(args.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, args.size())), args.end(), names);
      if (it == args.end()) return;
      at = static_cast<std::size_t>(it - args.begin());
    }
    std::size_t positional = 0;
    for (const auto& [a, opt] : chain[i]->options) {
      if (!a->is_positional()) continue;
      const std::size_t index = positional++;
      if (!a->is_secret() || opt->count() == 0) continue;
      // CLI11 hands its results out read-only; its copy is wiped in place.
      auto& held = const_cast<std::vector<std::string>&>(opt->results());
      for (auto& v : held) {
        secrets.values.emplace_back(a, unmark(v));
        wipe_bytes(v.data(), v.size());
      }
      if (positions == nullptr) continue;
      if (const auto j = plain_word(def, args, at, index)) positions->push_back({*j, 0, args[*j].size()});
    }
  }
}

// Takes the secret values out of the words CLI11 sees and keeps them aside.
void hide_secrets(std::vector<std::string>& tokens, const RootScan& scan, SecretValues& secrets) {
  for (std::size_t k = 0; k < scan.secrets.size(); ++k) {
    const auto& s = scan.secrets[k];
    std::string& tok = tokens[s.arg_index - 1];
    secrets.values.emplace_back(scan.secret_args[k], tok.substr(s.offset, s.length));
    wipe_bytes(tok.data() + s.offset, s.length);
    tok.replace(s.offset, s.length, kSecretPlaceholder);
  }
}

// Marks the words of the group after "--" as plain values, and refuses a
// number-like option word inside the group.
std::optional<ParseError> mark_group_values(std::vector<std::string>& tokens, const std::vector<std::string>& args,
                                            const RootScan& scan, const Command& root,
                                            const std::vector<std::string>& root_path, const SecretRefusals& secrets) {
  if (scan.stopped || scan.group_index >= args.size()) return std::nullopt;
  bool values_only = false;
  std::vector<std::string> rest;
  for (std::size_t i = scan.group_index; i < args.size(); ++i) {
    const std::string& tok = tokens[i - 1];
    if (values_only) {
      rest.push_back(std::string(kValueMark) + tok);
    } else if (tok == "--") {
      values_only = true;
    } else {
      if (looks_like_number_option(tok) && i > scan.group_index) {
        return usage(unexpected_word(secrets, tok), root, root_path);
      }
      rest.push_back(tok);
    }
  }
  tokens.resize(scan.group_index - 1);
  tokens.insert(tokens.end(), rest.begin(), rest.end());
  if (scan.group_index < args.size() && args[scan.group_index] == "--") {
    // Nothing of the root takes plain values.
    if (tokens.size() > scan.group_index - 1) {
      return usage(fmt::format("unexpected argument '{}' found", unmark(tokens[scan.group_index - 1])), root,
                   root_path);
    }
  }
  return std::nullopt;
}

// What CLI11 made of the words: an error that stops the parse, and a value
// missing at the end of the words, which stops CLI11 where it stands.
struct EngineResult {
  std::optional<std::string> engine_error;
  std::optional<std::string> value_missing;
};

EngineResult run_engine(CLI::App& app, std::vector<std::string> tokens) {
  EngineResult result;
  try {
    std::reverse(tokens.begin(), tokens.end());
    app.parse(tokens);
  } catch (const CLI::ArgumentMismatch& e) {
    result.value_missing = e.what();
  } catch (const CLI::Error& e) {
    result.engine_error = e.what();
  }
  return result;
}

// A help subcommand prints the help of the command its words name.
std::optional<ParseError> help_request(const std::vector<const Node*>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Node& node = *chain[i];
    if (node.help == nullptr || !node.help->parsed()) continue;
    const Command* target = node.def;
    auto path = chain_path(chain, i);
    for (const auto& raw : node.help_path->results()) {
      const auto word = unmark(raw);
      const Command* sub = target->find_subcommand(word);
      if (sub == nullptr) return usage(fmt::format("unrecognized subcommand '{}'", word), *target, path);
      target = sub;
      path.push_back(sub->name());
    }
    return ParseError(ErrorKind::DisplayHelp, "", help_text(*target, path));
  }
  return std::nullopt;
}

// A word where a subcommand was expected.
std::optional<ParseError> unknown_subcommand(const std::vector<const Node*>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Node& node = *chain[i];
    if (node.catch_all == nullptr || node.catch_all->count() == 0) continue;
    const auto& raw = node.catch_all->results().front();
    const auto word = unmark(raw);
    const auto path = chain_path(chain, i);
    if (raw.starts_with(kValueMark)) {
      return usage(fmt::format("unexpected argument '{}' found", word), *node.def, path);
    }
    const auto message = fmt::format("unrecognized subcommand '{}'", word);
    return ParseError(ErrorKind::UnrecognizedSubcommand, word,
                      render_error(message, *node.def, path, suggest_subcommand(*node.def, word)));
  }
  return std::nullopt;
}

std::optional<ParseError> invalid_value(const std::vector<ValueFailure>& failures) {
  if (failures.empty()) return std::nullopt;
  const auto& f = failures.front();
  return usage(fmt::format("invalid value '{}' for '{}': {}", f.value, arg_display(*f.arg), f.reason), *f.node->def,
               f.node->path);
}

std::optional<ParseError> unexpected_argument(const std::vector<const Node*>& chain, const SecretRefusals& secrets) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const auto extra = chain[i]->app->remaining(false);
    if (!extra.empty()) {
      // A word after "--" is a value, never one of the secret words.
      const auto& word = extra.front();
      const auto message = word.starts_with(kValueMark) ? fmt::format("unexpected argument '{}' found", unmark(word))
                                                        : unexpected_word(secrets, word);
      return usage(message, *chain[i]->def, chain_path(chain, i));
    }
  }
  return std::nullopt;
}

// An option given twice where it holds one value, or with one it excludes.
std::optional<ParseError> repeated_or_conflicting(const std::vector<const Node*>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Node& node = *chain[i];
    for (const auto& [a, opt] : node.options) {
      const bool single = a->get_action() == Action::Set || a->get_action() == Action::Flag;
      if (single && opt->count() > 1) {
        return usage(fmt::format("the argument '{}' cannot be used multiple times", arg_display(*a)), *node.def,
                     chain_path(chain, i));
      }
      for (const auto& other : a->conflicts()) {
        const Arg* b = node.def->find_arg(other);
        const auto it =
            std::find_if(node.options.begin(), node.options.end(), [&](const auto& p) { return p.first == b; });
        if (opt->count() != 0 && it != node.options.end() && it->second->count() != 0) {
          return usage(fmt::format("the argument '{}' cannot be used with '{}'", arg_display(*a), arg_display(*b)),
                       *node.def, chain_path(chain, i));
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<ParseError> missing_subcommand(const std::vector<const Node*>& chain,
                                             const std::vector<std::string>& args) {
  const Node& last = *chain.back();
  const auto path = chain_path(chain, chain.size() - 1);
  const bool needs_sub = last.def->takes_subcommand() && (last.def->is_required_else_help() || chain.size() == 1);
  // Given nothing: the command's own word ends the arguments.
  const bool given_nothing = chain.size() > 1 && consumed_nothing(last) && last.def->is_named(args.back());
  if (needs_sub && last.def->is_required_else_help() && given_nothing) {
    return ParseError(ErrorKind::MissingSubcommandHelp, "", help_text(*last.def, path));
  }
  if (needs_sub) {
    const auto message = fmt::format("'{}' requires a subcommand but one was not provided", fmt::join(path, " "));
    return ParseError(ErrorKind::MissingSubcommand, message, render_error(message, *last.def, path));
  }
  return std::nullopt;
}

std::optional<ParseError> missing_required(const std::vector<const Node*>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Node& node = *chain[i];
    for (const auto& [a, opt] : node.options) {
      if (a->is_required() && opt->count() == 0) {
        const auto message = fmt::format("the following required arguments were not provided:\n  {}", arg_display(*a));
        return ParseError(ErrorKind::MissingRequiredArgument, message,
                          render_error(message, *node.def, chain_path(chain, i)));
      }
    }
  }
  return std::nullopt;
}

// Builds the result of every matched command, deepest first.
ParseOutput collect_matches(const std::vector<const Node*>& chain, const SecretValues& secrets) {
  ParseOutput out;
  std::optional<Matches> below;
  for (std::size_t i = chain.size(); i-- > 0;) {
    const Node& node = *chain[i];
    Matches m;
    for (const auto& [a, opt] : node.options) {
      if (a->takes_value()) {
        if (a->is_secret() && opt->count() != 0) {
          for (const auto& [arg, value] : secrets.values) {
            if (arg == a) m.add_secret(a->id(), SecretString(value));
          }
          m.add_value(a->id(), std::string(kSecretPlaceholder));
          continue;
        }
        for (const auto& v : opt->results()) m.add_value(a->id(), unmark(v));
        if (opt->count() == 0 && a->default_text()) m.add_value(a->id(), *a->default_text());
      } else {
        m.set_count(a->id(), opt->count());
      }
    }
    if (below) m.set_subcommand(chain[i + 1]->def->name(), std::move(*below));
    below = std::move(m);
  }
  out.matches = std::move(*below);
  return out;
}

}  // namespace

std::expected<ParseOutput, ParseError> parse(const Command& root, const std::vector<std::string>& args,
                                             std::vector<SecretPosition>* secret_positions) {
  const std::vector<std::string> root_path{root.name()};
  if (args.size() <= 1) {
    return std::unexpected(ParseError(ErrorKind::MissingSubcommandHelp, "", help_text(root, root_path)));
  }

  const RootScan scan = scan_root(root, args);
  if (secret_positions != nullptr) *secret_positions = scan.secrets;
  if (scan.request == ErrorKind::DisplayHelp) {
    return std::unexpected(ParseError(ErrorKind::DisplayHelp, "", help_text(root, root_path)));
  }
  if (scan.request == ErrorKind::DisplayVersion) {
    return std::unexpected(
        ParseError(ErrorKind::DisplayVersion, "", fmt::format("{} {}\n", root.name(), root.version_text())));
  }

  // The words CLI11 sees, without the program name.
  std::vector<std::string> tokens(args.begin() + 1, args.end());
  SecretValues secrets;
  hide_secrets(tokens, scan, secrets);
  const SecretRefusals refusals = secret_refusals(root, args, scan);
  if (auto error = mark_group_values(tokens, args, scan, root, root_path, refusals)) {
    return std::unexpected(std::move(*error));
  }

  CLI::App app{"", root.name()};
  std::vector<ValueFailure> failures;
  Node tree;
  build(tree, root, &app, root_path, failures);
  const EngineResult engine = run_engine(app, std::move(tokens));

  const auto chain = matched_chain(tree);
  take_secret_positionals(chain, args, scan.group_index, secrets, secret_positions);

  if (auto error = help_request(chain)) return std::unexpected(std::move(*error));
  if (auto error = unknown_subcommand(chain)) return std::unexpected(std::move(*error));
  if (auto error = invalid_value(failures)) return std::unexpected(std::move(*error));
  if (auto error = unexpected_argument(chain, refusals)) return std::unexpected(std::move(*error));
  if (auto error = repeated_or_conflicting(chain)) return std::unexpected(std::move(*error));
  if (engine.value_missing) return std::unexpected(usage(*engine.value_missing, root, root_path));
  if (auto error = missing_subcommand(chain, args)) return std::unexpected(std::move(*error));
  if (auto error = missing_required(chain)) return std::unexpected(std::move(*error));
  if (engine.engine_error) return std::unexpected(usage(*engine.engine_error, root, root_path));

  return collect_matches(chain, secrets);
}

}  // namespace vantorctl::cli
