// The main window's Edit, View and brush commands and the heightmap import
// and export.

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>

#include "map/map_preview.h"
#include "program/brush_names.h"
#include "program/gif_image.h"
#include "program/image_header.h"
#include "program/program.h"
#include "program/tga_image.h"
#include "util/conversion.h"
#include "window/heightmap_file.h"
#include "window/main_window.h"
#include "window/menu_ids.h"
#include "window/msg_dialog.h"
#include "window/simple_dialog.h"

using Shared::Util::boolToText;
using Shared::Util::formatInt64;
using Shared::Util::parseBool;
using Shared::Util::parseInt;

namespace MapEditor {

namespace {

const char *const sizeHint = "(must be 16,32,64,128,256,512...)";
// A wxWidgets file filter: pairs of label and pattern, parted by bars. The heightmap import and
// export share it. A .tga file matches the first pair alone, since it has no pair of its own.
const char *const imageFilter =
    "All Images|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tga;*.tiff;*.tif|PNG-Image (*.png)|*.png|"
    "JPEG-Image (*.jpg, *.jpeg)|*.jpg;*.jpeg|BMP-Image (*.bmp)|*.bmp|GIF-Image (*.gif)|*.gif|"
    "TIFF-Image (*.tif, *.tiff)|*.tiff;*.tif";
// The style of the About and Help windows. MsgDialog always has a caption and adds its OK button
// and its centring itself, so the bit that makes a difference here is wxRESIZE_BORDER.
const long infoStyle = wxCAPTION | wxICON_INFORMATION | wxRESIZE_BORDER | wxOK | wxCENTRE;
const char *const helpText =
    "Draw with left mouse\nMove viewport with right mouse drag\nZoom with center mouse drag, or mousewheel\n\n"
    "You can change brush in the same category with key 1-9\nand change category with their first letter (keys S, "
    "R, O, G, H)\nPress Space to set brush to the resource or object under the mouse cursor\nHold Shift to fill "
    "only empty spaces with the current object or resource\ninstead of replacing everything under the brush.\nTo "
    "center things in the map shift it with Shift-Up/Down/Left/Right keys\nHeight tool (blue) builds with integer "
    "height steps 0-20, \nwhile Gradient tool (red) uses any real number \nUnits can go over water as long as it is "
    "less than 1.5 deep\n\nA good idea is to put some ore and timber near starting position\nStarting position "
    "needs an open area for the citadel and the starting units\n";

// The largest heightmap side imported: its image takes about 200 MB as the
// decoder makes it, and as much again turned grey.
const uint32_t maxHeightmapSide = 8192;

std::string number(int value) { return formatInt64(value); }

// Picks the toolkit's decoder for a format found in a header. loadImage deals with gif and tga
// before it calls this, so from there the PNG result is reached for png alone.
wxBitmapType bitmapType(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return wxBITMAP_TYPE_JPEG;
    case ImageFormat::bmp:
        return wxBITMAP_TYPE_BMP;
    case ImageFormat::tiff:
        return wxBITMAP_TYPE_TIFF;
    case ImageFormat::gif:  // read by GifImage
    case ImageFormat::tga:  // read by TgaImage
    case ImageFormat::png:
        break;
    }
    return wxBITMAP_TYPE_PNG;
}

// Hands the pixels of our own readers to a wxImage, whose buffer holds three bytes a pixel. The
// copy runs to the end of the decoded data, so that data must not be longer than width * height *
// 3.
void copyInto(const RgbImage &decoded, wxImage &image) {
    // The false leaves the new buffer uncleared, which is enough because the copy fills it next.
    image.Create(static_cast<int>(decoded.getWidth()), static_cast<int>(decoded.getHeight()), false);
    std::copy(decoded.getRgb().begin(), decoded.getRgb().end(), image.GetData());
}

// The image as the import takes it. A GIF and a TGA are decoded by readers
// of our own, which check what the toolkit's decoders trust: the codes of a
// GIF's pixel data, a TGA's colour map and pixel sizes.
bool loadImage(const std::string &path, ImageFormat format, wxImage &image) {
    // Our readers take the limit as an area, 8192 * 8192 = 67108864 pixels, while the header check
    // takes it as a side.
    const uint64_t maxPixels = static_cast<uint64_t>(maxHeightmapSide) * maxHeightmapSide;
    if (format == ImageFormat::gif) {
        copyInto(GifImage::readFirstFrame(path, maxPixels), image);
        return true;
    }
    if (format == ImageFormat::tga) {
        copyInto(TgaImage::read(path, maxPixels), image);
        return true;
    }
    // Silences the toolkit's own log messages until the function returns. The caller learns of a
    // failure from the false result and words the error itself.
    wxLogNull quiet;
    return image.LoadFile(wxString::FromUTF8(path), bitmapType(format)) && image.IsOk();
}

}  // namespace

