/*
 * Tests SearchIndex end to end against outputs packed by the real build. The fixture writes pages
 * under site/, runs RunBuild and checks where each page landed, so a hit's entry number maps back
 * to a file name. The cases cover which words match, case folding across UTF-8 and Latin-1 pages,
 * and text hidden in markup or written as references. They also cover titles, ranking, snippets,
 * phrases, thread counts, and background builds with cancel and restart. Damaged, oversized or
 * non-output files are shown to end up as problems or a failed state.
 */
#include "reader/search_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "format/output_reader.h"
#include "pack/build_driver.h"
#include "platform/text.h"
#include "platform/text_decoding.h"
#include "project/settings.h"
#include "reader/entry_limits.h"
#include "support/output_encoder.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace tavrin {
namespace {

// A page of the site: its file name and its content.
using SitePage = std::pair<std::string, std::string>;

class SearchIndexTest : public ::testing::Test {
 protected:
  SearchIndexTest() : host(dir / "prog/") {
    // The program directory must exist before the project is reset onto it. The output settings
    // below make each Pack write to out.tvx in the temporary directory.
    std::filesystem::create_directories(dir / "prog");
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }

  // Packs the pages with the real build: the first is the start page, and links to all
  // the others, so that page i becomes entry 3 + i. Gives the output's path.
  std::string Pack(const std::vector<SitePage>& pages) {
    // names is rebuilt on each Pack, so Names and NameSet refer only to the latest packing.
    names.clear();
    std::string start = pages.at(0).second;
    // The links are appended in page order, which is the order the entry check below expects the
    // pages in.
    for (size_t i = 1; i < pages.size(); ++i) start += "<a href=\"" + pages[i].first + "\"></a>";
    for (size_t i = 0; i < pages.size(); ++i) {
      dir.Write("site/" + pages[i].first, i == 0 ? start : pages[i].second);
      names.push_back(pages[i].first);
    }
    settings.Projekt.Startdatei = dir / ("site/" + pages[0].first);
    BuildState state(settings, host);
    // On failure the message shows the first host error, if there is one.
    EXPECT_TRUE(RunBuild(state).complete()) << (host.errors.empty() ? "" : host.errors.front());
    OutputReader reader;
    EXPECT_TRUE(reader.Open(settings.Projekt.Ausgabedatei));
    for (size_t i = 0; i < pages.size(); ++i) {
      // Entries() counts from zero while entry numbers count from one, so index 2 + i is entry 3 +
      // i. Page names are compared upper-cased.
      EXPECT_EQ(reader.Entries().at(2 + i).name, AsciiUpper(pages[i].first)) << "the pages are not where expected";
    }
    return settings.Projekt.Ausgabedatei;
  }

