#include "util/readable_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <utf8.h>

#include "util/string_utils.h"

namespace Shared { namespace Util {

namespace {

bool isControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f); }

bool isFormat(UChar32 codePoint) { return u_charType(codePoint) == U_FORMAT_CHAR; }

// What no reader sees at a name's ends: white space and characters drawn as
// nothing (the Hangul fillers, variation selectors, ...).
bool isUnseen(UChar32 codePoint) {
    return u_hasBinaryProperty(codePoint, UCHAR_WHITE_SPACE) ||
           u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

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

std::string printableLines(const std::string &text) { return printableText(text, true); }

std::string wholePrintableText(const std::string &text, std::size_t maxBytes, bool keepLineBreaks) {
    const std::string printable = printableText(text.substr(0, utf8BytesWithin(text, maxBytes)), keepLineBreaks);
    return printable.substr(0, utf8BytesWithin(printable, maxBytes));
}

std::string readableName(const std::string &validText) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(validText);
    icu::UnicodeString kept;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 codePoint = text.char32At(at);
        if (!isFormat(codePoint)) kept.append(codePoint);
    }
    int32_t start = 0;
    while (start < kept.length() && isUnseen(kept.char32At(start))) start = kept.moveIndex32(start, 1);
    int32_t end = kept.length();
    while (end > start) {
        const int32_t last = kept.moveIndex32(end, -1);
        if (!isUnseen(kept.char32At(last))) break;
        end = last;
    }
    std::string result;
    composed(kept.tempSubStringBetween(start, end)).toUTF8String(result);
    return result;
}

}}  // namespace Shared::Util
