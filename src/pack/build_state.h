// The state of one build: the entry lists that the crawl, the link resolver and the
// output container share, the folders references resolve against, the admitted
// types and the cancel flag. One object per build, so builds never share leftovers.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/thread_count.h"
#include "pack/build_host.h"
#include "pack/entry_pipeline.h"
#include "pack/link_report.h"
#include "platform/file_lookup.h"
#include "platform/posix_file.h"
#include "platform/temporary_file.h"
#include "project/settings.h"

namespace tavrin {

struct PagePrescan;


struct BuildState {
  BuildState(ProjectSettings& project, BuildHost& build_host) : settings(project), host(build_host) {}
  BuildState(const BuildState&) = delete;
  BuildState& operator=(const BuildState&) = delete;

  ProjectSettings& settings;
  BuildHost& host;

  // Entry number N is element N - 1 of each list. A name is the full path upper-cased
  // (ASCII), or empty for a placeholder; EntryFiles holds the path as it exists on
  // disk. EntryOffsets is -1 until the entry has been written.
  std::vector<std::string> EntryNames;
  std::vector<std::string> EntryFiles;
  std::vector<int64_t> EntryOffsets;
  std::vector<std::string> EntryChecksums;
  // The page whose reference made the entry; 0 for the entries the crawl fixes itself.
  std::vector<size_t> EntryReferrers;

  std::string StartFolder;    // the start file's folder, upper-cased, with trailing '/'
  std::string CurrentFolder;  // the folder of the file being scanned; references resolve against it
  std::vector<std::string> AdmittedTypes;
  bool BuildCancelled = false;
  bool WebLinks = false;  // read references that name no file as a web server would
  FileLookup Files;

  // The output being written: a temporary file beside the output path that takes its
  // place once it is complete and has been read back.
  TemporaryFile Output;
  // kNamed: the temporary file is named from the start, as where the file system has
  // no unnamed files.
  TemporaryFile::Kind TemporaryKind = TemporaryFile::Kind::kUnnamed;
  int64_t SettingsBlockPos = 0;  // the offset of the first byte after the settings block's marker

  // Packing ahead of the writer: the worker threads (0 packs on the build's thread)
  // and the entries queued for writing, in entry-number order.
  unsigned Threads = DefaultThreads();
  std::unique_ptr<EntryPipeline> Pipeline;
  std::deque<size_t> PendingWrites;
  // Pages being scanned ahead on the workers, by entry number.
  std::map<size_t, std::shared_ptr<PagePrescan>> Prescans;

  std::deque<size_t> WorkList;  // entry numbers of the pages still to scan, first in, first out
  size_t NextEntry = 3;         // the next entry whose data is to be written

  // Where the references that stay outside the output go, as they are met; nowhere
  // when nobody asked.
  LinkReport* Outside = nullptr;

  // The number of the first entry with this name (ASCII case ignored), if any.
  std::optional<size_t> FindEntry(std::string_view name) const;
  // Appends an entry whose data is still to be written, made by a reference of page
  // `referrer` (0 for none); gives its number.
  size_t AddEntry(std::string name, std::string file, size_t referrer = 0);
  size_t EntryCount() const { return EntryNames.size(); }

  // Hands a reference of page `page` that stays outside to Outside, if anyone asked.
  void ReportOutside(size_t page, std::string_view reference, OutsideReason reason, std::string_view extension = {},
                     bool web_links_would_find = false);
  // Reports that entry `entry` turned out not to be a regular file when it was opened:
  // on its referring page, under its path relative to the start folder.
  void ReportNotRegularEntry(size_t entry);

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

  std::unordered_map<std::string, size_t> entry_numbers_;
};

}  // namespace tavrin
