// The request targets of `tvx serve`: whatever a client sends, a file outside the
// output is named by a plain relative path that cannot climb above the output's folder.
// The same bytes as a Range header: a part always lies inside the content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "serve/byte_range.h"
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
  for (uint64_t size : {uint64_t{0}, uint64_t{1}, uint64_t{2048}, ~uint64_t{0}}) {
    const ByteRange range = RangeOf(input, size);
    if (range.kind == ByteRange::Kind::kPart &&
        (range.length == 0 || range.first >= size || range.length > size - range.first)) {
      fuzz::Fail("a range part outside the content", input);
    }
  }
  return 0;
}
