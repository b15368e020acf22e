#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Z3mViewer {

// What the command line decides for the whole run: the window's start place
// and size and the automatic screenshot. Written by start-up, read by the
// window and its frames, all on the GUI thread.
struct StartupSettings {
    int windowX = 100;
    int windowY = 100;
    int windowWidth = 640;
    int windowHeight = 480;
    // One screenshot at the first drawable frame, then the window closes.
    // Cleared just before that screenshot is taken.
    bool autoScreenShotAndExit = false;
    // Set with autoScreenShotAndExit and kept for the whole run: nobody is
    // there to close a message box, so errors are only printed.
    bool unattended = false;
    // An error was raised while content was loaded or a screenshot saved in an
    // unattended run: the run then ends with status 1.
    bool unattendedRunFailed = false;
    std::vector<std::string> autoScreenShotParams;
    // anim held while an automatic exit waits for a drawable window.
    float autoScreenShotAnim = -1.0f;
    std::string screenshotFormat = "png";
};

StartupSettings &startupSettings();

// The window title: "Z3M viewer " and the version.
std::string viewerTitle();

}}  // namespace Shared::Z3mViewer
