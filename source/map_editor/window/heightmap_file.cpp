/*
 * Turns the map's heights into a grey image, encodes it in memory and then replaces the target
 * file. write runs the steps in that order: writerFor picks the encoder by extension, greyImage
 * converts the cells through greyOf, and encoded yields the bytes, so the target is not touched
 * until encoding has succeeded. The encoders must be registered beforehand, which
 * MainWindow::initWindow does with wxInitAllImageHandlers.
 */
#include "window/heightmap_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "util/string_utils.h"

namespace MapEditor {

namespace {

const int greySteps = 256;

wxImage greyImage(const Shared::Map::MapPreview &map) {
    wxImage image(map.getW(), map.getH());
    for (int x = 0; x < map.getW(); ++x) {
        for (int y = 0; y < map.getH(); ++y) {
            const unsigned char grey = HeightmapFile::greyOf(map.getHeight(x, y));
            image.SetRGB(x, y, grey, grey, grey);
        }
    }
    return image;
}

// The writer of the format the file name's extension names, or null.
wxImageHandler *writerFor(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    // The dot is looked for in the last part of the path alone: maps.old/height has no extension,
    // though its folder has a dot.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot + 1 == name.size()) {
        return nullptr;
    }
    const std::string extension = Shared::Util::toLowerCase(name.substr(dot + 1));
    return wxImage::FindHandler(wxString::FromUTF8(extension), wxBITMAP_TYPE_ANY);
}

// A GIF holds palette indexes only: the palette is every grey step, so each
// pixel keeps its grey exactly.
void giveGreyPalette(wxImage &image) {
    std::vector<unsigned char> steps(greySteps);
    for (int i = 0; i < greySteps; ++i) {
        steps[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    }
    // One array serves red, green and blue, so entry i is grey i.
    image.SetPalette(wxPalette(greySteps, steps.data(), steps.data(), steps.data()));
}

std::string encoded(wxImage &image, wxImageHandler &writer, const std::string &path) {
    if (writer.GetType() == wxBITMAP_TYPE_GIF) {
        giveGreyPalette(image);
    }
    // The least loss a JPEG file allows: heights are data, not a photograph.
    image.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    wxMemoryOutputStream stream;
    bool saved = false;
    {
        // The inner block ends the silence right after SaveFile.
        wxLogNull quiet;  // the caller reports the failure, once
        saved = image.SaveFile(stream, writer.GetType());
    }
    if (!saved) {
        throw std::runtime_error("The heightmap could not be encoded as " +
                                 std::string(writer.GetName().utf8_str()) + " for " + path);
    }
    // Sized first, because CopyTo writes into storage that already exists.
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

}  // namespace

unsigned char HeightmapFile::greyOf(float height) {
    const float scaled = height * 255.0f / 20.0f;
    // Going through long long keeps the conversion in range, and the mask wraps the result: height
    // 10 gives 127.5 and so 128, while height 21 gives 267.75, rounds to 268 and ends as 12.
    return static_cast<unsigned char>(static_cast<long long>(static_cast<double>(scaled) + 0.5) & 0xff);
}

void HeightmapFile::write(const Shared::Map::MapPreview &map, const std::string &path) {
    wxImageHandler *writer = writerFor(path);
    if (writer == nullptr) {
        throw std::runtime_error("No image format is known for the file name " + path);
    }
    wxImage image = greyImage(map);
    const std::string bytes = encoded(image, *writer, path);
    if (!Shared::PlatformCommon::replaceFileContents(path, bytes)) {
        throw std::runtime_error("The heightmap could not be saved to " + path + ": " + std::strerror(errno));
    }
}

}  // namespace MapEditor
