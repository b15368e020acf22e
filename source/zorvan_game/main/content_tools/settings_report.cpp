/*
 * Prints the merged settings and key bindings as two lists whose values line up in one column. The
 * entries are filtered by name first, then the column is measured over both lists together, and
 * only then is anything of the report printed. Measuring and printing rely on the same tab
 * arithmetic, so they must be changed together.
 */
#include "main/content_tools/settings_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "global/config.h"
#include "main/command_line.h"
#include "main/content_tools/content_tool_options.h"

namespace Zorvan { namespace Game {

namespace {

typedef Config::EntryList EntryList;

EntryList shownEntries(const EntryList &entries, const std::vector<std::string> &filter) {
    EntryList shown;
    for (const auto &entry : entries) {
        if (contentFilterAllows(filter, entry.first)) shown.push_back(entry);
    }
    return shown;
}

// Tab stops every 8 columns: the value column starts one stop after the
// longest "Property Name [...]".
int valueColumnTabs(const EntryList &first, const EntryList &second) {
    // The fixed text around a name takes 16 columns, two whole tab stops, so only the name's
    // length counts. A longest name of 10 gives 10 / 8 + 2 = 3 tabs, one of 16 gives 16 / 8 + 1 =
    // 3.
    int tabs = 1;
    for (const EntryList *list : {&first, &second}) {
        for (const auto &entry : *list) {
            const int length = static_cast<int>(entry.first.size());
            tabs = std::max(tabs, length % 8 != 0 ? length / 8 + 2 : length / 8 + 1);
        }
    }
    return tabs;
}

void printEntries(const EntryList &entries, int tabs, bool maskSecrets) {
    for (const auto &entry : entries) {
        std::printf("Property Name [%s]", entry.first.c_str());
        // With tabs = 3, a name of 3 gets 2 tabs and one of 10 gets 1; both values then start at
        // column 32.
        const int padding = tabs - 1 - static_cast<int>(entry.first.size()) / 8;
        for (int i = 0; i < padding; ++i) std::printf("\t");
        const bool secret = maskSecrets && Config::isSecretKey(entry.first);
        std::printf("Value [%s]\n", secret ? "*****" : entry.second.c_str());
    }
}

}  // namespace

void printSettingsReport(int argc, char **argv, const Config &gameSettings, const Config &keyBindings) {
    if (!findCommandOption(argc, argv, "--show-ini-settings")) return;
    std::vector<std::string> filter;
    const std::vector<std::string> pieces = contentOptionPieces(argc, argv, "--show-ini-settings");
    if (pieces.size() >= 2) {
        filter = readContentNameFilter(pieces[1], "Filtering properties and only looking for the following:\n");
    }
    const EntryList settings = shownEntries(gameSettings.getMergedProperties(), filter);
    const EntryList keys = shownEntries(keyBindings.getMergedProperties(), filter);
    const int tabs = valueColumnTabs(settings, keys);
    std::printf("\nMain settings report\n");
    std::printf("====================\n");
    printEntries(settings, tabs, true);
    std::printf("\n\nMain key binding settings report\n");
    std::printf("====================================\n");
    printEntries(keys, tabs, false);
}

}}  // namespace Zorvan::Game
