/*
 * Compares SDL key presses with wanted keys, and turns key names from text into 16-bit codes. A
 * press goes from the event through case folding and a few key equivalences, after which a held
 * modifier can still veto the match. Names take a separate path: a comma-separated list is split,
 * each entry becomes a code, and the codes fill one map shared by the whole file until the next
 * set or clear. Trace output depends on flags and does not change a result.
 */
#include "platform/sdl/key_codes.h"

#include <cstdio>

#include "platform/sdl/trace.h"
#include "platform/sdl/window.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Platform {

namespace {

// Key names are looked up among these codes only: the characters and the named
// control keys. Function keys, arrows and the keypad lie far above.
constexpr int namedKeyCodeLimit = 512;

std::map<uint16_t, bool> allowedKeys;

// Folds only A to Z, so 65 becomes 97 while digits and control codes pass through.
SDL_Keycode toLowerLetter(SDL_Keycode code) { return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code; }

// Going through signed char gives the same code whether plain char is signed or not. ASCII keeps
// its value, but byte 0xE4 becomes -28 and then 65508, not 228.
uint16_t signExtendedByte(char byte) {
    return static_cast<uint16_t>(static_cast<int>(static_cast<signed char>(byte)));
}

// The two Enter keys stand for each other, but the last rule works one way: a wanted Backspace
// accepts Delete, while a wanted Delete does not accept Backspace.
bool keysMatch(SDL_Keycode compareKey, SDL_Keycode pressed) {
    if (pressed == compareKey) return true;
    if (compareKey == SDLK_RETURN && pressed == SDLK_KP_ENTER) return true;
    if (compareKey == SDLK_KP_ENTER && pressed == SDLK_RETURN) return true;
    return compareKey == SDLK_BACKSPACE && pressed == SDLK_DELETE;
}

void logPressedKey(SDL_Keycode code) {
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %u] c = [%d]\n", traceFileName(__FILE__),
                                 __FUNCTION__, static_cast<unsigned>(__LINE__), code);
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] returning key [%d]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, code);
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] pressed key [%d - %s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, code, SDL_GetKeyName(code));
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s Line: %d] returning key [%d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__, code);
    }
}

}  // namespace

// Hands back the code as SDL reports it, without the clamping and case folding that isKeyPressed
// applies.
SDL_Keycode extractKeyPressed(SDL_KeyboardEvent input) {
    logPressedKey(input.keysym.sym);
    return input.keysym.sym;
}

bool isKeyPressed(SDL_Keycode compareKey, SDL_KeyboardEvent input, const std::vector<int> &modifiersToCheck) {
    // A negative code counts as 0, so it can match only a compareKey of 0.
    SDL_Keycode pressed = input.keysym.sym < 0 ? 0 : input.keysym.sym;
    logPressedKey(pressed);
    pressed = toLowerLetter(pressed);
    compareKey = toLowerLetter(compareKey);

    bool result = keysMatch(compareKey, pressed);
    if (result) {
        // One overlapping bit in one mask is enough to veto the match; an empty list vetoes
        // nothing.
        for (int mask : modifiersToCheck) {
            if ((input.keysym.mod & mask) != 0) {
                if (SystemFlags::VERBOSE_MODE_ENABLED) {
                    printf("In [%s::%s Line: %d] result *WOULD HAVE BEEN TRUE* but is false due to: "
                           "input.keysym.mod = %d modifiersToCheck[i] = %d\n",
                           traceFileName(__FILE__), __FUNCTION__, __LINE__, input.keysym.mod, mask);
                }
                result = false;
                break;
            }
        }
    }

    const bool verbose = SystemFlags::VERBOSE_MODE_ENABLED;
    if (verbose || systemTraceEnabled()) {
        // SDL keeps one buffer for key names: copy the first before asking for the second.
        const std::string compareName = SDL_GetKeyName(compareKey);
        const std::string pressedName = SDL_GetKeyName(pressed);
        static const char *const format =
            "In [%s::%s Line: %d] compareKey [%d - %s] pressed key [%d - %s] result = %d\n";
        if (verbose) {
            printf(format, traceFileName(__FILE__), __FUNCTION__, __LINE__, compareKey, compareName.c_str(), pressed,
                   pressedName.c_str(), result);
        }
        if (systemTraceEnabled()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, format, traceFileName(__FILE__), __FUNCTION__, __LINE__,
                                     compareKey, compareName.c_str(), pressed, pressedName.c_str(), result);
        }
    }
    return result;
}

// With modifiersAllowed false, a held Ctrl or Alt on either side blocks the match. Shift is not in
// the list, so it never does.
bool isKeyPressed(SDL_Keycode compareKey, SDL_KeyboardEvent input, bool modifiersAllowed) {
    static const std::vector<int> ctrlAndAlt = {KMOD_LCTRL, KMOD_RCTRL, KMOD_LALT, KMOD_RALT};
    static const std::vector<int> none;
    return isKeyPressed(compareKey, input, modifiersAllowed ? none : ctrlAndAlt);
}

bool isKeyStateModPressed(int modifierMask) {
    const int held = Window::getKeystate().mod;
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("isKeyStateModPressed mod = %d, keystate.mod = %d, keystate.mod & mod = %d\n", modifierMask, held,
               held & modifierMask);
    }
    // A mask of several bits asks for any of them: with mask 3 and held 1 the result is true.
    return (held & modifierMask) != 0;
}

// Tries the forms in order: a quoted character, a single character, then an SDL key name. Quotes
// let a blank be named, since ' ' in quotes gives 32.
uint16_t keyCodeFromName(const std::string &name) {
    if (name.empty()) {
        throw talvor_runtime_error("Unsupported key name: [" + name + "]");
    }
    if (name.size() == 3 && name.front() == '\'' && name.back() == '\'') {
        return signExtendedByte(name[1]);
    }
    if (name.size() == 1) {
        return signExtendedByte(name[0]);
    }
    for (int code = 0; code < namedKeyCodeLimit; ++code) {
        // The comparison is exact, case included: "Return" gives 13, "return" does not match here.
        if (name == SDL_GetKeyName(code)) {
            return static_cast<uint16_t>(code);
        }
    }
    // An unknown longer name falls back to its first byte, so "xyz" gives 120.
    return signExtendedByte(name[0]);
}

// Replaces the previous set; an empty list leaves no keys. An entry that trims to nothing makes
// keyCodeFromName throw, and the keys added before it stay in the map.
void setAllowedKeys(const std::string &keyNames) {
    allowedKeys.clear();
    if (keyNames.empty()) return;

    std::vector<std::string> names;
    Shared::Util::tokenizeText(keyNames, names, ",");
    for (const std::string &rawName : names) {
        const std::string name = Shared::Util::trimLeft(Shared::Util::trimRight(rawName, " "), " ");
        const uint16_t code = keyCodeFromName(name);
        if (code == 0) continue;
        allowedKeys[code] = true;
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            printf("key: %d [%s] IS ALLOWED\n", code, name.c_str());
        }
    }
}

void clearAllowedKeys() { allowedKeys.clear(); }

// Returns the live map, not a copy: a caller keeping the reference sees later sets and clears.
const std::map<uint16_t, bool> &getAllowedKeys() { return allowedKeys; }

}}  // namespace Shared::Platform
