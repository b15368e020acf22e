#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Shared { namespace Platform {

// Keys are named by SDL2 key codes throughout the program. These are the tests
// every screen uses to decide what a key event means.

// The key code the event carries.
SDL_Keycode extractKeyPressed(SDL_KeyboardEvent input);

// Whether the event is compareKey. Letters match in either case, Return and
// keypad Enter match each other, and Backspace also matches Delete (not the
// other way round). The match fails when the event's modifiers share a bit with
// any mask of modifiersToCheck. A negative code (text delivered as a key)
// compares as 0.
bool isKeyPressed(SDL_Keycode compareKey, SDL_KeyboardEvent input, const std::vector<int> &modifiersToCheck);
// With modifiersAllowed false, CTRL or ALT held makes the match fail; SHIFT never does.
bool isKeyPressed(SDL_Keycode compareKey, SDL_KeyboardEvent input, bool modifiersAllowed = true);

// Whether the last key event the window's pump saw had a modifier of the mask held.
bool isKeyStateModPressed(int modifierMask);

// The key code of a key name: 'x' or a single character gives that character's
// byte; otherwise the first code from 0 to 511 whose SDL name is exactly the name
// ("Return" gives 13); failing that the name's first byte. The byte is taken as a
// signed char and kept to 16 bits. An empty name raises talvor_runtime_error.
uint16_t keyCodeFromName(const std::string &name);

// The special keys a language allows, from its comma-separated list of key
// names. The list is replaced as a whole; a name with code 0 is left out.
void setAllowedKeys(const std::string &keyNames);
void clearAllowedKeys();
const std::map<uint16_t, bool> &getAllowedKeys();

}}  // namespace Shared::Platform
