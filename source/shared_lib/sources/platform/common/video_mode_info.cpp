/*
 * Describes a video mode as text such as "1920x1080-32" and compares modes by their three numbers.
 */
#include "platform/common/video_mode_info.h"

#include <tuple>

namespace Shared { namespace PlatformCommon {

std::string VideoModeInfo::getText() const {
    return std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(depth);
}

// Width decides first, then height, then depth: 800x600-32 comes before 1024x768-16.
bool VideoModeInfo::operator<(const VideoModeInfo &other) const {
    return std::tie(width, height, depth) < std::tie(other.width, other.height, other.depth);
}

bool VideoModeInfo::operator==(const VideoModeInfo &other) const {
    return width == other.width && height == other.height && depth == other.depth;
}

}}  // namespace Shared::PlatformCommon
