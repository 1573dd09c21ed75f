// What the harnesses share: a scratch folder for the process, a small site to resolve
// references against, and a stop that reports a broken property as a crash.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "support/temp_dir.h"

namespace tavrin::fuzz {

// The process's scratch folder, removed when the process ends.
inline const test::TempDir& Scratch() {
  static const test::TempDir dir;
  return dir;
}

// Reports a broken property, with the input's size, and aborts so that libFuzzer keeps
// the input.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n%.*s\n", what, static_cast<int>(detail.size() > 500 ? 500 : detail.size()),
               detail.data());
  std::abort();
}

// A few pages, pictures and folders under Scratch()/site/, written once, with symbolic
// links that lead out of the site (to a page beside it and into /proc) and one that
// stays inside; gives the site's folder with its trailing '/'.
inline const std::string& FixtureSite() {
  static const std::string site = [] {
    for (const char* file : {"site/index.htm", "site/my page.htm", "site/img/Logo.GIF", "site/Sub/page.htm",
                             "site/Sub/style.css", "site/song.mp3", "site/notes.txt", "site/caf\xC3\xA9.htm",
                             "site/a(b).gif", "site/folder.htm/keep", "outside.htm"}) {
      Scratch().Write(file, "x");
    }
    for (auto [link, target] :
         {std::pair{"site/key.htm", "../outside.htm"}, std::pair{"site/env.htm", "/proc/self/environ"},
          std::pair{"site/Sub/home.htm", "../index.htm"}}) {
      if (::symlink(target, (Scratch() / link).c_str()) != 0) Fail("cannot make the fixture's links", link);
    }
    return Scratch() / "site/";
  }();
  return site;
}

// A relative path stays below its folder: not empty, no leading '/', no NUL and no
// "." or ".." component.
inline void CheckStaysBelow(const std::string& path, std::string_view input) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) {
    Fail("an outside file's path is not a plain relative path", input);
  }
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + begin, end - begin);
    if (part == "." || part == "..") Fail("an outside file's path climbs", input);
    begin = end + 1;
  }
}

}  // namespace tavrin::fuzz
