#include "util/readable_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <utf8.h>

#include "util/string_utils.h"

namespace Shared { namespace Util {

namespace {

bool isControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f); }

constexpr UChar32 brailleBlank = 0x2800;
constexpr UChar32 zeroWidthJoiner = 0x200D;
constexpr UChar32 emojiPresentation = 0xFE0F;

// Drawn as nothing wherever it stands: the braille blank is an empty cell,
// a symbol by its class.
bool drawsNothing(UChar32 codePoint) {
    return codePoint == brailleBlank || u_charType(codePoint) == U_FORMAT_CHAR ||
           u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isPictograph(UChar32 codePoint) { return u_hasBinaryProperty(codePoint, UCHAR_EXTENDED_PICTOGRAPHIC); }

// What an emoji sequence may end in before a joiner: a picture, a skin tone
// or the emoji presentation selector kept behind a picture.
bool endsAPicture(UChar32 codePoint) {
    return isPictograph(codePoint) || codePoint == emojiPresentation ||
           u_hasBinaryProperty(codePoint, UCHAR_EMOJI_MODIFIER);
}

// A character that joins an emoji sequence: U+FE0F behind a picture, U+200D
// between two (the next character, U_SENTINEL at the text's end, is one).
bool joinsAPicture(UChar32 codePoint, const icu::UnicodeString &kept, UChar32 next) {
    if (kept.isEmpty()) return false;
    const UChar32 last = kept.char32At(kept.moveIndex32(kept.length(), -1));
    if (codePoint == emojiPresentation) return isPictograph(last);
    return codePoint == zeroWidthJoiner && next != U_SENTINEL && endsAPicture(last) && isPictograph(next);
}

// A character a reader sees: a letter, digit, punctuation or symbol (an
// unassigned or private-use character is of none of these classes).
bool isSeen(UChar32 codePoint) {
    constexpr uint32_t seenClasses = U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
    return codePoint != brailleBlank && (U_GET_GC_MASK(codePoint) & seenClasses) != 0;
}

bool isWhiteSpace(UChar32 codePoint) { return u_hasBinaryProperty(codePoint, UCHAR_WHITE_SPACE); }

icu::UnicodeString composed(const icu::UnicodeString &text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) return text;
    icu::UnicodeString result = nfc->normalize(text, status);
    return U_FAILURE(status) ? text : result;
}


std::string printableText(const std::string &text, bool keepLineBreaks) {
    const std::string valid = validUtf8(text);
    std::string printable;
    printable.reserve(valid.size());
    for (auto at = valid.begin(); at != valid.end();) {
        const uint32_t codePoint = utf8::next(at, valid.end());
        if (isControl(codePoint) && !(keepLineBreaks && codePoint == '\n')) {
            printable.push_back(' ');
        } else {
            utf8::append(codePoint, std::back_inserter(printable));
        }
    }
    return printable;
}

}  // namespace

std::string printableLine(const std::string &text) { return printableText(text, false); }

std::string wholePrintableText(const std::string &text, std::size_t maxBytes, bool keepLineBreaks) {
    const std::string printable = printableText(text.substr(0, utf8BytesWithin(text, maxBytes)), keepLineBreaks);
    return printable.substr(0, utf8BytesWithin(printable, maxBytes));
}

std::string readableName(const std::string &validText) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(validText);
    icu::UnicodeString kept;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 codePoint = text.char32At(at);
        const int32_t nextAt = text.moveIndex32(at, 1);
        const UChar32 next = nextAt < text.length() ? text.char32At(nextAt) : U_SENTINEL;
        if (!drawsNothing(codePoint) || joinsAPicture(codePoint, kept, next)) kept.append(codePoint);
    }
    int32_t start = 0;
    while (start < kept.length() && isWhiteSpace(kept.char32At(start))) start = kept.moveIndex32(start, 1);
    int32_t end = kept.length();
    while (end > start) {
        const int32_t last = kept.moveIndex32(end, -1);
        if (!isWhiteSpace(kept.char32At(last))) break;
        end = last;
    }
    const icu::UnicodeString readable = composed(kept.tempSubStringBetween(start, end));
    bool seen = false;
    for (int32_t at = 0; at < readable.length() && !seen; at = readable.moveIndex32(at, 1)) {
        seen = isSeen(readable.char32At(at));
    }
    std::string result;
    if (seen) readable.toUTF8String(result);
    return result;
}

std::string comparedName(const std::string &readableText) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(readableText);
    icu::UnicodeString compared;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 codePoint = text.char32At(at);
        if (!drawsNothing(codePoint)) compared.append(codePoint);
    }
    std::string result;
    compared.toUTF8String(result);
    return result;
}

}}  // namespace Shared::Util
