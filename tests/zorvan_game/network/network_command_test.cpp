/*
 * Builds single command records and the per-frame list that carries them, and checks both from
 * construction through text, XML and raw bytes to a trip over a loopback socket. The record tests
 * use the order() helper, whose arguments are chosen so that one coordinate does not fit its
 * field. The list tests fill a list to its limit, restart it, and send it in the raw and the
 * packed form. A receiving test takes the type byte off the socket itself, because the list's
 * receive() reads only what follows it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loopback_pair.h"
#include "network/network_command.h"
#include "network/network_message_command_list.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using testing::HasSubstr;
using ZorvanTest::LoopbackPair;
using ZorvanTest::WireForm;

namespace {

// The x of 70000 is too large for 16 bits on purpose, and both a target and a facing are handed
// over so that the record has to choose between them.
NetworkCommand order(int unitId, int targetId, int facing) {
    return NetworkCommand(nullptr, nctGiveCommand, unitId, 4, Vec2i(70000, -3), 9, targetId, facing, true, 2, -1, 17);
}

TEST(NetworkCommandRecord, TargetOrFacingAndNarrowedFields) {
    const struct {
        int targetId;
        int facing;
        int expected;
    } cases[] = {{-1, 2, 2}, {7, -1, 7}, {-1, -1, -1}, {0, 3, 0}};
    // The facing lands in the target field only when the target is -1: (-1, 2) gives 2, while (7,
    // -1) gives 7. Target 0 counts as a real target, so (0, 3) stays 0.
    for (const auto &c : cases) {
        EXPECT_EQ(order(5, c.targetId, c.facing).getTargetId(), c.expected) << c.targetId << " " << c.facing;
    }
    const NetworkCommand command = order(5, -1, -1);
    // Coordinates are kept in 16 bits, so 70000 wraps to 4464, while -3 fits and keeps its sign.
    EXPECT_EQ(command.getPosition(), Vec2i(70000 - 65536, -3));
    // order() passes null as the first argument; the two unit faction fields then read 0.
    EXPECT_EQ(command.getUnitFactionUnitCount(), 0);
    EXPECT_EQ(command.getUnitFactionIndex(), 0);
    EXPECT_TRUE(command.getWantQueue());
}

TEST(NetworkCommandRecord, TextFormOfADefaultRecord) {
    // The comparison is exact, including the missing space in "wantQueue= 0" and the commas that
    // join the last four values. A default record has target 0, not -1.
    EXPECT_EQ(NetworkCommand().toString(),
              "networkCommandType = 0\nunitId = 0\ncommandTypeId = 0\npositionX = 0\npositionY = 0\n"
              "unitTypeId = 0\ntargetId = 0\nwantQueue= 0\nfromFactionIndex = 0\nunitFactionUnitCount = 0\n"
              "unitFactionIndex = 0, commandStateType = 0, commandStateValue = 0, unitCommandGroupId = 0");
}

TEST(NetworkCommandRecord, SavedAndLoadedBackUnchanged) {
    NetworkCommand command = order(-123456, 99, 1);
    command.setUnitTypeId(-7);
    XmlNode parent("Replay");
    XmlNode *node = command.saveGame(&parent);
    EXPECT_EQ(node->getName(), "NetworkCommand");
    EXPECT_EQ(node->getAttribute("wantQueue")->getValue(), "1");
    // The XML holds the value as already narrowed, so loading it does not narrow a second time.
    EXPECT_EQ(node->getAttribute("positionX")->getValue(), "4464");
    EXPECT_EQ(node->getAttribute("unitId")->getValue(), "-123456");
    NetworkCommand loaded;
    loaded.loadGame(node);
    // Comparing the text forms covers every value toString() prints in one step.
    EXPECT_EQ(loaded.toString(), command.toString());

    XmlNode partial("NetworkCommand");
    // With one attribute present and the others absent, loading has to raise an error instead of
    // filling in defaults.
    partial.addAttribute("networkCommandType", "1");
    EXPECT_THROW(loaded.loadGame(&partial), talvor_runtime_error);
}

TEST(CommandList, AddCommandRefusesTheCommandPastTheCountField) {
    NetworkMessageCommandList list(3);
    const NetworkCommand command = order(1, -1, 0);
    for (std::size_t i = 0; i < NetworkMessageCommandList::maxCommandCount; ++i) {
        ASSERT_TRUE(list.addCommand(&command));
    }
    EXPECT_FALSE(list.addCommand(&command));
    EXPECT_EQ(list.getCommandCount(), 65535);
    // Every command adds 32 bytes to a fixed 38, which makes 2097158 bytes for the full list.
    EXPECT_EQ(list.getData().size(), 38u + 32u * 65535u);
    // The last valid index is 65534, and checksum slots run from 0 to 7, so both calls are one
    // past the end.
    EXPECT_THROW(list.getCommand(65535), talvor_runtime_error);
    EXPECT_THROW(list.setFactionCRC(8, 1), talvor_runtime_error);

    // The key frame's list is made once and restarted for each frame: a
    // restarted list is a new one of that frame, and takes its full count
    // again.
    list.setFactionCRC(2, 77);
    list.restart(4);
    EXPECT_EQ(0, list.getCommandCount());
    EXPECT_EQ(4, list.getFrameCount());
    EXPECT_EQ(0u, list.getFactionCRC(2));
    // Comparing the whole byte form also catches state left over in places the getters above do
    // not look at.
    EXPECT_EQ(NetworkMessageCommandList(4).getData(), list.getData());
    EXPECT_TRUE(list.addCommand(&command));
    EXPECT_EQ(1, list.getCommandCount());
}

TEST(CommandList, ReceivingReplacesTheCommandsHeldInBothEncodings) {
    for (bool packed : {false, true}) {
        WireForm form(packed);
        LoopbackPair pair;
        NetworkMessageCommandList empty(9);
        empty.send(pair.a.get());
        // The type byte and the 38 fixed bytes go out even with no commands, and they take 39
        // bytes in both forms.
        EXPECT_EQ(pair.receive(39).size(), 39u);
        EXPECT_FALSE(pair.moreWaiting());

        NetworkMessageCommandList sent(10);
        for (int i = 0; i < 2; ++i) {
            const NetworkCommand command = order(i, -1, i);
            sent.addCommand(&command);
        }
        sent.send(pair.a.get());
        NetworkMessageCommandList held;
        // Five older commands are more than the two arriving, so appending would give 7 and a
        // partial overwrite would leave 5.
        for (int i = 0; i < 5; ++i) {
            const NetworkCommand command = order(100 + i, -1, 0);
            held.addCommand(&command);
        }
        int8_t type = 0;
        ASSERT_EQ(pair.b->receive(&type, 1, true), 1);
        ASSERT_TRUE(held.receive(pair.b.get()));
        ASSERT_EQ(held.getCommandCount(), 2);
        EXPECT_EQ(held.getFrameCount(), 10);
        EXPECT_EQ(held.getCommand(1)->getUnitId(), 1);
        EXPECT_THROW(held.getCommand(2), talvor_runtime_error);
    }
}

TEST(CommandList, AFullListTravelsWhole) {
    for (bool packed : {false, true}) {
        WireForm form(packed);
        LoopbackPair pair;
        NetworkMessageCommandList sent(1);
        for (int i = 0; i < 65535; ++i) {
            const NetworkCommand command = order(i, -1, i % 4);
            sent.addCommand(&command);
        }
        // The receiver reads while the sender writes the 2 MB.
        NetworkMessageCommandList received;
        // Sending and reading on one thread could stall once the socket buffers are full. The
        // lambda asserts nothing itself; a failed read shows up in the count checked afterwards.
        std::thread reader([&] {
            int8_t type = 0;
            if (pair.b->receive(&type, 1, true) == 1) {
                received.receive(pair.b.get());
            }
        });
        sent.send(pair.a.get());
        // The join has to come before received is looked at, since the reader thread writes to it
        // until then.
        reader.join();
        ASSERT_EQ(received.getCommandCount(), 65535);
        // The last record would differ if any bytes had been lost or shifted on the way.
        EXPECT_EQ(received.getCommand(65534)->toString(), sent.getCommand(65534)->toString());
    }
}

}  // namespace
