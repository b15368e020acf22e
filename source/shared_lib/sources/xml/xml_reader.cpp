#include "xml/xml_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

// Character classes, one bit each, looked up per byte.
enum : unsigned char {
    whiteSpaceClass = 1,
    nodeNameClass = 2,
    attributeNameClass = 4,
    // Ends plain character data: '<', '&' or the end of the text.
    textStopClass = 8,
    doubleQuoteStopClass = 16,
    singleQuoteStopClass = 32,
    // Begins a path placeholder or a common data folder tag.
    placeholderClass = 64,
};

// Made at compile time, so that a load during another file's static
// initialisation finds it ready.
struct CharacterClasses {
    unsigned char of[256];

    constexpr CharacterClasses() : of() {
        for (int c = 0; c < 256; ++c) {
            const bool white = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            unsigned char bits = white ? whiteSpaceClass : 0;
            if (c != 0 && !white && c != '/' && c != '>' && c != '?') {
                bits |= nodeNameClass;
            }
            if (c != 0 && !white && c != '/' && c != '<' && c != '>' && c != '=' && c != '?' && c != '!') {
                bits |= attributeNameClass;
            }
            if (c == 0 || c == '<' || c == '&') {
                bits |= textStopClass;
            }
            if (c == 0 || c == '"' || c == '&') {
                bits |= doubleQuoteStopClass;
            }
            if (c == 0 || c == '\'' || c == '&') {
                bits |= singleQuoteStopClass;
            }
            if (c == '~' || c == '$' || c == '%' || c == '{') {
                bits |= placeholderClass;
            }
            of[c] = bits;
        }
    }
};

constexpr CharacterClasses characterClasses;

inline bool is(char c, unsigned char characterClass) {
    return (characterClasses.of[static_cast<unsigned char>(c)] & characterClass) != 0;
}

// The scanning helpers work on a local pointer: a byte read through a char
// pointer may alias the reader's own position, which would otherwise be stored
// back to memory at every byte.
inline const char *skipWhiteSpace(const char *p) {
    while (is(*p, whiteSpaceClass)) {
        ++p;
    }
    return p;
}

inline const char *skipClass(const char *p, unsigned char characterClass) {
    while (is(*p, characterClass)) {
        ++p;
    }
    return p;
}


template <char quote>
constexpr unsigned char stopClass() {
    return quote == '"' ? doubleQuoteStopClass : quote == '\'' ? singleQuoteStopClass : textStopClass;
}

// Where decoding stops: the quote, or '<' for text, or the end of the text.
template <char quote>
inline bool endsCharacters(char c) {
    return c == '\0' || c == (quote == 0 ? '<' : quote);
}

// The value of a digit of a character reference; hexadecimal digits count in
// decimal references too, as the parser counts them.
int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Whether text starts with word; stops at the first difference, so it never
// reads past the end of a zero-terminated text.
bool startsWith(const char *text, const char *word) {
    for (; *word != '\0'; ++text, ++word) {
        if (*text != *word) {
            return false;
        }
    }
    return true;
}

// A named reference at p ('&' first): its character and length, or 0.
std::size_t namedReference(const char *p, char &character) {
    static const struct {
        const char *text;
        char character;
    } references[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}};
    for (const auto &reference : references) {
        if (startsWith(p, reference.text)) {
            character = reference.character;
            return std::strlen(reference.text);
        }
    }
    return 0;
}

}  // namespace

XmlReader::XmlReader(XmlDocument &document, const PathTagMap &tagMap, bool keepRelativeParts, std::size_t maxDepth)
    : XmlReader(document, std::make_shared<const PathTagMap>(tagMap), keepRelativeParts, maxDepth) {}

XmlReader::XmlReader(XmlDocument &document, std::shared_ptr<const PathTagMap> tagMap, bool keepRelativeParts,
                     std::size_t maxDepth)
    : document(document),
      // An empty map is not the same as none: without a map the built-in
      // placeholders would be expanded.
      tagMap(tagMap != nullptr ? std::move(tagMap) : std::make_shared<const PathTagMap>()),
      keepRelativeParts(keepRelativeParts),
      maxDepth(maxDepth) {}

XmlReader::~XmlReader() {
    if (!pendingChildren.empty()) {
        // Their heap parts go with them, not with the document.
        document.markTreeChanged();
    }
    for (XmlNode *node : pendingChildren) {
        XmlNode::release(node);
    }
}

void XmlReader::fail(const char *reason) const {
    if (source->hasMore()) {
        throw NeedMore();
    }
    throw talvor_runtime_error(reason, true);
}

