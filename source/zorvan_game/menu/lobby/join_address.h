#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The host and port a join screen's address field names. The field holds a
// dotted address, optionally ":" and a port, and the edit mark "_" that the
// screen keeps at its end while it is typed in. Without a port piece the
// default port (the "PortServer" setting) is taken.
//
// The field is typed by the player and filled from "servers.ini" and from LAN
// announcements, so a port piece that is no number or no usable port is not
// raised: it leaves an error text, and nothing is connected.
struct JoinAddress {
    std::string host;
    // The port piece as given, edit marks removed; empty when the field had
    // no ":".
    std::string portText;
    bool portGiven = false;
    int port = 0;
    // Empty when host and port may be connected to.
    std::string error;

    bool isUsable() const { return error.empty(); }
    // The dotted host, and ":" with the port piece when the field named one:
    // the form the server history stores.
    std::string historyValue() const { return portGiven ? host + ":" + portText : host; }

    static JoinAddress fromField(const std::string &field, int defaultPort);
};

}}  // namespace Zorvan::Game
