// Micro-benchmarks of the build's inner loops: the six attribute passes over a page,
// the stylesheet rewrite, the scrambling of the entry directory and the packing of one
// entry (libdeflate in one call and zlib's streaming deflate, side by side). Each reports the bytes it processed, so
// the output reads in MB/s. And the reader's full-text search: building the index of an output, and answering queries,
// and the index of one page of words made to collide against one of random words.
//
// The inputs are real documentation when it is on the machine (the Python 3.11 HTML
// documentation, else the bundled sample site) and generated pages otherwise; each
// benchmark's label names where its input came from.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "format/entry_archive.h"
#include "format/output_reader.h"
#include "pack/attribute_scanner.h"
#include "pack/build_driver.h"
#include "pack/build_host.h"
#include "pack/build_state.h"
#include "pack/css_parser.h"
#include "platform/text.h"
#include "project/file_kinds.h"
#include "project/settings.h"
#include "project/text_encoding.h"
#include "reader/search_index.h"
#include "support/colliding_words.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPageBytes = size_t{1} << 20;          // one large page, as a long reference page
constexpr size_t kStylesheetBytes = size_t{256} << 10;  // stylesheets are smaller than pages
constexpr size_t kDirectoryBytes = size_t{64} << 10;    // the directory of a few thousand entries
constexpr size_t kRandomBytes = kLargestWholePack;      // a picture that does not compress

const fs::path kPythonDocs = "/usr/share/doc/python3.11/html";
const fs::path kSampleSite = fs::path(TAVRIN_SOURCE_DIR) / "examples" / "sample";

// A host that does nothing, so a check point costs what the build's own costs: a
// virtual call and the stop test.
class SilentHost : public BuildHost {
 public:
  std::string ProgramFolder() const override { return "/"; }
};

// The state a check point consults; one per benchmark, as one per build.
struct QuietBuild {
  ProjectSettings settings;
  SilentHost host;
  BuildState state{settings, host};
};

