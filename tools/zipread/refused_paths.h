#pragma once

#include <string>

namespace zipread {

// Why the reader refuses an item's name as a path below the output folder
// ("refused: its name leads out of the output folder", ...); empty when it
// takes the name. The name is the one extraction uses, "\\" separated.
std::string RefusedNameCause(const std::u16string& name);

// What stands in the way of an item below the output folder (native): a
// symbolic link or a file where its path needs a folder, or a folder where
// its file goes. Empty when nothing does. createDirs false: the item goes
// into the output folder itself.
std::string ObstacleCause(const std::string& outputFolder, const std::u16string& name,
                          bool folderItem, bool createDirs);

// What keeps the output folder (native) from being one: it, or the nearest
// part of its path that exists, is not a folder. Empty when nothing does.
std::string OutputFolderObstacle(const std::string& folder);

}  // namespace zipread
