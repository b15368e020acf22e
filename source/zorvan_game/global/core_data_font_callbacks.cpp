/*
 * Keeps callback pointers in lists by entity name and passes font changes on to them, checking
 * each pointer against the live map just before its call.
 */
#include "global/core_data_font_callbacks.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

void refuseBlankName(const std::string &entityName, const char *message) {
    if (entityName.empty()) {
        std::printf("%s\n", message);
        throw Shared::Platform::talvor_runtime_error(message);
    }
}

}  // namespace

void CoreDataFontCallbacks::registerCallback(const std::string &entityName, Callback *callback) {
    refuseBlankName(entityName, "Register Font Callback detected a blank entityName!");
    callbacks[entityName].push_back(callback);
}

void CoreDataFontCallbacks::unregisterCallback(const std::string &entityName) {
    refuseBlankName(entityName, "UnRegister Font Callback detected a blank entityName!");
    callbacks.erase(entityName);
}

// Compares the pointer without following it, so callback may belong to an object that is already
// destroyed.
bool CoreDataFontCallbacks::isStillRegistered(const std::string &entityName, const Callback *callback) const {
    const auto found = callbacks.find(entityName);
    return found != callbacks.end() &&
           std::find(found->second.begin(), found->second.end(), callback) != found->second.end();
}

void CoreDataFontCallbacks::trigger(const std::string &fontUniqueId, Shared::Graphics::Font *font) const {
    // Names and pointers are copied because fontChanged may erase an entry or grow a list, which
    // would invalidate iterators into the map or its vectors.
    std::vector<std::pair<std::string, Callback *>> round;
    for (const auto &entry : callbacks) {
        for (Callback *callback : entry.second) {
            round.emplace_back(entry.first, callback);
        }
    }
    for (const auto &registration : round) {
        // If the callback of "a" unregisters "b", the pair for "b" is still in round, but the
        // lookup fails and it is skipped.
        if (isStillRegistered(registration.first, registration.second)) {
            registration.second->fontChanged(fontUniqueId, font);
        }
    }
}

}}  // namespace Zorvan::Game

