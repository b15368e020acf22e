/*
 * Wraps a console text into rows and caches the result, one entry per text, so asking for the same
 * text with another font, width or limit replaces the earlier rows.
 */
#include "graphics/console_rows.h"

#include <algorithm>

#include "facilities/text_fit.h"
#include "graphics/font.h"

namespace Zorvan { namespace Game {

const std::vector<std::string> &ConsoleRows::rowsOf(const std::string &text, const Shared::Graphics::Font *font,
                                                    int width, std::size_t rowLimit) {
    rowLimit = std::min(std::max<std::size_t>(rowLimit, 1), maxRows);
    const auto found = kept.find(text);
    if (found != kept.end() && found->second.font == font && found->second.width == width &&
        found->second.rowLimit == rowLimit) {
        return found->second.rows;
    }
    // The returned reference points into this store, so a later call may clear or overwrite the
    // rows behind it.
    if (found == kept.end() && kept.size() >= maxKept) kept.clear();
    Kept &entry = kept[text];
    entry.font = font;
    entry.width = width;
    entry.rowLimit = rowLimit;
    entry.rows = wrappedLines(*font->getMetrics(), text, width);
    if (entry.rows.size() > rowLimit) {
        // Rejoins the overflow before cutting: with a limit of 2 and five rows, rows 2 to 5 become
        // one string, which is cut to fit as row 2.
        std::string rest = entry.rows[rowLimit - 1];
        for (std::size_t i = rowLimit; i < entry.rows.size(); ++i) rest += " " + entry.rows[i];
        entry.rows.resize(rowLimit);
        entry.rows.back() = cutToWidth(font, rest, width);
    }
    if (entry.rows.empty()) entry.rows.push_back("");
    return entry.rows;
}

}}  // namespace Zorvan::Game