// Runs a command and shows an exception derived from std::exception as an error window, so that it
// does not leave the event handler. Whatever the command did before the throw is not rolled back,
// and the code after the guarded call runs in both cases unless the caller tests the result.
template <typename F>
bool MainWindow::guarded(F command) {
    try {
        command();
        return true;
    } catch (const std::exception &error) {
        showError(error.what());
    }
    return false;
}

// The common frame of the commands that rework the whole map. The undo point has to come before
// the operation, because it must hold the map as it was.
template <typename F>
void MainWindow::wholeMapCommand(F operation) {
    if (program == nullptr) {
        return;
    }
    pushUndoPoint(ctAll);
    operation();
    setModified(true);
}

void MainWindow::onMenuFileNew(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    pushUndoPoint(ctAll);
    SimpleDialog dialog;
    // The row names double as keys: getValue finds a row by exactly this text, and a name that
    // differs would hand parseInt an empty string.
    dialog.addValue("Width", "128", sizeHint);
    dialog.addValue("Height", "128", sizeHint);
    dialog.addValue("Surface", "1", "(Default surface material)");
    dialog.addValue("Altitude", "10", "(Default surface height)");
    dialog.addValue("Number of players", "8");
    if (!dialog.show("Edit values", false)) {
        return;
    }
    guarded([&] {
        const int newSurface = parseInt(dialog.getValue("Surface"));
        const int altitude = parseInt(dialog.getValue("Altitude"));
        const int newHeight = parseInt(dialog.getValue("Height"));
        const int newWidth = parseInt(dialog.getValue("Width"));
        program->newMap(newWidth, newHeight, altitude, newSurface);
        program->resetPlayers(parseInt(dialog.getValue("Number of players")));
    });
    currentFile.clear();
    fileName = "New (unsaved) map";
    repaint();
}

// Close(false) asks instead of forcing: a close handler may veto it, and the window then stays
// open.
void MainWindow::onMenuFileExit(wxCommandEvent &) { Close(false); }

void MainWindow::onMenuEditUndo(wxCommandEvent &) {
    // When undo() returns false, neither the message nor the change mark follows.
    if (program != nullptr && program->undo()) {
        if (program->takeMemoryShortage()) {
            showMessage(this, "There is not enough memory to keep the redo point of this undo.", "Exception",
                        wxOK | wxICON_ERROR);
        }
        // Reached with or without a memory shortage: the shortage costs the redo point, not the
        // undo itself. The map counts as changed even if the undo led back to its saved state.
        setModified(true);
    }
}

void MainWindow::onMenuEditRedo(wxCommandEvent &) {
    // The same sequence as in onMenuEditUndo, with the roles of the two points swapped.
    if (program != nullptr && program->redo()) {
        if (program->takeMemoryShortage()) {
            showMessage(this, "There is not enough memory to keep the undo point of this redo.", "Exception",
                        wxOK | wxICON_ERROR);
        }
        setModified(true);
    }
}

void MainWindow::onMenuEditResetPlayers(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    SimpleDialog dialog;
    // The field starts with the map's present number of factions, so OK without typing asks for
    // that number again.
    dialog.addValue("Number of players", number(program->getMap()->getMaxFactions()));
    if (!dialog.show("Reset players", false)) {
        return;
    }
    guarded([&] { program->resetPlayers(parseInt(dialog.getValue("Number of players"))); });
    setModified(true);
    ensureMapExtension();
}

