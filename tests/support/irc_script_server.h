#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace ZorvanTest {

// irc_script_server.py on a port of 127.0.0.1: it welcomes one client and,
// once the client joins a channel, sends the script's lines and last the
// channel message "script done" from "peer".
class IrcScriptServer {
public:
    // The names reply, when given, answers every NAMES.
    explicit IrcScriptServer(const std::vector<std::string> &script, const std::vector<std::string> &namesReply = {});

    // Lines the IRC library is known to mishandle (a numeric 000, numerics
    // without parameters, a message, a notice, a names reply, a line of
    // about 2 KB or more, a bare "N", a NICK without a sender and a NOTICE
    // without parameters), each followed by the channel message "after <n>"
    // from "peer", n counting from 0. The long message is longMessage().
    static std::vector<std::string> hostileLines(const std::string &channel);
    // 2,000 bytes of two-byte characters.
    static std::string longMessage();
    static int hostileLineCount();
    // A names reply of 400 names, "name000" to "name399", in one line.
    static std::vector<std::string> manyNamesReply(const std::string &channel);

    TempDir dir;
    std::unique_ptr<ChildProcess> process;
    // 0 when the server did not start.
    int port = 0;
};

}  // namespace ZorvanTest
