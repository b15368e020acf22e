/*
 * Puts a guard in front of string.find, match, gmatch and gsub that pays for a search before the
 * library runs it. Each guarded call reads its arguments, measures the cost with a plain text scan
 * or a PatternWalk driven over the start positions, and charges the steps to the state's
 * LuaRunLimits. The charge raises a Lua error when the budget is spent, so the library's function
 * is then never entered; otherwise it runs with the same arguments. The walk yields only a cost:
 * what it matches is thrown away and the library finds it again.
 */
#include "lua/lua_pattern_guard.h"

#include <cctype>
#include <cstring>

#include "lua/lua_run_limits.h"
#include "lua_compat.h"

namespace Shared { namespace Lua {

namespace {

// As the library: captures per pattern and the depth of its recursion.
const int maxCaptures = 32;
const int maxDepth = 200;
const char *const specials = "^$*+?.([%-";

// The library's search, walked with a count of its steps. It finds what the
// library finds, so that the walk costs what the library's own run will; a
// pattern the library refuses, a walk too deep, or a count past the budget
// ends the walk (the library then raises its own error for the first).
class PatternWalk {
public:
    // The texts are borrowed, so they must outlive the walk, and the pattern needs its closing
    // zero byte, as some looks read the byte at patternEnd.
    PatternWalk(const char *subject, std::size_t subjectLength, const char *pattern, std::size_t patternLength,
                int64_t budget)
        : subjectBegin(subject), subjectEnd(subject + subjectLength), patternEnd(pattern + patternLength),
          budget(budget) {}

    // The end of a match at s of the pattern from p, or null.
    const char *matchAt(const char *s, const char *p) {
        // Captures and depth begin anew at each start position, but steps, over and refused carry
        // on, so one budget covers the whole search.
        level = 0;
        depth = 0;
        return match(s, p);
    }
    bool ended() const { return over || refused; }
    bool overBudget() const { return over; }
    int64_t getSteps() const { return steps; }

private:
    bool step() {
        // The step that passes the budget is counted too: with 600 left, the walk stops at 601,
        // and charging that is what makes the limit trip.
        if (++steps > budget) {
            over = true;
        }
        return !over;
    }

    const char *refuse() {
        // The null unwinds through the callers like a plain mismatch; they must ask ended() before
        // trying another way, or the search would go on.
        refused = true;
        return nullptr;
    }

    // After the single class at p, null for a pattern the library refuses.
    const char *classEnd(const char *p) {
        if (*p == '%') {
            return p + 1 < patternEnd ? p + 2 : nullptr;
        }
        if (*p++ != '[') {
            return p;
        }
        // The loop below takes a character before it first looks for ']', so a ']' right after '['
        // or '[^' belongs to the set: "[]]" is a whole class.
        if (*p == '^') {
            ++p;
        }
        // As the library: an escape skips the character after it, and a
        // pattern text always ends in a zero byte, which stops the look.
        do {
            if (p >= patternEnd) {
                return nullptr;
            }
            if (*p++ == '%' && p < patternEnd) {
                ++p;
            }
        } while (*p != ']');
        return p + 1;
    }

    // An upper case letter negates its class, so %D takes all but digits. A character that names
    // no class stands for itself, as in "%.", and returns before the negation.
    static bool classMatches(int c, int letter) {
        bool result = false;
        switch (std::tolower(letter)) {
        case 'a': result = std::isalpha(c); break;
        case 'c': result = std::iscntrl(c); break;
        case 'd': result = std::isdigit(c); break;
        case 'g': result = std::isgraph(c); break;
        case 'l': result = std::islower(c); break;
        case 'p': result = std::ispunct(c); break;
        case 's': result = std::isspace(c); break;
        case 'u': result = std::isupper(c); break;
        case 'w': result = std::isalnum(c); break;
        case 'x': result = std::isxdigit(c); break;
        default: return letter == c;
        }
        return std::isupper(letter) ? !result : result;
    }

