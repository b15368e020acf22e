/*
 * Reads printf-style placeholders by hand and prints each value through a directive rebuilt from
 * the parsed parts, so no whole message reaches snprintf as a format. The same walker serves two
 * passes: the first collects the placeholder kinds and compares them with the arguments, the
 * second copies the literals and prints the values. The second pass checks nothing itself, so it
 * may run only on a text that the first has accepted with the same arguments.
 */
#include "global/checked_text_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "global/lang.h"

namespace Zorvan { namespace Game {

namespace {

// Bounds width and precision, and with them the padding a text can ask for: "%999d" is accepted,
// "%1000d" is refused.
const std::size_t maxDirectiveDigits = 3;

// One placeholder as read from a text.
struct Placeholder {
    // Flags, width and precision stay text, because printPlaceholder puts them back into its
    // directive as they were read.
    std::string flags;
    std::string width;
    std::string precision;  // without the dot; hasPrecision tells whether one was given
    bool hasPrecision = false;
    char conversion = 0;
    CheckedTextFormat::Kind kind = CheckedTextFormat::kindText;
};

// No digits at all also succeeds, since a width may be absent. The cast is needed because isdigit
// is undefined for negative char values, such as the bytes of UTF-8 text.
bool readDigits(const std::string &text, std::size_t &at, std::string &digits) {
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        digits += text[at++];
    }
    return digits.size() <= maxDirectiveDigits;
}

// The length is dropped because it describes the type a C caller would have passed, while the
// values here are stored as long long: "%hd", "%ld" and "%I64d" are all printed as "%lld".
void skipLength(const std::string &text, std::size_t &at) {
    if (text.compare(at, 3, "I64") == 0) {
        at += 3;
        return;
    }
    while (at < text.size() && std::strchr("hlLqjzt", text[at]) != nullptr) {
        ++at;
    }
}

// Being absent from these lists is what refuses a conversion: "%n" fails here, "%*d" fails at its
// "*", and "%1$s" at the "$" after 1 was read as a width.
bool kindOfConversion(char conversion, CheckedTextFormat::Kind &kind) {
    if (conversion == 'd' || conversion == 'i') {
        kind = CheckedTextFormat::kindSigned;
    } else if (std::strchr("uxXo", conversion) != nullptr) {
        kind = CheckedTextFormat::kindUnsigned;
    } else if (conversion == 'c') {
        kind = CheckedTextFormat::kindCharacter;
    } else if (conversion == 's') {
        kind = CheckedTextFormat::kindText;
    } else if (std::strchr("fFeEgG", conversion) != nullptr) {
        kind = CheckedTextFormat::kindReal;
    } else {
        return false;
    }
    return true;
}

// Reads the placeholder whose "%" is at text[at - 1]; at ends behind it.
bool readPlaceholder(const std::string &text, std::size_t &at, Placeholder &placeholder) {
    // The flag loop runs before the width and takes leading zeros, so "%05d" gives flags "0" and
    // width "5".
    while (at < text.size() && std::strchr("-+ #0", text[at]) != nullptr) {
        placeholder.flags += text[at++];
    }
    if (placeholder.flags.size() > 5 || !readDigits(text, at, placeholder.width)) {
        return false;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Kept apart from the digits because "%.f" and "%f" differ: a dot without digits means
        // precision zero.
        placeholder.hasPrecision = true;
        if (!readDigits(text, at, placeholder.precision)) {
            return false;
        }
    }
    skipLength(text, at);
    // A text that ends inside a placeholder, such as "%5", stops here before text[at] is read.
    if (at >= text.size() || !kindOfConversion(text[at], placeholder.kind)) {
        return false;
    }
    placeholder.conversion = text[at++];
    return true;
}

// Walks text, handing each literal part and each placeholder to the visitors;
// false at the first thing that is neither.
template <typename Literal, typename Visit>
bool walk(const std::string &text, Literal literal, Visit visit) {
    // "100%% of %s" comes out as the literals "100", "%" and " of ", then the placeholder.
    // Literals may be empty, and whatever was visited before a failure has already reached the
    // visitors.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t percent = text.find('%', at);
        if (percent == std::string::npos) {
            literal(text.substr(at));
            return true;
        }
        literal(text.substr(at, percent - at));
        at = percent + 1;
        if (at < text.size() && text[at] == '%') {
            literal("%");
            ++at;
            continue;
        }
        Placeholder placeholder;
        if (!readPlaceholder(text, at, placeholder)) {
            return false;
        }
        visit(placeholder);
    }
    return true;
}

template <typename Value>
std::string printOne(const std::string &directive, Value value) {
    // The first call measures and the second writes. The extra byte holds snprintf's terminator
    // and is cut off again afterwards. Value must have the type the directive names, as variadic
    // arguments are not converted to fit.
    const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (length <= 0) {
        return "";
    }
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&out[0], out.size(), directive.c_str(), value);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The placeholder's kind, not the argument's, decides which of the three values is printed. Flags
// "-", width "6" and conversion "x" give "%-6llx".
std::string printPlaceholder(const Placeholder &placeholder, long long integer, double real,
                             const std::string &text) {
    std::string directive = "%" + placeholder.flags + placeholder.width;
    if (placeholder.hasPrecision) {
        directive += "." + placeholder.precision;
    }
    switch (placeholder.kind) {
    case CheckedTextFormat::kindSigned:
        return printOne(directive + "ll" + placeholder.conversion, integer);
    case CheckedTextFormat::kindUnsigned:
        // The cast undoes the one in Argument, so large unsigned values come back whole; a signed
        // -1 prints as 18446744073709551615 under "%u".
        return printOne(directive + "ll" + placeholder.conversion, static_cast<unsigned long long>(integer));
    case CheckedTextFormat::kindCharacter:
        // Cut to one byte first: 321 prints as "A", since 321 - 256 = 65.
        return printOne(directive + "c", static_cast<int>(static_cast<unsigned char>(integer)));
    case CheckedTextFormat::kindReal:
        return printOne(directive + placeholder.conversion, real);
    default:
        return printOne(directive + "s", text.c_str());
    }
}

}  // namespace

