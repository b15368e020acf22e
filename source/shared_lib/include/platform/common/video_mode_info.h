#pragma once

#include <string>

namespace Shared { namespace PlatformCommon {

// One full-screen display mode as the graphics options offer it.
struct VideoModeInfo {
    int width = 0;
    int height = 0;
    int depth = 0;  // bits per pixel of the mode's pixel format

    VideoModeInfo() = default;
    VideoModeInfo(int width, int height, int depth) : width(width), height(height), depth(depth) {}

    // "<width>x<height>-<depth>", for example "1920x1080-32".
    std::string getText() const;

    // By width, then height, then depth.
    bool operator<(const VideoModeInfo &other) const;
    bool operator==(const VideoModeInfo &other) const;
};

}}  // namespace Shared::PlatformCommon
