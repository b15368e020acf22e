#pragma once

#include <netinet/in.h>
#include <poll.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/posix/irc_line_filter.h"

namespace Shared { namespace Platform {

// Stands between libircclient and the IRC server, as the library takes no
// socket of ours: the relay connects to the server and listens on loopback,
// the library connects to the relay, and every line from the server passes
// IrcLineFilter first. Only the library's own connection is taken (by its
// address); anything else that connects is closed. When either side ends,
// the other is ended after what was underway is passed on.
//
// Never blocks except while the server's name is looked up in open; the
// owner polls the descriptors addDescriptors lists and calls pump with the
// results.
class IrcServerRelay {
public:
    IrcServerRelay() = default;
    IrcServerRelay(const IrcServerRelay &) = delete;
    IrcServerRelay &operator=(const IrcServerRelay &) = delete;
    ~IrcServerRelay();

    // Starts the connection to the server and listens on loopback; answers
    // the port the library is to connect to, 0 when neither could be made.
    int open(const std::string &host, int port);
    // The library's socket, connected or connecting to the relay's port.
    void expectLibrarySocket(int fd);
    // Appends the relay's descriptors with the events it waits for.
    void addDescriptors(std::vector<pollfd> &watched) const;
    // Moves what is ready, after a poll of the entries addDescriptors made
    // (they begin at first).
    void pump(const std::vector<pollfd> &watched, std::size_t first);
    void close();
    bool isOpen() const { return server >= 0 || library >= 0 || listener >= 0; }

    const IrcLineFilter &filter() const { return lines; }

private:
    void acceptLibrary();
    void finishConnecting();
    void readServer();
    void readLibrary();
    // False when the peer is gone.
    static bool flush(int fd, std::string &pending);
    void endServer();
    void endLibrary();
    static void closeDescriptor(int &fd);

    int listener = -1;
    int server = -1;
    int library = -1;
    bool serverConnecting = false;
    bool serverEnded = false;
    bool libraryEnded = false;
    sockaddr_in libraryAddress{};
    bool libraryAddressKnown = false;
    std::string toServer;
    std::string toLibrary;
    IrcLineFilter lines;
};

}}  // namespace Shared::Platform
