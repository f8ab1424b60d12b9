#include "cmdline/help.h"

#include <string_view>

#include "cmdline/version.h"

namespace cmdline {
namespace {

constexpr std::size_t indent = 2;              // before every option line
constexpr std::size_t name_width = 18;         // the column of the names; the help follows it
constexpr std::size_t past_width_gap = 2;      // after a name that fills the column
constexpr std::string_view no_short = "    ";  // where "-u, " stands in other rows

// The line that tells the other form of a value, shown with the first listed
// option that takes one ("" when none does).
std::string value_note(table t) {
  for (const option& o : t) {
    if (o.help == nullptr || !o.takes_value()) continue;
    std::string note = "A value may also follow as the next word: " + std::string(o.long_name) +
                       ' ' + o.value_name;
    if (o.short_name != nullptr) note += std::string(", ") + o.short_name + ' ' + o.value_name;
    return std::string(indent, ' ') + note + ".\n";
  }
  return std::string();
}

}  // namespace

std::string option_lines(table t) {
  bool short_column = false;
  for (const option& o : t)
    short_column = short_column || (o.help != nullptr && o.short_name != nullptr);
  std::string text;
  for (const option& o : t) {
    if (o.help == nullptr) continue;
    std::string name;
    if (short_column) name = o.short_name != nullptr ? std::string(o.short_name) + ", " : no_short;
    name += o.long_name;
    if (o.takes_value()) name = name + '=' + o.value_name;
    text.append(indent, ' ');
    text += name;
    text.append(
        name.size() + past_width_gap <= name_width ? name_width - name.size() : past_width_gap,
        ' ');
    for (std::string_view help = o.help;;) {
      const std::size_t end = help.find('\n');
      text += help.substr(0, end);
      text += '\n';
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      text.append(indent + name_width, ' ');
    }
  }
  return text + value_note(t);
}

std::string version_line(const char* program, const char* what) {
  return std::string(program) + ", ver. " + version + " - " + what + "\n";
}

}  // namespace cmdline
