#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Shared { namespace Graphics {

class Pixmap2D;
class Pixmap3D;

// Reads files into objects of type T (Pixmap2D or Pixmap3D). Each concrete
// reader names the extensions it handles and registers itself when made; the
// registry picks readers by a file's extension and falls back to every reader
// of T. A reader returns null when it cannot finish a file that may be of
// another kind (the next reader then tries), and raises talvor_runtime_error
// when the file is not of its kind or is damaged; nothing here catches that.
//
// The tables fill during static initialisation (initImageReaders) and are only
// read afterwards, so they need no lock.
template <typename T>
class FileReader {
public:
    using ReaderList = std::vector<const FileReader<T> *>;
    // Extension (without the dot, case as written) to its readers in
    // registration order; an entry may have no list.
    using ReaderRegistry = std::map<std::string, std::unique_ptr<ReaderList>>;

    explicit FileReader(const std::vector<std::string> &extensions);
    virtual ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Whether a new object can be read from the stream.
    virtual bool canRead(std::istream &in) const;
    // Whether the name's extension equals one of this reader's exactly.
    virtual bool canRead(const std::string &fileName) const;
    // Drops the registry lists of this reader's extensions.
    virtual void cleanupExtensions();
    // Reads from a stream at the start of the file into target and returns it,
    // or null. The path serves only in messages.
    virtual T *read(std::istream &in, const std::string &path, T *target) const = 0;
    // Into a new object; null when nothing was read.
    virtual std::unique_ptr<T> read(std::istream &in, const std::string &path) const;
    virtual T *read(const std::string &path, T *target) const;
    virtual std::unique_ptr<T> read(const std::string &path) const;

    // By extension, then by every reader of T; raises "Could not parse ..."
    // when none produced the object.
    static T *readPath(const std::string &path, T *target);
    // Tries the readers in order, each on the stream set back to the file's
    // start; the first result, or null.
    static T *readIntoWithAnyReader(const ReaderList &readers, const std::string &path, T *target);
    static std::unique_ptr<T> readWithAnyReader(const ReaderList &readers, const std::string &path);

    static ReaderRegistry &getReaderRegistry();
    // Every reader of T in construction order.
    static ReaderList &getFileReaders();
    // Drops every list of the Pixmap2D registry and then of the Pixmap3D one
    // (process clean-up, before the readers go).
    static void clearReaderRegistry();

private:
    std::vector<std::string> extensions;
};

extern template class FileReader<Pixmap2D>;
extern template class FileReader<Pixmap3D>;

}}  // namespace Shared::Graphics