void MainWindow::onMenuEditResize(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    SimpleDialog dialog;
    dialog.addValue("Width", number(program->getMap()->getW()), sizeHint);
    dialog.addValue("Height", number(program->getMap()->getH()), sizeHint);
    if (!dialog.show("Resize", false)) {
        return;
    }
    guarded([&] {
        // Both numbers are parsed before the map is touched: if parseInt throws on either,
        // resize() is not called.
        const int newHeight = parseInt(dialog.getValue("Height"));
        const int newWidth = parseInt(dialog.getValue("Width"));
        program->resize(newWidth, newHeight);
    });
    setModified(true);
}

// One handler for the ids 9 to 18, told apart by the event's id. An id without a case, idMirror
// for one, reaches the default and does not even push an undo point. The lambdas may capture this
// because wholeMapCommand runs them before it returns.
void MainWindow::onMenuEditWholeMap(wxCommandEvent &event) {
    switch (event.GetId()) {
    case idFlipDiagonal:
        return wholeMapCommand([this] { program->flipDiagonal(); });
    case idFlipX:
        return wholeMapCommand([this] { program->flipX(); });
    case idFlipY:
        return wholeMapCommand([this] { program->flipY(); });
    case idCopyLeftToRight:
        return wholeMapCommand([this] { program->copyLeftToRight(); });
    case idCopyTopToBottom:
        return wholeMapCommand([this] { program->copyTopToBottom(); });
    case idCopyBottomLeftToTopRight:
        return wholeMapCommand([this] { program->copyBottomLeftToTopRight(); });
    case idRotateLeftToRight:
        return wholeMapCommand([this] { program->rotateLeftToRight(); });
    case idRotateTopToBottom:
        return wholeMapCommand([this] { program->rotateTopToBottom(); });
    case idRotateBottomLeftToTopRight:
        return wholeMapCommand([this] { program->rotateBottomLeftToTopRight(); });
    case idRotateTopLeftCornerToTopRight:
        return wholeMapCommand([this] { program->rotateTopLeftCornerToTopRight(); });
    default:
        return;
    }
}

void MainWindow::onMenuEditRandomizePlayers(wxCommandEvent &) {
    wholeMapCommand([this] { program->randomizePlayers(); });
}

void MainWindow::onMenuEditRandomizeHeights(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    // The form comes back after each OK, so that heights can be tried repeatedly; Cancel is the
    // way out. Every round needs a new SimpleDialog, since one is filled, shown and read once. The
    // values are kept in members, so the next round, or the next use of the command, starts from
    // the last ones.
    for (;;) {
        SimpleDialog dialog;
        dialog.addValue("Initial Reset", boolToText(randomWithReset),
                        "(1 = true, 0 = false) If set to '0' no height reset is done before calculating");
        dialog.addValue("Min Height", number(randomMinimumHeight),
                        "Lowest random height. example: -300 or below if you want water , 0 if you don't want "
                        "water.");
        dialog.addValue("Max Height", number(randomMaximumHeight), "Max random height. A good value is 400");
        dialog.addValue("Chance Divider", number(randomChanceDivider),
                        "Defines how often you get a hill or hole default is 30. Bigger number, less hills/holes.");
        dialog.addValue("Smooth Recursions", number(randomRecursions),
                        "Number of recursions cycles to smooth the hills and holes. 0<x<50 default is 3.");
        if (!dialog.show("Randomize Height", false)) {
            return;
        }
        guarded([&] {
            const std::string reset = dialog.getValue("Initial Reset");
            // A number above 1, such as 5, counts as true; otherwise parseBool decides. Empty text
            // goes to parseBool without passing through parseInt.
            randomWithReset = !reset.empty() && parseInt(reset) > 1 ? true : parseBool(reset);
            randomMinimumHeight = parseInt(dialog.getValue("Min Height"));
            randomMaximumHeight = parseInt(dialog.getValue("Max Height"));
            randomChanceDivider = parseInt(dialog.getValue("Chance Divider"));
            randomRecursions = parseInt(dialog.getValue("Smooth Recursions"));
            // A minimum that is not below the maximum is moved to one below it: 500 and 400 become
            // 399 and 400. The maximum is the value that stays.
            if (randomMinimumHeight >= randomMaximumHeight) {
                randomMinimumHeight = randomMaximumHeight - 1;
            }
            // A divider of 0 becomes 1, and 80 recursions become 50. The corrected values are
            // stored in the members, so the form shows them in its next round.
            randomChanceDivider = randomChanceDivider < 1 ? 1 : randomChanceDivider;
            randomRecursions = randomRecursions < 0 ? 0 : randomRecursions > 50 ? 50 : randomRecursions;
            // Pushed after the parsing, so that a field on which parseInt throws leaves no undo
            // point behind.
            pushUndoPoint(ctAll);
            program->randomizeHeights(randomWithReset, randomMinimumHeight, randomMaximumHeight,
                                      randomChanceDivider, randomRecursions);
        });
        setModified(true);
    }
}

