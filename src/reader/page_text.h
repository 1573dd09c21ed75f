// The text a reader sees of a packed page, for the full-text search: what lies between
// the tags, without comments and without the contents of <script>, <style> and
// <noscript>, with character references decoded, in UTF-8.
//
// References: &amp; &lt; &gt; &quot; &apos;, the Latin-1 names, a few typographic names
// (&mdash; &hellip; &euro; ...) and numeric ones (&#233; &#xE9;, the codes 128 to 159
// as Windows-1252). A named reference it does not know reads as a space, so that
// "&rarr;" never becomes a word; an "&" that starts no reference stays as written.
//
// Packed pages are byte strings in whatever encoding their author used. A page whose
// text is well-formed UTF-8 is read as UTF-8; a page whose text is not is read as
// Latin-1 (the codes 0x80 to 0x9F as Windows-1252, as browsers do) and converted,
// unless its well-formed UTF-8 characters outnumber the stray bytes: then it is UTF-8
// with a few damaged characters, which become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

struct PageText {
  // The page's <title> (not one inside an <svg>), else its first heading (<h1> to
  // <h6>); empty when it has neither. Runs of white space are one space, none at
  // either end.
  std::string title;
  // The visible text. Tags separate words, except the inline ones that may split a
  // word (<b>Haupt</b>bahnhof); runs of white space, no-break spaces included, are one
  // space.
  std::string text;
};

PageText ExtractPageText(std::string_view html);

}  // namespace tavrin
