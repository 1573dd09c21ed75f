/*
 * Shortens a path for display by keeping the head and tail of its folder part around "..." and the
 * whole file name, measured with a caller-given width function or with font metrics.
 */
#include "app/path_elision.h"

#include <algorithm>

namespace tavrin {

QString ShortenPath(const QString& path, int max_width, const std::function<int(const QString&)>& width_of) {
  if (width_of(path) <= max_width) return path;
  qsizetype name_start = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
  QString folder = path.left(name_start);
  QString name = path.mid(name_start);
  // Each side's budget is at least 35. With max_width 200 and "..." plus the name measuring 180,
  // each side still gets 35 rather than 10.
  int half = std::max(35, (max_width - width_of(QStringLiteral("...") + name)) / 2);

  qsizetype head = 0;
  while (head < folder.size() && width_of(folder.left(head + 1)) <= half) ++head;
  QString rest = folder.mid(head);
  qsizetype tail = 0;
  while (tail < rest.size() && width_of(rest.right(tail + 1)) <= half) ++tail;
  return path.left(head) + QStringLiteral("...") + folder.right(tail) + name;
}

QString ShortenPath(const QString& path, int max_width, const QFontMetrics& metrics) {
  return ShortenPath(path, max_width, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

}  // namespace tavrin