void MainWindow::onMenuEditSwitchSurfaces(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    SimpleDialog dialog;
    dialog.addValue("Surface1", "1", "replace this surface with...");
    dialog.addValue("Surface2", "2", "...this and vice versa");
    if (!dialog.show("Switch surfaces", false)) {
        return;
    }
    guarded([&] {
        pushUndoPoint(ctSurface);
        const int second = parseInt(dialog.getValue("Surface2"));
        const int first = parseInt(dialog.getValue("Surface1"));
        program->switchSurfaces(first, second);
    });
    setModified(true);
}

void MainWindow::onMenuEditInfo(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    SimpleDialog dialog;
    dialog.addValue("Title", program->getMap()->getTitle());
    dialog.addValue("Description", program->getMap()->getDesc());
    dialog.addValue("Author", program->getMap()->getAuthor());
    // The wide form makes the text fields four times their usual width, for titles and
    // descriptions.
    if (!dialog.show("Info", true)) {
        return;
    }
    // The setters run one by one, before the test. Joined directly with ||, the first one to
    // return true would keep the later ones from being called, and their texts would be lost.
    const bool titleChanged = program->setTitle(dialog.getValue("Title"));
    const bool descriptionChanged = program->setDescription(dialog.getValue("Description"));
    const bool authorChanged = program->setAuthor(dialog.getValue("Author"));
    // OK alone does not mark the map: at least one setter has to return true. A map already marked
    // is not marked again.
    if ((titleChanged || descriptionChanged || authorChanged) && !modified) {
        setModified(true);
    }
}

void MainWindow::onMenuEditAdvanced(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    const Shared::Map::MapPreview &map = *program->getMap();
    SimpleDialog dialog;
    dialog.addValue("Height Factor", number(map.getHeightFactor()),
                    "lower means more hill effect. Numbers above 100 are handled like this:\nx=x/100 ,so a 150 will "
                    "mean 1.5 in the game.");
    dialog.addValue("Water Level", number(map.getWaterLevel()),
                    "water is visible below this, and walkable until 1.5 less");
    dialog.addValue("Cliff Level", number(map.getCliffLevel()),
                    "neighboring fields with at least this heights difference are cliffs");
    dialog.addValue("Camera Height", number(map.getCameraHeight()),
                    "you can give a camera height here default is 0 ;ignored if <20");
    if (!dialog.show("Advanced", false)) {
        return;
    }
    guarded([&] {
        // All four fields are parsed before setAdvanced is called, so a throw from parseInt leaves
        // every setting as it was. The arguments follow the order of the rows, not the order of
        // the parsing.
        const int camera = parseInt(dialog.getValue("Camera Height"));
        const int cliff = parseInt(dialog.getValue("Cliff Level"));
        const int water = parseInt(dialog.getValue("Water Level"));
        const int factor = parseInt(dialog.getValue("Height Factor"));
        program->setAdvanced(factor, water, cliff, camera);
    });
    setModified(true);
}

void MainWindow::onMenuViewResetZoomAndPos(wxCommandEvent &) {
    if (program != nullptr) {
        program->resetView();
        repaint();
    }
}

// The check mark is set from what the program returns, so the menu follows the program instead of
// keeping a state of its own. The height map and water handlers below work the same way.
void MainWindow::onMenuViewGrid(wxCommandEvent &) {
    if (program != nullptr) {
        menuView->Check(idGrid, program->toggleGrid());
        repaint();
    }
}

