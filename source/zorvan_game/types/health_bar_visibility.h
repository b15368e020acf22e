#pragma once

#include <string>

namespace Zorvan { namespace Game {

// When a unit's health bar shows, as bits: a faction type or unit type ORs the
// words of its "visible" option together. 0 means the option was not given.
enum HealthBarVisibility {
    hbvUndefined = 0,
    hbvOff = 1,
    hbvAlways = 2,
    hbvIfNeeded = 4,
    hbvSelected = 8
};

// The bits of a "visible" text: words "off", "always", "ifNeeded" and
// "selected" joined by "|", blanks around each word ignored. Raises
// talvor_runtime_error "Unknown Healthbar Visible Option: <word>" (without
// stack trace) for any other word.
int healthBarVisibilityFromText(const std::string &text);

}}  // namespace Zorvan::Game
