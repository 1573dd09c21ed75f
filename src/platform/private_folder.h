// A folder that only this run of the program owns: made new under a base folder with a
// name nobody could have prepared (mode 0700), reached through its own descriptor so a
// name inside it never leads elsewhere, and removed with everything written into it when
// the object goes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class PrivateFolder {
 public:
  // Hands a file's content to `write_piece`, piece by piece; gives false when the
  // content could not be had whole (the file is then removed).
  using Writer = std::function<bool(const std::function<bool(std::string_view)>& write_piece)>;

  // Makes a new folder `base`/`prefix`XXXXXX. `prefix` is used only where it is letters,
  // digits and '-'. Gives nothing when the folder cannot be made; `error` says why.
  static std::unique_ptr<PrivateFolder> Create(const std::string& base, std::string_view prefix, std::string& error);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes a new file `name` (one path component of letters, digits, '-', '_' and '.',
  // not starting with '.') inside the folder, replacing one this object wrote before.
  // `fill` hands the content over piece by piece. Gives the file's full path, or
  // nothing when the name is not such a name or the write failed (`error` says why);
  // a failed write leaves no file.
  std::optional<std::string> WriteFile(const std::string& name, const Writer& fill, std::string& error);

 private:
  PrivateFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
  std::vector<std::string> written_;
};

// Whether `name` is a name PrivateFolder::WriteFile accepts.
bool IsPlainFileName(std::string_view name);

}  // namespace tavrin
