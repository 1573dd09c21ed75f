#include "reader/search_index.h"

#include <algorithm>

#include "format/output_reader.h"
#include "platform/text.h"
#include "platform/text_decoding.h"
#include "platform/thread_count.h"
#include "project/file_kinds.h"
#include "reader/entry_limits.h"
#include "reader/page_text.h"
#include "reader/search_words.h"
#include "reader/snippet.h"

namespace tavrin {

struct SearchIndex::Page {
  size_t entry = 0;
  std::string title;
};

// The index proper, immutable once built.
struct SearchIndex::Contents {
  std::vector<Page> pages;  // in entry order; postings name them by their place here
  WordIndex words;

  size_t Bytes() const {
    size_t bytes = sizeof(Contents) + words.Bytes() + pages.capacity() * sizeof(Page);
    for (const Page& page : pages) {
      if (page.title.capacity() >= sizeof(std::string))
        bytes += page.title.capacity() + 1;  // beyond the in-place buffer
    }
    return bytes;
  }
};

// One build: reads the pages on worker threads, each with a reader and a partial index
// of its own, and merges the partial indexes at the end.
class SearchIndex::Builder {
 public:
  Builder(const std::string& path, unsigned threads, const std::atomic<bool>& cancel, const ProgressCallback& progress)
      : path_(path), threads_(std::max(threads, 1u)), cancel_(cancel), progress_(progress) {}

  // True when the index is complete; false when the output could not be opened (see
  // error) or the build was cancelled.
  bool Run();

  std::unique_ptr<Contents> contents;
  // One per worker, open, for reading pages again when searching.
  std::vector<std::unique_ptr<OutputReader>> readers;
  std::string error;
  std::vector<std::string> problems;

 private:
  // One worker's share. Each worker takes pages in increasing order, as its partial
  // index needs.
  struct Partial {
    PartialIndex index;
    std::vector<std::pair<uint32_t, std::string>> problems;  // page, what went wrong
    std::string open_error;
  };

  void Work(OutputReader& worker_reader, Partial& part);
  static std::string TooLargeToIndex(OutputReader& reader, size_t entry);
  void IndexPage(uint32_t page, std::string_view html, Partial& part);
  void Finish(std::vector<Partial>& parts);

  const std::string& path_;
  const unsigned threads_;
  const std::atomic<bool>& cancel_;
  const ProgressCallback& progress_;
  std::vector<Page> pages_;
  std::atomic<size_t> next_page_{0};
  std::atomic<size_t> pages_done_{0};
};

bool SearchIndex::Builder::Run() {
  readers.push_back(std::make_unique<OutputReader>());
  OutputReader& first = *readers[0];
  if (!first.Open(path_)) {
    error = "The output " + path_ + " cannot be searched: " + first.errorString();
    return false;
  }
  for (const OutputEntry& entry : first.Entries()) {
    if (entry.number >= 3 && IsHtmlFile(entry.name)) pages_.push_back(Page{entry.number, {}});
  }

  const size_t workers = std::clamp<size_t>(pages_.size(), 1, threads_);
  std::vector<Partial> parts(workers);
  readers.resize(workers);
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) {
    threads.emplace_back([this, &parts, w] {
      readers[w] = std::make_unique<OutputReader>();
      if (readers[w]->Open(path_)) {
        Work(*readers[w], parts[w]);
      } else {
        parts[w].open_error = readers[w]->errorString();
      }
    });
  }
  Work(first, parts[0]);
  for (std::thread& thread : threads) thread.join();

  if (cancel_) return false;
  for (const Partial& part : parts) {
    if (!part.open_error.empty()) {
      error = "The output " + path_ + " cannot be searched: " + part.open_error;
      return false;
    }
  }
  Finish(parts);
  return true;
}

