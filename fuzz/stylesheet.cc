// The stylesheet parser: parsing and joining gives the input back, and so does a
// rewrite whose resolver keeps every url(...) value; one that replaces every value
// meets the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "pack/css_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  TCSSParser parser;
  parser.SetText(std::string(input));
  parser.Parse();
  if (parser.Position() != input.size() + 1) fuzz::Fail("the parse stopped before the end", input);
  if (PartSource(*parser.Root()) != input) fuzz::Fail("joining the tree does not give the input", input);

  size_t handed = 0;
  const std::string kept = RewriteStylesheet(
      input,
      [&handed](const std::string& value) {
        if (value.empty()) fuzz::Fail("an empty url value was handed to the resolver");
        ++handed;
        return value;
      },
      nullptr);
  if (kept != input) fuzz::Fail("a rewrite that keeps every value changed the text", input);

  size_t replaced = 0;
  const std::string rewritten = RewriteStylesheet(
      input,
      [&replaced](const std::string&) {
        ++replaced;
        return std::string("?1");
      },
      nullptr);
  if (replaced != handed) fuzz::Fail("the two rewrites met a different number of values", input);
  if (replaced == 0 && rewritten != input) fuzz::Fail("a rewrite without values changed the text", input);
  return 0;
}
