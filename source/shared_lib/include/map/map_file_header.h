#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "util/byte_order.h"

namespace Shared { namespace Map {

// The versions of the map file: 1 and 2 are read, 2 is written.
enum MapVersionType { mapver_1 = 1, mapver_2, mapver_MAX };

const int32_t MAX_MAP_FACTIONCOUNT = 8;
const int32_t MAP_MIN_SIZE = 16;
const int32_t MAP_MAX_SIZE = 1024;
const int32_t MAP_TITLE_LENGTH = 128;
const int32_t MAP_AUTHOR_LENGTH = 128;
const int32_t MAP_DESCRIPTION_LENGTH = 256;
const int32_t MAP_V2_DESCRIPTION_LENGTH = 128;
const int32_t MAP_V2_MAGIC = 0x01020304;

#pragma pack(push, 1)
// The 536-byte header at the start of every map file (.qvm and the older
// .xqm). All numbers are little-endian in the file.
struct MapFileHeader {
    int32_t version;
    int32_t maxFactions;
    int32_t width;
    int32_t height;
    int32_t heightFactor;
    int32_t waterLevel;
    int8_t title[MAP_TITLE_LENGTH];
    int8_t author[MAP_AUTHOR_LENGTH];
    union {
        int8_t description[MAP_DESCRIPTION_LENGTH];
        struct {
            int8_t short_desc[MAP_V2_DESCRIPTION_LENGTH];
            int32_t magic;
            int32_t cliffLevel;
            int32_t cameraHeight;
            int8_t meta[116];
        } version2;
    };
};
#pragma pack(pop)

static_assert(sizeof(MapFileHeader) == 536, "the map header has a fixed layout");

// Converts the header from the file's byte order to the machine's.
void fromEndianMapFileHeader(MapFileHeader &header);

// A text field of the header: up to its first zero byte, never past its width
// (a field without a zero is taken whole).
std::string mapHeaderText(const int8_t *field, int32_t width);

// The number of bytes a file with this header must hold: the header, the start
// locations and the four layers. Computed in 64 bits, so that no header value
// can wrap it; the caller checks the counts themselves first.
int64_t mapFileSizePromised(const MapFileHeader &header);

// The map readers' file: closed when the handle goes.
struct MapFileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using MapFileHandle = std::unique_ptr<FILE, MapFileCloser>;

// The size of an open file in bytes, -1 when it cannot be told; the read
// position is kept.
int64_t mapFileSize(FILE *file);

// Refuses a start location (in surface cells, as the file holds it) that lies
// outside a map of width x height surface cells; player counts from 1. Asked
// before the position is used in any arithmetic.
void checkMapStartLocation(int player, int32_t x, int32_t y, int32_t width, int32_t height);

// Raises "fread returned wrong size = <read> on line: <line>.".
[[noreturn]] void raiseMapShortRead(size_t readCount, int line);

// Reads count values of one layer and converts them from the file's byte
// order; a short read raises with the caller's line.
template <typename T>
void readMapValues(FILE *file, T *values, size_t count, int line) {
    const size_t readCount = std::fread(values, sizeof(T), count, file);
    if (readCount != count) {
        raiseMapShortRead(readCount, line);
    }
    Shared::Util::PlatformByteOrder::fromCommonEndianArray(values, count);
}

}}  // namespace Shared::Map