void SearchIndex::Builder::Work(OutputReader& worker_reader, Partial& part) {
  std::string html;
  for (size_t page; !cancel_ && (page = next_page_++) < pages_.size();) {
    html.clear();
    std::string problem = TooLargeToIndex(worker_reader, pages_[page].entry);
    // The reader stops a page at its recorded size, so a page read here is never larger
    // than kMaxPageSize.
    if (problem.empty() && !worker_reader.StreamEntry(pages_[page].entry, [&](std::string_view piece) {
          html.append(piece);
          return !cancel_;
        })) {
      problem = worker_reader.errorString();
    }
    if (cancel_) return;
    if (problem.empty()) {
      IndexPage(static_cast<uint32_t>(page), html, part);
    } else {
      part.problems.emplace_back(page, "The page is left out of the search: " + problem);
    }
    const size_t done = ++pages_done_;
    if (progress_) progress_(done, pages_.size());
  }
}

// Why a page is not read at all: its archive records more than kMaxPageSize of content.
// Empty otherwise (damaged headers are reported when the page is read).
std::string SearchIndex::Builder::TooLargeToIndex(OutputReader& reader, size_t entry) {
  const std::optional<EntryArchiveInfo> info = reader.ReadEntryInfo(entry);
  if (!info || info->content_size <= kMaxPageSize) return {};
  return "entry " + std::to_string(entry) + " (" + PrintableBytes(reader.Entries()[entry - 1].name) + ") is " +
         std::to_string(info->content_size) + " bytes long, more than the " + std::to_string(kMaxPageSize >> 20) +
         " MiB a page may have";
}

void SearchIndex::Builder::IndexPage(uint32_t page, std::string_view html, Partial& part) {
  PageText text = ExtractPageText(html);
  part.index.AddPage(page, text.text, text.title);
  // Each worker writes the titles of its own pages only.
  pages_[page].title = std::move(text.title);
}

void SearchIndex::Builder::Finish(std::vector<Partial>& parts) {
  std::vector<PartialIndex> indexes;
  std::vector<std::pair<uint32_t, std::string>> found;
  for (Partial& part : parts) {
    indexes.push_back(std::move(part.index));
    std::move(part.problems.begin(), part.problems.end(), std::back_inserter(found));
  }
  parts.clear();
  contents = std::make_unique<Contents>();
  contents->words = WordIndex(indexes);

  for (Page& page : pages_) {
    if (!page.title.empty()) continue;
    // Without a title or a heading the entry name stands for the page.
    const std::string& name = readers[0]->Entries()[page.entry - 1].name;
    page.title = IsValidUtf8(name) ? name : Latin1ToUtf8(name);
  }
  contents->pages = std::move(pages_);

  std::sort(found.begin(), found.end());
  for (auto& [page, text] : found) problems.push_back(std::move(text));
}

// The index.

SearchIndex::SearchIndex(std::string output_path, unsigned threads)
    : output_path_(std::move(output_path)), threads_(std::max(threads, 1u)) {}

SearchIndex::~SearchIndex() { CancelBuild(); }

unsigned SearchIndex::DefaultIndexThreads() { return DefaultThreads(); }

bool SearchIndex::Build() {
  std::unique_lock lock(mutex_);
  if (state_ == State::kBuilding) {
    state_changed_.wait(lock, [this] { return state_ != State::kBuilding; });
    return state_ == State::kReady;
  }
  if (state_ == State::kReady || state_ == State::kFailed) return state_ == State::kReady;
  state_ = State::kBuilding;
  cancel_ = false;
  lock.unlock();
  RunBuild();
  lock.lock();
  return state_ == State::kReady;
}

void SearchIndex::StartBuild() {
  std::unique_lock lock(mutex_);
  if (state_ != State::kNotBuilt && state_ != State::kCancelled) return;
  std::thread ended = std::move(background_);  // the thread of an earlier build, if any, which has ended
  state_ = State::kBuilding;
  cancel_ = false;
  background_ = std::thread([this] { RunBuild(); });
  lock.unlock();
  if (ended.joinable()) ended.join();
}

void SearchIndex::RequestCancel() { cancel_ = true; }

void SearchIndex::SetProgressCallback(ProgressCallback callback) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(callback);
}