  // Flips a byte inside the deflated data of entry 4 (the second page packed), so that
  // its archive no longer matches its check value.
  static void DamageFourthEntry(const std::string& output) {
    int64_t offset = 0;
    {
      // The reader lives in its own block, so it is destroyed before the file is opened for
      // writing.
      OutputReader reader;
      ASSERT_TRUE(reader.Open(output));
      // Index 3 is entry 4, the second page. 40 bytes past the start of its record is taken to
      // fall inside its deflated data.
      offset = reader.Entries().at(3).offset + 40;
    }
    std::fstream file(output, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(offset);
    // XOR with a nonzero value always changes the byte, so the damage is certain.
    const char byte = static_cast<char>(file.get() ^ 0x55);
    file.seekp(offset);
    file.put(byte);
  }

  // The file names of the hits' pages, in the hits' order.
  std::vector<std::string> Names(const std::vector<SearchHit>& hits) const {
    std::vector<std::string> found;
    for (const SearchHit& hit : hits)
      found.push_back(hit.entry >= 3 ? names.at(hit.entry - 3) : "entry " + std::to_string(hit.entry));
    return found;
  }
  std::set<std::string> NameSet(const std::vector<SearchHit>& hits) const {
    const std::vector<std::string> found = Names(hits);
    return {found.begin(), found.end()};
  }

  test::TempDir dir;
  ProjectSettings settings;
  test::TestHost host;
  std::vector<std::string> names;  // of the packed pages, by entry number less 3
};

struct QueryCase {
  const char* query;
  std::set<std::string> pages;
};

TEST_F(SearchIndexTest, EveryQueryWordMustBeginAWordOfThePage) {
  SearchIndex index(Pack({{"index.htm", "<p>Start</p>"},
                          {"a.htm", "<p>Packing list for the trip</p>"},
                          {"b.htm", "<p>Pack animals: mules and donkeys</p>"},
                          {"c.htm", "<p>A list of mules</p>"}}));
  // A query word matches a page word that it begins, ignoring case. So "pac" finds Packing and
  // Pack, while "packs" and "ack" find nothing. Every query word must be found on the same page,
  // in any order: no page has all of "mules list pack". Extra spaces are ignored.
  const QueryCase cases[] = {
      {"pack", {"a.htm", "b.htm"}},
      {"PAC", {"a.htm", "b.htm"}},
      {"packing", {"a.htm"}},
      {"packs", {}},
      {"ack", {}},  // inside a word, not at its start
      {"pack mules", {"b.htm"}},
      {"list mule", {"c.htm"}},
      {"mules list pack", {}},
      {"start", {"index.htm"}},
      {"  list   trip  ", {"a.htm"}},
  };
  // The limit of 10 is above the page count, so every hit is returned.
  for (const QueryCase& c : cases) EXPECT_EQ(NameSet(index.Search(c.query, 10)), c.pages) << c.query;
  // No Build call precedes the searches, yet the state is kReady afterwards, so Search builds the
  // index when it is needed.
  EXPECT_EQ(index.state(), SearchIndex::State::kReady);
  EXPECT_TRUE(index.problems().empty());
}

TEST_F(SearchIndexTest, LetterCaseIsFoldedInUtf8AndLatin1Pages) {
  SearchIndex index(Pack({{"index.htm",
                           "<meta charset=utf-8><p>Gr\xC3\xBC\xC3\x9F"
                           "e aus M\xC3\x9CNCHEN, \xC3\x84rger</p>"},
                          {"latin.htm",
                           "<p>Gr\xFC\xDF"
                           "e aus M\xFCnchen, \xD6sterreich</p>"},
                          {"plain.htm", "<p>Muenchen ARGER</p>"}}));
  // Queries in UTF-8 or Latin-1 find the word in pages of either encoding, with case folded beyond
  // ASCII. A letter with a mark stays apart from the bare letter, so the ASCII spellings find only
  // plain.htm.
  const QueryCase cases[] = {
      {"m\xC3\xBCnchen", {"index.htm", "latin.htm"}},
      {"M\xC3\x9CNCHEN", {"index.htm", "latin.htm"}},
      {"m\xFCnchen", {"index.htm", "latin.htm"}},  // a Latin-1 query
      {"gr\xC3\xBC\xC3\x9F"
       "e",
       {"index.htm", "latin.htm"}},
      {"\xC3\xA4rger", {"index.htm"}},
      {"\xC3\xB6sterreich", {"latin.htm"}},
      {"arger", {"plain.htm"}},  // "Ä" is not "A"
      {"muenchen", {"plain.htm"}},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(NameSet(index.Search(c.query, 10)), c.pages) << c.query;
  const std::vector<SearchHit> hits = index.Search("sterreich", 10);
  // A non-ASCII letter is part of the word, so the word's tail is no word of its own.
  EXPECT_TRUE(hits.empty()) << "\xC3\x96 is a letter, so \"sterreich\" is not a word of its own";
  const std::vector<SearchHit> latin = index.Search("\xC3\xB6sterreich", 10);
  ASSERT_EQ(latin.size(), 1u);
  // The snippet from the Latin-1 page comes out as UTF-8.
  EXPECT_TRUE(IsValidUtf8(latin[0].snippet));
  EXPECT_NE(latin[0].snippet.find("M\xC3\xBCnchen, \xC3\x96sterreich"), std::string::npos) << latin[0].snippet;
}

TEST_F(SearchIndexTest, MarkupScriptsStylesAndCommentsAreNotText) {
  SearchIndex index(Pack({{"index.htm",
                           "<html><head><title>Page</title><style>.stylerule { color: red }</style>"
                           "<script>var scriptvar = '<p>scripttext</p>';</script></head>"
                           "<body class=\"attrvalue\"><!-- commenttext --><img alt=\"alttext\" src=\"x.gif\">"
                           "<p>before</p><script>var x = 1</script><p>after</p><noscript>noscripttext</noscript>"
                           "<p>visible</p></body></html>"}}));
  // Tag names, attributes, style and script content (even markup inside a script string),
  // comments, alt text and noscript text are never indexed. The title is indexed, as the "page"
  // search below shows.
  for (const char* hidden : {"stylerule", "color", "scriptvar", "scripttext", "attrvalue", "body", "commenttext",
                             "alttext", "gif", "noscripttext", "html", "var"}) {
    EXPECT_TRUE(index.Search(hidden, 10).empty()) << hidden;
  }
  for (const char* shown : {"before", "after", "visible", "page"}) {
    EXPECT_EQ(index.Search(shown, 10).size(), 1u) << shown;
  }
}

TEST_F(SearchIndexTest, CharacterReferencesAreDecoded) {
  SearchIndex index(Pack({{"index.htm",
                           "<p>caf&eacute; &Auml;rger Fish&amp;Chips &#x4E;ordic &#246;l Haupt&shy;bahnhof "
                           "a&mdash;b &#8212; &lt;tag&gt;</p>"}}));
  // References are decoded before words are split. &amp; separates words like punctuation, &shy;
  // joins the two halves into one word, and the reference names and numbers themselves are never
  // indexed.
  const QueryCase cases[] = {
      {"caf\xC3\xA9", {"index.htm"}},
      {"CAF\xC3\x89", {"index.htm"}},
      {"\xC3\xA4rger", {"index.htm"}},
      {"fish chips", {"index.htm"}},
      {"nordic", {"index.htm"}},
      {"\xC3\xB6l", {"index.htm"}},
      {"hauptbahnhof", {"index.htm"}},
      {"tag", {"index.htm"}},
      {"eacute", {}},
      {"mdash", {}},
      {"8212", {}},
      {"amp", {}},
      {"lt", {}},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(NameSet(index.Search(c.query, 10)), c.pages) << c.query;
}

TEST_F(SearchIndexTest, HitsAreTitledByTitleHeadingOrEntryName) {
  SearchIndex index(Pack({{"index.htm", "<title>\n The   Start &amp; More </title><h1>Heading</h1><p>common</p>"},
                          {"heading.htm", "<h2>Second <i>level</i></h2><h1>First</h1><p>common</p>"},
                          {"bare.htm", "<p>common</p>"},
                          {"latin.htm",
                           "<title>\xDC"
                           "bersicht</title><p>common</p>"}}));
  const std::vector<SearchHit> hits = index.Search("common", 10);
  // All four pages tie, so they come in entry order. A title element wins, with its whitespace
  // collapsed and references decoded. Without one, the first heading in the document is used
  // whatever its level, with inline tags dropped. Without either, the entry name is used. A
  // Latin-1 title comes out as UTF-8.
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"index.htm", "heading.htm", "bare.htm", "latin.htm"}));
  EXPECT_EQ(hits[0].title, "The Start & More");
  EXPECT_EQ(hits[1].title, "Second level");
  EXPECT_EQ(hits[2].title, "BARE.HTM");
  EXPECT_EQ(hits[3].title,
            "\xC3\x9C"
            "bersicht");
  EXPECT_EQ(hits[0].entry, 3u);
}

TEST_F(SearchIndexTest, RankedByOccurrencesWithTitlesCountingMore) {
  SearchIndex index(Pack({{"index.htm", "<p>river</p>"},
                          {"three.htm", "<p>river river river</p>"},
                          {"titled.htm", "<title>River walks</title><p>none here</p>"},
                          {"once.htm", "<p>river</p>"},
                          {"nine.htm", "<p>river river river river river river river river river</p>"},
                          {"two.htm", "<p>river, Rivers</p>"}}));
  const std::vector<SearchHit> hits = index.Search("river", 10);
  // Ties keep entry order.
  EXPECT_EQ(Names(hits),
            (std::vector<std::string>{"titled.htm", "nine.htm", "three.htm", "two.htm", "index.htm", "once.htm"}));
  std::vector<uint64_t> scores;
  for (const SearchHit& hit : hits) scores.push_back(hit.score);
  // The score counts occurrences, with "Rivers" counting for "river". One title occurrence adds
  // kTitleWeight, which must exceed nine body occurrences for titled.htm to lead.
  EXPECT_EQ(scores, (std::vector<uint64_t>{kTitleWeight, 9, 3, 2, 1, 1}));
  // Each query word adds its own occurrences.
  EXPECT_EQ(index.Search("river walks", 10).at(0).score, 2 * kTitleWeight);
  // The limit keeps the top hits after ranking.
  EXPECT_EQ(Names(index.Search("river", 2)), (std::vector<std::string>{"titled.htm", "nine.htm"}));
}

TEST_F(SearchIndexTest, SnippetsShowTheFirstMatch) {
  std::string filler;
  // The filler puts the first match far from both ends of the text, so both ends must be cut.
  for (int i = 0; i < 5000; ++i) filler += "<p>filler words " + std::to_string(i) + "</p>\n";  // well over 32 KiB
  SearchIndex index(Pack({{"index.htm", "<title>Mountain guide</title><p>Short page about the Needle.</p>"},
                          {"long.htm", "<p>Opening words.</p>" + filler + "<p>The rare edelweiss grows here. " +
                                           filler + " Edelweiss again.</p>"}}));
  std::vector<SearchHit> hits = index.Search("edelweiss", 10);
  ASSERT_EQ(hits.size(), 1u);
  const SearchHit& hit = hits[0];
  // A snippet cut away from the text's start and its end carries the same marker at each end.
  EXPECT_TRUE(hit.snippet.starts_with("\xE2\x80\xA6")) << hit.snippet;
  EXPECT_TRUE(hit.snippet.ends_with("\xE2\x80\xA6")) << hit.snippet;
  EXPECT_NE(hit.snippet.find("The rare edelweiss grows here."), std::string::npos) << hit.snippet;
  // match_offset and match_size are byte positions within the snippet, not within the page.
  EXPECT_EQ(hit.snippet.substr(hit.match_offset, hit.match_size), "edelweiss");
  EXPECT_LT(hit.snippet.size(), 200u);

  hits = index.Search("needle", 10);
  ASSERT_EQ(hits.size(), 1u);
  // A text this short is shown whole, with no markers.
  EXPECT_EQ(hits[0].snippet, "Short page about the Needle.");
  EXPECT_EQ(hits[0].snippet.substr(hits[0].match_offset, hits[0].match_size), "Needle");

  hits = index.Search("mountain", 10);  // only in the title: the text's beginning, nothing marked
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].snippet, "Short page about the Needle.");
  EXPECT_EQ(hits[0].match_size, 0u);
}

