/*
 * Builds help and usage texts from a command definition. usage_line lists the path words, then
 * "[OPTIONS]" when any non-positional argument exists, then each positional and a command slot.
 * help_text puts the about text first, then the usage line, then the Commands, Arguments and
 * Options sections. Each section is a two-column table whose left column is padded to its widest
 * entry, and describe indents its possible-value lines by that width.
 */
#include "cli/help.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "text.hpp"

namespace vantorctl::cli {

namespace {

constexpr std::string_view kHelpAbout = "Print this message or the help of the given subcommand(s)";

// Without a newline, find yields npos and substr keeps the whole text.
std::string first_line(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

std::string positional_name(const Arg& a) {
  const auto& name = a.value_name().empty() ? a.id() : a.value_name();
  std::string out = a.is_required() ? fmt::format("<{}>", name) : fmt::format("[{}]", name);
  if (a.get_action() == Action::Append) out += "...";
  return out;
}

}  // namespace

std::string arg_display(const Arg& a) {
  if (a.is_positional()) return positional_name(a);
  // A long name wins over the short letter.
  std::string name = !a.long_name().empty() ? "--" + a.long_name() : std::string("-") + a.short_name();
  if (a.takes_value()) name += fmt::format(" <{}>", a.value_name());
  return name;
}

namespace {

std::string option_name(const Arg& a) {
  // Four spaces stand for the width of "-x, ", so "    --all" lines up with "-v, --verbose".
  std::string out = a.short_name() != 0 ? fmt::format("-{}", a.short_name()) : "    ";
  if (!a.long_name().empty()) out += fmt::format("{}--{}", a.short_name() != 0 ? ", " : "", a.long_name());
  if (a.get_action() == Action::Count) out += "...";
  if (a.takes_value()) out += fmt::format(" <{}>", a.value_name());
  return out;
}

std::string describe(const Arg& a, std::size_t indent) {
  std::string text = a.help_text();
  auto append = [&](const std::string& part) {
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (a.default_text()) append(fmt::format("[default: {}]", *a.default_text()));
  const auto& words = a.value_type().words;
  // If any word carries help, the words are listed one per line under "Possible values:" instead
  // of inline.
  const bool described = std::any_of(words.begin(), words.end(), [](const Word& w) { return !w.help.empty(); });
  if (!words.empty() && !described) {
    append(possible_values(words));
  }
  if (described) {
    std::size_t width = 0;
    // The width includes the appended colon: words "a" and "bcd" give width 4, so the help after
    // "a:" and "bcd:" lines up.
    for (const auto& w : words) width = std::max(width, char_count(w.word) + 1);
    // The indent passed in is the left column width plus 4, for the two leading spaces and the
    // two-space gap, so these lines start under the description column.
    const std::string pad(indent, ' ');
    text += fmt::format("\n{}Possible values:", pad);
    for (const auto& w : words) {
      text += fmt::format("\n{}- {} {}", pad, pad_right(w.word + ":", width), w.help);
    }
  }
  return text;
}

void section(std::string& out, std::string_view title, const std::vector<std::pair<std::string, std::string>>& rows) {
  if (rows.empty()) return;
  std::size_t width = 0;
  for (const auto& [left, right] : rows) width = std::max(width, char_count(left));
  out += fmt::format("\n{}:\n", title);
  for (const auto& [left, right] : rows) {
    // A row without text is printed unpadded, with no trailing spaces.
    if (right.empty()) {
      out += fmt::format("  {}\n", left);
    } else {
      out += fmt::format("  {}  {}\n", pad_right(left, width), right);
    }
  }
}

}  // namespace

std::string usage_line(const Command& cmd, const std::vector<std::string>& path) {
  std::string line = fmt::format("Usage: {}", fmt::join(path, " "));
  const bool has_options =
      std::any_of(cmd.args().begin(), cmd.args().end(), [](const Arg& a) { return !a.is_positional(); });
  if (has_options) line += " [OPTIONS]";
  for (const auto& a : cmd.args()) {
    if (a.is_positional()) line += " " + positional_name(a);
  }
  if (cmd.takes_subcommand()) {
    // The root (a one-word path) or a required-else-help command shows the command as required.
    line += cmd.is_required_else_help() || path.size() == 1 ? " <COMMAND>" : " [COMMAND]";
  }
  return line + "\n";
}

std::string help_text(const Command& cmd, const std::vector<std::string>& path) {
  std::string out;
  if (!cmd.about_text().empty()) {
    std::string about = cmd.about_text();
    while (!about.empty() && about.back() == '\n') about.pop_back();
    out += about + "\n\n";
  }
  out += usage_line(cmd, path);

  std::vector<std::pair<std::string, std::string>> commands;
  for (const auto& sub : cmd.subcommands()) commands.emplace_back(sub.name(), first_line(sub.about_text()));
  // "help" is listed last, after the defined subcommands, for every command that takes
  // subcommands.
  if (cmd.takes_subcommand()) commands.emplace_back("help", std::string(kHelpAbout));
  section(out, "Commands", commands);

  std::vector<std::pair<std::string, std::string>> positionals;
  std::vector<std::pair<std::string, std::string>> options;
  for (const auto& a : cmd.args()) {
    if (a.is_positional()) positionals.emplace_back(positional_name(a), std::string());
    else options.emplace_back(option_name(a), std::string());
  }
  // Widths must be known before describe runs, because its indent depends on them, so the rows are
  // filled in two passes.
  std::size_t pos_width = 0;
  std::size_t opt_width = 0;
  for (const auto& [l, r] : positionals) pos_width = std::max(pos_width, char_count(l));
  for (const auto& [l, r] : options) opt_width = std::max(opt_width, char_count(l));
  std::size_t pi = 0;
  std::size_t oi = 0;
  // This loop visits args in the same order as the first, so pi and oi hit the rows built for the
  // same argument.
  for (const auto& a : cmd.args()) {
    if (a.is_positional()) positionals[pi++].second = describe(a, pos_width + 4);
    else options[oi++].second = describe(a, opt_width + 4);
  }
  section(out, "Arguments", positionals);
  section(out, "Options", options);
  return out;
}

}  // namespace vantorctl::cli
