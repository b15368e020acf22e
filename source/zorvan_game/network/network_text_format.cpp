/*
 * Replaces the first placeholder by a plain text search, then limits the length.
 */
#include "network/network_text_format.h"

namespace Zorvan { namespace Game {

std::string substitutePlaceholder(const std::string &text, const std::string &placeholder, const std::string &value,
                                  std::size_t maxLength) {
    std::string result = text;
    // An empty placeholder would be found at position 0 and put the value in front of the text, so
    // it counts as absent.
    const std::size_t at = placeholder.empty() ? std::string::npos : result.find(placeholder);
    if (at != std::string::npos) {
        result.replace(at, placeholder.size(), value);
    }
    if (result.size() > maxLength) {
        result.resize(maxLength);
    }
    return result;
}

}}  // namespace Zorvan::Game
