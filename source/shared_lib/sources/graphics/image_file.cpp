/*
 * Wraps a C file for reading or writing images and removes a half-written output when writing
 * fails. An open call comes first, then reads or writes, then close, which is where late write
 * errors are thrown. The destructor merely closes the file and reports nothing, so writers need
 * close to learn of a failure.
 */
#include "graphics/image_file.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics {

ImageFile::~ImageFile() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool ImageFile::openForReading(const std::string &newPath) {
    if (file != nullptr) {
        std::fclose(file);
    }
    path = newPath;
    writing = false;
    removable = false;
    file = std::fopen(newPath.c_str(), "rb");
    struct stat status;
    // On some systems fopen succeeds on a directory and only reading fails, so directories are
    // turned away here.
    if (file != nullptr && (::fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    return file != nullptr;
}

bool ImageFile::openForWriting(const std::string &newPath) {
    if (file != nullptr) {
        std::fclose(file);
    }
    path = newPath;
    writing = true;
    file = std::fopen(newPath.c_str(), "wb");
    // Only a regular file that we wrote may be removed after a failure, never a
    // device or whatever else the path names.
    struct stat status;
    removable = file != nullptr && ::fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    return file != nullptr;
}

size_t ImageFile::read(void *data, size_t count) { return file == nullptr ? 0 : std::fread(data, 1, count, file); }

uint64_t ImageFile::remainingBytes() {
    struct stat status;
    if (file == nullptr || ::fstat(fileno(file), &status) != 0) {
        return 0;
    }
    const long position = std::ftell(file);
    if (position < 0 || static_cast<uint64_t>(position) > static_cast<uint64_t>(status.st_size)) {
        return 0;
    }
    return static_cast<uint64_t>(status.st_size) - static_cast<uint64_t>(position);
}

bool ImageFile::skip(uint64_t count) {
    // fseek may move past the end without an error, so the count is checked against the remaining
    // bytes first.
    return file != nullptr && count <= remainingBytes() && std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
}

void ImageFile::removeWritten() {
    if (removable) {
        std::remove(path.c_str());
        removable = false;
    }
}

// The error comes in as a value because fclose and remove may change errno before the message is
// built.
void ImageFile::failWriting(int error) {
    std::fclose(file);
    file = nullptr;
    removeWritten();
    throwGraphicsError(true, "Could not write image file [%s]: %s", path.c_str(), std::strerror(error));
}

void ImageFile::write(const void *data, size_t count) {
    if (count > 0 && std::fwrite(data, 1, count, file) != count) {
        failWriting(errno != 0 ? errno : EIO);
    }
}

void ImageFile::close() {
    if (file == nullptr) {
        return;
    }
    if (!writing) {
        std::fclose(file);
        file = nullptr;
        return;
    }
    // Cleared so that an old errno is not reported; if the failure sets none, EIO stands in.
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int flushError = errno;
    if (!flushed) {
        failWriting(flushError != 0 ? flushError : EIO);
    }
    std::FILE *closing = file;
    // fclose gives up the stream even when it fails, so the pointer is dropped first and the
    // destructor cannot close it twice.
    file = nullptr;
    if (std::fclose(closing) != 0) {
        const int closeError = errno;
        removeWritten();
        throwGraphicsError(true, "Could not write image file [%s]: %s", path.c_str(), std::strerror(closeError));
    }
}

void ImageFile::discard() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
        if (writing) {
            removeWritten();
        }
    }
}

}}  // namespace Shared::Graphics