void XmlReader::appendUtf8(uint64_t code) {
    if (code < 0x80) {
        decoded += static_cast<char>(code);
    } else if (code < 0x800) {
        decoded += static_cast<char>(0xC0 | (code >> 6));
        decoded += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        decoded += static_cast<char>(0xE0 | (code >> 12));
        decoded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        decoded += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        decoded += static_cast<char>(0xF0 | (code >> 18));
        decoded += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        decoded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        decoded += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        fail("invalid numeric character entity");
    }
}

void XmlReader::read(XmlFileText &text) {
    source = &text;
    p = source->getBegin();
    skipByteOrderMarks();
    for (;;) {
        const char *itemStart = p;
        const std::size_t pendingBefore = pendingChildren.size();
        const bool hadRoot = document.getRoot() != nullptr;
        const XmlDocument::HeapPartCount heapPartsBefore = document.countHeapParts();
        try {
            if (!readItem()) {
                return;
            }
        } catch (const NeedMore &) {
            undoItem(pendingBefore, hadRoot);
            document.forgetHeapPartsAfter(heapPartsBefore);
            p = source->readMore(itemStart);
        }
    }
}

void XmlReader::skipByteOrderMarks() {
    // Two at most: the loader skipped one before the parser, which skips
    // another.
    for (int mark = 0; mark < 2; ++mark) {
        while (source->getEnd() - p < 3 && source->hasMore()) {
            p = source->readMore(p);
        }
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(p);
        if (source->getEnd() - p < 3 || bytes[0] != 0xEF || bytes[1] != 0xBB || bytes[2] != 0xBF) {
            return;
        }
        p += 3;
    }
}

void XmlReader::undoItem(std::size_t pendingBefore, bool hadRoot) {
    while (pendingChildren.size() > pendingBefore) {
        XmlNode::release(pendingChildren.back());
        pendingChildren.pop_back();
    }
    if (!hadRoot && document.getRoot() != nullptr) {
        XmlNode::release(document.getRoot());
        document.setRoot(nullptr);
    }
}

bool XmlReader::readItem() {
    if (openCount == 0) {
        p = skipWhiteSpace(p);
        if (*p == '\0') {
            if (source->hasMore()) {
                throw NeedMore();
            }
            return false;
        }
        if (*p != '<') {
            fail("expected <");
        }
        ++p;
        readNode();
        return true;
    }
    const char *contentsStart = p;
    p = skipWhiteSpace(p);
    // The element's first character data, while it is still a view of this
    // item's bytes (or of decoded): a leaf's text then goes straight into its
    // string when the closing tag follows, without a copy kept in between.
    std::string_view firstText;
    bool firstTextMayHoldPlaceholder = false;
    while (*p != '<') {
        if (*p == '\0') {
            fail("unexpected end of data");
        }
        // Character data, with the white space before it. Kept only once it
        // is whole: a cut item is read again.
        p = contentsStart;
        const std::string_view data = readCharacters<0>();
        if (*p == '\0') {
            fail("unexpected end of data");
        }
        const OpenElement &element = innermost();
        if (element.node != nullptr && firstText.data() == nullptr &&
            (element.text.empty() || element.text[0] == '\0')) {
            firstText = data.data() != nullptr ? data : std::string_view("", 0);
            firstTextMayHoldPlaceholder = charactersMayHoldPlaceholder;
        }
        contentsStart = p;
    }
    if (p[1] != '/') {
        // Other content follows: the text outlives this item.
        if (firstText.data() != nullptr) {
            OpenElement &element = innermost();
            element.text.assign(firstText.data(), firstText.size());
            element.textMayHoldPlaceholder = firstTextMayHoldPlaceholder;
        }
        ++p;
        readNode();
        return true;
    }
    p += 2;
    const char *nameStart = p;
    p = skipClass(p, nodeNameClass);
    const std::string_view closingName(nameStart, static_cast<std::size_t>(p - nameStart));
    if (!XmlNameTable::sameText(innermost().name->text, closingName)) {
        fail("invalid closing tag name");
    }
    p = skipWhiteSpace(p);
    if (*p != '>') {
        fail("expected >");
    }
    ++p;
    closeElement(firstText, firstTextMayHoldPlaceholder);
    return true;
}

void XmlReader::skipPast(const char *marker) {
    while (!startsWith(p, marker)) {
        if (*p == '\0') {
            fail("unexpected end of data");
        }
        ++p;
    }
    p += std::strlen(marker);
}

