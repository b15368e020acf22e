#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace Zorvan { namespace Game {

// What the saved-game list shows of one saved game, read on a worker thread:
// the file's version, its match settings (map, tileset, tech tree, scenario,
// faction count, the player's faction), or why it could not be read. The
// worker parses the file with the same checked XML reader as a load, into
// state it shares with the screen, never the screen itself: the screen takes
// the result in its update, and a result for a selection that is no longer
// the current one (or a screen that is gone) is dropped.
class SavedGamePreview {
public:
    struct Summary {
        int generation = 0;
        bool valid = false;
        std::string path;
        std::string version;
        std::string map, tileset, techTree, scenario, faction;
        int factionCount = 0;
        std::string error;
    };

    SavedGamePreview();
    // Reads path on a thread of its own; earlier reads still running are
    // abandoned. Returns the read's generation.
    int start(const std::string &path);
    // The summary of the latest read once it is done (main thread).
    bool take(Summary &summary);
    // Drops the results of every read started so far.
    void abandon();

    // The reading itself, as the worker runs it.
    static Summary read(const std::string &path);

private:
    struct Mailbox {
        std::mutex mutex;
        int wanted = 0;
        bool ready = false;
        Summary summary;
    };
    std::shared_ptr<Mailbox> mailbox;
};

}}  // namespace Zorvan::Game
