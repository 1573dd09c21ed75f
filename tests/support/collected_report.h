// A link report for tests: keeps a copy of every reference the build leaves outside.
#pragma once

#include <string>
#include <vector>

#include "pack/link_report.h"

namespace tavrin::test {

struct ReportedReference {
  std::string page;
  std::string reference;
  OutsideReason reason;
  std::string extension;
  bool web_links_would_find;
};

class CollectedReport : public LinkReport {
 public:
  void Add(const OutsideReference& outside) override {
    rows.push_back({std::string(outside.page), std::string(outside.reference), outside.reason,
                    std::string(outside.extension), outside.web_links_would_find});
  }
  std::vector<ReportedReference> rows;
};

}  // namespace tavrin::test
