#include "xml/xml_nesting_scan.h"

#include <cstring>

namespace Shared { namespace Xml {

namespace {

// The character classes of the parser.
bool isWhiteSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool isNodeNameChar(char c) { return c != '\0' && !isWhiteSpace(c) && c != '/' && c != '>' && c != '?'; }

bool isAttributeNameChar(char c) {
    return c != '\0' && !isWhiteSpace(c) && c != '/' && c != '<' && c != '>' && c != '=' && c != '?' && c != '!';
}

const char *skipWhiteSpace(const char *p) {
    while (isWhiteSpace(*p)) {
        ++p;
    }
    return p;
}

const char *skipNodeName(const char *p) {
    while (isNodeNameChar(*p)) {
        ++p;
    }
    return p;
}

// Past the next occurrence of marker, or null when the text ends first.
const char *skipPast(const char *p, const char *marker) {
    const char *found = std::strstr(p, marker);
    return found == nullptr ? nullptr : found + std::strlen(marker);
}

// p is just after "<!DOCTYPE ": up to its '>', skipping a bracketed internal
// subset the way the parser does (brackets counted, nothing else looked at).
const char *skipDoctype(const char *p) {
    while (*p != '>') {
        if (*p == '\0') {
            return nullptr;
        }
        if (*p != '[') {
            ++p;
            continue;
        }
        ++p;
        for (int depth = 1; depth > 0; ++p) {
            if (*p == '[') {
                ++depth;
            } else if (*p == ']') {
                --depth;
            } else if (*p == '\0') {
                return nullptr;
            }
        }
    }
    return p + 1;
}

// p is just after "<!": a comment, a CDATA section, a DOCTYPE or another
// "<!" construct, all skipped whole.
const char *skipBangConstruct(const char *p) {
    if (std::strncmp(p, "--", 2) == 0) {
        return skipPast(p + 2, "-->");
    }
    if (std::strncmp(p, "[CDATA[", 7) == 0) {
        return skipPast(p + 7, "]]>");
    }
    if (std::strncmp(p, "DOCTYPE", 7) == 0 && isWhiteSpace(p[7])) {
        return skipDoctype(p + 8);
    }
    return skipPast(p, ">");
}

// p is just after the element name: the attributes, then '>' or "/>".
// Returns the position after the tag, or null where the parser would fail;
// selfClosed tells which ending it was.
const char *skipAttributes(const char *p, bool &selfClosed) {
    p = skipWhiteSpace(p);
    while (isAttributeNameChar(*p)) {
        while (isAttributeNameChar(*p)) {
            ++p;
        }
        p = skipWhiteSpace(p);
        if (*p != '=') {
            return nullptr;
        }
        p = skipWhiteSpace(p + 1);
        const char quote = *p;
        if (quote != '"' && quote != '\'') {
            return nullptr;
        }
        p = std::strchr(p + 1, quote);
        if (p == nullptr) {
            return nullptr;
        }
        p = skipWhiteSpace(p + 1);
    }
    if (*p == '>') {
        selfClosed = false;
        return p + 1;
    }
    if (p[0] == '/' && p[1] == '>') {
        selfClosed = true;
        return p + 2;
    }
    return nullptr;
}

}  // namespace

std::size_t scanXmlNestingDepth(const char *text, std::size_t stopAbove) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    const char *p = text;
    while (p != nullptr && *p != '\0') {
        if (*p != '<') {
            // Character data or white space: nothing nests until the next tag.
            p = std::strchr(p, '<');
            continue;
        }
        ++p;
        if (*p == '/') {
            if (depth == 0) {
                break;
            }
            p = skipWhiteSpace(skipNodeName(p + 1));
            if (*p != '>') {
                break;
            }
            ++p;
            --depth;
        } else if (*p == '?') {
            p = skipPast(p + 1, "?>");
        } else if (*p == '!') {
            p = skipBangConstruct(p + 1);
        } else {
            const char *nameEnd = skipNodeName(p);
            if (nameEnd == p) {
                break;
            }
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) {
                    return stopAbove + 1;
                }
            }
            bool selfClosed = false;
            p = skipAttributes(nameEnd, selfClosed);
            if (selfClosed) {
                --depth;
            }
        }
    }
    return deepest;
}

}}  // namespace Shared::Xml
