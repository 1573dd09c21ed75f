/*
 * Maps a page's include commands to text: dates and times from a given moment and locale, and the
 * expiry date from the output options. IncludeTextNow binds this to the current time and the
 * system locale at each call.
 */
#include "preview/include_values.h"

#include <QRegularExpression>

namespace tavrin {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

// The locale's long time format without its time zone, which a page's clock line
// does not want.
QString LongTimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  // Takes the time-zone field ("t" runs) out together with the spaces around it: "HH:mm:ss t"
  // becomes "HH:mm:ss".
  format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
  return format.trimmed();
}

// The locale's short date pattern, or the program's own "dd.MM.yyyy" when it has none.
QString ShortDate(const QLocale& locale, QDate date) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  // Fallback for a locale with no short date pattern.
  if (format.isEmpty()) format = QStringLiteral("dd.MM.yyyy");
  return locale.toString(date, format);
}

}  // namespace

std::optional<std::string> IncludeValue(std::string_view command, const QDateTime& now, const QLocale& locale,
                                        const TAusgabeOptionen& options) {
  const QDate today = now.date();
  const QTime time = now.time();
  if (command == "date") return Utf8(ShortDate(locale, today));
  if (command == "datelong") return Utf8(locale.toString(today, QLocale::LongFormat));
  if (command == "time") return Utf8(locale.toString(time, LongTimeFormat(locale)));
  if (command == "year") return Utf8(locale.toString(today, QStringLiteral("yyyy")));
  // Numbers carry no leading zero: March gives "3", and the same holds for day, hour, minute and
  // second.
  if (command == "month") return std::to_string(today.month());
  if (command == "monthlong") return Utf8(locale.monthName(today.month(), QLocale::LongFormat));
  if (command == "day") return std::to_string(today.day());
  // dayOfWeek gives 1 for Monday through 7 for Sunday, the numbering dayName takes.
  if (command == "daylong") return Utf8(locale.dayName(today.dayOfWeek(), QLocale::LongFormat));
  if (command == "hour") return std::to_string(time.hour());
  if (command == "minute") return std::to_string(time.minute());
  if (command == "second") return std::to_string(time.second());
  if (command == "expirydate") {
    // The options decide whether there is an expiry date; this only supplies the short-date
    // formatting for its year, month and day.
    return ExpiryDateText(options,
                          [&](Date date) { return Utf8(ShortDate(locale, QDate(date.year, date.month, date.day))); });
  }
  // An unknown command gives nothing, which tells the caller the command is not one of these.
  return std::nullopt;
}

IncludeText IncludeTextNow(const ProjectSettings& settings) {
  // Captures `settings` by reference, so each call reads the output options, the clock and the
  // system locale as they are at that moment.
  return [&settings](std::string_view command) {
    return IncludeValue(command, QDateTime::currentDateTime(), QLocale::system(), settings.Ausgabe);
  };
}

}  // namespace tavrin
