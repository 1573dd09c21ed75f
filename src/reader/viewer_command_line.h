// The reader's command line:
//   TvxView.exe [OPTIONS] [FILE]             a ".tvx" file, or without FILE the payload
//                                            after the program's own bytes
//   TvxView.exe FILE !1|2|3|TOPIC[#anchor]   a help file at a topic (the help command line)
// Options: --screenshot PNG (show, wait for the page, save the window, exit),
//          --open ?N[#anchor] (the entry to show first), --search WORDS,
//          --click ID (with --screenshot: click that element of the page with the mouse),
//          --context-menu ID (with --screenshot: open the context menu on that element),
//          --press KEYS (with --screenshot: press these keys, one after the other).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin {

struct ViewerCommandLine {
  std::string file;         // empty: the running program itself
  int help_topic = 0;       // > 0: the help command line's topic
  std::string anchor;       // of the help topic or of --open, with its "#"
  size_t open_entry = 0;    // --open
  std::string screenshot;   // --screenshot PNG
  std::string search;       // --search WORDS
  std::string click;        // --click ID
  std::string context_menu; // --context-menu ID
  std::string press;        // --press KEYS: key sequences separated by spaces
  bool show_usage = false;  // --help
  std::string error;        // not empty: the command line is wrong
};

ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& args);

// The help command line's argument ("!1|2|3|20#neu"): its topic and anchor.
bool ParseHelpTopic(const std::string& text, int& topic, std::string& anchor);

extern const char kViewerUsage[];

}  // namespace tavrin
