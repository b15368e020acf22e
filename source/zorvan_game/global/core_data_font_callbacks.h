#pragma once

#include <map>
#include <string>
#include <vector>

#include "graphics/font_changed_callback_interface.h"

namespace Zorvan { namespace Game {

// The objects that hold shared interface fonts, by the entity name each
// registered under (widgets use their unique instance id). The registry does
// not own them: each unregisters its name before it is destroyed. Main thread
// only.
class CoreDataFontCallbacks {
public:
    typedef Shared::Graphics::FontChangedCallbackInterface Callback;

    // Appends the callback to the list of the name (twice registered, twice
    // called). A blank name is printed and raises talvor_runtime_error.
    void registerCallback(const std::string &entityName, Callback *callback);
    // Removes the name with every callback under it; an unknown name does
    // nothing. A blank name is printed and raises talvor_runtime_error.
    void unregisterCallback(const std::string &entityName);

    // Tells every callback, by ascending name and then in the order registered.
    // A callback may register or unregister while it is told: the round walks
    // the registrations it started with, skipping any that were removed since,
    // so no destroyed holder is called; new ones hear the next change.
    void trigger(const std::string &fontUniqueId, Shared::Graphics::Font *font) const;

    bool empty() const { return callbacks.empty(); }

private:
    bool isStillRegistered(const std::string &entityName, const Callback *callback) const;

    std::map<std::string, std::vector<Callback *>> callbacks;
};

}}  // namespace Zorvan::Game
