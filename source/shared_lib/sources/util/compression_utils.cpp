/*
 * Packs and unpacks zlib streams, either between memory blocks or between files. The memory calls
 * throw when zlib reports a failure, while the file calls return a status and leave their messages
 * to report. A file job, whether it comes from a function call or from command line arguments, is
 * described by a StreamJob and goes through runStreamJob. That opens the files, lets StreamPump
 * push the data through zlib, and then calls finishOutput; until that last step succeeds the
 * result exists just as a temporary file.
 */
#include "util/compression_utils.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Util {

namespace {

// Level 10 is the strongest setting of the old interface; zlib stops at 9.
int toZlibLevel(int level) { return level == 10 ? Z_BEST_COMPRESSION : level; }

// A zeroed array of capacity + 1 bytes: the extra byte keeps the data
// zero-terminated.
std::unique_ptr<unsigned char[]> newBlock(uLong capacity) {
    return std::unique_ptr<unsigned char[]>(new unsigned char[capacity + 1]());
}

// Messages with always set are printed unconditionally, the others in verbose mode. The attribute
// makes the compiler check the variable arguments, which start at parameter 3, against the format
// in parameter 2.
__attribute__((format(printf, 2, 3))) void report(bool always, const char *format, ...) {
    if (!always && !SystemFlags::VERBOSE_MODE_ENABLED) {
        return;
    }
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void printUsage() {
    report(true, "Usage: example3 [options] [mode:c or d] infile outfile\n");
    report(true, "\nModes:\n");
    report(true, "c - Compresses file infile to a zlib stream in file outfile\n");
    report(true, "d - Decompress zlib stream in file infile to file outfile\n");
    report(true, "\nOptions:\n");
    report(true, "-l[0-10] - Compression level, higher values are slower.\n");
}

// Size of the input and of the output buffer alike. flushOutput subtracts avail_out from it to
// learn how much is waiting, so the buffer and this constant must stay equal.
const size_t kStreamBufferSize = 1024 * 1024;

// StreamFiles and StreamPump keep references to the job, so it must outlive both. The level
// matters when compressing, and maxOutputBytes is checked when decompressing.
struct StreamJob {
    char mode;  // 'c' or 'd'
    int level;
    std::string inputFile;
    std::string outputFile;
    uint64_t maxOutputBytes;
};

// The two files of one job. The output is written to a temporary file beside
// it and renamed over the output only when the job is complete, so a failed job
// leaves whatever was at the output path before as it was. Both files are
// closed when the job ends, and the temporary file is removed unless the job
// finished it.
class StreamFiles {
public:
    explicit StreamFiles(const StreamJob &job) : job_(job) {}
    ~StreamFiles() {
        // finishOutput sets output to null, so a non-null output here means the job stopped early
        // and its partial file has to go.
        if (input != nullptr) {
            fclose(input);
        }
        if (output != nullptr) {
            fclose(output);
            remove(temporaryPath.c_str());
        }
    }
    StreamFiles(const StreamFiles &) = delete;
    StreamFiles &operator=(const StreamFiles &) = delete;

    // Creates the temporary output file; false when it cannot be made.
    bool openOutput() {
        // The temporary file shares the output's directory because rename cannot move a file
        // across file systems. mkstemp replaces the six X in place, hence the writable pointer
        // into the string.
        std::string pattern = job_.outputFile + ".partial-XXXXXX";
        const int descriptor = mkstemp(&pattern[0]);
        if (descriptor < 0) {
            return false;
        }
        // mkstemp makes the file private; the output gets the usual mode.
        fchmod(descriptor, 0666 & ~currentUmask());
        output = fdopen(descriptor, "wb");
        // fdopen takes over the descriptor only on success; after a failure it must still be
        // closed here, and the destructor knows nothing of the file yet.
        if (output == nullptr) {
            close(descriptor);
            remove(pattern.c_str());
            return false;
        }
        temporaryPath = pattern;
        return true;
    }

    // Closes the output for good and puts it in place; false when its last
    // bytes could not be written or it could not be moved.
    bool finishOutput() {
        // Cleared before closing, so that the destructor does not close the same file twice.
        // fclose writes out what stdio still buffers, so its result decides whether the data is
        // complete, and the rename is not tried after a failure.
        FILE *file = output;
        output = nullptr;
        if (fclose(file) != 0 || rename(temporaryPath.c_str(), job_.outputFile.c_str()) != 0) {
            remove(temporaryPath.c_str());
            return false;
        }
        return true;
    }

    FILE *input = nullptr;
    FILE *output = nullptr;

private:
    // Read from the process status: umask() itself would change it, which
    // another thread creating a file at the same time would see.
    static mode_t currentUmask() {
        FILE *status = fopen("/proc/self/status", "r");
        // Used when the status file cannot be opened or has no Umask line; the output then gets
        // mode 0666 & ~022 = 0644.
        mode_t mask = 022;
        if (status != nullptr) {
            char line[256];
            unsigned int value = 0;
            while (fgets(line, sizeof line, status) != nullptr) {
                if (sscanf(line, "Umask: %o", &value) == 1) {
                    mask = static_cast<mode_t>(value);
                    break;
                }
            }
            fclose(status);
        }
        return mask;
    }

    const StreamJob &job_;
    std::string temporaryPath;
};

// Compares device and inode rather than paths, so another spelling, a symbolic link or a hard link
// to the input is recognised too. An output that does not exist yet makes stat fail and counts as
// different.
bool sameFile(FILE *input, const std::string &outputFile) {
    struct stat inputStat;
    struct stat outputStat;
    return fstat(fileno(input), &inputStat) == 0 && stat(outputFile.c_str(), &outputStat) == 0 &&
           inputStat.st_dev == outputStat.st_dev && inputStat.st_ino == outputStat.st_ino;
}

// Opens both files; the input's size must fit a signed 32-bit count.
bool openStreamFiles(const StreamJob &job, StreamFiles &files, uint64_t &inputSize) {
    files.input = fopen(job.inputFile.c_str(), "rb");
    if (files.input == nullptr) {
        report(false, "Failed opening input file!\n");
        return false;
    }
    // Stays -1 when the input cannot seek, as with a pipe, and the range check below then rejects
    // it with the same message as a file that is too large.
    off_t size = -1;
    if (fseeko(files.input, 0, SEEK_END) == 0) {
        size = ftello(files.input);
    }
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        report(true, "File is too large to be processed by this example.\n");
        return false;
    }
    // Finding the size left the position at the end; the pump reads from wherever the file stands.
    fseeko(files.input, 0, SEEK_SET);
    inputSize = static_cast<uint64_t>(size);
    // Writing over the input would destroy it before it is read.
    if (sameFile(files.input, job.outputFile)) {
        report(true, "Failed opening output file!\n");
        return false;
    }
    if (!files.openOutput()) {
        report(true, "Failed opening output file!\n");
        return false;
    }
    report(false, "Input file size: %u\n", static_cast<unsigned>(inputSize));
    return true;
}

// Moves input and output through deflate or inflate in 1 MiB pieces.
class StreamPump {
public:
    StreamPump(const StreamJob &job, StreamFiles &files, uint64_t inputSize)
        : job_(job), files_(files), remaining_(inputSize), in_(kStreamBufferSize), out_(kStreamBufferSize) {
        stream_.next_out = out_.data();
        stream_.avail_out = kStreamBufferSize;
    }

