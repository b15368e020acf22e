#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Shared { namespace Graphics {

// The open file of an image reader or writer. Writing is checked throughout: a
// short write, a failed flush or close (a full disk, a file-size limit) raises
// talvor_runtime_error and removes the partial file (a regular file only), so a
// failed save is never taken for a complete image. Closed quietly when
// destroyed.
class ImageFile {
public:
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile &) = delete;
    ImageFile &operator=(const ImageFile &) = delete;

    // False when the file cannot be opened (a folder cannot be read either).
    bool openForReading(const std::string &path);
    // Creates or empties the file; false when it cannot.
    bool openForWriting(const std::string &path);
    bool isOpen() const { return file != nullptr; }
    std::FILE *handle() { return file; }

    // Reads up to count bytes and returns how many were read.
    size_t read(void *data, size_t count);
    // Bytes from the current position to the end of a file opened for reading.
    uint64_t remainingBytes();
    bool skip(uint64_t count);

    // Writes every byte or raises.
    void write(const void *data, size_t count);
    // A written file is flushed and closed, raising when any write, the flush
    // or the close failed; a file opened for reading is closed.
    void close();
    // Closes a written file after a failure elsewhere and removes it.
    void discard();

private:
    [[noreturn]] void failWriting(int error);
    void removeWritten();

    std::FILE *file = nullptr;
    std::string path;
    bool writing = false;
    bool removable = false;
};

}}  // namespace Shared::Graphics