TEST_F(SearchIndexTest, PhrasesMustStandInARow) {
  std::string filler;
  for (int i = 0; i < 5000; ++i) filler += "<p>filler red then apple " + std::to_string(i) + " end</p>\n";
  SearchIndex index(Pack({{"index.htm", "<p>A red apple a day.</p>"},
                          {"apart.htm", "<p>Red wine and an apple.</p>"},
                          {"late.htm", "<p>Red, then apple.</p>" + filler + "<p>Late red apples.</p>"},
                          {"titled.htm", "<title>Red apple pie</title><p>red, and apple</p>"},
                          {"path.htm", "<p>Use os.path and path.os.</p>"},
                          {"other.htm", "<p>Use os and the path.</p>"}}));
  // A quoted phrase needs its words adjacent and in order, each matching as a prefix, so "RED APP"
  // matches. In late.htm the adjacent pair stands only after the filler, so the whole text is
  // scanned. Unquoted words may stand apart. A word joined by punctuation, like os.path, becomes a
  // phrase, so it does not find other.htm.
  const QueryCase cases[] = {
      {"\"red apple\"", {"index.htm", "late.htm", "titled.htm"}},
      {"\"RED APP\"", {"index.htm", "late.htm", "titled.htm"}},
      {"\"apple red\"", {}},
      {"red apple", {"index.htm", "apart.htm", "late.htm", "titled.htm"}},
      {"os.path", {"path.htm"}},
      {"\"os path\"", {"path.htm"}},
      {"os path", {"path.htm", "other.htm"}},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(NameSet(index.Search(c.query, 10)), c.pages) << c.query;
  const std::vector<SearchHit> late = index.Search("\"late red\"", 10);
  ASSERT_EQ(late.size(), 1u);
  // The marked match spans both words and what stands between them, in the page's own case.
  EXPECT_EQ(late[0].snippet.substr(late[0].match_offset, late[0].match_size), "Late red");
  // Phrases that do not stand in a row do not take places from those that do.
  EXPECT_EQ(Names(index.Search("\"red apple\"", 1)), std::vector<std::string>{"late.htm"});
}

TEST_F(SearchIndexTest, QueriesWithoutWordsOrHitsGiveNothing) {
  SearchIndex index(Pack({{"index.htm", "<p>Some text -- with dashes</p>"}}));
  // Queries with no word characters, or with a word that no page has, give no hits.
  for (const char* query : {"", "   ", "--", "\"\"", "&", "zebra", "text zebra"}) {
    EXPECT_TRUE(index.Search(query, 10).empty()) << query;
  }
  // A limit of zero gives nothing, even when the word is present.
  EXPECT_TRUE(index.Search("text", 0).empty());
  EXPECT_EQ(index.Search("text", 1).size(), 1u);
}

TEST_F(SearchIndexTest, OnlyPagesFromEntryThreeOnAreSearched) {
  dir.Write("prog/expirationmessage.html", "<p>expiredword</p>");
  dir.Write("site/notes.txt", "textfileword");
  dir.Write("site/style.css", "p { font-family: cssword }");
  // The text file is linked and allowed by the file types setting, and the stylesheet is linked
  // too. Neither gives a hit, and neither does the program directory's message page, so the stats
  // count one page.
  settings.Projekt.Dateitypen = "1TXT";
  SearchIndex index(Pack({{"index.htm", "<link rel=stylesheet href=style.css><a href=notes.txt>notes</a>"}}));
  // "notes" is the link text on the start page, so it is found there.
  EXPECT_TRUE(index.Search("notes", 10).size() == 1);
  for (const char* query : {"expiredword", "textfileword", "cssword"})
    EXPECT_TRUE(index.Search(query, 10).empty()) << query;
  EXPECT_EQ(index.Stats().pages, 1u);
}

TEST_F(SearchIndexTest, ThreadsDoNotChangeTheAnswers) {
  std::vector<SitePage> pages = {{"index.htm", "<p>alpha beta</p>"}};
  for (int i = 0; i < 12; ++i) {
    std::string text = "<title>Page " + std::to_string(i) + "</title><p>";
    // Page i holds i + 1 words cycling through alpha, beta and gamma, each followed by its number,
    // so counts and ranks differ from page to page.
    for (int k = 0; k <= i; ++k)
      text += (k % 3 == 0 ? "alpha " : k % 3 == 1 ? "beta " : "gamma ") + std::to_string(k) + " ";
    pages.emplace_back("p" + std::to_string(i) + ".htm", text + "</p>");
  }
  const std::string output = Pack(pages);
  // The same output is indexed with one thread and with three, and the hits, scores, snippets and
  // the word and posting counts must agree.
  SearchIndex one(output, 1), several(output, 3);
  for (const char* query : {"alpha", "beta gamma", "page", "1", "\"gamma 5\""}) {
    const std::vector<SearchHit> a = one.Search(query, 20), b = several.Search(query, 20);
    ASSERT_EQ(a.size(), b.size()) << query;
    EXPECT_FALSE(a.empty()) << query;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].entry, b[i].entry) << query;
      EXPECT_EQ(a[i].score, b[i].score) << query;
      EXPECT_EQ(a[i].snippet, b[i].snippet) << query;
    }
  }
  EXPECT_EQ(one.Stats().words, several.Stats().words);
  EXPECT_EQ(one.Stats().postings, several.Stats().postings);
  EXPECT_EQ(several.Stats().pages, 13u);
}

