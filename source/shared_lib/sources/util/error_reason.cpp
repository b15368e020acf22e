#include "util/error_reason.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Util {

namespace {

const std::string traceHeader = "\nStack Trace:";

// One line of a captured trace: the frame's address in at least eight hex
// digits and a blank, or the words a trace holds when none was walked. The
// last line of a text cut short (a handler's fixed buffer) may be any start
// of such a line: cutPlace says the line is where such a text ends.
bool isTraceLine(const std::string &line, bool cutPlace) {
    if (line == "disabled..." || line == "unavailable") return true;
    if (cutPlace && (std::string("disabled...").compare(0, line.size(), line) == 0 ||
                       std::string("unavailable").compare(0, line.size(), line) == 0)) {
        return true;
    }
    size_t digits = 0;
    while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (cutPlace && digits > 0 && (digits == line.size() || (digits >= 8 && line[digits] == ' '))) return true;
    return digits >= 8 && digits < line.size() && line[digits] == ' ';
}

std::string withoutTraces(const std::string &text) {
    std::string result;
    size_t from = 0;
    while (true) {
        const size_t header = text.find(traceHeader, from);
        result += text.substr(from, header == std::string::npos ? std::string::npos : header - from);
        if (header == std::string::npos) return result;
        size_t next = header + traceHeader.size();
        if (next < text.size() && text[next] == '\n') ++next;
        while (next < text.size()) {
            const size_t lineEnd = text.find('\n', next);
            const std::string line = text.substr(next, lineEnd == std::string::npos ? std::string::npos : lineEnd - next);
            // A line cut short ends the text, or comes just before the trace
            // of an error raised again with the cut text.
            const bool cutPlace =
                lineEnd == std::string::npos || text.compare(lineEnd, traceHeader.size(), traceHeader) == 0;
            if (!isTraceLine(line, cutPlace)) break;
            next = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        }
        // The text after the trace goes on on a line of its own; the line
        // break before it stays, so that a trace header right there (an
        // error raised with the whole text of another, trace and all) is
        // found as one.
        if (next < text.size() && text[next - 1] != '\n') result += '\n';
        from = next < text.size() && text[next - 1] == '\n' ? next - 1 : next;
    }
}

// Removes every "<opening>…<closing>" whose middle holds no line break.
std::string withoutSpans(const std::string &text, const std::string &opening, const std::string &inside,
                         const std::string &closing) {
    std::string result;
    size_t from = 0;
    while (true) {
        const size_t start = text.find(opening, from);
        if (start == std::string::npos) break;
        const size_t end = text.find(closing, start + opening.size());
        const size_t lineEnd = text.find('\n', start);
        const bool wholeSpan = end != std::string::npos && (lineEnd == std::string::npos || end < lineEnd) &&
                               text.find(inside, start) < end;
        if (!wholeSpan) {
            result += text.substr(from, start + opening.size() - from);
            from = start + opening.size();
            continue;
        }
        result += text.substr(from, start - from);
        from = end + closing.size();
    }
    return result + text.substr(from);
}

// "In [file::function 123]": a source place some handlers write without the
// word "Line:".
std::string withoutBarePlaces(const std::string &text) {
    const std::string opening = "In [";
    std::string result;
    size_t from = 0;
    while (true) {
        const size_t start = text.find(opening, from);
        if (start == std::string::npos) break;
        const size_t end = text.find(']', start + opening.size());
        const std::string inside =
            end == std::string::npos ? std::string() : text.substr(start + opening.size(), end - start - opening.size());
        const size_t blank = inside.rfind(' ');
        const bool place = !inside.empty() && inside.find('\n') == std::string::npos &&
                           inside.find("::") != std::string::npos && blank != std::string::npos &&
                           blank + 1 < inside.size() &&
                           inside.find_first_not_of("0123456789", blank + 1) == std::string::npos;
        if (!place) {
            result += text.substr(from, start + opening.size() - from);
            from = start + opening.size();
            continue;
        }
        result += text.substr(from, start - from);
        from = end + 1;
    }
    return result + text.substr(from);
}

// " errno [11] [Resource temporarily unavailable]": the number and the
// words of it that follow on the same line.
std::string withoutErrno(const std::string &text) {
    const std::string opening = " errno [";
    std::string result = text;
    size_t start = 0;
    while ((start = result.find(opening, start)) != std::string::npos) {
        size_t end = result.find(']', start + opening.size());
        if (end == std::string::npos) break;
        if (result.compare(end + 1, 2, " [") == 0) {
            const size_t wordsEnd = result.find(']', end + 3);
            const size_t lineEnd = result.find('\n', end);
            if (wordsEnd != std::string::npos && (lineEnd == std::string::npos || wordsEnd < lineEnd)) end = wordsEnd;
        }
        result.erase(start, end + 1 - start);
    }
    return result;
}

// Characters, not bytes, of a UTF-8 text.
size_t utf8Length(const std::string &text) {
    size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The byte offset of the character at the index.
size_t utf8Offset(const std::string &text, size_t index) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (count == index) return at;
            ++count;
        }
    }
    return text.size();
}

std::string tidied(const std::string &text) {
    std::string result;
    bool lineHasText = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r') continue;
        if (c == '\n') {
            if (lineHasText) result += '\n';
            lineHasText = false;
            continue;
        }
        if (!lineHasText && c == ' ') continue;
        lineHasText = true;
        result += c;
    }
    while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) result.pop_back();
    return result;
}

}  // namespace

std::string errorReason(const std::string &errorText) {
    std::string reason = withoutTraces(errorText);
    reason = withoutSpans(reason, "In [", " Line: ", "]");
    reason = withoutBarePlaces(reason);
    reason = withoutErrno(reason);
    return tidied(reason);
}

std::string errorReason(const std::exception &error) {
    const auto *ours = dynamic_cast<const Shared::Platform::talvor_runtime_error *>(&error);
    return errorReason(ours != nullptr ? ours->message() : std::string(error.what()));
}

std::string textForToolBox(const std::string &text, size_t columns, size_t rows) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string line = text.substr(from, end - from);
        while (utf8Length(line) > columns) {
            size_t cut = utf8Offset(line, columns);
            const size_t blank = line.rfind(' ', cut);
            if (blank != std::string::npos && blank > 0) cut = blank;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        from = end + 1;
    }
    std::string result;
    for (size_t i = 0; i < lines.size() && i < rows; ++i) {
        if (i > 0) result += '\n';
        result += lines[i];
    }
    if (lines.size() > rows) result += "\xe2\x80\xa6";
    return result;
}

}}  // namespace Shared::Util
