#include "xml/xml_file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Xml {

using Shared::Platform::talvor_runtime_error;

namespace {

const char commentStart[] = "<!--";
const std::size_t commentStartLength = sizeof(commentStart) - 1;
const char commentEnd[] = "-->";
const std::size_t commentEndLength = sizeof(commentEnd) - 1;

// The first place of marker in [begin, end), or null. memchr looks for the
// marker's byte at keyIndex, which should be one that is rare in XML text
// ('!' of "<!--", not the '<' of every tag), so that it stops seldom.
template <std::size_t size>
const char *findText(const char *begin, const char *end, const char (&marker)[size], std::size_t keyIndex) {
    const std::size_t length = size - 1;
    // Bytes of the marker from its key on.
    const std::ptrdiff_t keyPart = static_cast<std::ptrdiff_t>(length - keyIndex);
    if (end - begin < static_cast<std::ptrdiff_t>(length)) {
        return nullptr;
    }
    for (const char *from = begin + keyIndex; end - from >= keyPart;) {
        const void *key = std::memchr(from, marker[keyIndex], static_cast<std::size_t>(end - from - keyPart + 1));
        if (key == nullptr) {
            return nullptr;
        }
        const char *start = static_cast<const char *>(key) - keyIndex;
        if (std::memcmp(start, marker, length) == 0) {
            return start;
        }
        from = static_cast<const char *>(key) + 1;
    }
    return nullptr;
}

// Whether the bytes hold the start of a comment. Looks for the rare '!'
// rather than for the whole marker: a general substring search stumbles over
// the many '<' of an XML text.
bool holdsCommentStart(const char *begin, const char *end) {
    for (const char *p = begin; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            return false;
        }
        if (p > begin && p + 2 < end && p[-1] == '<' && p[1] == '-' && p[2] == '-') {
            return true;
        }
    }
    return false;
}

}  // namespace

XmlFileText::XmlFileText(const std::string &path, std::size_t windowBytes) : path(path) {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // POSIX lets a folder be opened for reading; the status of the open file
    // tells it apart without a second look-up of the path (a folder that
    // cannot be opened is looked up on that rare way out).
    const bool known = descriptor >= 0 ? ::fstat(descriptor, &status) == 0 : ::stat(path.c_str(), &status) == 0;
    if (known && S_ISDIR(status.st_mode)) {
        endText();
        throw talvor_runtime_error("Can not open file: [" + path + "] as it is a folder!", true);
    }
    if (descriptor < 0) {
        throw talvor_runtime_error("Can not open file: [" + path + "]", true);
    }
    const long long size = known && S_ISREG(status.st_mode) ? static_cast<long long>(status.st_size) : -1;
    if (size <= 0) {
        endText();
        throw talvor_runtime_error("Invalid file size for file: [" + path + "] size = " + std::to_string(size));
    }
    // The bytes the file had when opened, as one read of the whole would get.
    unread = static_cast<std::size_t>(size);
    // A small file is read in one go into a buffer of its size.
    buffer.assign(std::min(static_cast<std::size_t>(size), std::max<std::size_t>(windowBytes, 1)) + 1, '\0');
    fill();
}

XmlFileText::~XmlFileText() { endText(); }

void XmlFileText::endText() {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

const char *XmlFileText::readMore(const char *keepFrom) {
    const std::size_t dropped = static_cast<std::size_t>(keepFrom - buffer.data());
    if (dropped == 0) {
        buffer.resize((buffer.size() - 1) * 2 + 1);
    } else {
        std::memmove(buffer.data(), keepFrom, length - dropped);
        length -= dropped;
    }
    fill();
    return buffer.data();
}

void XmlFileText::fill() {
    const std::size_t before = length;
    readIntoRoom();
    // A marker cut by the end of the last read shows with the bytes before it.
    const std::size_t from = before > commentStartLength ? before - commentStartLength : 0;
    if (holdsCommentStart(buffer.data() + from, buffer.data() + length)) {
        // Room for the rest of the file at once (the size it had when
        // opened), instead of doubling the window with a copy each time; a
        // file that grew since is still read to its end.
        buffer.resize(length + unread + 1);
        while (descriptor >= 0) {
            readIntoRoom();
            if (descriptor >= 0) {
                buffer.resize((buffer.size() - 1) * 2 + 1);
            }
        }
        removeComments();
    }
}

void XmlFileText::readIntoRoom() {
    const std::size_t before = length;
    const std::size_t room = buffer.size() - 1;
    while (descriptor >= 0 && length < room) {
        const ssize_t got = ::read(descriptor, buffer.data() + length, std::min(room - length, unread));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const std::string reason = std::strerror(errno);
            endText();
            throw talvor_runtime_error("Can not read file: [" + path + "] " + reason, true);
        }
        if (got == 0) {
            endText();
            break;
        }
        length += static_cast<std::size_t>(got);
        unread -= static_cast<std::size_t>(got);
        if (unread == 0) {
            endText();
        }
    }
    if (const void *zero = std::memchr(buffer.data() + before, '\0', length - before)) {
        length = static_cast<std::size_t>(static_cast<const char *>(zero) - buffer.data());
        endText();
    }
    buffer[length] = '\0';
}

void XmlFileText::removeComments() {
    // The bytes before the window held no comment start (they were looked at
    // as they came), so removing the spans from the rest is removing them from
    // the whole text. Each span runs from "<!--" to the first "-->" after its
    // '<' (so "<!-->" is one); an unclosed one and what follows it stay. The
    // kept bytes move down in place.
    char *const begin = buffer.data();
    const char *const end = begin + length;
    const char *read = begin;
    char *write = begin;
    for (;;) {
        const char *start = findText(read, end, commentStart, 1);
        const char *close = start != nullptr ? findText(start + 1, end, commentEnd, 0) : nullptr;
        if (close == nullptr) {
            break;
        }
        std::memmove(write, read, static_cast<std::size_t>(start - read));
        write += start - read;
        read = close + commentEndLength;
    }
    std::memmove(write, read, static_cast<std::size_t>(end - read));
    write += end - read;
    length = static_cast<std::size_t>(write - begin);
    buffer.resize(length + 1);
    buffer[length] = '\0';
}

}}  // namespace Shared::Xml