TEST_F(SearchIndexTest, CancelledBackgroundBuildStopsAndCanStartAgain) {
  std::vector<SitePage> pages = {{"index.htm", "<p>first</p>"}};
  for (int i = 0; i < 5; ++i) pages.emplace_back("p" + std::to_string(i) + ".htm", "<p>later</p>");
  SearchIndex index(Pack(pages), 1);
  std::atomic<size_t> pages_read = 0;
  index.SetProgressCallback([&](size_t done, size_t total) {
    pages_read = done;
    EXPECT_EQ(total, 6u);
    // The callback gets the pages done and the total of 6. Cancelling at the first page stops the
    // build there.
    if (done == 1) index.RequestCancel();
  });
  index.StartBuild();
  // Build waits on the background build and returns false because it was cancelled.
  EXPECT_FALSE(index.Build()) << "waits for the build running, which was cancelled";
  EXPECT_EQ(index.state(), SearchIndex::State::kCancelled);
  EXPECT_EQ(pages_read, 1u);
  // A cancelled build keeps none of the pages it read.
  EXPECT_EQ(index.Stats().pages, 0u);

  index.SetProgressCallback(nullptr);
  index.StartBuild();
  // After a fresh StartBuild, Search waits for it and finds all five later pages.
  EXPECT_EQ(index.Search("later", 10).size(), 5u);
  EXPECT_EQ(index.state(), SearchIndex::State::kReady);
  index.CancelBuild();  // nothing to cancel any more
  EXPECT_EQ(index.state(), SearchIndex::State::kReady);
}

