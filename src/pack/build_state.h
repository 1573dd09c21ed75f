// One build: what it was asked to do, the entries it numbers, the folders references
// resolve against, the admitted types and the cancel flag. It owns its parts: the
// entry list, and while RunBuild runs the output container (which owns the packing
// pipeline and the output writer); the crawl owns its work list. One object per
// build, so builds never share leftovers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/build_host.h"
#include "pack/build_result.h"
#include "pack/entry_list.h"
#include "pack/link_report.h"
#include "platform/file_identity.h"
#include "pack/site_boundary.h"
#include "platform/file_lookup.h"
#include "platform/temporary_file.h"
#include "platform/thread_count.h"
#include "project/settings.h"

namespace tavrin {

class OutputContainer;

struct BuildState {
  BuildState(ProjectSettings& project, BuildHost& build_host);
  ~BuildState();
  BuildState(const BuildState&) = delete;
  BuildState& operator=(const BuildState&) = delete;

  ProjectSettings& settings;
  BuildHost& host;

  // How to build; set before RunBuild.
  unsigned Threads = DefaultThreads();  // worker threads that pack ahead (0 packs on the build's thread)
  bool WebLinks = false;                // read references that name no file as a web server would
  // The site root: a folder (absolute) outside which nothing is packed; empty for none,
  // when files outside the start page's folder are packed and counted.
  std::string SiteRoot;
  // Where the references that stay outside the output go, as they are met; nowhere
  // when nobody asked (they are counted in the result either way).
  LinkReport* Outside = nullptr;
  // kNamed: the temporary output is named from the start, as where the file system
  // has no unnamed files.
  TemporaryFile::Kind TemporaryKind = TemporaryFile::Kind::kUnnamed;
  // In batch mode, replace an existing file at the output path that is not an output
  // of ours (tvx build --force); without it such a file stops the build.
  bool ReplaceForeignFile = false;

  EntryList Entries;
  std::string StartFolder;    // the start file's folder, upper-cased, with trailing '/'
  std::string CurrentFolder;  // the folder of the file being scanned; references resolve against it
  std::vector<std::string> AdmittedTypes;
  SiteBoundary Site;  // what references may reach; set once the start page is found
  bool BuildCancelled = false;
  FileLookup Files;
  // The file at the output path as the build began (ClaimOutputPath): no file the
  // build packs may be it.
  FileIdentity OutputIdentity;
  // ClaimOutputPath refused to replace a file that is not an output of ours.
  bool KeptForeignFile = false;

  // Writes the output; exists while RunBuild runs.
  std::unique_ptr<OutputContainer> Container;

  // Hands a reference of page `page` that stays outside to Outside, if anyone asked,
  // and counts it.
  void ReportOutside(size_t page, std::string_view reference, OutsideReason reason, std::string_view extension = {},
                     bool web_links_would_find = false);
  // Reports that entry `entry` turned out not to be a regular file when it was opened:
  // on its referring page, under its path relative to the start folder.
  void ReportNotRegularEntry(size_t entry);
  // Reports entry `entry` as packed from outside the start page's folder when its file
  // lies there: on its referring page, under its path relative to the start folder.
  void ReportWhenFromOutside(size_t entry);

  // Records why the build stops, unless a reason is already recorded (the first one
  // stands). AbortBuild records kCancelled.
  void RecordStop(BuildOutcome outcome) {
    if (!stop_) stop_ = outcome;
  }
  // Why the build stopped; kCancelled when it stopped without a recorded reason (the
  // application ending).
  BuildOutcome StopOutcome() const { return stop_.value_or(BuildOutcome::kCancelled); }
  // The references left outside so far, by reason.
  OutsideCounts& OutsideCounted() { return outside_counts_; }

  // True once the build must stop: cancelled, or the application is terminating.
  bool ShouldStop() const { return BuildCancelled || host.IsTerminating(); }
  // A check point: tells whether to stop. A cancel that the host asked for is carried
  // out here, on the build's own thread, as any other (AbortBuild).
  bool CheckPoint() {
    if (host.CheckPoint() && !BuildCancelled) CancelAsAsked();
    return ShouldStop();
  }

 private:
  void CancelAsAsked();

  std::optional<BuildOutcome> stop_;
  OutsideCounts outside_counts_;
};

}  // namespace tavrin
