/*
 * Reads and writes the program's per-user choices in an INI file through QSettings: the UI
 * language, two on/off switches, and up to kMaxRecentProjects recent project paths. Every load and
 * save opens the file anew, so no QSettings object outlives a call. Saves end in Flush and return
 * an error text, or nothing on success. Loads go through TextValue, so a missing or list-shaped
 * value counts as absent and falls back to English, to off, or to a skipped recent entry.
 * AddRecentProject keeps the recent list newest first, and ShortenMenuPath and RecentMenuStateFor
 * turn it into menu captions.
 */
#include "app/persisted_settings.h"

#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

#include "i18n/ui_language.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

const QString kLanguageKey = QStringLiteral("Language");
const QString kWebLinksKey = QStringLiteral("WebLinks");
const QString kStartFolderOnlyKey = QStringLiteral("StartFolderOnly");
// What stands for the left-out folders of a menu path: "…" (U+2026), in UTF-8.
constexpr std::string_view kLeftOutFolders = "\u2026";

// Recent keys are plain numbers starting at 1, while the list and the menu slots count from 0.
QString RecentKey(int n) { return QString::number(n); }

QSettings OpenSettings(const std::string& settings_file) {
  return QSettings(QString::fromStdString(settings_file), QSettings::IniFormat);
}

