#include "types/health_bar_visibility.h"

#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

int bitOfWord(const std::string &word) {
    static const struct {
        const char *word;
        HealthBarVisibility bit;
    } words[] = {{"off", hbvOff}, {"always", hbvAlways}, {"ifNeeded", hbvIfNeeded}, {"selected", hbvSelected}};
    for (const auto &entry : words) {
        if (word == entry.word) {
            return entry.bit;
        }
    }
    throw Shared::Platform::talvor_runtime_error("Unknown Healthbar Visible Option: " + word, true);
}

}  // namespace

int healthBarVisibilityFromText(const std::string &text) {
    int bits = hbvUndefined;
    // An empty text still names one (empty) word, which is refused like any
    // other unknown word rather than read as "not set".
    std::vector<std::string> words = Shared::Util::splitByAnyOf(text, "|");
    if (words.empty()) {
        words.push_back(std::string());
    }
    for (const std::string &word : words) {
        bits |= bitOfWord(Shared::Util::trim(word, " "));
    }
    return bits;
}

}}  // namespace Zorvan::Game