// p is just after "<!DOCTYPE ": up to its '>', a bracketed internal subset
// skipped by counting brackets.
void XmlReader::skipDoctype() {
    while (*p != '>') {
        if (*p == '\0') {
            fail("unexpected end of data");
        }
        if (*p++ != '[') {
            continue;
        }
        for (int depth = 1; depth > 0; ++p) {
            if (*p == '[') {
                ++depth;
            } else if (*p == ']') {
                --depth;
            } else if (*p == '\0') {
                fail("unexpected end of data");
            }
        }
    }
    ++p;
}

// p is just after '<' (not "</"): an element, or a construct that is skipped.
void XmlReader::readNode() {
    if (*p == '?') {
        // Declarations and processing instructions alike.
        ++p;
        skipPast("?>");
    } else if (*p != '!') {
        readElement();
    } else if (startsWith(p, "!--")) {
        p += 3;
        skipPast("-->");
    } else if (startsWith(p, "![CDATA[")) {
        p += 8;
        skipPast("]]>");
    } else if (startsWith(p, "!DOCTYPE") && is(p[8], whiteSpaceClass)) {
        p += 9;
        skipDoctype();
    } else {
        ++p;
        skipPast(">");
    }
}

void XmlReader::readElement() {
    XmlName *&guess = openCount == 0                          ? topLevelGuess
                      : innermost().lastChild == nullptr ? innermost().name->firstChildHint
                                                         : innermost().lastChild->nextSiblingHint;
    XmlName *const found = readName(guess, nodeNameClass);
    if (found == nullptr) {
        fail("expected element name");
    }
    if (openCount >= maxDepth) {
        throw talvor_runtime_error("XML elements are nested deeper than " + std::to_string(maxDepth) + " levels", true);
    }
    XmlName &name = *found;
    if (openCount != 0) {
        innermost().lastChild = &name;
    }
    XmlNode *node = nullptr;
    if (openCount == 0 ? document.getRoot() == nullptr : innermost().node != nullptr) {
        XmlNode *parent = openCount == 0 ? nullptr : innermost().node;
        node = new (document.getArena().allocate(sizeof(XmlNode))) XmlNode(name, parent);
        if (parent == nullptr) {
            document.setRoot(node);
        } else {
            pendingChildren.push_back(node);
        }
    }
    p = skipWhiteSpace(p);
    readAttributes(node, name);
    if (*p == '>') {
        ++p;
        openElement(name, node);
        return;
    }
    if (*p != '/' || p[1] != '>') {
        fail("expected >");
    }
    p += 2;
    if (node != nullptr && SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Found XML Node\nName [%s]\nValue []\n", node->getName().c_str());
    }
}

void XmlReader::readAttributes(XmlNode *node, XmlName &elementName) {
    XmlAttribute **tail = node != nullptr ? &node->firstAttribute : nullptr;
    XmlName **guess = &elementName.nextAttributeHint;
    while (is(*p, attributeNameClass)) {
        XmlName &attributeName = *readName(*guess, attributeNameClass);
        guess = &attributeName.nextAttributeHint;
        p = skipWhiteSpace(p);
        if (*p != '=') {
            fail("expected =");
        }
        p = skipWhiteSpace(p + 1);
        const char quote = *p;
        if (quote != '"' && quote != '\'') {
            fail("expected ' or \"");
        }
        ++p;
        const std::string_view value = quote == '"' ? readCharacters<'"'>() : readCharacters<'\''>();
        if (*p != quote) {
            fail("expected ' or \"");
        }
        p = skipWhiteSpace(p + 1);
        if (tail != nullptr) {
            const bool mayHoldPlaceholder = charactersMayHoldPlaceholder;
            XmlAttribute *attribute = new (document.getArena().allocate(sizeof(XmlAttribute)))
                XmlAttribute(attributeName, value, mayHoldPlaceholder);
            if (attribute->value.capacity() > std::string().capacity()) {
                document.keepHeapValue(attribute);
            }
            *tail = attribute;
            tail = &attribute->next;
        }
    }
}

void XmlReader::openElement(XmlName &name, XmlNode *node) {
    if (openCount == open.size()) {
        open.emplace_back();
    }
    OpenElement &element = open[openCount++];
    element.name = &name;
    element.node = node;
    element.firstChild = pendingChildren.size();
    element.text.clear();
    element.lastChild = nullptr;
    element.textMayHoldPlaceholder = false;
}

