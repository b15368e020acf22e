#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Shared { namespace Util {

// A block made by the memory functions: the bytes and their count. The caller
// owns the array and releases it with delete[]. One zero byte always follows the
// data, so decompressed text can be read as a C string.
typedef std::pair<unsigned char *, uint32_t> CompressedBlock;

// Compresses a block into a zlib stream (header, deflate data, Adler-32). Levels
// 0 to 10; 10 means the strongest compression the library offers. Raises
// talvor_runtime_error "Invalid compress2 return value: <status>" on failure.
CompressedBlock compressMemoryToMemory(const unsigned char *input, uint32_t inputLength, int level);

// Decompresses a zlib stream into at most `capacity` bytes; a stream that holds
// more, is damaged or ends early raises talvor_runtime_error
// "Invalid uncompress return value: <status>" (-5 too large, -3 damaged).
CompressedBlock uncompressMemoryToMemory(const unsigned char *input, uint32_t inputLength,
                                         uint32_t capacity);

// Files received from other machines are never inflated past this many bytes,
// so that a small hostile stream cannot fill the disk.
const uint64_t kDefaultMaxDecompressedFileBytes = 512ull * 1024 * 1024;

// Writes the zlib stream of a file to another file. False on any failure, after
// removing the partial output.
bool compressFileToZlibFile(const std::string &inputFile, const std::string &outputFile, int level);

// Writes the decompressed content of a zlib-stream file to another file, at most
// maxOutputBytes of it. False on any failure (damaged or over-long stream
// included), after removing the partial output.
bool runCompressionTool(const std::string &zlibFile, const std::string &outputFile,
                        uint64_t maxOutputBytes = kDefaultMaxDecompressedFileBytes);

// Command-line style front end of the two file functions:
//   <program> [-l<level>] <c|d> <infile> <outfile>
// Returns 0 on success, 1 on any failure. Messages go to standard output, most
// of them only in verbose mode.
int zlibStreamTool(int argc, const char *const argv[]);

}}  // namespace Shared::Util
