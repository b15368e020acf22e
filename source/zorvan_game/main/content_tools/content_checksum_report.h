#pragma once

namespace Zorvan { namespace Game {

// "--show-map-crc", "--show-tileset-crc", "--show-techtree-crc",
// "--show-scenario-crc" and "--show-path-crc": prints the checksum the game
// computes for one piece of content (or one folder), so that players can
// compare content by hand. The first option present is served. Returns the
// exit code: 0 when a checksum was printed, 1 otherwise.
int reportContentChecksum(int argc, char **argv);

}}  // namespace Zorvan::Game
