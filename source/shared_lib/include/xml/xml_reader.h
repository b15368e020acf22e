#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_document.h"
#include "xml/xml_file_text.h"

namespace Shared { namespace Xml {

// Reads XML text straight into a document's arena, without a parse tree beside
// the result. The grammar and the error texts are those of the rapidxml parser
// (as XmlIoRapid used it): character references are decoded, declarations,
// processing instructions, comments, CDATA and DOCTYPE are skipped, closing
// tags must match, and the first character data of an element is its text
// (kept only for leaves, expanded with the tag map). Every top-level construct
// is checked; the first element becomes the document's root.
//
// The reader keeps its own stack, so deep nesting cannot overflow the call
// stack; nesting deeper than maxDepth elements fails all the same, as files
// that the writer refuses to produce.
//
// The text comes a window at a time (XmlFileText). The reader works through
// it one item at a time (white space and character data up to a markup
// construct, and that construct); an item that runs into the end of the window
// is undone and read again once more text is there. So is an item that fails
// while text is left: the failure may come from the cut, and a real one comes
// again.
class XmlReader {
public:
    XmlReader(XmlDocument &document, const PathTagMap &tagMap, bool keepRelativeParts, std::size_t maxDepth);
    // Shares the tag map (the document's own, say) instead of copying it;
    // null stands for an empty map.
    XmlReader(XmlDocument &document, std::shared_ptr<const PathTagMap> tagMap, bool keepRelativeParts,
              std::size_t maxDepth);
    // Releases the nodes of a read that failed half way.
    ~XmlReader();
    XmlReader(const XmlReader &) = delete;
    XmlReader &operator=(const XmlReader &) = delete;

    // Reads the whole text. Failures raise talvor_runtime_error with the
    // parser's reason ("expected >", "unexpected end of data", ...). The
    // document's root stays null when the text holds no element.
    void read(XmlFileText &text);

private:
    // An element whose content is being read.
    struct OpenElement {
        XmlName *name = nullptr;
        // Null while checking a top-level element after the first.
        XmlNode *node = nullptr;
        // Where its children start in pendingChildren.
        std::size_t firstChild = 0;
        // Its first character data.
        std::string text;
        // The name of its last child element so far.
        XmlName *lastChild = nullptr;
        // Whether text holds a character that may begin a placeholder.
        bool textMayHoldPlaceholder = false;
    };

    // Thrown where an item needs text beyond the window.
    struct NeedMore {};

    // One item; false after the last.
    bool readItem();
    // Drops what a cut item made: the nodes beyond pendingBefore, and the root
    // unless there was one before.
    void undoItem(std::size_t pendingBefore, bool hadRoot);
    void skipByteOrderMarks();
    [[noreturn]] void fail(const char *reason) const;
    void appendUtf8(uint64_t code);
    void readNode();
    void readElement();
    void readAttributes(XmlNode *node, XmlName &elementName);
    // Makes the element the innermost open one, in a record kept from an
    // earlier element at that depth when there is one (its text keeps its
    // room).
    void openElement(XmlName &name, XmlNode *node);
    OpenElement &innermost() { return open[openCount - 1]; }
    // Closes the innermost element; lastText is the first character data
    // read in the closing item (its text when it had none before).
    void closeElement(std::string_view lastText, bool lastTextMayHoldPlaceholder);
    void finishLeaf(XmlNode *node, std::string_view text, bool mayHoldPlaceholder);
    // Character data up to the stop character (0 for text up to '<'), with
    // references decoded: a view of the source when none was decoded, else
    // of decoded.
    template <char quote>
    std::string_view readCharacters();
    template <char quote>
    void decodeCharacters(const char *start);
    // Reads the name at p (characters of nameClass): the guess when it is
    // right, else the table's, which becomes the guess for next time. Null
    // when no name is there.
    XmlName *readName(XmlName *&guess, unsigned char nameClass);
    void skipPast(const char *marker);
    void skipDoctype();

    XmlDocument &document;
    // Owned or shared: the reader may outlive the map it was given. Never null.
    std::shared_ptr<const PathTagMap> tagMap;
    bool keepRelativeParts;
    std::size_t maxDepth;
    XmlFileText *source = nullptr;
    const char *p = nullptr;
    // The open elements are the first openCount records; the ones beyond
    // are kept for reuse.
    std::vector<OpenElement> open;
    std::size_t openCount = 0;
    // Children of the open elements, in document order, until their parent
    // closes and takes them into an array of its own.
    std::vector<XmlNode *> pendingChildren;
    std::string decoded;
    // Whether the last characters read hold a character that begins a
    // placeholder (always after a decoded reference).
    bool charactersMayHoldPlaceholder = false;
    // The guess for the name of the next top-level element.
    XmlName *topLevelGuess = nullptr;
};

}}  // namespace Shared::Xml
