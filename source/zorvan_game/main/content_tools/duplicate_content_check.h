#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Before a normal start: makes sure there is a map, a tileset and a tech tree,
// notes unreadable maps, and renames the user-data copy of every tileset and
// tech tree whose name is found in more than one of its folders, so that each
// name exists once. What it finds is shown to the player once; nothing stops
// the start.
void renameDuplicateContent();

enum class DuplicateContentKind { tileset, techTree };

// One kind's step: folders as Config lists them (the configured folder, then
// the user-data one). Every name found in more than one folder has its copy
// in the second folder renamed to name + "_custom", its definition file with
// it. Nothing is renamed unless the second folder is a folder of its own (not
// the first one under another name), and nothing is ever renamed onto an
// existing entry. Returns the warning section (empty without duplicates);
// raises talvor_runtime_error for no content at all or a failed folder rename.
std::string renameDuplicateFolders(const std::vector<std::string> &folders, DuplicateContentKind kind);

}}  // namespace Zorvan::Game
