// Fitting a file path into a progress panel: "..." takes the place of the middle of
// its folder part, and the file's name is never shortened.
#pragma once

#include <QFontMetrics>
#include <QString>

#include <functional>

namespace tavrin {

// `path` unchanged when `width_of(path)` is at most `max_width`. Otherwise the first
// and the last characters of its folder part (up to and including the last '/' or
// '\'), each side at most half of what the name and "..." leave of `max_width` but at
// least 35, around "...", then the name. A very long name may still overflow.
QString ShortenPath(const QString& path, int max_width, const std::function<int(const QString&)>& width_of);

// The same, measured in pixels with `metrics`.
QString ShortenPath(const QString& path, int max_width, const QFontMetrics& metrics);

}  // namespace tavrin