void MainWindow::onMenuViewHeightMap(wxCommandEvent &) {
    if (program != nullptr) {
        menuView->Check(idHeightMap, program->toggleHeightMapView());
        repaint();
    }
}

void MainWindow::onMenuViewHideWater(wxCommandEvent &) {
    if (program != nullptr) {
        menuView->Check(idHideWater, program->toggleHideWater());
        repaint();
    }
}

void MainWindow::onMenuViewAbout(wxCommandEvent &) {
    showMessage(this, "\n    Zorvan Map Editor\n\n    Made by the Zorvan developers.\n", "About", infoStyle);
}

void MainWindow::onMenuViewHelp(wxCommandEvent &) { showMessage(this, helpText, "Help", infoStyle); }

// --- Heightmaps ---

void MainWindow::onMenuEditExportHeightmap(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    // The image is written beside the map: the map's current file stays.
    wxFileDialog dialog(this, "Select file", "", "", imageFilter, wxFD_SAVE);
    dialog.SetDirectory(defaultDirectory);
    const std::string chosen = fileChooser.ask(dialog);
    if (!chosen.empty()) {
        // No undo point and no change mark: the map itself is not touched.
        guarded([&] { HeightmapFile::write(*program->getMap(), chosen); });
    }
    // Taken over after a Cancel too. The import starts from the same member, so either command
    // opens in the directory where the last of the two ended.
    defaultDirectory = dialog.GetDirectory();
}

void MainWindow::onMenuEditImportHeightmap(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    fileDialog->SetMessage("Select heigthmap image to load");
    fileDialog->SetWildcard(imageFilter);
    // fileDialog is a member and outlives this command, so its directory is noted here and put
    // back at the end. The message and the wildcard stay as set above: the next use has to set its
    // own.
    const wxString remembered = fileDialog->GetDirectory();
    fileDialog->SetDirectory(defaultDirectory);
    const std::string chosen = fileChooser.ask(*fileDialog);
    if (!chosen.empty()) {
        guarded([&] {
            // An image that cannot be read changes nothing: no undo point.
            // Its size is known from its header before a pixel is decoded,
            // and it is decoded as the format whose header that was.
            const ImageHeader header = ImageHeader::readWithin(chosen, maxHeightmapSide);
            wxImage image;
            // False can come from the toolkit's formats alone: for a GIF or a TGA, loadImage
            // returns true or is left by an exception.
            if (!loadImage(chosen, header.format, image)) {
                throw std::runtime_error("The image " + chosen + " could not be read as a " +
                                         imageFormatName(header.format) + " image");
            }
            // The weights add up to 1, so white stays 255, and green counts most. Afterwards the
            // three bytes of a pixel are equal.
            image = image.ConvertToGreyscale(0.299, 0.587, 0.114);
            const Shared::Map::MapPreview &map = *program->getMap();
            // importHeights gets an image with the map's own width and height: for a 128 x 128
            // map, one of 512 x 512 is shrunk to 128 x 128. An image that already fits is not
            // resampled, so its grey values stay as they are.
            if (image.GetWidth() != map.getW() || image.GetHeight() != map.getH()) {
                image.Rescale(map.getW(), map.getH(), wxIMAGE_QUALITY_HIGH);
            }
            pushUndoPoint(ctAll);
            // Three bytes a pixel, although the image is grey: 256 x 256 gives 196608. The sides
            // are widened first, so that the product is not computed in int.
            const size_t bytes = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()) * 3;
            program->importHeights(image.GetData(), bytes);
            // Set inside the guarded command and after the import, so a throw on the way leaves
            // the change mark alone.
            setModified(true);
        });
    }
    defaultDirectory = fileDialog->GetDirectory();
    fileDialog->SetDirectory(remembered);
}

// --- Brushes ---

void MainWindow::uncheckBrushMenus() {
    const auto uncheck = [](wxMenu *menu, int first, int last) {
        for (int id = first; id <= last; ++id) {
            if (wxMenuItem *item = menu->FindItem(id)) {
                // wxWidgets asserts when Check() is called on an item that is not checkable.
                if (item->IsCheckable()) {
                    item->Check(false);
                }
            }
        }
    };
    uncheck(menuBrushHeight, idHeightFirst, idHeightLast);
    uncheck(menuBrushGradient, idGradientFirst, idGradientLast);
    uncheck(menuBrushSurface, idSurfaceFirst, idSurfaceLast);
    uncheck(menuBrushObject, idObjectFirst, idObjectLast);
    uncheck(menuBrushResource, idResourceBase, idResourceLast);
}

