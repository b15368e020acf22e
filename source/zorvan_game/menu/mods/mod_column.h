#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_scroll_bar.h"
#include "global/config.h"
#include "network/mod_catalogue.h"

namespace Zorvan { namespace Game {

// One of the mod center's four columns (tech trees, tilesets, maps,
// scenarios): the catalogue of its kind, what is installed, the rows with
// their count labels, the scroll bar, the titles, and the two buttons that
// act on the selected row. Touched on the main thread only.
struct ModColumn {
    ModColumn(ModCatalogue::Kind kind, PathType pathType, const char *container, const std::string &kindName,
              bool hasCountLabels);

    ModCatalogue::Kind kind;
    PathType pathType;
    bool hasCountLabels;
    ModCatalogue catalogue;
    // Every installed item of the kind (all data folders), and the ones in
    // the user's data folder alone.
    std::vector<std::string> installed;
    std::vector<std::string> user;
    std::string selected;
    // Each row shows its item's name cut to the row's width; the whole name
    // is kept beside it.
    std::vector<std::unique_ptr<GraphicButton>> rows;
    std::vector<std::string> rowNames;
    std::vector<std::unique_ptr<GraphicLabel>> countLabels;
    GraphicScrollBar scrollBar;
    GraphicLabel title1;
    GraphicLabel title2;
    GraphicButton buttonInstall;
    GraphicButton buttonRemove;
    int x = 0;
    int buttonWidth = 200;

    bool isInstalled(const std::string &name) const;
    // The rows the scroll bar shows: [first, end).
    int firstVisibleRow() const { return scrollBar.getVisibleStart(); }
    int endVisibleRow() const;
    void deleteRows();
};

}}  // namespace Zorvan::Game
