#include "game/computer_player_name_prefix.h"

#include <mutex>

namespace Zorvan { namespace Game {

namespace {

struct NamePrefix {
    std::mutex mutex;
    std::string text;
};

// Never destroyed: a network thread may still read it while the process ends.
NamePrefix &namePrefix() {
    static NamePrefix *const prefix = new NamePrefix();
    return *prefix;
}

}  // namespace

std::string getComputerPlayerNamePrefix() {
    NamePrefix &prefix = namePrefix();
    std::lock_guard<std::mutex> lock(prefix.mutex);
    return prefix.text;
}

void setComputerPlayerNamePrefix(const std::string &text) {
    NamePrefix &prefix = namePrefix();
    std::lock_guard<std::mutex> lock(prefix.mutex);
    prefix.text = text;
}

std::string buildComputerPlayerNamePrefix(const std::string &translatedComputerWord) {
    return "*" + translatedComputerWord + "* ";
}

}}  // namespace Zorvan::Game