// The common end of the brush handlers: it moves the check mark, records the kind of brush and its
// group, and fills the status fields 4 and 6. The brush's value arrives here as text alone, so the
// handler must store the number itself before calling. The groups run from 0 for heights to 5 for
// start locations.
void MainWindow::selectBrush(int id, ChangeKind brush, int group, const char *statusText,
                             const std::string &valueText) {
    uncheckBrushMenus();
    // An id without a menu item, such as 77 for resource 0, gets no check mark, but the brush is
    // still selected.
    if (wxMenuItem *item = menuBar->FindItem(id)) {
        if (item->IsCheckable()) {
            item->Check(true);
        }
    }
    currentBrush = brush;
    brushGroup = group;
    setStatus(4, statusText);
    setStatus(6, "Value: " + valueText);
}

// The id carries the value: with idHeightZero at 40, id 35 gives -5 and id 45 gives 5. The
// gradient handler writes the same member, so choosing either brush replaces the other's value;
// currentBrush tells which is meant.
void MainWindow::onMenuBrushHeight(wxCommandEvent &event) {
    height = event.GetId() - idHeightZero;
    selectBrush(event.GetId(), ctHeight, 0, "Brush: Height", number(height));
}

void MainWindow::onMenuBrushGradient(wxCommandEvent &event) {
    height = event.GetId() - idGradientZero;
    selectBrush(event.GetId(), ctGradient, 1, "Brush: Gradient", number(height));
}

// Surfaces count from 1, as the base lies one below the first item: id 59 gives 1 and id 63 gives
// 5.
void MainWindow::onMenuBrushSurface(wxCommandEvent &event) {
    surface = event.GetId() - idSurfaceBase;
    selectBrush(event.GetId(), ctSurface, 2, "Brush: Surface",
                number(surface) + " " + BrushNames::surfaceName(surface));
}

// Objects count from 0, so the first item is itself the base: id 65 gives 0 and id 75 gives 10.
void MainWindow::onMenuBrushObject(wxCommandEvent &event) {
    object = event.GetId() - idObjectFirst;
    selectBrush(event.GetId(), ctObject, 3, "Brush: Object", number(object) + " " + BrushNames::objectName(object));
}

// Id 77 gives 0, and the ids 78 to 82 give 1 to 5.
void MainWindow::onMenuBrushResource(wxCommandEvent &event) {
    resource = event.GetId() - idResourceBase;
    selectBrush(event.GetId(), ctResource, 4, "Brush: Resource",
                number(resource) + " " + BrushNames::resourceName(resource));
}

// Start locations count from 1: id 84 gives 1 and id 91 gives 8.
void MainWindow::onMenuBrushStartLocation(wxCommandEvent &event) {
    startLocation = event.GetId() - idPlayerBase;
    selectBrush(event.GetId(), ctStartLocation, 5, "Brush: Start Locations", number(startLocation));
}

void MainWindow::onMenuRadius(wxCommandEvent &event) {
    // The loop starts one above idRadiusBase because id 92 has no item, and wxMenu::Check asserts
    // on an id it cannot find. The test below keeps id 92 out for the same reason.
    for (int id = idRadiusBase + 1; id <= idRadiusLast; ++id) {
        menuRadius->Check(id, false);
    }
    if (event.GetId() > idRadiusBase) {
        menuRadius->Check(event.GetId(), true);
    }
    // Id 93 gives 1 and id 101 gives 9.
    radius = event.GetId() - idRadiusBase;
    if (radius < 1) {
        radius = 1;  // id 92 has no item: the smallest brush
    }
    setStatus(7, "Radius: " + std::to_string(radius));
}

// The menu opens at the mouse pointer. The tool sets no brush itself; that is left to the item
// chosen from the menu.
void MainWindow::onToolPlayer(wxCommandEvent &) { PopupMenu(menuBrushStartLocation); }

}  // namespace MapEditor
