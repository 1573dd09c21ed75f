// DecodeLink and ResolveReference on a small site: any reference text resolves to
// something, and a packed one names an existing regular file under the entry the
// entry list gives it, never in /proc, /sys or /dev nor through a link out of the site.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "pack/admitted_types.h"
#include "pack/build_state.h"
#include "pack/link_decoding.h"
#include "pack/reference_resolver.h"
#include "pack/site_boundary.h"
#include "platform/text.h"

namespace {

class QuietHost : public tavrin::BuildHost {
 public:
  std::string ProgramFolder() const override { return "/nonexistent/"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view reference(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)DecodeLink(reference);
  (void)WebServerReading(reference);

  ProjectSettings settings;
  QuietHost host;
  BuildState state(settings, host);
  state.AdmittedTypes = BuildAdmittedTypes("1MP?/0TXT");
  state.StartFolder = AsciiUpper(fuzz::FixtureSite());
  state.Site = MakeSiteBoundary(state.Files, fuzz::FixtureSite());
  state.CurrentFolder = state.StartFolder + ((flags & 2) ? "SUB/" : "");
  state.WebLinks = flags & 1;
  const ReferenceForm form = (flags & 4) ? ReferenceForm::kStylesheet : ReferenceForm::kPage;

  const ResolvedReference resolved = ResolveReference(state, reference, form);
  if (resolved.kind == ResolvedReference::Kind::kPacked) {
    struct stat info {};
    if (::stat(resolved.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      fuzz::Fail("a packed reference names no regular file", resolved.file);
    }
    // Nothing of the kernel's folders is packed, and a file in the site is where the
    // site is: no link out of it is followed.
    const std::string real = state.Files.RealPath(resolved.file);
    if (IsInKernelFolder(real)) fuzz::Fail("a packed reference reaches /proc, /sys or /dev", reference);
    if (LiesIn(resolved.file, state.Site.start_folder) && !LiesIn(real, state.Site.real_site)) {
      fuzz::Fail("a packed reference follows a link out of the site", reference);
    }
    if (resolved.entry == 0 || resolved.entry > state.Entries.size() ||
        state.Entries.Numbered(resolved.entry).file != resolved.file) {
      fuzz::Fail("a packed reference has no entry of its file", resolved.file);
    }
    // The same reference again finds the same entry.
    const ResolvedReference again = ResolveReference(state, reference, form);
    if (again.kind != resolved.kind || again.entry != resolved.entry || again.is_new) {
      fuzz::Fail("a second lookup of the same reference differs", reference);
    }
  }
  return 0;
}