    // The matching End call frees zlib's internal state, so it runs whether or not the pump
    // succeeded. It is not needed after a failed init.
    bool run() {
        const bool compressing = job_.mode == 'c';
        const int initStatus = compressing ? deflateInit(&stream_, toZlibLevel(job_.level)) : inflateInit(&stream_);
        if (initStatus != Z_OK) {
            report(false, compressing ? "deflateInit() failed!\n" : "inflateInit() failed!\n");
            return false;
        }
        const bool ok = compressing ? pump(true) : pump(false);
        if (compressing) {
            deflateEnd(&stream_);
        } else {
            inflateEnd(&stream_);
        }
        return ok;
    }

    uint64_t totalIn() const { return totalIn_; }
    uint64_t totalOut() const { return totalOut_; }

private:
    bool pump(bool compressing) {
        for (;;) {
            // zlib may leave input unread when the output buffer fills up, so new input is fetched
            // only once the old is used up; refilling earlier would overwrite bytes still to be
            // processed.
            if (stream_.avail_in == 0 && !refillInput()) {
                return false;
            }
            // refillInput has already lowered remaining_, so it is 0 as soon as the last piece is
            // in the buffer. An input of 2.5 MiB is read as 1, 1 and 0.5 MiB, and Z_FINISH is
            // passed from the third piece on. An empty input gets Z_FINISH at once and still
            // yields a valid stream.
            const int status = compressing ? deflate(&stream_, remaining_ > 0 ? Z_NO_FLUSH : Z_FINISH)
                                           : inflate(&stream_, Z_SYNC_FLUSH);
            // Must come before the check for the stream's end, or the last, partly filled buffer
            // would be lost.
            if ((status == Z_STREAM_END || stream_.avail_out == 0) && !flushOutput()) {
                return false;
            }
            if (status == Z_STREAM_END) {
                return true;
            }
            // A truncated zlib file ends up here: with no input left and no progress possible,
            // inflate returns Z_BUF_ERROR instead of looping forever.
            if (status != Z_OK) {
                report(false, compressing ? "deflate() failed with status %i!\n" : "inflate() failed with status %i!\n",
                       status);
                return false;
            }
        }
    }

