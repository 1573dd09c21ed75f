/*
 * Turns the reader's argument list into a ViewerCommandLine. Options are handled in one pass, and
 * the first error stops the pass at once. The remaining plain arguments are then read as a file
 * and an optional help-topic argument. When one plain argument holds both the file and the
 * help-topic argument, it is split in two first. Checks on how the options combine run only after
 * every argument has been read.
 */
#include "reader/viewer_command_line.h"

#include "platform/text.h"

namespace tavrin {

const char kViewerUsage[] =
    "Usage: TvxView.exe [--screenshot PNG [--click ID | --context-menu ID] [--press KEYS]] [--open ?N]\n"
    "                   [--search WORDS] [FILE.tvx]\n"
    "       TvxView.exe HELP.TVX '!1|2|3|TOPIC[#anchor]'\n"
    "\n"
    "Shows a Tavrin document. Without FILE it shows the document that follows its own\n"
    "bytes (a document built as an executable).\n"
    "\n"
    "  --screenshot PNG  show the window, wait until the page has loaded, save the\n"
    "                    window as PNG and exit; messages go to standard error; prints\n"
    "                    the page's requests that found nothing or were refused\n"
    "  --open ?N[#a]     show entry N first\n"
    "  --search WORDS    run a full-text search first\n"
    "  --click ID        with --screenshot: once the page has loaded, click the element\n"
    "                    with that id as a person would, then save the window\n"
    "  --context-menu ID with --screenshot: once the page has loaded, open the context\n"
    "                    menu on that element, print its entries, and take \"Save image\n"
    "                    as\" when it is there, saving into the working folder under\n"
    "                    the name the dialog would offer\n"
    "  --press KEYS      with --screenshot: once the page has loaded, press these keys\n"
    "                    one after the other as a person would, into whatever has the\n"
    "                    focus then (\"Return Return Ctrl+Q\"); closing the window ends\n"
    "                    the program before the window is saved\n";

// The prefix must start the text. The digits before any '#' are the topic, and the anchor keeps
// its '#'. For example, "!1|2|3|20#neu" gives topic 20 and anchor "#neu". Capping the digits at
// six keeps std::stoi within int. A topic of 0 is written to `topic` but still returns false.
bool ParseHelpTopic(const std::string& text, int& topic, std::string& anchor) {
  static const std::string kPrefix = "!1|2|3|";
  if (text.rfind(kPrefix, 0) != 0) return false;
  std::string rest = text.substr(kPrefix.size());
  size_t hash = rest.find('#');
  std::string number = rest.substr(0, hash);
  if (!IsDecimalDigits(number) || number.size() > 6) return false;
  topic = std::stoi(number);
  anchor = hash == std::string::npos ? "" : rest.substr(hash);
  return topic > 0;
}

// `plain` gathers every argument that is not an option, in order. Only after the loop is it
// decided which of them is the file and which is the help argument.
ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& args) {
  ViewerCommandLine line;
  std::vector<std::string> plain;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the option's value by advancing `i`, so the loop skips it. When the option is the last
    // argument, this sets the error and returns an empty value, and the check after the branch
    // then ends the parse.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        line.error = arg + " needs a value";
        return "";
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      line.show_usage = true;
    } else if (arg == "--screenshot") {
      line.screenshot = value();
    } else if (arg == "--search") {
      line.search = value();
    } else if (arg == "--click") {
      line.click = value();
    } else if (arg == "--context-menu") {
      line.context_menu = value();
    } else if (arg == "--press") {
      line.press = value();
    } else if (arg == "--open") {
      // Accepts "?N", "N", "?N#a" or "N#a". For example, "?12#top" gives open_entry 12 and anchor
      // "#top". A value of zero, or more than nine digits, sets the error.
      std::string target = value();
      if (!target.empty() && target[0] == '?') target.erase(0, 1);
      size_t hash = target.find('#');
      std::string number = target.substr(0, hash);
      if (!IsDecimalDigits(number) || number.size() > 9 || std::stoul(number) == 0) {
        line.error = "--open needs an entry as ?N";
      } else {
        line.open_entry = std::stoul(number);
        line.anchor = hash == std::string::npos ? "" : target.substr(hash);
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg.rfind("--", 0) == 0) {
      line.error = "unknown option " + arg;
    } else {
      plain.push_back(arg);
    }
    // Returning here makes the first error the one reported, and nothing after the bad argument is
    // read.
    if (!line.error.empty()) return line;
  }
  // The help command line may arrive as one argument ("HELP.TVX" !1|2|3|4) or two.
  if (plain.size() == 1) {
    // For example, the single argument `HELP.TVX !1|2|3|4` becomes "HELP.TVX" and "!1|2|3|4".
    // Adding 1 drops the space, and Trim cleans the file part. Quotes around the file part are
    // removed further down.
    size_t split = plain[0].find(" !1|2|3|");
    if (split != std::string::npos) {
      plain = {Trim(plain[0].substr(0, split)), plain[0].substr(split + 1)};
    }
  }
  // The error names whichever of the two options was given. When both are given without
  // --screenshot, it names --click.
  if ((!line.click.empty() || !line.context_menu.empty()) && line.screenshot.empty()) {
    line.error = line.click.empty() ? "--context-menu needs --screenshot" : "--click needs --screenshot";
    return line;
  }
  if (!line.press.empty() && line.screenshot.empty()) {
    line.error = "--press needs --screenshot";
    return line;
  }
  if (!line.click.empty() && !line.context_menu.empty()) {
    line.error = "--click and --context-menu cannot be combined";
    return line;
  }
  // Passing line.anchor here means that the help argument's anchor replaces any anchor from
  // --open. The error quotes the last plain argument.
  if (plain.size() > 2 || (plain.size() == 2 && !ParseHelpTopic(plain[1], line.help_topic, line.anchor))) {
    line.error = "unexpected argument " + plain.back();
    return line;
  }
  if (!plain.empty()) {
    line.file = plain[0];
    // Strips one pair of quotes, and only when the name both starts and ends with one.
    if (line.file.size() >= 2 && line.file.front() == '"' && line.file.back() == '"') {
      line.file = line.file.substr(1, line.file.size() - 2);
    }
  }
  return line;
}

}  // namespace tavrin