// The text stored under `key`; nothing when the value is missing or is no single text
// (an unquoted comma in a hand-edited file turns a value into a list).
std::optional<std::string> TextValue(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  // A QStringList is refused before the conversion check, so a value split at a comma counts as
  // missing.
  if (!value.isValid() || value.typeId() == QMetaType::QStringList || !value.canConvert<QString>()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

// Writes the pending changes of `settings` to its file and says what went wrong.
std::optional<std::string> Flush(QSettings& settings) {
  settings.sync();
  switch (settings.status()) {
    case QSettings::NoError: return std::nullopt;
    case QSettings::AccessError: return "cannot write the settings file " + settings.fileName().toStdString();
    case QSettings::FormatError:
      return "the settings file " + settings.fileName().toStdString() + " is not in INI form";
  }
  return "cannot write the settings file " + settings.fileName().toStdString();
}

// `path` with `home_folder` at its start written as "~"; unchanged when the path is not
// inside that folder. Letter case counts, as it does in Linux names.
std::string WithHomeAsTilde(std::string_view path, std::string_view home_folder) {
  while (home_folder.size() > 1 && IsPathSeparator(home_folder.back())) home_folder.remove_suffix(1);
  // Trailing separators are dropped first, but a lone "/" stays. An empty or root home folder
  // leaves every path unchanged, and "/home/ann/" acts like "/home/ann".
  if (home_folder.empty() || home_folder == "/" || !path.starts_with(home_folder)) return std::string(path);
  const std::string_view rest = path.substr(home_folder.size());
  if (!rest.empty() && !IsPathSeparator(rest.front())) return std::string(path);  // "/home/ann2" is not in "/home/ann"
  // For example, "/home/ann/site/p.tvp" with home "/home/ann" gives "~/site/p.tvp", and the home
  // folder itself gives "~".
  return "~" + std::string(rest);
}

QString MenuCaption(std::string_view path, std::string_view home_folder) {
  QString caption = QString::fromStdString(ShortenMenuPath(path, home_folder));
  // A single "&" would mark a keyboard accelerator in a Qt menu caption, so it is doubled to show
  // as itself.
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}

}  // namespace

std::string SettingsFileIn(std::string_view config_folder) {
  return WithTrailingSeparator(config_folder) + "Dalvorn/Tavrin.conf";
}

std::string UserConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::string UserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

int LoadLanguage(const std::string& settings_file) {
  const QSettings settings = OpenSettings(settings_file);
  const std::optional<std::string> value = TextValue(settings, kLanguageKey);
  // Only "Deutsch", in any letter case and with surrounding spaces allowed, selects German; any
  // other, missing or unreadable value gives English.
  return value && EqualsIgnoringCase(Trim(*value), "DEUTSCH") ? kGerman : kEnglish;
}

std::optional<std::string> SaveLanguage(const std::string& settings_file, int language) {
  QSettings settings = OpenSettings(settings_file);
  settings.setValue(kLanguageKey, language == kGerman ? QStringLiteral("Deutsch") : QStringLiteral("English"));
  return Flush(settings);
}

namespace {

// A switch of the Project menu: on when the value, trimmed, reads "1" or "true".
bool LoadSwitch(const std::string& settings_file, const QString& key) {
  const QSettings settings = OpenSettings(settings_file);
  const std::optional<std::string> value = TextValue(settings, key);
  if (!value) return false;
  const std::string on = Trim(*value);
  // So "1", "TRUE" and " true " turn the switch on, while "yes", "2" or a missing key leave it
  // off.
  return on == "1" || EqualsIgnoringCase(on, "TRUE");
}

std::optional<std::string> SaveSwitch(const std::string& settings_file, const QString& key, bool on) {
  QSettings settings = OpenSettings(settings_file);
  settings.setValue(key, on ? QStringLiteral("1") : QStringLiteral("0"));
  return Flush(settings);
}

}  // namespace

bool LoadWebLinks(const std::string& settings_file) { return LoadSwitch(settings_file, kWebLinksKey); }

std::optional<std::string> SaveWebLinks(const std::string& settings_file, bool on) {
  return SaveSwitch(settings_file, kWebLinksKey, on);
}

bool LoadStartFolderOnly(const std::string& settings_file) { return LoadSwitch(settings_file, kStartFolderOnlyKey); }

std::optional<std::string> SaveStartFolderOnly(const std::string& settings_file, bool on) {
  return SaveSwitch(settings_file, kStartFolderOnlyKey, on);
}

RecentList LoadRecentProjects(const std::string& settings_file) {
  const QSettings settings = OpenSettings(settings_file);
  RecentList recent;
  // A missing or blank entry is skipped and the later ones move up, so with only keys 1 and 3 set
  // the list has two items.
  for (int n = 1; n <= kMaxRecentProjects; ++n) {
    const std::optional<std::string> value = TextValue(settings, RecentKey(n));
    if (!value) continue;
    std::string path = Trim(*value);
    if (!path.empty()) recent.push_back(std::move(path));
  }
  return recent;
}

std::optional<std::string> SaveRecentProjects(const std::string& settings_file, const RecentList& recent) {
  QSettings settings = OpenSettings(settings_file);
  // Keys past the list's length are removed, so entries left from a longer earlier list do not
  // come back on the next load.
  for (int n = 1; n <= kMaxRecentProjects; ++n) {
    if (static_cast<size_t>(n) <= recent.size()) {
      settings.setValue(RecentKey(n), QString::fromStdString(recent[n - 1]));
    } else {
      settings.remove(RecentKey(n));
    }
  }
  return Flush(settings);
}

void AddRecentProject(RecentList& recent, std::string_view path) {
  std::string added = Trim(path);
  // A path that is empty after trimming is ignored; otherwise it ends up first, with any earlier
  // copy of it removed.
  if (added.empty()) return;
  if (recent.size() >= static_cast<size_t>(kMaxRecentProjects)) recent.resize(kMaxRecentProjects - 1);
  std::erase(recent, added);
  recent.insert(recent.begin(), std::move(added));
}

std::string ShortenMenuPath(std::string_view full_path, std::string_view home_folder) {
  const std::string shown = WithHomeAsTilde(full_path, home_folder);
  const std::string_view path = shown;
  const size_t separators = std::count_if(path.begin(), path.end(), IsPathSeparator);
  // Paths with fewer than three separators are shown whole. Others keep everything up to the
  // second separator, then "…", then the last separator and the name, so "~/a/b/c/p.tvp" gives
  // "~/a/…/p.tvp".
  if (separators < 3) return std::string(path);
  const size_t first = path.find_first_of("/\\");
  const size_t second = path.find_first_of("/\\", first + 1);
  const size_t last = path.find_last_of("/\\");
  return std::string(path.substr(0, second + 1)) + std::string(kLeftOutFolders) + std::string(path.substr(last));
}

RecentMenuState RecentMenuStateFor(const RecentList& recent, std::string_view home_folder) {
  RecentMenuState state;
  // Slots past the list's length keep their default state, and the separator shows only when there
  // is at least one project.
  for (size_t k = 0; k < state.captions.size() && k < recent.size(); ++k) {
    state.captions[k] = MenuCaption(recent[k], home_folder);
    state.visible[k] = true;
  }
  state.separator_visible = !recent.empty();
  return state;
}

}  // namespace tavrin