    // p at '[', last at its ']'.
    static bool bracketMatches(int c, const char *p, const char *last) {
        bool wanted = true;
        if (*(p + 1) == '^') {
            wanted = false;
            ++p;
        }
        while (++p < last) {
            if (*p == '%') {
                ++p;
                if (classMatches(c, static_cast<unsigned char>(*p))) {
                    return wanted;
                }
            } else if (*(p + 1) == '-' && p + 2 < last) {
                // A '-' makes a range only with a character after it inside the set: "[a-z]" is a
                // range, while in "[a-]" both 'a' and '-' are literal.
                if (static_cast<unsigned char>(*p) <= c && c <= static_cast<unsigned char>(*(p + 2))) {
                    return wanted;
                }
                // Leaves p on the upper end of the range; the ++p of the loop then moves past it.
                p += 2;
            } else if (static_cast<unsigned char>(*p) == c) {
                return wanted;
            }
        }
        return !wanted;
    }

    // Costs a step even at the end of the subject. False can therefore mean a mismatch, the end of
    // the text or a spent budget, and callers tell the last apart with ended().
    bool singleMatch(const char *s, const char *p, const char *ep) {
        if (!step() || s >= subjectEnd) {
            return false;
        }
        const int c = static_cast<unsigned char>(*s);
        switch (*p) {
        case '.':
            return true;
        case '%':
            return classMatches(c, static_cast<unsigned char>(*(p + 1)));
        case '[':
            return bracketMatches(c, p, ep - 1);
        default:
            return static_cast<unsigned char>(*p) == c;
        }
    }

    // Greedy repetition: takes as many characters as fit, then gives them back one at a time until
    // the rest of the pattern, after the quantifier at ep, matches. For "a*a" on "aaa" count
    // reaches 3, the rest fails at the end, and it matches with count 2.
    const char *maxExpand(const char *s, const char *p, const char *ep) {
        std::ptrdiff_t count = 0;
        while (singleMatch(s + count, p, ep)) {
            ++count;
        }
        for (; count >= 0 && !ended(); --count) {
            if (const char *result = match(s + count, ep + 1)) {
                return result;
            }
        }
        return nullptr;
    }

    // Lazy repetition: tries the rest of the pattern first and takes one more character only when
    // that fails. ".-b" on "aab" tries the rest at offsets 0, 1 and 2.
    const char *minExpand(const char *s, const char *p, const char *ep) {
        for (;;) {
            if (const char *result = match(s, ep + 1)) {
                return result;
            }
            if (ended() || !singleMatch(s, p, ep)) {
                return nullptr;
            }
            ++s;
        }
    }

    // The capture is opened before the rest is matched and dropped again if that fails, so that
    // backtracking finds level as it was.
    const char *startCapture(const char *s, const char *p, std::ptrdiff_t what) {
        if (level >= maxCaptures) {
            return refuse();
        }
        captureStart[level] = s;
        captureLength[level] = what;
        ++level;
        const char *result = match(s, p);
        if (result == nullptr) {
            --level;
        }
        return result;
    }

    // Closes the innermost capture still open. In "((a)b)" the first ')' closes capture 1 and the
    // second finds that one closed and takes capture 0. A failed rest opens it again for the next
    // attempt.
    const char *endCapture(const char *s, const char *p) {
        int open = level - 1;
        while (open >= 0 && captureLength[open] != unfinished) {
            --open;
        }
        if (open < 0) {
            return refuse();
        }
        captureLength[open] = s - captureStart[open];
        const char *result = match(s, p);
        if (result == nullptr) {
            captureLength[open] = unfinished;
        }
        return result;
    }

