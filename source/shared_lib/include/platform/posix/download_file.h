#pragma once

#include <string>

namespace Shared { namespace Platform {

// The file a download is written to until it is whole and checked: one of its
// own beside where it goes (a dot, its destination's name, ".download-" and
// a unique part), so that two games of one user fetching the same item never
// write one file, and held locked by the game writing it. The next start
// removes the ones no running game holds: what a kill or a crash cut short
// never stays for good. The name is hidden, as no item's name is (names that
// begin with a dot are refused for download), so that nothing else is taken
// for a cut download.
class DownloadFile {
public:
    // Creates the file in the destination's folder, which must exist.
    explicit DownloadFile(const std::string &destination);
    // Removes the file where it still lies under its own name.
    ~DownloadFile();
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    // False when the file could not be made.
    bool isOpen() const { return descriptor >= 0; }
    const std::string &path() const { return filePath; }

    // Whether a file name is of the form a download file is given.
    static bool isDownloadName(const std::string &name);
    // Removes each download file in the folder that no running game holds.
    static void removeAbandoned(const std::string &folder);

private:
    std::string filePath;
    int descriptor = -1;
};

}}  // namespace Shared::Platform