void SearchIndex::CancelBuild() {
  RequestCancel();
  std::unique_lock lock(mutex_);
  std::thread thread = std::move(background_);
  lock.unlock();
  if (thread.joinable()) thread.join();
  // A build running on a caller's thread stops at its next page.
  lock.lock();
  state_changed_.wait(lock, [this] { return state_ != State::kBuilding; });
}

void SearchIndex::RunBuild() {
  ProgressCallback progress;
  {
    std::lock_guard lock(mutex_);
    progress = progress_;
  }
  Builder builder(output_path_, threads_, cancel_, progress);
  const bool built = builder.Run();
  std::lock_guard lock(mutex_);
  if (built) {
    contents_ = std::move(builder.contents);
    for (std::string& problem : builder.problems) AddProblem(problems_, &unlisted_problems_, std::move(problem));
    {
      std::lock_guard readers_lock(page_readers_mutex_);
      page_readers_ = std::move(builder.readers);
    }
    state_ = State::kReady;
  } else if (cancel_) {
    state_ = State::kCancelled;
  } else {
    error_ = std::move(builder.error);
    state_ = State::kFailed;
  }
  state_changed_.notify_all();
}

SearchIndex::State SearchIndex::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string SearchIndex::errorString() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::vector<std::string> SearchIndex::problems() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> problems = problems_;
  if (unlisted_problems_ > 0) problems.push_back(MoreProblemsSentence(unlisted_problems_));
  return problems;
}

SearchIndexStats SearchIndex::Stats() const {
  std::lock_guard lock(mutex_);
  if (state_ != State::kReady) return {};
  return SearchIndexStats{contents_->pages.size(), contents_->words.WordCount(), contents_->words.PostingCount(),
                          contents_->Bytes()};
}

// A page that holds every word of a query, with its score.
struct SearchIndex::RankedPage {
  uint32_t page;
  uint64_t score;
};

namespace {

using RankedPage = SearchIndex::RankedPage;

// The pages that hold every word of every term, best first; the score of a page is the
// sum of the words' weights. Phrases are not checked here.
std::vector<RankedPage> RankPages(const WordIndex& words, size_t page_count, const std::vector<QueryTerm>& terms) {
  std::vector<uint64_t> scores(page_count, 0), weights(page_count);
  std::vector<uint32_t> words_held(page_count, 0);
  uint32_t word_count = 0;
  for (const QueryTerm& term : terms) {
    for (const std::string& word : term.words) {
      ++word_count;
      std::fill(weights.begin(), weights.end(), 0);
      words.AddWeights(word, weights);
      for (size_t page = 0; page < page_count; ++page) {
        if (weights[page] == 0) continue;
        ++words_held[page];
        scores[page] += weights[page];
      }
    }
  }
  std::vector<RankedPage> ranked;
  for (size_t page = 0; page < page_count; ++page) {
    if (words_held[page] == word_count) ranked.push_back(RankedPage{static_cast<uint32_t>(page), scores[page]});
  }
  // Pages are in entry order, so a stable sort leaves ties in entry order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedPage& a, const RankedPage& b) { return a.score > b.score; });
  return ranked;
}

}  // namespace

std::vector<SearchHit> SearchIndex::Search(std::string_view query, size_t max_results) {
  const std::vector<QueryTerm> terms = ParseQuery(query);
  if (terms.empty() || max_results == 0 || !Build()) return {};
  const bool has_phrase =
      std::any_of(terms.begin(), terms.end(), [](const QueryTerm& term) { return term.words.size() > 1; });
  const std::vector<RankedPage> ranked = RankPages(contents_->words, contents_->pages.size(), terms);

  // Without phrases every ranked page is a hit. With them, pages are checked a round
  // at a time, in rank order, until enough hold the phrases; a round is large enough
  // to keep every reader busy.
  std::lock_guard lock(page_readers_mutex_);
  const size_t least_round = has_phrase ? 4 * page_readers_.size() : 1;
  std::vector<SearchHit> hits;
  for (size_t next = 0; next < ranked.size() && hits.size() < max_results;) {
    const size_t round = std::min(ranked.size() - next, std::max(max_results - hits.size(), least_round));
    for (std::optional<SearchHit>& hit : MakeHits(&ranked[next], round, terms, has_phrase)) {
      if (hit && hits.size() < max_results) hits.push_back(std::move(*hit));
    }
    next += round;
  }
  return hits;
}

