// The reader's addresses of the tvx: scheme: whatever the path and query, a file
// outside the output is named by a plain relative path that cannot climb above the
// output's folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reader/entry_urls.h"
#include "serve/request_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The address's path, then its query after the first '?', as a URL parser splits them.
  const size_t mark = input.find('?');
  const std::string_view path = input.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : input.substr(mark + 1);

  const UrlTarget target = TargetOfUrl(path, query);
  switch (target.kind) {
    case UrlTarget::Kind::kEntry:
      if (target.entry == 0) fuzz::Fail("an entry address names entry 0", input);
      break;
    case UrlTarget::Kind::kOutsideFile: fuzz::CheckStaysBelow(target.relative_path, input); break;
    case UrlTarget::Kind::kInvalid: break;
  }
  (void)EntryOfQuery(query);
  return 0;
}
