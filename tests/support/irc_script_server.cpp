/*
 * Writes the given IRC lines to files in a temporary folder, starts a Python server on them and
 * waits for the port it prints. The static functions build test input: hostileLines puts a
 * numbered marker message after each hostile command, so that a test can see how far a client got.
 */
#include "irc_script_server.h"

#include <cstdio>

namespace ZorvanTest {

namespace {

std::vector<std::string> hostileCommands(const std::string &channel) {
    const std::vector<std::string> names = IrcScriptServer::manyNamesReply(channel);
    // The entry with a zero byte states its length, 7, since a plain pointer would end at the
    // zero. Its literal is split because the escape would otherwise take in the digits that
    // follow.
    return {"000 x",
            ":s 000 x",
            ":s 0000",
            ":s 0001 x",
            ":s 001",
            ":s 005",
            ":s 353",
            ":s 366",
            ":s 433",
            ":peer!p@h PRIVMSG " + channel + " :" + IrcScriptServer::longMessage(),
            ":s NOTICE * :" + std::string(3000, 'n'),
            names[0],
            names[1],
            std::string(5000, 'x'),
            std::string(":\0" "000 x", 7),
            "N",
            "NICK newnick",
            ":s NOTICE"};
}

std::string linesText(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

}  // namespace

IrcScriptServer::IrcScriptServer(const std::vector<std::string> &script, const std::vector<std::string> &namesReply) {
    std::vector<std::string> argv{"python3", testSourceDir() + "/support/irc_script_server.py",
                                  dir.write("script.txt", linesText(script))};
    if (!namesReply.empty()) argv.push_back(dir.write("names.txt", linesText(namesReply)));
    // Standard error is merged in, so that Python's own error messages reach the transcript.
    process = std::make_unique<ChildProcess>(argv, true);
    std::string portText;
    if (process->waitForLine("port ", portText, 10000)) port = std::stoi(portText);
}

std::string IrcScriptServer::longMessage() {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "\xc3\xa4";
    return text;
}

std::vector<std::string> IrcScriptServer::hostileLines(const std::string &channel) {
    std::vector<std::string> lines;
    int index = 0;
    for (const std::string &command : hostileCommands(channel)) {
        lines.push_back(command);
        // The 18 commands give 36 lines, from "after 0" to "after 17".
        lines.push_back(":peer!p@h PRIVMSG " + channel + " :after " + std::to_string(index++));
    }
    return lines;
}

std::vector<std::string> IrcScriptServer::manyNamesReply(const std::string &channel) {
    std::string names;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), " name%03d", i);
        names += name;
    }
    // substr(1) drops the space before the first name.
    return {":s 353 * = " + channel + " :" + names.substr(1), ":s 366 * " + channel + " :End of NAMES list"};
}

// Counts commands without their markers; the channel name does not affect the number.
int IrcScriptServer::hostileLineCount() { return static_cast<int>(hostileCommands("#c").size()); }

}  // namespace ZorvanTest