std::vector<std::optional<SearchHit>> SearchIndex::MakeHits(const RankedPage* pages, size_t count,
                                                            const std::vector<QueryTerm>& terms, bool verify_phrases) {
  std::vector<std::optional<SearchHit>> made(count);
  std::atomic<size_t> next{0};
  const auto work = [&](OutputReader& reader) {
    for (size_t i; (i = next++) < count;) made[i] = MakeHit(reader, pages[i], terms, verify_phrases);
  };
  std::vector<std::thread> helpers;
  for (size_t h = 1; h < std::min(page_readers_.size(), count); ++h)
    helpers.emplace_back(work, std::ref(*page_readers_[h]));
  work(*page_readers_[0]);
  for (std::thread& helper : helpers) helper.join();
  return made;
}

namespace {

// How much of a page's text a snippet takes, and how much of a page is read before it
// is first looked at. The first look settles most hits; when it does not, the next one
// is at the page's end, so that no page is looked at more than twice.
constexpr size_t kSnippetBytes = 160;
constexpr size_t kFirstLook = 32 * 1024;

// What a hit's page shows of a query.
struct PageMatch {
  PageText text;
  std::optional<TextSpan> first;  // the first match in the text
  bool phrases_found = true;      // every phrase is in the text or the title
};

// Looks for the query's terms in the text of `html`, the first bytes of a page or all
// of it (`whole`). Gives true when that is final: for the whole page always; for its
// first bytes when every phrase has been found and the first match has a snippet's
// worth of text after it, which no later bytes can change.
bool LookAtPage(std::string_view html, bool whole, const std::vector<QueryTerm>& terms, PageMatch* match) {
  match->text = ExtractPageText(html);
  match->first.reset();
  match->phrases_found = true;
  for (const QueryTerm& term : terms) {
    const std::optional<TextSpan> found = FindTerm(match->text.text, term);
    if (found && (!match->first || found->begin < match->first->begin)) match->first = found;
    if (term.words.size() > 1 && !found && !FindTerm(match->text.title, term)) match->phrases_found = false;
  }
  return whole ||
         (match->phrases_found && match->first && match->first->begin + kSnippetBytes <= match->text.text.size());
}

}  // namespace

std::optional<SearchHit> SearchIndex::MakeHit(OutputReader& reader, const RankedPage& ranked,
                                              const std::vector<QueryTerm>& terms, bool verify_phrases) {
  const Page& page = contents_->pages[ranked.page];
  SearchHit hit;
  hit.entry = page.entry;
  hit.title = page.title;
  hit.score = ranked.score;

  // The page is read from its start only as far as the snippet needs, which for most
  // hits is a small part of it.
  PageMatch match;
  std::string html;
  bool looked = false, final = false;
  const bool read = reader.StreamEntry(page.entry, [&](std::string_view piece) {
    html.append(piece);
    if (looked || html.size() < kFirstLook) return true;
    looked = true;
    final = LookAtPage(html, false, terms, &match);
    return !final;  // stops reading
  });
  if (!read && !final) {
    std::lock_guard lock(mutex_);
    // Every search that finds the page again says so again; the list stays capped.
    AddProblem(problems_, &unlisted_problems_, "No snippet for a hit: " + reader.errorString());
    // A phrase cannot be checked on a page that cannot be read.
    return verify_phrases ? std::nullopt : std::optional<SearchHit>(std::move(hit));
  }
  if (!final) LookAtPage(html, true, terms, &match);
  if (verify_phrases && !match.phrases_found) return std::nullopt;
  Snippet snippet = MakeSnippet(match.text.text, match.first, kSnippetBytes);
  hit.snippet = std::move(snippet.text);
  hit.match_offset = snippet.match_offset;
  hit.match_size = snippet.match_size;
  return hit;
}

}  // namespace tavrin
