// What the program keeps for the user between runs: the UI language and the list of
// recently used project files, stored in one QSettings file in INI form, plus the rules
// of that list and how the Project menu shows it. No widgets here: the main window
// asks RecentMenuStateFor() what to show and copies it into its menu.
//
// Reading never fails: a missing file, a missing value or a value that is not text
// gives the default. Writing reports what went wrong; the caller decides whether to
// tell anyone (the main window does not, a lost setting is no reason to interrupt).
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The settings file below `config_folder`: "<config_folder>/Dalvorn/Tavrin.conf", the
// file that QSettings("Dalvorn", "Tavrin") uses when `config_folder` is the user's
// configuration folder.
std::string SettingsFileIn(std::string_view config_folder);

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and data folder
// ($XDG_DATA_HOME, else ~/.local/share), read from the environment at each call.
std::string UserConfigFolder();
std::string UserDataFolder();

// The UI language index stored in `settings_file`: German (1) when the value
// "Language", trimmed, reads "Deutsch" in any letter case; English (0) otherwise,
// including when the file or the value is missing or is not text. Never creates the
// file.
int LoadLanguage(const std::string& settings_file);

// Stores "Deutsch" for German (1) and "English" for any other index under "Language",
// creating the file and its folders when missing and keeping the file's other values.
// Gives nothing on success, otherwise what failed and where.
std::optional<std::string> SaveLanguage(const std::string& settings_file, int language);

// Whether builds and the preview read links as a web server would, stored under
// "WebLinks" of `settings_file`: on when the value, trimmed, reads "1" or "true" in
// any letter case; off otherwise, including when the file or the value is missing.
// Never creates the file. It is the user's choice for every project, so the project
// file does not hold it.
bool LoadWebLinks(const std::string& settings_file);

// Stores "1" for on and "0" for off under "WebLinks", creating the file and its
// folders when missing and keeping the file's other values. Gives nothing on success,
// otherwise what failed and where.
std::optional<std::string> SaveWebLinks(const std::string& settings_file, bool on);

// Whether builds pack only files inside the start page's folder, stored under
// "StartFolderOnly" of `settings_file`, read and written as "WebLinks" is.
bool LoadStartFolderOnly(const std::string& settings_file);
std::optional<std::string> SaveStartFolderOnly(const std::string& settings_file, bool on);

// The recent list: project paths, the most recent first, at most kMaxRecentProjects.
using RecentList = std::vector<std::string>;
constexpr int kMaxRecentProjects = 5;

// The list stored under the values "1" to "5" of `settings_file`, in that order: each
// value that exists and is text is trimmed and taken when not empty, so gaps close up.
// Empty when the file is missing. Never creates the file.
RecentList LoadRecentProjects(const std::string& settings_file);

// Stores entry n of `recent` under the value "n" for n = 1 to 5 and removes the values
// beyond the list's length, creating the file and its folders when missing. Gives
// nothing on success, otherwise what failed and where.
std::optional<std::string> SaveRecentProjects(const std::string& settings_file, const RecentList& recent);

// Puts `path`, trimmed, at the front of `recent`. The same path already in the list
// leaves its old place; paths that differ only in letter case are different files on
// Linux and stay separate entries. Letter case is kept as given. When the list
// already holds five or more entries, everything from the fifth on is dropped first,
// so re-adding a path of a full list leaves four entries. An empty path changes
// nothing.
void AddRecentProject(RecentList& recent, std::string_view path);

// How a path shows in the Project menu. A path inside `home_folder` starts with "~" in
// its place, which then counts as the path's drive. The result is that path unchanged
// when it has fewer than three separators ('/' or '\'); otherwise everything up to and
// including the second separator, "…", and the part from the last separator on:
// "/home/ann/Documents/club/walks.tvp" shows as "~/Documents/…/walks.tvp" for the home
// folder "/home/ann". "…" rather than ".." since ".." would read as a real parent
// folder. An empty `home_folder`, or "/", abbreviates nothing.
std::string ShortenMenuPath(std::string_view path, std::string_view home_folder);

// What the five recent-project entries of the Project menu and the separator below
// them show for a recent list. Index k (from 0) is the menu entry of recent[k].
struct RecentMenuState {
  // ShortenMenuPath of recent[k] with '&' doubled, so that the menu shows the
  // character instead of taking it as a shortcut mark; empty for a hidden entry.
  std::array<QString, kMaxRecentProjects> captions;
  // Entry k is shown exactly when the list has an entry k.
  std::array<bool, kMaxRecentProjects> visible{};
  // The separator below the entries is shown exactly when the list is not empty.
  bool separator_visible = false;
};

// The menu state for `recent` with the paths inside `home_folder` shown from "~".
RecentMenuState RecentMenuStateFor(const RecentList& recent, std::string_view home_folder);

}  // namespace tavrin
