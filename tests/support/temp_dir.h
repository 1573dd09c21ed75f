// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <string>
#include <string_view>

namespace tavrin::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;
  // Writes a file (creating its folders) and gives its full path.
  std::string Write(std::string_view relative, std::string_view content) const;
  // The whole content of a file; throws when it cannot be read.
  static std::string Read(const std::string& file);

 private:
  std::string path_;
};

}  // namespace tavrin::test
