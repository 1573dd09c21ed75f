/*
 * Decodes the escapes found in page text: %XX escapes, numeric references and Latin-1 entity
 * names, each turned into a single byte. It also widens Latin-1 bytes to UTF-8 and checks that
 * bytes form UTF-8 sequences. NumericReferenceAt and the entity-name table serve DecodeEntities;
 * HexValue serves DecodePercent.
 */
#include "platform/text_decoding.h"

#include <array>

#include "platform/text.h"

namespace tavrin {

namespace {

// -1 marks a character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The HTML 4.01 names of the Latin-1 characters 160 to 255, in code order.
constexpr std::array<std::string_view, 96> kLatin1EntityNames = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// A numeric reference "&#" + 1..7 digits + ";" at `p`: its length, and its value in
// `value`; 0 when there is none.
size_t NumericReferenceAt(std::string_view text, size_t p, int& value) {
  if (text.compare(p, 2, "&#") != 0) return 0;
  size_t digits = 0;
  value = 0;
  // At most seven digits, so the value stays below 10,000,000 and fits in an int.
  while (digits < 7 && p + 2 + digits < text.size() && text[p + 2 + digits] >= '0' && text[p + 2 + digits] <= '9') {
    value = value * 10 + (text[p + 2 + digits] - '0');
    ++digits;
  }
  // The digits must be followed at once by ";": "&#65;" has 2 digits and gives length 5.
  if (digits == 0 || p + 2 + digits >= text.size() || text[p + 2 + digits] != ';') return 0;
  return digits + 3;
}

}  // namespace

std::string DecodePercent(std::string_view text) {
  // Each search starts again at the beginning of the text, but everything before the
  // last decoded character is free of "%", so the scan can go on from there: the
  // decoded prefix lives in `out`, the undecoded rest starts at `j`.
  std::string out;
  out.reserve(text.size());
  size_t j = 0;
  // Trace of "a%2541": "%25" decodes to "%", giving "a%"; that "%" then takes "41" and becomes
  // "A", so the result is "aA".
  while (true) {
    // A "%" just decoded takes the next two undecoded characters of `text` as its hex digits.
    bool percent_in_out = !out.empty() && out.back() == '%';
    size_t following;  // index in `text` of the first of the two characters after "%"
    if (percent_in_out) {
      following = j;
    } else {
      size_t k = text.find('%', j);
      if (k == std::string_view::npos) break;
      out.append(text.substr(j, k - j));
      j = k;
      following = j + 1;
    }
    size_t position = percent_in_out ? out.size() - 1 : out.size();
    // Position 0 means the "%" is the first character, where decoding stops: "%41" comes back
    // unchanged.
    if (position == 0 || following + 2 > text.size()) break;
    int high = HexValue(text[following]);
    int low = HexValue(text[following + 1]);
    // On failure a decoded "%" stays in `out`, and j already points past its source, so the rest
    // is copied as written.
    if (high < 0 || low < 0) break;
    if (percent_in_out) out.pop_back();
    out += static_cast<char>(high * 16 + low);
    j = following + 2;
  }
  // The text after the last escape, or after the point where decoding stopped, is copied
  // unchanged.
  out.append(text.substr(j));
  return out;
}

std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t p = 0;
  while (p < text.size()) {
    int value = 0;
    if (size_t length = NumericReferenceAt(text, p, value)) {
      // Other values fall through to the copy below, so the reference stays as written.
      if (value == 9 || value == 10 || (value >= 32 && value <= 255)) {
        out += static_cast<char>(value);
        p += length;
        continue;
      }
    } else if (text[p] == '&') {
      // Looks for ";" only within the 12 characters after "&".
      size_t semicolon = text.substr(p + 1, 12).find(';');
      if (semicolon != std::string_view::npos) {
        std::string_view name = text.substr(p + 1, semicolon);
        for (size_t k = 0; k < kLatin1EntityNames.size(); ++k) {
          if (kLatin1EntityNames[k] == name) {
            // Index k stands for code 160 + k: "nbsp" (k 0) gives 160 and "yuml" (k 95) gives 255.
            out += static_cast<char>(160 + k);
            // Skips "&", the name and ";".
            p += name.size() + 2;
            goto next;
          }
        }
      }
    }
    // Otherwise one byte is copied and the scan goes on from the next byte, so "&amp;" stays as
    // written.
    out += text[p++];
  next:;
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Each byte of 0x80 and above becomes two bytes: 0xE9 gives 0xC3 followed by 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// The lead byte fixes how many continuation bytes follow (0 to 3), and each of them must have the
// form 10xxxxxx. Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are rejected.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t extra;
    if (byte < 0x80) {
      extra = 0;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      extra = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // A sequence that runs past the end of the text is invalid.
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace tavrin
