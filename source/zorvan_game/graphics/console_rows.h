#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace Shared { namespace Graphics {
class Font;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The rows a console text takes when it is wider than the room left for it
// (a lag warning is, in a small window): broken between words, at most
// maxRows (or the fewer rows a console has room for), the last one ended
// with "…" when the text needs more. The rows are kept per text, font, width
// and row limit, so that a frame only looks them up; the
// store is emptied when it holds more texts than the consoles show.
class ConsoleRows {
public:
    static constexpr std::size_t maxRows = 4;

    // Never empty; at most rowLimit rows (at least one, never above maxRows).
    const std::vector<std::string> &rowsOf(const std::string &text, const Shared::Graphics::Font *font, int width,
                                           std::size_t rowLimit = maxRows);

private:
    struct Kept {
        const Shared::Graphics::Font *font = nullptr;
        int width = 0;
        std::size_t rowLimit = 0;
        std::vector<std::string> rows;
    };
    static constexpr std::size_t maxKept = 256;

    std::unordered_map<std::string, Kept> kept;
};

}}  // namespace Zorvan::Game