// Signedness is ignored between integers, because printPlaceholder casts to what the directive
// needs. Numbers and texts never stand in for each other, which keeps a "%s" from reading a number
// as a pointer.
bool CheckedTextFormat::Argument::fits(Kind placeholder) const {
    const bool integral = kind == kindSigned || kind == kindUnsigned;
    switch (placeholder) {
    case kindSigned:
    case kindUnsigned:
    case kindCharacter:
        return integral;
    case kindReal:
        return integral || kind == kindReal;
    default:
        return kind == kindText;
    }
}

// On false, kinds still holds those read before the bad spot.
bool CheckedTextFormat::placeholdersOf(const std::string &format, std::vector<Kind> &kinds) {
    kinds.clear();
    return walk(format, [](const std::string &) {}, [&kinds](const Placeholder &p) { kinds.push_back(p.kind); });
}

bool CheckedTextFormat::fitsArguments(const std::string &format, const Arguments &arguments) {
    std::vector<Kind> kinds;
    // The counts must be equal, so a translation that leaves out a value is refused too.
    if (!placeholdersOf(format, kinds) || kinds.size() != arguments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (!arguments[i].fits(kinds[i])) {
            return false;
        }
    }
    return true;
}

// Takes arguments by position without a bounds check, relying on fitsArguments having matched the
// count.
std::string CheckedTextFormat::fill(const std::string &format, const Arguments &arguments) {
    std::string out;
    std::size_t next = 0;
    walk(
        format, [&out](const std::string &part) { out += part; },
        [&](const Placeholder &placeholder) {
            const Argument &value = arguments[next++];
            // Lets an integer fill a real placeholder: 3 in "%.1f" prints "3.0".
            const double real = value.kind == kindReal ? value.real : static_cast<double>(value.integer);
            out += printPlaceholder(placeholder, value.integer, real, value.text);
        });
    return out;
}

// With a text and an integer given, a translation "%s: %s" is passed over and the English "%s: %d"
// is filled.
std::string CheckedTextFormat::format(const std::string &translated, const std::string &english,
                                      const Arguments &arguments) {
    if (fitsArguments(translated, arguments)) {
        return fill(translated, arguments);
    }
    if (fitsArguments(english, arguments)) {
        return fill(english, arguments);
    }
    // Returned raw, so a "%%" in it stays two characters.
    return english;
}

std::string CheckedTextFormat::formatLanguageText(Lang &lang, const std::string &key, const std::string &language,
                                                  const std::string &english, const Arguments &arguments) {
    const std::string text = lang.hasString(key, language) ? lang.getString(key, language) : english;
    return format(text, english, arguments);
}

}}  // namespace Zorvan::Game
