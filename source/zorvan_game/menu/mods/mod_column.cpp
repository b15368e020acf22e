/*
 * Builds one column of the mod center, answers whether an item is installed, and empties the
 * scroll bar's count together with the row lists when the rows go.
 */
#include "menu/mods/mod_column.h"

#include <algorithm>

namespace Zorvan { namespace Game {

ModColumn::ModColumn(ModCatalogue::Kind kind, PathType pathType, const char *container, const std::string &kindName,
                     bool hasCountLabels)
    : kind(kind),
      pathType(pathType),
      hasCountLabels(hasCountLabels),
      catalogue(kind),
      scrollBar(),
      title1(container, "key" + kindName + "ScrollBarTitle1"),
      title2(container, "key" + kindName + "ScrollBarTitle2", hasCountLabels),
      buttonInstall(container, "buttonInstall" + kindName),
      buttonRemove(container, "buttonRemove" + kindName) {}

bool ModColumn::isInstalled(const std::string &name) const {
    return std::find(installed.begin(), installed.end(), name) != installed.end();
}

int ModColumn::endVisibleRow() const {
    // The lower of the two counts bounds the range, so the end never exceeds rows.size(): with 20
    // rows, start 15 and size 10 it is 20, not 25.
    const int count = std::min(scrollBar.getElementCount(), static_cast<int>(rows.size()));
    return std::min(count, scrollBar.getVisibleStart() + scrollBar.getVisibleSize());
}

void ModColumn::deleteRows() {
    scrollBar.setElementCount(0);
    while (!rows.empty()) rows.pop_back();
    rowNames.clear();
    while (!countLabels.empty()) countLabels.pop_back();
}

}}  // namespace Zorvan::Game