// Text made of files, repeated until it is at least `size` bytes long, and where it came from.
struct Input {
  std::string text;
  std::string origin;
  std::vector<std::string> names;  // the files it was made of, for the directory rows
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files under `root` whose extension is one of `extensions` (lower case), sorted so
// every run reads the same ones. Empty when the folder is missing.
std::vector<fs::path> FilesUnder(const fs::path& root, std::initializer_list<std::string_view> extensions) {
  std::vector<fs::path> found;
  std::error_code error;
  if (!fs::is_directory(root, error)) return found;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string extension = AsciiLower(it->path().extension().string());
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
      found.push_back(it->path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Joins the files in order, from the start again when they run out, until `size` bytes.
Input JoinFiles(const std::vector<fs::path>& files, size_t size, const std::string& origin) {
  Input input{{}, origin, {}};
  while (input.text.size() < size) {
    size_t before = input.text.size();
    for (const fs::path& file : files) {
      input.text += ReadWhole(file);
      input.names.push_back(file.string());
      if (input.text.size() >= size) break;
    }
    if (input.text.size() == before) break;  // the files are all empty
  }
  return input;
}

// A documentation page as a generator writes them: navigation, headings, paragraphs
// with links and inline markup, pictures, a form, inline styles and a script.
std::string GeneratedPage(size_t size) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"600; url=index.html\">\n"
      "<link rel=\"stylesheet\" href=\"_static/site.css\" type=\"text/css\">\n"
      "<script src=\"_static/search.js\"></script><title>Reference</title></head>\n"
      "<body background=\"img/paper.png\">\n";
  for (int section = 0; page.size() < size; ++section) {
    std::string n = std::to_string(section);
    page += "<div class=\"section\" id=\"s" + n + "\"><h2>Section " + n + "<a class=\"headerlink\" href=\"#s" + n +
            "\" title=\"Link to this heading\">&para;</a></h2>\n"
            "<p>The <a class=\"reference internal\" href=\"library/module" +
            n + ".html#module-module" + n + "\"><code class=\"xref py py-mod\">module" + n +
            "</code></a> module gives access to the underlying services; see "
            "<a href=\"https://example.org/docs/" +
            n +
            "\">the upstream notes</a> and "
            "<a href=\"../tutorial/part" +
            n +
            ".html\">the tutorial</a> for examples.</p>\n"
            "<table><tr><td background=\"img/cell.gif\" style=\"padding: 2px; background: url(img/row" +
            n +
            ".png)\">Cell</td></tr></table>\n"
            "<img src=\"_images/figure" +
            n + ".png\" alt=\"Figure " + n +
            "\" width=\"400\" height=\"300\">\n"
            "<pre><span class=\"gp\">&gt;&gt;&gt; </span><span class=\"kn\">import</span> module" +
            n +
            "\n</pre>\n<form action=\"search.html\" method=\"get\"><input type=\"text\" name=\"q\"></form>\n"
            "</div>\n";
  }
  return page + "</body></html>\n";
}

std::string GeneratedStylesheet(size_t size) {
  std::string css = "@import url(\"base.css\");\n";
  for (int rule = 0; css.size() < size; ++rule) {
    std::string n = std::to_string(rule);
    css += "div.section" + n + " > h2, .note" + n +
           " {\n  margin: 0 0 1em 0;\n  font: 1.2em/1.4 \"Lucida Grande\", sans-serif;\n"
           "  background: #f8f8f8 url(img/bg" +
           n +
           ".png) no-repeat top left; /* heading */\n"
           "  border-left: 3px solid #3b6;\n}\n"
           "@media print { .note" +
           n + " { list-style-image: url('bullet" + n + ".gif'); } }\n";
  }
  return css;
}

const Input& Page() {
  static const Input page = [] {
    for (const auto& [root, origin] : {std::pair{kPythonDocs, std::string("Python 3.11 docs")},
                                       std::pair{kSampleSite, std::string("sample site")}}) {
      Input joined = JoinFiles(FilesUnder(root, {".html", ".htm"}), kPageBytes, origin);
      if (joined.text.size() >= kPageBytes) return joined;
    }
    return Input{GeneratedPage(kPageBytes), "generated", {}};
  }();
  return page;
}

const Input& Stylesheet() {
  static const Input css = [] {
    for (const auto& [root, origin] : {std::pair{kPythonDocs / "_static", std::string("Python 3.11 docs")},
                                       std::pair{kSampleSite, std::string("sample site")}}) {
      Input joined = JoinFiles(FilesUnder(root, {".css"}), kStylesheetBytes, origin);
      if (joined.text.size() >= kStylesheetBytes) return joined;
    }
    return Input{GeneratedStylesheet(kStylesheetBytes), "generated", {}};
  }();
  return css;
}

// Directory rows as the output's directory holds them: offset, bare upper-case name,
// checksum, each followed by "|".
const std::string& DirectoryRows() {
  static const std::string rows = [] {
    std::vector<std::string> names = Page().names;
    if (names.empty()) names = {"index.html", "library/os.html", "_static/pydoctheme.css", "_images/logo.png"};
    std::string text;
    int64_t offset = 404;
    for (size_t i = 0; text.size() < kDirectoryBytes; ++i) {
      std::string name = AsciiUpper(fs::path(names[i % names.size()]).filename().string());
      char checksum[9];
      std::snprintf(checksum, sizeof checksum, "%08X", static_cast<unsigned>(offset * 2654435761u));
      text += std::to_string(offset) + "|" + name + "|" + checksum + "|";
      offset += 7000 + static_cast<int64_t>(i % 13) * 1000;
    }
    return text;
  }();
  return rows;
}

const std::string& RandomBytes() {
  static const std::string bytes = [] {
    std::mt19937_64 generator(20240601);
    std::string text(kRandomBytes, '\0');
    for (size_t i = 0; i + 8 <= text.size(); i += 8) {
      uint64_t word = generator();
      std::copy_n(reinterpret_cast<const char*>(&word), 8, text.data() + i);
    }
    return text;
  }();
  return bytes;
}

// Handles every value by leaving it as it is, so a pass costs only its scanning.
std::optional<Replacement> ResolveNothing(const FoundValue& value) {
  benchmark::DoNotOptimize(value.link_value.data());
  return std::nullopt;
}

void ScanPasses(benchmark::State& bench, std::initializer_list<AttributePass> passes) {
  const Input& page = Page();
  QuietBuild build;
  ScanCheckPoint check_point = [&] { return build.state.CheckPoint(); };
  std::string text = page.text;
  for (auto _ : bench) {
    for (AttributePass pass : passes) {
      if (!RunAttributePass(text, pass, ResolveNothing, check_point)) {
        bench.SkipWithError("a check point stopped the pass");
        return;
      }
    }
    benchmark::DoNotOptimize(text.data());
  }
  // Page bytes per second through all the passes named, as the build's pages go.
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(page.text.size()));
  bench.SetLabel(page.origin);
}

void BM_SixAttributePasses(benchmark::State& bench) {
  ScanPasses(bench, {AttributePass::kHref, AttributePass::kSrc, AttributePass::kBackground, AttributePass::kContent,
                     AttributePass::kAction, AttributePass::kStyle});
}
BENCHMARK(BM_SixAttributePasses)->Unit(benchmark::kMillisecond);

// The six passes as the build runs them over a page, each over the result of the one
// before; every value is left as it is.
void BM_PageScan(benchmark::State& bench) {
  const Input& page = Page();
  QuietBuild build;
  ScanCheckPoint check_point = [&] { return build.state.CheckPoint(); };
  HandlerForPass handler_for = [](AttributePass) -> ValueHandler { return ResolveNothing; };
  for (auto _ : bench) {
    std::string text = page.text;
    if (!RunAttributePasses(text, kAttributePasses, handler_for, check_point)) {
      bench.SkipWithError("a check point stopped the scan");
      return;
    }
    benchmark::DoNotOptimize(text.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(page.text.size()));
  bench.SetLabel(page.origin);
}
BENCHMARK(BM_PageScan)->Unit(benchmark::kMillisecond);

// One pass at a time, to see which one costs most.
void BM_AttributePass(benchmark::State& bench) {
  AttributePass pass = kAttributePasses[bench.range(0)];
  ScanPasses(bench, {pass});
  bench.SetLabel(std::string(AttributeName(pass)) + ", " + Page().origin);
}
BENCHMARK(BM_AttributePass)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_RewriteStylesheet(benchmark::State& bench) {
  const Input& css = Stylesheet();
  QuietBuild build;
  StyleUrlResolver unchanged = [](const std::string& value) { return value; };
  for (auto _ : bench) {
    std::string rewritten = RewriteStylesheet(css.text, unchanged, &build.host);
    benchmark::DoNotOptimize(rewritten.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(css.text.size()));
  bench.SetLabel(css.origin);
}
BENCHMARK(BM_RewriteStylesheet)->Unit(benchmark::kMillisecond);

void BM_ScrambleText(benchmark::State& bench) {
  const std::string& rows = DirectoryRows();
  for (auto _ : bench) {
    std::string scrambled = ScrambleText(rows, kScrambleKey);
    benchmark::DoNotOptimize(scrambled.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(rows.size()));
  bench.SetLabel("directory rows");
}
BENCHMARK(BM_ScrambleText)->Unit(benchmark::kMicrosecond);

// Packing with the stop test the build passes. PackBytes compresses a content of up to
// kLargestWholePack bytes in one call (libdeflate); WriteEntryArchive packs piece by piece
// with zlib's streaming deflate, as files streamed because of their size are packed. The
// two run over the same contents, side by side.
enum class Packer { kLibdeflate, kZlib };

std::string Pack(Packer packer, const std::string& content, const std::function<bool()>& should_stop) {
  if (packer == Packer::kLibdeflate) return PackBytes(content, 1700000000, should_stop);
  size_t position = 0;
  PieceSource next_piece = [&]() {
    std::string_view piece = std::string_view(content).substr(position, 1 << 20);
    position += piece.size();
    return piece;
  };
  MemoryArchiveSink sink;
  WriteEntryArchive(next_piece, sink, 1700000000, should_stop);
  return std::move(sink.archive);
}

void PackEntry(benchmark::State& bench, Packer packer, const std::string& content, const std::string& origin) {
  QuietBuild build;
  auto should_stop = [&] { return build.state.CheckPoint(); };
  size_t archive_size = 0;
  for (auto _ : bench) {
    std::string archive = Pack(packer, content, should_stop);
    archive_size = archive.size();
    benchmark::DoNotOptimize(archive.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(content.size()));
  bench.counters["ratio"] = static_cast<double>(archive_size) / static_cast<double>(content.size());
  bench.SetLabel(origin);
}

void BM_PackPage(benchmark::State& bench, Packer packer) { PackEntry(bench, packer, Page().text, Page().origin); }
BENCHMARK_CAPTURE(BM_PackPage, libdeflate, Packer::kLibdeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackPage, zlib, Packer::kZlib)->Unit(benchmark::kMillisecond);

// Random bytes of the largest size packed in one call.
void BM_PackIncompressible(benchmark::State& bench, Packer packer) {
  PackEntry(bench, packer, RandomBytes(), "random bytes");
}
BENCHMARK_CAPTURE(BM_PackIncompressible, libdeflate, Packer::kLibdeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackIncompressible, zlib, Packer::kZlib)->Unit(benchmark::kMillisecond);

// An output to search: the Python documentation packed as `tvx build --web-links` packs
// it with JavaScript and SVG files admitted, else the sample site. Built once, into a
// temporary folder removed at exit.
struct SearchOutput {
  std::string path;
  std::string origin;
  size_t pages = 0;
  uint64_t page_bytes = 0;  // the pages' contents, summed

  SearchOutput() {
    char folder_template[] = "/tmp/tavrin-kernels-XXXXXX";
    if (!mkdtemp(folder_template)) return;
    folder_ = folder_template;
    const bool python = fs::exists(kPythonDocs / "index.html");
    origin = python ? "Python 3.11 docs" : "sample site";
    ProjectSettings settings;
    ResetProject(settings, ResetContext{{2026, 1, 1}, 0, "/nonexistent/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.BatchMode = true;
    settings.Projekt.Startdatei = (python ? kPythonDocs / "index.html" : kSampleSite / "index.htm").string();
    settings.Projekt.Ausgabedatei = (folder_ / "search.tvx").string();
    settings.Projekt.Dateitypen = python ? "1JS/1SVG" : "1WAV/1MID/1TXT";
    SilentHost host;
    BuildState state(settings, host);
    state.WebLinks = python;
    if (!RunBuild(state).complete()) return;
    path = settings.Projekt.Ausgabedatei;
    OutputReader reader;
    if (!reader.Open(path)) return;
    for (const OutputEntry& entry : reader.Entries()) {
      if (entry.number < 3 || !IsHtmlFile(entry.name)) continue;
      if (std::optional<EntryArchiveInfo> info = reader.ReadEntryInfo(entry.number)) {
        ++pages;
        page_bytes += info->content_size;
      }
    }
  }
  ~SearchOutput() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

 private:
  fs::path folder_;
};

const SearchOutput& OutputToSearch() {
  static const SearchOutput output;
  return output;
}

// Building the whole index, on as many threads as the argument says (0: the default).
void BM_SearchIndexBuild(benchmark::State& bench) {
  const SearchOutput& output = OutputToSearch();
  if (output.path.empty()) {
    bench.SkipWithError("the output to search could not be built");
    return;
  }
  const unsigned threads = bench.range(0) ? static_cast<unsigned>(bench.range(0)) : SearchIndex::DefaultIndexThreads();
  SearchIndexStats stats;
  for (auto _ : bench) {
    SearchIndex index(output.path, threads);
    if (!index.Build()) {
      bench.SkipWithError(index.errorString().c_str());
      return;
    }
    stats = index.Stats();
  }
  // Page bytes per second, and the size of what the index keeps.
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * output.page_bytes));
  bench.counters["index_KiB"] = static_cast<double>(stats.bytes) / 1024;
  bench.counters["words"] = static_cast<double>(stats.words);
  bench.counters["postings"] = static_cast<double>(stats.postings);
  bench.SetLabel(output.origin + ", " + std::to_string(output.pages) + " pages, " + std::to_string(threads) +
                 " threads");
}
BENCHMARK(BM_SearchIndexBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::vector<std::string> kQueries = {"socket", "pack", "a", "asyncio event loop", "\"regular expression\"",
                                           "zzzq"};

// What the reader does on the first search: build the index, then answer with 20 hits.
void BM_SearchFirstQuery(benchmark::State& bench) {
  const SearchOutput& output = OutputToSearch();
  if (output.path.empty()) {
    bench.SkipWithError("the output to search could not be built");
    return;
  }
  for (auto _ : bench) {
    SearchIndex index(output.path);
    std::vector<SearchHit> hits = index.Search(kQueries[0], 20);
    benchmark::DoNotOptimize(hits.data());
  }
  bench.SetLabel(output.origin + ", \"" + kQueries[0] + "\"");
}
BENCHMARK(BM_SearchFirstQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

// Later searches: 20 hits with their snippets, the index built once.
void BM_SearchQuery(benchmark::State& bench) {
  const SearchOutput& output = OutputToSearch();
  static SearchIndex index(output.path);
  if (output.path.empty() || !index.Build()) {
    bench.SkipWithError("the output to search could not be indexed");
    return;
  }
  const std::string& query = kQueries[static_cast<size_t>(bench.range(0))];
  size_t hits = 0;
  for (auto _ : bench) {
    std::vector<SearchHit> found = index.Search(query, 20);
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  bench.SetLabel(output.origin + ", " + query + ": " + std::to_string(hits) + " hits");
}
BENCHMARK(BM_SearchQuery)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// An output of one 4 MB page of distinct twelve-letter words: random ones, or words made
// to collide in the low 20 bits of the word table's former hash (FNV-1a), which took
// the page's first search from a fraction of a second to minutes.
struct OnePageOutput {
  std::string path;
  size_t words = 0;

  explicit OnePageOutput(bool colliding) {
    char folder_template[] = "/tmp/tavrin-kernels-XXXXXX";
    if (!mkdtemp(folder_template)) return;
    folder_ = folder_template;
    constexpr size_t kPageSize = 4'000'000, kWordCount = kPageSize / 13;  // twelve letters and a space
    const std::vector<std::string> list =
        colliding ? test::WordsCollidingInLowBits(kWordCount, 20, 7) : test::RandomWords(kWordCount, 7);
    std::ofstream page(folder_ / "index.htm", std::ios::binary);
    page << "<html><body><p>";
    for (const std::string& word : list) page << word << ' ';
    page << "</p></body></html>";
    page.close();
    ProjectSettings settings;
    ResetProject(settings, ResetContext{{2026, 1, 1}, 0, "/nonexistent/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.BatchMode = true;
    settings.Projekt.Startdatei = (folder_ / "index.htm").string();
    settings.Projekt.Ausgabedatei = (folder_ / "page.tvx").string();
    SilentHost host;
    BuildState state(settings, host);
    if (!page || !RunBuild(state).complete()) return;
    path = settings.Projekt.Ausgabedatei;
    words = list.size();
  }
  ~OnePageOutput() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

 private:
  fs::path folder_;
};

// The index of one 4 MB page and the first search in it: argument 0 for random words,
// 1 for colliding ones. The two should take about as long.
void BM_SearchOnePage(benchmark::State& bench) {
  const bool colliding = bench.range(0) != 0;
  static const OnePageOutput random_page(false), colliding_page(true);
  const OnePageOutput& output = colliding ? colliding_page : random_page;
  if (output.path.empty()) {
    bench.SkipWithError("the output of one page could not be built");
    return;
  }
  size_t words = 0;
  for (auto _ : bench) {
    SearchIndex index(output.path, 1);
    std::vector<SearchHit> hits = index.Search("zzzq", 20);
    benchmark::DoNotOptimize(hits.data());
    words = index.Stats().words;
  }
  bench.SetLabel(std::string(colliding ? "colliding" : "random") + " words, " + std::to_string(words) + " of them");
}
BENCHMARK(BM_SearchOnePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
