#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

class Lang;

// Fills the placeholders of a language text with values. Translations are
// downloaded with content and edited by anyone, so a translated text is never
// handed to printf: its placeholders are read here, and only when they agree
// in number and kind with the values given is it used. Otherwise the English
// text of the same message is filled instead, and when even that does not
// agree, the English text is given as it is.
//
// Placeholders are printf's: "%" with flags "-+ #0", a width and a precision
// of up to three digits each, a length (ignored: the value decides it) and one
// of d i (signed), u x X o (unsigned), c (character), s (text), f F e E g G
// (real). "%%" is a percent sign. Anything else ("*", "%n", "%1$s", a text
// ending in "%") makes the text unusable.
class CheckedTextFormat {
public:
    enum Kind { kindSigned, kindUnsigned, kindCharacter, kindText, kindReal };

    // One value to put into a text.
    class Argument {
    public:
        Argument(int value) : kind(kindSigned), integer(value) {}
        Argument(long value) : kind(kindSigned), integer(value) {}
        Argument(long long value) : kind(kindSigned), integer(value) {}
        Argument(unsigned value) : kind(kindUnsigned), integer(static_cast<long long>(value)) {}
        Argument(unsigned long value) : kind(kindUnsigned), integer(static_cast<long long>(value)) {}
        Argument(unsigned long long value) : kind(kindUnsigned), integer(static_cast<long long>(value)) {}
        Argument(double value) : kind(kindReal), real(value) {}
        Argument(const std::string &value) : kind(kindText), text(value) {}
        Argument(const char *value) : kind(kindText), text(value != nullptr ? value : "") {}

        // Whether this value may fill a placeholder of that kind: any integer
        // fills an integer or character placeholder, only a text a text, and
        // a real or an integer a real.
        bool fits(Kind placeholder) const;

    private:
        friend class CheckedTextFormat;
        Kind kind;
        long long integer = 0;
        double real = 0;
        std::string text;
    };
    typedef std::vector<Argument> Arguments;

    // The kinds of the placeholders of format in order; false when the text
    // holds something that is not an accepted placeholder.
    static bool placeholdersOf(const std::string &format, std::vector<Kind> &kinds);

    // translated filled with the values when its placeholders fit them, else
    // english filled, else english unchanged.
    static std::string format(const std::string &translated, const std::string &english, const Arguments &arguments);

    // The text of key in language when lang holds it there, else english, and
    // then format.
    static std::string formatLanguageText(Lang &lang, const std::string &key, const std::string &language,
                                          const std::string &english, const Arguments &arguments);

private:
    static bool fitsArguments(const std::string &format, const Arguments &arguments);
    static std::string fill(const std::string &format, const Arguments &arguments);
};

}}  // namespace Zorvan::Game