    // At the end of the file count is 0 and the call still succeeds with avail_in at 0, because
    // zlib may have output left to deliver. A short read is an error, as the size was measured
    // beforehand.
    bool refillInput() {
        const size_t count = remaining_ < kStreamBufferSize ? static_cast<size_t>(remaining_) : kStreamBufferSize;
        if (count > 0 && fread(in_.data(), 1, count, files_.input) != count) {
            report(false, "Failed reading from input file!\n");
            return false;
        }
        stream_.next_in = in_.data();
        stream_.avail_in = static_cast<uInt>(count);
        remaining_ -= count;
        totalIn_ += count;
        return true;
    }

    bool flushOutput() {
        const size_t count = kStreamBufferSize - stream_.avail_out;
        // Checked before writing, so the file never grows past the limit. With a limit of 1.5 MiB
        // the first full buffer is written, and the second fails because 2 MiB would be too much.
        if (job_.mode == 'd' && totalOut_ + count > job_.maxOutputBytes) {
            report(false, "Decompressed data exceeds the limit of %llu bytes!\n",
                   static_cast<unsigned long long>(job_.maxOutputBytes));
            return false;
        }
        if (count > 0 && fwrite(out_.data(), 1, count, files_.output) != count) {
            report(false, "Failed writing to output file!\n");
            return false;
        }
        totalOut_ += count;
        stream_.next_out = out_.data();
        stream_.avail_out = kStreamBufferSize;
        return true;
    }

    const StreamJob &job_;
    StreamFiles &files_;
    // Bytes not yet read from the file; what waits in in_ is no longer counted.
    uint64_t remaining_;
    uint64_t totalIn_ = 0;
    uint64_t totalOut_ = 0;
    std::vector<unsigned char> in_;
    std::vector<unsigned char> out_;
    // The braces zero the whole struct: null allocator fields select zlib's own allocator, and
    // avail_in at 0 makes the first round of pump fetch input.
    z_stream stream_{};
};

// Returns 0 on success and 1 on failure, like a process exit code. The early returns need no
// cleanup because the destructor of files does it.
int runStreamJob(const StreamJob &job) {
    report(false, "Mode: %c, Level: %d\nInput File: \"%s\"\nOutput File: \"%s\"\n", job.mode, job.level,
           job.inputFile.c_str(), job.outputFile.c_str());
    StreamFiles files(job);
    uint64_t inputSize = 0;
    if (!openStreamFiles(job, files, inputSize)) {
        return 1;
    }
    StreamPump pump(job, files, inputSize);
    if (!pump.run()) {
        return 1;
    }
    if (!files.finishOutput()) {
        report(false, "Failed writing to output file!\n");
        return 1;
    }
    report(false, "Total input bytes: %u\n", static_cast<unsigned>(pump.totalIn()));
    report(false, "Total output bytes: %u\n", static_cast<unsigned>(pump.totalOut()));
    report(false, "Success.\n");
    return 0;
}

// "-l<decimal>" with a value from 0 to 10.
bool parseLevelOption(const char *option, int &level) {
    const char *digits = option + 2;
    char *end = nullptr;
    const long value = strtol(digits, &end, 10);
    // Without the test for empty digits a bare "-l" would pass as level 0. The test at end rejects
    // "-l9x".
    if (*digits == '\0' || *end != '\0' || value < 0 || value > 10) {
        return false;
    }
    level = static_cast<int>(value);
    return true;
}

}  // namespace