    // p is at the two delimiters of %b. For "()" on "(a(b)c)" open goes 1, 2, 1, 0 and the result
    // is just past the last ')'. Each byte scanned costs a step.
    const char *matchBalance(const char *s, const char *p) {
        if (p + 1 >= patternEnd) {
            return refuse();
        }
        if (s >= subjectEnd || *s != *p) {
            return nullptr;
        }
        int open = 1;
        while (++s < subjectEnd) {
            if (!step()) {
                return nullptr;
            }
            // The closing delimiter is tested first, so when both are the same character the next
            // one ends the match instead of nesting.
            if (*s == *(p + 1)) {
                if (--open == 0) {
                    return s + 1;
                }
            } else if (*s == *p) {
                ++open;
            }
        }
        return nullptr;
    }

    // Depth counts nested calls only. Single items without a quantifier are handled inside the
    // loop of walk, so a long literal pattern does not use it up.
    const char *match(const char *s, const char *p) {
        if (++depth > maxDepth) {
            return refuse();
        }
        const char *result = walk(s, p);
        --depth;
        return result;
    }

    const char *walk(const char *s, const char *p) {
        while (p != patternEnd) {
            if (!step()) {
                return nullptr;
            }
            switch (*p) {
            case '(':
                return p + 1 < patternEnd && *(p + 1) == ')' ? startCapture(s, p + 2, position)
                                                              : startCapture(s, p + 1, unfinished);
            case ')':
                return endCapture(s, p + 1);
            case '$':
                // '$' is an anchor only as the last character; elsewhere it is matched as a
                // literal below.
                if (p + 1 == patternEnd) {
                    return s == subjectEnd ? s : nullptr;
                }
                break;
            case '%':
                if (p + 1 < patternEnd && *(p + 1) == 'b') {
                    s = matchBalance(s, p + 2);
                    if (s == nullptr) {
                        return nullptr;
                    }
                    // Passes '%', 'b' and both delimiters, which matchBalance has found to be
                    // present.
                    p += 4;
                    continue;
                }
                if (p + 1 < patternEnd && *(p + 1) == 'f') {
                    p += 2;
                    if (p >= patternEnd || *p != '[') {
                        return refuse();
                    }
                    const char *ep = classEnd(p);
                    if (ep == nullptr) {
                        return refuse();
                    }
                    // A frontier sees a zero byte before the subject and after it. "%f[%w]" on "
                    // ab" holds at offset 1, between the space and 'a', but not at offset 2, where
                    // the previous byte is in the set too.
                    const int previous = s == subjectBegin ? 0 : static_cast<unsigned char>(*(s - 1));
                    const int current = s < subjectEnd ? static_cast<unsigned char>(*s) : 0;
                    if (bracketMatches(previous, p, ep - 1) || !bracketMatches(current, p, ep - 1)) {
                        return nullptr;
                    }
                    p = ep;
                    continue;
                }
                if (p + 1 < patternEnd && std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                    // "%1" gives index 0; "%0" gives -1 and is refused, as is a capture not yet
                    // opened or closed.
                    const int index = *(p + 1) - '1';
                    if (index < 0 || index >= level || captureLength[index] == unfinished) {
                        return refuse();
                    }
                    const std::size_t length = static_cast<std::size_t>(captureLength[index]);
                    // A position capture holds -2, which as a size_t is larger than any text left,
                    // so it fails here before memcmp can read that length.
                    if (static_cast<std::size_t>(subjectEnd - s) < length ||
                        std::memcmp(captureStart[index], s, length) != 0) {
                        return nullptr;
                    }
                    s += length;
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
            }
            const char *ep = classEnd(p);
            if (ep == nullptr) {
                return refuse();
            }
            const char quantifier = ep < patternEnd ? *ep : '\0';
            if (!singleMatch(s, p, ep)) {
                // A spent budget also makes singleMatch false; taken for zero repetitions, it
                // could lead to a match that was never found.
                if (ended()) {
                    return nullptr;
                }
                if (quantifier == '*' || quantifier == '?' || quantifier == '-') {
                    p = ep + 1;
                    continue;
                }
                return nullptr;
            }
            switch (quantifier) {
            case '?': {
                // Tries with the character taken first and, if the rest fails, goes on in the loop
                // without it.
                if (const char *result = match(s + 1, ep + 1)) {
                    return result;
                }
                if (ended()) {
                    return nullptr;
                }
                p = ep + 1;
                continue;
            }
            case '+':
                // '+' has its one required character from the singleMatch above, so the expansion
                // begins after it; '*' begins at s and may take none.
                return maxExpand(s + 1, p, ep);
            case '*':
                return maxExpand(s, p, ep);
            case '-':
                return minExpand(s, p, ep);
            default:
                ++s;
                p = ep;
                continue;
            }
        }
        return s;
    }

    // Both marks are negative, so that they cannot be confused with the length of a closed
    // capture, which is 0 or more.
    static constexpr std::ptrdiff_t unfinished = -1;
    static constexpr std::ptrdiff_t position = -2;

    const char *subjectBegin;
    const char *subjectEnd;
    const char *patternEnd;
    int64_t budget;
    int64_t steps = 0;
    int level = 0;
    int depth = 0;
    bool over = false;
    bool refused = false;
    const char *captureStart[maxCaptures] = {};
    std::ptrdiff_t captureLength[maxCaptures] = {};
};

// A start position as the library reads it: counted from 1, negative from
// the end; 0 or less than the start is the start.
std::size_t startOffset(lua_Integer start, std::size_t length) {
    // With length 5, start 3 gives offset 2, -2 gives 3 and -6 gives 0. A start past the end gives
    // an offset above length, which the caller must check. Adding 1 before negating keeps the
    // smallest lua_Integer from overflowing.
    if (start > 0) {
        return static_cast<std::size_t>(start) - 1;
    }
    if (start == 0 || static_cast<std::size_t>(-(start + 1)) >= length) {
        return 0;
    }
    return length - static_cast<std::size_t>(-start);
}

// Kept as an integer in the guard's first upvalue by install and cast back on each call.
enum class Search { find, match, gmatch, gsub };

// Walks the whole search of one call, until it ends or the walk does.
void walkSearch(PatternWalk &walk, const char *subject, std::size_t length, const char *pattern, Search search,
                std::size_t start, lua_Integer replacements) {
    // gmatch has no anchor: its '^' is walked as an ordinary character.
    const bool anchored = search != Search::gmatch && *pattern == '^';
    const char *p = anchored ? pattern + 1 : pattern;
    const char *end = subject + length;
    const char *s = subject + start;
    if (search == Search::find || search == Search::match) {
        // The end of the subject is a start position too, since an empty match can lie there: a
        // subject of length 3 is tried at offsets 0 to 3.
        do {
            if (walk.matchAt(s, p) != nullptr || walk.ended()) {
                return;
            }
        } while (s++ < end && !anchored);
        return;
    }
    const char *lastMatch = nullptr;
    for (lua_Integer made = 0; made < replacements;) {
        const char *e = walk.matchAt(s, p);
        if (walk.ended()) {
            return;
        }
        // An empty match right where the last one ended does not count. "a*" on "ab" matches to
        // offset 1, is passed over there, and matches empty at 2, so made ends at 2. Without this
        // test an empty match would be found at the same place again.
        if (e != nullptr && e != lastMatch) {
            ++made;
            s = lastMatch = e;
        } else if (s < end) {
            ++s;
        } else {
            break;
        }
        if (anchored) {
            break;
        }
    }
}

// What a plain find costs: a comparison of the whole text at each place
// where its first byte occurs, until it is found.
int64_t plainFindSteps(const char *subject, std::size_t length, const char *text, std::size_t textLength,
                       int64_t budget) {
    // A text that is empty or longer than the subject needs no scan and costs a flat step.
    if (textLength == 0 || textLength > length) {
        return 1;
    }
    int64_t steps = 0;
    const char *s = subject;
    const char *last = subject + (length - textLength);
    while (s <= last && steps <= budget) {
        s = static_cast<const char *>(std::memchr(s, *text, static_cast<std::size_t>(last - s) + 1));
        if (s == nullptr) {
            break;
        }
        // The whole comparison is charged even if it fails early. "ab" in "aab" costs 2 at offset
        // 0 and 2 at offset 1, then 1 below: 5 in all. The loop ends once steps pass the budget,
        // which is enough for the charge to stop the call.
        steps += static_cast<int64_t>(textLength);
        if (std::memcmp(s, text, textLength) == 0) {
            break;
        }
        ++s;
    }
    // The part by length pays for the memchr scan, and the 1 keeps a find from being free.
    return steps + static_cast<int64_t>(length / 64) + 1;
}

bool hasSpecials(const char *pattern, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // strchr also finds the zero byte that ends specials, so a zero byte in the pattern must
        // be ruled out by itself.
        if (std::strchr(specials, pattern[i]) != nullptr && pattern[i] != '\0') {
            return true;
        }
    }
    return false;
}

// The guard of one pattern function (its kind as the first upvalue, the
// library's function as the second). Outside a script call nothing is
// counted.
int guardedPatternFunction(lua_State *L) {
    const Search search = static_cast<Search>(lua_tointeger(L, lua_upvalueindex(1)));
    std::size_t length = 0;
    std::size_t patternLength = 0;
    const char *subject = luaL_checklstring(L, 1, &length);
    const char *pattern = luaL_checklstring(L, 2, &patternLength);
    LuaRunLimits *limits = LuaRunLimits::fromState(L);
    if (limits != nullptr) {
        std::size_t start = 0;
        // Counted matches end at ever later offsets, so there can be at most length + 1 of them.
        // For gmatch this pays for the whole iteration now, as the iterator it returns does not
        // come through this guard.
        lua_Integer replacements = static_cast<lua_Integer>(length) + 1;
        if (search == Search::gsub) {
            replacements = luaL_optinteger(L, 4, replacements);
        } else {
            start = startOffset(luaL_optinteger(L, 3, 1), length);
        }
        // No search starts beyond the end of the subject, so there is nothing to charge.
        if (start <= length) {
            const int64_t budget = limits->instructionsLeft();
            // find looks for a text without specials (or asked to be plain)
            // as it is, not as a pattern.
            const bool plain =
                search == Search::find && (lua_toboolean(L, 4) || !hasSpecials(pattern, patternLength));
            if (plain) {
                limits->charge(L, plainFindSteps(subject + start, length - start, pattern, patternLength, budget));
            } else {
                // Gets the whole subject rather than the part from start, so that a frontier at
                // start sees the byte before it.
                PatternWalk walk(subject, length, pattern, patternLength, budget);
                walkSearch(walk, subject, length, pattern, search, start, replacements);
                // May leave by a Lua error, so it comes before the library's function is called
                // and with no object alive that needs its destructor run.
                limits->charge(L, walk.getSteps());
            }
        }
    }
    // Slides the library's function under the untouched arguments; the call consumes both, so what
    // remains on the stack is exactly its results.
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

}  // namespace

void LuaPatternGuard::install(lua_State *L) {
    const struct {
        const char *name;
        Search search;
    } functions[] = {{"find", Search::find},
                     {"match", Search::match},
                     {"gmatch", Search::gmatch},
                     {"gsub", Search::gsub}};
    // The standard string metatable indexes this same table, so method calls such as s:find(p)
    // reach the guards too.
    if (lua_getglobal(L, LUA_STRLIBNAME) == LUA_TTABLE) {
        for (const auto &function : functions) {
            if (lua_getfield(L, -1, function.name) == LUA_TFUNCTION) {
                lua_pushinteger(L, static_cast<lua_Integer>(function.search));
                // Moves the kind below the function, which makes them upvalues 1 and 2 in the
                // order the guard reads them. A second install would wrap the guards themselves
                // and charge each search twice.
                lua_insert(L, -2);
                lua_pushcclosure(L, guardedPatternFunction, 2);
                lua_setfield(L, -2, function.name);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    // Removes what lua_getglobal pushed, whether or not it was a table, so the stack is left as it
    // was.
    lua_pop(L, 1);
}

}}  // namespace Shared::Lua
