#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The text put in front of the name of a player whose slot the computer took
// over: a star, the translated word for the computer player, a star and a
// blank. Empty until a match has set it. Read from the network threads too, so
// it is kept behind a lock.
std::string getComputerPlayerNamePrefix();
void setComputerPlayerNamePrefix(const std::string &prefix);

// The prefix made of the translated word for the computer player.
std::string buildComputerPlayerNamePrefix(const std::string &translatedComputerWord);

}}  // namespace Zorvan::Game