template <char quote>
std::string_view XmlReader::readCharacters() {
    const char *start = p;
    const char *at = p;
    unsigned char seen = 0;
    for (;;) {
        const unsigned char classes = characterClasses.of[static_cast<unsigned char>(*at)];
        if ((classes & stopClass<quote>()) != 0) {
            break;
        }
        seen |= classes;
        ++at;
    }
    p = at;
    if (*p != '&') {
        charactersMayHoldPlaceholder = (seen & placeholderClass) != 0;
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }
    decodeCharacters<quote>(start);
    charactersMayHoldPlaceholder = true;
    return decoded;
}

XmlName *XmlReader::readName(XmlName *&guess, unsigned char nameClass) {
    const char *start = p;
    // Compared as it is read: a right guess costs one pass over the name. The
    // comparison stops at the first difference, so it never passes the zero
    // that ends the text (no name holds one). A guess always comes from a read
    // of the same class, so each of its characters is one of that class.
    if (guess != nullptr) {
        const std::string &text = guess->text;
        std::size_t length = 0;
        while (length < text.size() && start[length] == text[length]) {
            ++length;
        }
        if (length == text.size() && !is(start[length], nameClass)) {
            p = start + length;
            return guess;
        }
    }
    p = skipClass(start, nameClass);
    if (p == start) {
        return nullptr;
    }
    guess = &document.getNames().intern(std::string_view(start, static_cast<std::size_t>(p - start)));
    return guess;
}

template <char quote>
void XmlReader::decodeCharacters(const char *start) {
    decoded.assign(start, p);
    while (!endsCharacters<quote>(*p)) {
        if (*p != '&') {
            // A run up to the next reference or the end, in one append.
            const char *run = p;
            while (!is(*p, stopClass<quote>())) {
                ++p;
            }
            decoded.append(run, p);
            continue;
        }
        char character = '\0';
        if (const std::size_t length = namedReference(p, character)) {
            decoded += character;
            p += length;
        } else if (p[1] == '#') {
            const bool hexadecimal = p[2] == 'x';
            p += hexadecimal ? 3 : 2;
            // Wraps as the parser's unsigned long does.
            uint64_t code = 0;
            const char *digits = p;
            for (int digit = digitValue(*p); digit >= 0; digit = digitValue(*++p)) {
                code = code * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
            }
            // A zero byte is no character: the text would end at it, and a file
            // written with it would no longer load.
            const bool noCharacter = p == digits || code == 0;
            if (!noCharacter) {
                appendUtf8(code);
            }
            if (*p != ';') {
                fail("expected ;");
            }
            if (noCharacter) {
                fail("invalid numeric character entity");
            }
            ++p;
        } else {
            decoded += *p++;
        }
    }
}

void XmlReader::closeElement(std::string_view lastText, bool lastTextMayHoldPlaceholder) {
    OpenElement &element = innermost();
    if (XmlNode *node = element.node) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Found XML Node\nName [%s]\nValue [%s]\n", node->getName().c_str(),
                        element.text.empty() ? std::string(lastText).c_str() : element.text.c_str());
        }
        const std::size_t count = pendingChildren.size() - element.firstChild;
        if (count == 0) {
            if (!element.text.empty()) {
                finishLeaf(node, element.text, element.textMayHoldPlaceholder);
            } else {
                finishLeaf(node, lastText, lastTextMayHoldPlaceholder);
            }
        } else {
            auto **children = static_cast<XmlNode **>(document.getArena().allocate(count * sizeof(XmlNode *)));
            std::memcpy(children, pendingChildren.data() + element.firstChild, count * sizeof(XmlNode *));
            node->children = children;
            node->childCount = node->childCapacity = static_cast<uint32_t>(count);
            node->nameBits |= XmlNode::childArrayInArena;
            pendingChildren.resize(element.firstChild);
        }
    }
    --openCount;
}

void XmlReader::finishLeaf(XmlNode *node, std::string_view text, bool mayHoldPlaceholder) {
    if (text.empty()) {
        return;
    }
    // The string lives in the arena like the node; only a text too long for
    // the string's own room keeps a heap block the document must free.
    std::string *kept = new (document.getArena().allocate(sizeof(std::string))) std::string(text);
    // Most leaves hold plain numbers and names: without a placeholder
    // character and without keys of a map of the caller's, nothing could be
    // expanded.
    if (mayHoldPlaceholder || !tagMap->empty()) {
        Shared::Util::Properties::expandPathTags(*kept, tagMap.get(), keepRelativeParts);
    }
    if (kept->empty()) {
        kept->~basic_string();
        return;
    }
    node->text = kept;
    node->nameBits |= XmlNode::textInArena;
    if (kept->capacity() > std::string().capacity()) {
        document.keepText(node);
    }
}

}}  // namespace Shared::Xml
