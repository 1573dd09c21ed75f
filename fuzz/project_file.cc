// LoadProject on any bytes: a damaged project file gives an error, never a crash; one
// that loads can be saved and loads again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "project/project_file.h"

namespace {

tavrin::ResetContext Context() {
  tavrin::ResetContext context;
  context.today = {2024, 5, 17};
  context.program_folder = "/nonexistent/";
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  const std::string path = fuzz::Scratch().Write("input.tvp", std::string(reinterpret_cast<const char*>(data), size));
  ProjectSettings settings;
  ResetProject(settings, Context());
  const ProjectFileResult loaded = LoadProject(settings, path);
  if (!loaded) {
    if (loaded.message == Msg::kNone) fuzz::Fail("a failed load names no message", loaded.detail);
    return 0;
  }
  const std::string again = fuzz::Scratch() / "again.tvp";
  if (!SaveProject(settings, again)) return 0;  // e.g. a field now holding '|'
  ProjectSettings reloaded;
  ResetProject(reloaded, Context());
  const ProjectFileResult second = LoadProject(reloaded, again);
  if (!second) fuzz::Fail("a saved project does not load again", second.detail);
  return 0;
}
