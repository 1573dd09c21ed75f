#include "format/entry_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/output_parse.h"

namespace tavrin {
namespace {

constexpr std::time_t kTime = 1700000000;

std::string RandomBytes(size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string RepeatedPage(size_t size) {
  std::string page;
  for (int i = 0; page.size() < size; ++i) page += "<p><a href=\"?" + std::to_string(i) + "\">entry</a></p>\n";
  page.resize(size);
  return page;
}

uint32_t Field32(const std::string& archive, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(archive[at + static_cast<size_t>(i)]);
  return value;
}

// Contents on both sides of the size up to which a content is compressed in one call,
// each read back by a second reader (libzip, which checks the CRC): the archive holds
// exactly the content, states its sizes in the local header, and is the same every
// time the same content is packed.
TEST(EntryArchiveTest, PackedContentsReadBackWhole) {
  const std::vector<std::pair<std::string, std::string>> contents = {
      {"empty", ""},
      {"one byte", "x"},
      {"page", RepeatedPage(70000)},
      {"random", RandomBytes(300000)},
      {"largest packed whole", RepeatedPage(kLargestWholePack)},
      {"one byte more", RepeatedPage(kLargestWholePack + 1)},
      {"random, one byte more", RandomBytes(kLargestWholePack + 1)},
  };
  for (const auto& [what, content] : contents) {
    std::string archive = PackBytes(content, kTime);
    EXPECT_EQ(test::MemberOf(archive), content) << what;
    EXPECT_EQ(Field32(archive, 0), 0x04034b50u) << what;
    EXPECT_EQ(Field32(archive, 22), content.size()) << what;                                    // uncompressed size
    EXPECT_EQ(Field32(archive, 18) + kEntryHeaderSize + 46 + 10 + 22, archive.size()) << what;  // compressed
    EXPECT_EQ(PackBytes(content, kTime), archive) << what;
  }
}

// A stop asked for before packing is honoured by every content, small ones included.
TEST(EntryArchiveTest, AStopBeforePackingIsHonoured) {
  for (size_t size : {size_t{0}, size_t{1000}, kLargestWholePack + 1}) {
    EXPECT_THROW(PackBytes(RepeatedPage(size), kTime, [] { return true; }), PackCancelled) << size;
  }
}

}  // namespace
}  // namespace tavrin