CompressedBlock compressMemoryToMemory(const unsigned char *input, uint32_t inputLength, int level) {
    // compressBound is the size of the worst case, so incompressible input fits too.
    uLongf length = compressBound(inputLength);
    std::unique_ptr<unsigned char[]> output = newBlock(length);
    // length goes in as the room available and comes back as the bytes written. If the check below
    // throws, the unique_ptr frees the array.
    const int status = compress2(output.get(), &length, input, inputLength, toZlibLevel(level));
    if (status != Z_OK) {
        throw talvor_runtime_error("Invalid compress2 return value: " + std::to_string(status));
    }
    return CompressedBlock(output.release(), static_cast<uint32_t>(length));
}

// capacity is the most the data may unpack to. A stream that needs more room, is cut short or is
// damaged throws, while a smaller result just gives a shorter length.
CompressedBlock uncompressMemoryToMemory(const unsigned char *input, uint32_t inputLength, uint32_t capacity) {
    uLongf length = capacity;
    std::unique_ptr<unsigned char[]> output = newBlock(capacity);
    const int status = uncompress(output.get(), &length, input, inputLength);
    if (status != Z_OK) {
        throw talvor_runtime_error("Invalid uncompress return value: " + std::to_string(status));
    }
    return CompressedBlock(output.release(), static_cast<uint32_t>(length));
}

bool compressFileToZlibFile(const std::string &inputFile, const std::string &outputFile, int level) {
    if (level < 0 || level > 10) {
        report(false, "Invalid level!\n");
        return false;
    }
    // The final 0 is no limit on the result, since maxOutputBytes is not looked at in mode 'c'.
    return runStreamJob(StreamJob{'c', level, inputFile, outputFile, 0}) == 0;
}

// Decompresses, whatever the name suggests. Level 10 has no effect on inflate and just shows up in
// the verbose output.
bool runCompressionTool(const std::string &zlibFile, const std::string &outputFile, uint64_t maxOutputBytes) {
    return runStreamJob(StreamJob{'d', 10, zlibFile, outputFile, maxOutputBytes}) == 0;
}

int zlibStreamTool(int argc, const char *const argv[]) {
    report(false, "zlib version: %s\n", zlibVersion());
    if (argc < 4) {
        printUsage();
        return 1;
    }
    int level = Z_BEST_COMPRESSION;
    int next = 1;
    // Stops at the first argument without a leading '-', so file names after the mode may begin
    // with one. For "-l6 c in out" next ends at 2 of argc 5, which leaves the required 3.
    for (; next < argc && argv[next][0] == '-'; ++next) {
        if (argv[next][1] != 'l') {
            report(false, "Invalid option: %s\n", argv[next]);
            return 1;
        }
        if (!parseLevelOption(argv[next], level)) {
            report(false, "Invalid level!\n");
            return 1;
        }
    }
    const int left = argc - next;
    if (left != 3) {
        report(false, left < 3 ? "Must specify mode, input filename, and output filename after options!\n"
                               : "Too many filenames!\n");
        return 1;
    }
    const char mode = argv[next][0];
    // strchr also finds the terminating zero, so an empty mode needs its own test. Only the first
    // letter counts.
    if (mode == '\0' || strchr("cCdD", mode) == nullptr) {
        report(false, "Invalid mode!\n");
        return 1;
    }
    const char lowerMode = (mode == 'c' || mode == 'C') ? 'c' : 'd';
    return runStreamJob(StreamJob{lowerMode, level, argv[next + 1], argv[next + 2], kDefaultMaxDecompressedFileBytes});
}

}}  // namespace Shared::Util
