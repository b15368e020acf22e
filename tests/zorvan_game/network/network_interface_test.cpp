/*
 * Exercises the behaviour that network ends share, using a small subclass whose socket and
 * handshake state the tests set directly. Incoming bytes come from the other end of a loopback
 * pair: the type byte is read first, then the body. The remaining tests need no traffic and look
 * at the inboxes, the checksum slots, error reporting and the order of requested commands. The
 * error display callback is static, so the test that sets it also takes it away again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_pair.h"
#include "network/local_game_network_interface.h"
#include "network/network_interface.h"
#include "network/network_message_text.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using ZorvanTest::LoopbackPair;

namespace {

// An end whose socket is one end of a loopback pair (or none).
class TestEnd : public NetworkInterface {
public:
    // The pointer is only borrowed: the pair in the test owns the socket and has to outlive this
    // end. Null stands for an end with no connection.
    explicit TestEnd(Socket *socket) : socket(socket) {}
    Shared::Platform::Mutex *getServerAccessMutex() override { return nullptr; }
    Socket *getSocket(bool) override { return socket; }
    // Forgets the socket without disconnecting it, so getSocket() returns null from here on. The
    // count tells the tests whether the base class asked for a close.
    void close() override {
        ++closeCount;
        socket = nullptr;
    }
    std::string getHumanPlayerName(int) override { return ""; }
    int getPlayerIndex() const override { return 0; }
    std::string getIpAddress(bool) override { return ""; }
    bool isHandshakeComplete() const override { return handshakeComplete; }
    void saveGame(Shared::Xml::XmlNode *) const override {}

    Socket *socket;
    // Decides what an unknown type byte leads to: handed back while false, an error once true.
    bool handshakeComplete = false;
    int closeCount = 0;
};

// showText() is a plain function and cannot capture a local, so it records here. A test clears the
// list before using it.
std::vector<std::string> shownTexts;
void showText(const char *text, bool) { shownTexts.push_back(text); }

TEST(NetworkInterface, TheTypeByteIsTakenAndTypesNoMessageHasAreHandedOnOnlyBeforeTheHandshake) {
    TestEnd without(nullptr);
    EXPECT_EQ(nmtInvalid, without.getNextMessageType(1000));

    LoopbackPair pair;
    TestEnd end(pair.b.get());
    EXPECT_EQ(nmtInvalid, end.getNextMessageType(0)) << "nothing waiting";
    EXPECT_EQ(nmtInvalid, end.getNextMessageType(20000));

    NetworkMessageText text("hello", -1, 2, "");
    text.send(pair.a.get());
    EXPECT_EQ(nmtText, end.getNextMessageType(500000));
    NetworkMessageText received;
    // This works only because getNextMessageType() has already removed the type byte, leaving the
    // body next in line.
    ASSERT_TRUE(end.receiveMessage(&received));
    EXPECT_EQ("hello", received.getText());

    pair.sendRaw(std::string("\x13\xc8", 2));  // 19, 200
    // Types are signed bytes, so 200 comes back as 200 - 256 = -56.
    EXPECT_EQ(19, end.getNextMessageType(500000));
    EXPECT_EQ(-56, end.getNextMessageType(500000));
    end.handshakeComplete = true;
    pair.sendRaw(std::string("\x13\xc8", 2));
    for (const char *number : {"19", "-56"}) {
        try {
            // The refused byte has to be consumed as well; otherwise the second pass would meet 19
            // again instead of -56.
            end.getNextMessageType(500000);
            ADD_FAILURE() << "no error for " << number;
        } catch (const talvor_runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string("Invalid message type: ") + number));
        }
    }

    pair.a->disconnectSocket();
    EXPECT_EQ(nmtInvalid, end.getNextMessageType(200000)) << "a peer that went reads as nothing";
}

TEST(NetworkInterface, InboxesAreTakenWholeAndAFactionFlashesOneCell) {
    TestEnd end(nullptr);
    EXPECT_TRUE(end.getChatTextList(true).empty());
    end.addChatInfo(NetworkChatEntry("hi", -1, 3, "english"));
    // Passing false leaves the entry in place, which is why the next call still finds it. Passing
    // true empties the inbox.
    EXPECT_EQ(1u, end.getChatTextList(false).size());
    const std::vector<NetworkChatEntry> taken = end.getChatTextList(true);
    ASSERT_EQ(1u, taken.size());
    EXPECT_EQ("hi", taken[0].text);
    EXPECT_EQ(3, taken[0].playerIndex);
    EXPECT_TRUE(end.getChatTextList(true).empty());

    using Shared::Graphics::Vec2i;
    end.addHighlightedCell(makeNetworkMarkedCell(Vec2i(1, 1), 2, "none", -1));
    end.addHighlightedCell(makeNetworkMarkedCell(Vec2i(2, 2), 2, "none", -1));
    end.addHighlightedCell(makeNetworkMarkedCell(Vec2i(3, 3), 1, "none", -1));
    // The second cell of faction 2 replaces its first one in the same position, so (2, 2) comes
    // first and faction 1 follows: two cells from three calls.
    const std::vector<NetworkMarkedCell> cells = end.getHighlightedCellList(true);
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ(Vec2i(2, 2), cells[0].targetPos);
    EXPECT_EQ(1, cells[1].factionIndex);
    EXPECT_EQ(200, cells[1].aliveCount);
    EXPECT_EQ(nullptr, cells[1].faction);

    end.setLocalFactionCRC(7, 99);
    EXPECT_EQ(99u, end.getLocalFactionCRC(7));
    // Checksum slots run from 0 to 7; both setter and getter reject an index outside that range.
    EXPECT_THROW(end.setLocalFactionCRC(8, 1), talvor_runtime_error);
    EXPECT_THROW(end.getLocalFactionCRC(-1), talvor_runtime_error);
}

TEST(NetworkInterface, AnErrorGoesToTheDisplayOrIsRaised) {
    LoopbackPair pair;
    TestEnd end(pair.b.get());
    try {
        end.DisplayErrorMessage("lost the host", true);
        ADD_FAILURE() << "no display: the text is raised";
    } catch (const talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("lost the host"));
    }
    // The end is closed even though the text was raised as an error.
    EXPECT_EQ(1, end.closeCount);

    shownTexts.clear();
    NetworkInterface::setErrorDisplayCallback(showText);
    end.DisplayErrorMessage("again", true);
    // Without this reset, later tests in the process would have their errors sent to showText()
    // instead of raised.
    NetworkInterface::setErrorDisplayCallback(nullptr);
    EXPECT_EQ(std::vector<std::string>{"again"}, shownTexts);
    // The first call already set the socket to null, so the count stays at 1.
    EXPECT_EQ(1, end.closeCount) << "no socket is left to close";
}

TEST(NetworkInterface, AnOrderPutAtTheFrontGoesBehindTheWaitingOnes) {
    LocalGameNetworkInterface local;
    NetworkCommand a(nullptr, 2, 1, 0, Shared::Graphics::Vec2i(0, 0), -1, -1, 0, false, 0, 0, 0);
    NetworkCommand b(nullptr, 2, 2, 0, Shared::Graphics::Vec2i(0, 0), -1, -1, 0, false, 0, 0, 0);
    NetworkCommand c(nullptr, 2, 3, 0, Shared::Graphics::Vec2i(0, 0), -1, -1, 0, false, 0, 0, 0);
    local.addRequestedCommand(&a);
    local.addRequestedCommand(&b);
    // Passing true puts this order ahead of the two already waiting, which keep their own order:
    // unit ids 3, 1, 2.
    local.addRequestedCommand(&c, true);
    ASSERT_EQ(3u, local.getRequestedCommands().size());
    EXPECT_EQ(3, local.getRequestedCommands()[0].getUnitId());
    EXPECT_EQ(1, local.getRequestedCommands()[1].getUnitId());
    EXPECT_EQ(2, local.getRequestedCommands()[2].getUnitId());
}

}  // namespace
