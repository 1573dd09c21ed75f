/*
 * TempDir makes a unique folder with mkdtemp under the system's temporary folder and removes it
 * with everything inside when destroyed. operator/ joins paths as plain strings, and Write and
 * Read move whole files in binary mode.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrin::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code form keeps the destructor from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// `relative` is not checked: "/x" gives a double slash, and ".." leaves the folder.
std::string TempDir::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
  std::filesystem::path file = *this / relative;
  std::filesystem::create_directories(file.parent_path());
  // trunc replaces an existing file; binary keeps the bytes as they are.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Checked after writing, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::string TempDir::Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace tavrin::test
