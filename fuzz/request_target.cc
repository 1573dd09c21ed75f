// The request targets of `tvx serve`: whatever a client sends, a file outside the
// output is named by a plain relative path that cannot climb above the output's folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "serve/request_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const RequestTarget target = TargetOfRequest(input, "tok");
  switch (target.kind) {
    case RequestTarget::Kind::kNothing: break;
    case RequestTarget::Kind::kEntry:
      if (target.entry == 0) fuzz::Fail("a request names entry 0", input);
      [[fallthrough]];
    case RequestTarget::Kind::kStart:
    case RequestTarget::Kind::kOutsideFile:
    case RequestTarget::Kind::kSearch:
      if (input.substr(0, 5) != "/tok/") fuzz::Fail("a target without the run's token names something", input);
      break;
  }
  if (target.kind == RequestTarget::Kind::kOutsideFile) fuzz::CheckStaysBelow(target.relative_path, input);
  if (target.kind == RequestTarget::Kind::kSearch && target.search_page == 0) fuzz::Fail("search page 0", input);
  std::string value;
  FindFormValue(input, "search", value);
  return 0;
}
