#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zorvan { namespace Game {

// The world checksum of every frame of one match, for whoever compares
// matches that should be the same: a resumed saved game against the match it
// was saved from, a replay against the recorded match, two peers. On while
// the setting "WorldChecksumLogFile" names a file, which lies in the folder
// of the player's files (getGameUserWritePath) and is written when the match
// is left: one line "frame checksum" per world frame, both decimal. The
// frames are kept in memory meanwhile: a frame of the match does no file
// work.
class WorldChecksumLog {
public:
    // Reads the setting; a match with none keeps no frames.
    void begin();
    bool isOn() const { return !path.empty(); }
    // A frame that does not follow the last one noted (the world did not
    // step) is not noted again.
    void note(int frame, uint32_t checksum);
    // Writes the file anew; false (and an error log line) when it cannot.
    bool write() const;

private:
    std::string path;
    std::vector<std::pair<int, uint32_t>> frames;
};

}}  // namespace Zorvan::Game
