/*
 * Finds a reader for an image file and lets it fill a pixmap, with separate tables for each pixel
 * type. A reader enters itself on construction in the list of all readers and in one list per
 * extension; readPath tries the extension's list first and the full list after it. The tables hold
 * plain pointers and own no reader, so a reader must be alive whenever its list is used. A null
 * result moves the search on to the next reader, while an exception ends it.
 */
#include "graphics/file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <typeinfo>

#include "graphics/image_readers.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "platform/common/file_utils.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Graphics {

namespace {

// Registered before anything reads through the tables.
[[maybe_unused]] const bool imageReadersReady = initImageReaders();

bool openInput(std::ifstream &in, const std::string &path) {
    in.open(path, std::ios::in | std::ios::binary);
    return in.is_open();
}

// The demangled text is allocated by the C++ runtime with malloc, so it is copied into the string
// before free. If demangling fails, the raw type name is used, and free accepts the null pointer.
template <typename T>
std::string typeName() {
    int status = 0;
    char *readable = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && readable != nullptr ? readable : typeid(T).name();
    std::free(readable);
    return name;
}

}  // namespace

template <typename T>
FileReader<T>::FileReader(const std::vector<std::string> &extensions) : extensions(extensions) {
    getFileReaders().push_back(this);
    ReaderRegistry &registry = getReaderRegistry();
    for (const std::string &extension : extensions) {
        // The lookup creates a null entry for a new extension, and clearing leaves one behind too;
        // both cases get a fresh list here.
        std::unique_ptr<ReaderList> &list = registry[extension];
        if (list == nullptr) {
            list.reset(new ReaderList());
        }
        list->push_back(this);
    }
}

template <typename T>
FileReader<T>::~FileReader() {
    cleanupExtensions();
}

// Reads the whole image into a temporary object and discards it, so the stream has moved on
// afterwards and a caller must rewind it to read again.
template <typename T>
bool FileReader<T>::canRead(std::istream &in) const {
    // A reader answers "not mine" by raising; for this question that is a no.
    try {
        return read(in, "unknown file") != nullptr;
    } catch (const talvor_runtime_error &) {
        return false;
    }
}

// Judges by the extension alone; the file is not opened.
template <typename T>
bool FileReader<T>::canRead(const std::string &fileName) const {
    const std::string extension = Shared::PlatformCommon::getFileExtension(fileName);
    for (const std::string &own : extensions) {
        if (own == extension) {
            return true;
        }
    }
    return false;
}

// The key stays in the table with a null list, which is why readPath tests the pointer as well as
// the lookup.
template <typename T>
void FileReader<T>::cleanupExtensions() {
    ReaderRegistry &registry = getReaderRegistry();
    for (const std::string &extension : extensions) {
        const auto entry = registry.find(extension);
        if (entry != registry.end()) {
            entry->second.reset();
        }
    }
}

template <typename T>
std::unique_ptr<T> FileReader<T>::read(std::istream &in, const std::string &path) const {
    std::unique_ptr<T> object(new T());
    // Success means that the reader hands back the very object it was given. On any other answer
    // the new object is freed here.
    if (read(in, path, object.get()) != object.get()) {
        return nullptr;
    }
    return object;
}

template <typename T>
T *FileReader<T>::read(const std::string &path, T *target) const {
    std::ifstream in;
    if (!openInput(in, path)) {
        throw talvor_runtime_error("[#4] Could not open file " + path);
    }
    return read(in, path, target);
}

template <typename T>
std::unique_ptr<T> FileReader<T>::read(const std::string &path) const {
    std::ifstream in;
    if (!openInput(in, path)) {
        throw talvor_runtime_error("[#3] Could not open file " + path);
    }
    return read(in, path);
}

template <typename T>
T *FileReader<T>::readIntoWithAnyReader(const ReaderList &readers, const std::string &path, T *target) {
    std::ifstream in;
    if (!openInput(in, path)) {
        // POSIX has one error code: it stands for both numbers of the message.
        const int error = errno;
        throw talvor_runtime_error("[#2] Could not open file, result: " + std::to_string(error) + " - " +
                                   std::to_string(error) + " [" + path + "]");
    }
    for (const FileReader<T> *reader : readers) {
        // The flags are cleared before seeking because a previous reader may have run into the end
        // of the file, and seekg does nothing on a failed stream.
        in.clear();
        in.seekg(0, std::ios::beg);
        // Every reader gets the same target, and one that gives up may already have changed it:
        // BMPReader calls init before it reads the rows. After a null result the target's content
        // must not be relied on.
        T *result = reader->read(in, path, target);
        if (result != nullptr) {
            return result;
        }
    }
    return nullptr;
}

template <typename T>
std::unique_ptr<T> FileReader<T>::readWithAnyReader(const ReaderList &readers, const std::string &path) {
    std::ifstream in;
    if (!openInput(in, path)) {
        throw talvor_runtime_error("[#1] Could not open file " + path);
    }
    for (const FileReader<T> *reader : readers) {
        in.clear();
        in.seekg(0, std::ios::beg);
        std::unique_ptr<T> result = reader->read(in, path);
        if (result != nullptr) {
            return result;
        }
    }
    return nullptr;
}

// The extension only sets the order of the attempts. A file with a wrong or unknown extension
// still reaches every registered reader through the full list, and failure raises instead of
// returning null.
template <typename T>
T *FileReader<T>::readPath(const std::string &path, T *target) {
    const std::string extension = Shared::PlatformCommon::getFileExtension(path);
    const ReaderRegistry &registry = getReaderRegistry();
    const auto entry = registry.find(extension);
    if (entry != registry.end() && entry->second != nullptr) {
        T *result = readIntoWithAnyReader(*entry->second, path, target);
        if (result != nullptr) {
            return result;
        }
    }
    T *result = readIntoWithAnyReader(getFileReaders(), path, target);
    if (result != nullptr) {
        return result;
    }
    std::fprintf(stderr, "ERROR #2 - Could not parse filepath: %s\n", path.c_str());
    throw talvor_runtime_error("Could not parse " + path + " as object of type " + typeName<T>());
}

// A static inside the function is built on first use, so readers can register during static
// initialisation, whatever the order of the source files.
template <typename T>
typename FileReader<T>::ReaderRegistry &FileReader<T>::getReaderRegistry() {
    static ReaderRegistry registry;
    return registry;
}

template <typename T>
typename FileReader<T>::ReaderList &FileReader<T>::getFileReaders() {
    static ReaderList readers;
    return readers;
}

// Empties the extension tables of both pixel types, whichever type it is called through; the lists
// of all readers stay filled.
template <typename T>
void FileReader<T>::clearReaderRegistry() {
    for (auto &entry : FileReader<Pixmap2D>::getReaderRegistry()) {
        entry.second.reset();
    }
    for (auto &entry : FileReader<Pixmap3D>::getReaderRegistry()) {
        entry.second.reset();
    }
}

// The templates are defined in this source file, so other files can link only to the types
// instantiated here.
template class FileReader<Pixmap2D>;
template class FileReader<Pixmap3D>;

}}  // namespace Shared::Graphics
