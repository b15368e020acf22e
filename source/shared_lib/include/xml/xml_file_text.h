#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Shared { namespace Xml {

// The text of an XML file, read a window at a time, so that a large file costs
// no copy of its own on the heap beside the tree made from it. The window is
// zero-terminated; the reader asks for more when it reaches the zero before the
// file's end, keeping the bytes of the construct it was reading.
//
// The text ends at the file's first zero byte. Comments ("<!--" ... "-->") are
// removed before they reach the reader: a file found to hold one is read whole
// from that point and the removal runs on the rest of its text.
class XmlFileText {
public:
    // Large enough that reads are few, small enough to stay in the processor's
    // cache while the reader works through it.
    static const std::size_t defaultWindowBytes = 64 * 1024;

    // Raises talvor_runtime_error "Can not open file: [path]" or "Invalid file
    // size for file: [path] size = N" (an empty file). windowBytes is the size
    // of the first window (at least 1).
    explicit XmlFileText(const std::string &path, std::size_t windowBytes = defaultWindowBytes);
    ~XmlFileText();
    XmlFileText(const XmlFileText &) = delete;
    XmlFileText &operator=(const XmlFileText &) = delete;

    const char *getBegin() const { return buffer.data(); }
    // The zero after the window.
    const char *getEnd() const { return buffer.data() + length; }
    // Whether text follows the window.
    bool hasMore() const { return descriptor >= 0; }

    // Drops the bytes before keepFrom (in the window), moves the rest to the
    // front and reads more behind them; the window grows when keepFrom is its
    // start. Returns where the byte of keepFrom is now.
    const char *readMore(const char *keepFrom);

private:
    // Fills the room behind the window from the file; reads the whole rest and
    // removes the comments when the new bytes start one.
    void fill();
    void readIntoRoom();
    void endText();
    void removeComments();

    std::string path;
    int descriptor = -1;
    // The window, its zero, and room to read into.
    std::vector<char> buffer;
    std::size_t length = 0;
    std::size_t unread = 0;
};

}}  // namespace Shared::Xml
