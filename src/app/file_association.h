// Registers project files (".tvp") with the desktop, so that opening one from a file
// manager starts this program with it. Follows the XDG rules: a shared-mime-info
// package gives the files their type, a desktop entry names the program that opens
// that type, and the two caches are rebuilt when their tools are installed.
#pragma once

#include <string>
#include <vector>

namespace tavrin {

// The MIME type of project files.
inline constexpr char kProjectMimeType[] = "application/x-tavrin-project";

// The icon name of the program and of its project files in the icon theme.
inline constexpr char kProgramIconName[] = "tavrin";

// Writes, below the user's data folder `data_folder` ($XDG_DATA_HOME) and creating the
// folders that are missing:
//  - "mime/packages/tavrin.xml": the type kProjectMimeType for "*.tvp" (in any letter
//    case), described as "Tavrin-" + Msg::kProject in `language`, with the English and
//    German descriptions for desktops in those languages, and the program's icon;
//  - "applications/tavrin.desktop": the program `program_path` (an absolute path),
//    started with the chosen file, for that type.
// Then runs update-mime-database and update-desktop-database on those folders when
// they are on the PATH, waiting for each. Running it again rewrites the same files,
// so a removed or damaged registration repairs itself.
// Gives what went wrong, one text per failed step (a failed step does not stop the
// later ones); empty when everything worked.
// Whether the system already associates project files with this program: one of the
// system's data folders `data_dirs` ($XDG_DATA_DIRS) holds both the MIME type
// ("mime/packages/tavrin.xml") and a desktop entry ("applications/tavrin.desktop") whose
// program, found on the PATH when it is not a full path, is `program_path` itself. An
// installed copy then writes nothing into the user's folders; a copy run from elsewhere
// (its build folder) registers itself.
bool SystemAssociationInstalled(const std::string& program_path, const std::vector<std::string>& data_dirs);

// The system's data folders: $XDG_DATA_DIRS, or its default "/usr/local/share:/usr/share".
std::vector<std::string> SystemDataFolders();

std::vector<std::string> RegisterFileAssociation(const std::string& program_path, const std::string& data_folder,
                                                 int language);

}  // namespace tavrin
