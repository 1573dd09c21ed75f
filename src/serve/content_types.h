// The Content-Type the document server sends for a file, by its name's extension.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Pages (every name IsHtmlFile takes) are "text/html" without a charset, so that the
// page's own meta tag names it, as in the reader; stylesheets and scripts are text;
// pictures, sounds, videos, fonts and documents have their usual types; anything
// else is "application/octet-stream", which a browser offers to save.
std::string ContentTypeOf(std::string_view name);

}  // namespace tavrin
