#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/page_rewriter.h"

namespace tavrin {
namespace {

std::vector<std::string> Addresses(std::string_view list) {
  std::vector<std::string> addresses;
  for (const SrcsetCandidate& candidate : SrcsetCandidates(list)) {
    addresses.emplace_back(list.substr(candidate.begin, candidate.size));
  }
  return addresses;
}

// Candidate lists cut as browsers cut them: commas inside an address stay, commas that
// end one cut it, descriptors run to the next comma outside parentheses.
TEST(SrcsetCandidatesTest, CutsListsAsABrowserDoes) {
  struct Case {
    std::string list;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"a.png", {"a.png"}},
      {"a.png 1x, b.png 2x", {"a.png", "b.png"}},
      {"a,1.png 1x,b.png", {"a,1.png", "b.png"}},
      {"a.png,b.png", {"a.png,b.png"}},
      {"a.png, b.png", {"a.png", "b.png"}},
      {"a.png,, ,b.png 100w", {"a.png", "b.png"}},
      {"\n\ta.png\t480w,\r\nb.png 800w\n", {"a.png", "b.png"}},
      {"a.png (max-width: 5px, 1x), b.png", {"a.png", "b.png"}},
      {" , ,", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Addresses(c.list), c.addresses) << c.list;
}

}  // namespace
}  // namespace tavrin
