/*
 * Reads arguments into words against an option table. read_words walks them in order, and find
 * matches each one exactly against a row's long or short name, or as the long name followed by
 * '='. After the first "--", no argument is looked up. Each word views the strings of args.
 */
#include "cmdline/option_table.h"

namespace cmdline {
namespace {

constexpr std::string_view options_end = "--";

// The row whose name is arg, or whose long name and '=' begin it; nullptr
// for none. Sets value to the text after the '='.
const option* find(table t, std::string_view arg, std::string_view& value, bool& attached) {
  for (const option& o : t) {
    // An exact name wins within a row: "--jobs=4" against "--jobs" gives value "4", and "--jobs="
    // gives an empty value. A short name never takes an '=' form.
    if (arg == o.long_name || (o.short_name != nullptr && arg == o.short_name)) {
      attached = false;
      return &o;
    }
    const std::string_view name = o.long_name;
    if (o.takes_value() && arg.size() > name.size() && arg.substr(0, name.size()) == name &&
        arg[name.size()] == '=') {
      value = arg.substr(name.size() + 1);
      attached = true;
      return &o;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<word> read_words(table t, const std::vector<std::string>& args) {
  std::vector<word> words;
  bool ended = false;  // "--" was read
  for (std::size_t i = 0; i < args.size(); ++i) {
    word w;
    w.text = args[i];
    if (!ended && w.text == options_end) {
      ended = true;
      continue;
    }
    bool attached = false;
    w.opt = ended ? nullptr : find(t, w.text, w.value, attached);
    if (w.opt == nullptr) {
      // A lone "-" has size 1, so it is an operand.
      w.kind = !ended && w.text.size() > 1 && w.text[0] == '-' ? word::unknown : word::operand;
    } else if (!w.opt->takes_value() || attached) {
      w.kind = word::option;
    } else if (i + 1 < args.size()) {
      w.kind = word::option;
      // The next argument is taken whatever it is: in "--config --", the "--" becomes the value
      // and ends nothing.
      w.value = args[++i];
    } else {
      w.kind = word::missing_value;
    }
    words.push_back(w);
  }
  return words;
}

}  // namespace cmdline
