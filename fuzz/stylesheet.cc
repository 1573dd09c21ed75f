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

  // @import strings: kept, they give the input back; replaced by a text that needs
  // escaping, they read back as that text, so a second rewrite changes nothing.
  const StyleUrlResolver keep = [](const std::string& value) { return value; };
  if (RewriteStylesheet(input, keep, nullptr, &keep) != input) {
    fuzz::Fail("a rewrite that keeps every import string changed the text", input);
  }
  const std::string kAwkward = "a\"b\\c'";
  size_t imports = 0;
  const StyleUrlResolver awkward = [&](const std::string&) {
    ++imports;
    return kAwkward;
  };
  const std::string imported = RewriteStylesheet(input, keep, nullptr, &awkward);
  size_t read_back = 0;
  const StyleUrlResolver check = [&](const std::string& value) {
    ++read_back;
    if (value != kAwkward) fuzz::Fail("a replaced import string reads back as something else", input);
    return value;
  };
  if (RewriteStylesheet(imported, keep, nullptr, &check) != imported || read_back != imports) {
    fuzz::Fail("replaced import strings do not read back as they were written", input);
  }
  return 0;
}