TEST_F(SearchIndexTest, SearchesFromSeveralThreadsShareOneBuild) {
  std::vector<SitePage> pages = {{"index.htm", "<p>shared</p>"}};
  for (int i = 0; i < 8; ++i)
    pages.emplace_back("p" + std::to_string(i) + ".htm", "<p>shared words " + std::to_string(i) + "</p>");
  SearchIndex index(Pack(pages), 2);
  std::atomic<size_t> builds_seen = 0;
  index.SetProgressCallback([&](size_t done, size_t total) {
    // done equals total once per finished build, so a count of one shows the four searches shared
    // a single build.
    if (done == total) ++builds_seen;
  });
  std::vector<std::vector<SearchHit>> answers(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < answers.size(); ++t) {
    threads.emplace_back([&, t] { answers[t] = index.Search(t % 2 ? "shared" : "\"shared words\"", 20); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(builds_seen, 1u);
  for (size_t t = 0; t < answers.size(); ++t) {
    // "shared" finds all nine pages. The phrase "shared words" misses the start page, which has
    // only "shared".
    EXPECT_EQ(answers[t].size(), t % 2 ? 9u : 8u);
    EXPECT_EQ(Names(answers[t]), Names(answers[t % 2])) << t;
  }
}

TEST_F(SearchIndexTest, DamagedPageIsLeftOutAndReported) {
  const std::string output = Pack({{"index.htm", "<p>sound page</p>"}, {"bad.htm", "<p>damaged page</p>"}});
  DamageFourthEntry(output);

  SearchIndex index(output);
  // The damaged page gives no hit, but the rest is still indexed. The problem names the entry by
  // number and name.
  EXPECT_EQ(Names(index.Search("page", 10)), std::vector<std::string>{"index.htm"});
  ASSERT_EQ(index.problems().size(), 1u);
  EXPECT_NE(index.problems()[0].find("entry 4 (BAD.HTM)"), std::string::npos) << index.problems()[0];
}

// A page damaged after the index was built has no snippet; each search that finds it
// says so, and the list of problems stays capped however often it is searched.
TEST_F(SearchIndexTest, ProblemsOfRepeatedSearchesStayCapped) {
  const std::string output = Pack({{"index.htm", "<p>sound page</p>"}, {"bad.htm", "<p>damaged page</p>"}});
  SearchIndex index(output);
  // The index is built while the page is sound, so the later damage only breaks reading its
  // snippet.
  ASSERT_TRUE(index.Build());
  DamageFourthEntry(output);

  for (int i = 0; i < 50; ++i) ASSERT_EQ(index.Search("damaged", 10).size(), 1u);
  const std::vector<std::string> problems = index.problems();
  ASSERT_EQ(problems.size(), kMaxListedProblems + 1);
  EXPECT_NE(problems[0].find("No snippet for a hit: entry 4 (BAD.HTM)"), std::string::npos) << problems[0];
  // Fifty searches note fifty problems. kMaxListedProblems of them are listed, and a last line
  // counts the rest, 30 here, so kMaxListedProblems is 20.
  EXPECT_EQ(problems.back(), "\u2026 and 30 more problems");
}

// A page is held whole while it is indexed, so one that records more than kMaxPageSize
// is left out unread: its data are cut short after their start, which reading would
// report instead. A page of exactly kMaxPageSize is indexed.
TEST_F(SearchIndexTest, PagesAboveTheSizeLimitAreLeftOutUnread) {
  const test::DeflatedFill at_limit = test::DeflateFilled("<p>limit page</p>", ' ', kMaxPageSize);
  test::DeflatedFill above = test::DeflateFilled("<p>huge page</p>", ' ', kMaxPageSize + 1);
  above.data.resize(above.data.size() / 2);
  test::TestOutput output;
  // The first two entries are empty, so the pages start at entry 3: LIMIT.HTM is entry 4 and
  // HUGE.HTM is entry 5.
  output.entries = {test::ZippedEntry("", ""),
                    test::ZippedEntry("", ""),
                    test::ZippedEntry("INDEX.HTM", "<p>small page</p>"),
                    {"LIMIT.HTM", test::MakeZip({test::FilledMember(at_limit)}), ""},
                    {"HUGE.HTM", test::MakeZip({test::FilledMember(above)}), ""}};
  SearchIndex index(dir.Write("limits.tvx", output.Encode().bytes));
  std::set<size_t> found;
  for (const SearchHit& hit : index.Search("page", 10)) found.insert(hit.entry);
  EXPECT_EQ(found, (std::set<size_t>{3, 4}));
  ASSERT_EQ(index.problems().size(), 1u);
  // 67108865 is 64 MiB (67108864) plus one, that is kMaxPageSize + 1, and the size it records is
  // reported rather than a read failure.
  EXPECT_NE(index.problems()[0].find("entry 5 (HUGE.HTM) is 67108865 bytes long, more than the 64 MiB a page may have"),
            std::string::npos)
      << index.problems()[0];
}

TEST_F(SearchIndexTest, AFileThatIsNoOutputCannotBeSearched) {
  const std::string path = dir.Write("not-an-output.tvx", "just some text");
  SearchIndex index(path);
  EXPECT_TRUE(index.Search("text", 10).empty());
  // A file that is no output puts the index in kFailed. The error names the path, and Build then
  // returns false as well.
  EXPECT_EQ(index.state(), SearchIndex::State::kFailed);
  EXPECT_NE(index.errorString().find(path), std::string::npos) << index.errorString();
  EXPECT_FALSE(index.Build());
}

}  // namespace
}  // namespace tavrin
