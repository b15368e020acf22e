// Encode and decode rate of the per-frame command lists in both encodings,
// for lists of 1, 100 and 65535 commands.
#include <benchmark/benchmark.h>

#include "network/network_command.h"
#include "network/network_message_command_list.h"

using Zorvan::Game::NetworkCommand;
using Zorvan::Game::NetworkMessage;
using Zorvan::Game::NetworkMessageCommandList;

namespace {

// Builds the same list for the same count on each call, so the encode and decode runs work on
// equal input.
NetworkMessageCommandList makeList(int count) {
    NetworkMessageCommandList list(1000);
    for (int i = 0; i < count; ++i) {
        // The fields vary with i by different periods: command 300 gets 6 from i % 7, position
        // (44, 44), false for the odd test and 30 as its last value, which ten neighbours in a row
        // share.
        const NetworkCommand command(nullptr, Zorvan::Game::nctGiveCommand, i, i % 7,
                                     Zorvan::Game::Vec2i(i % 256, i % 128), -1, -1, i % 4, (i & 1) != 0, 0, -1,
                                     i / 10);
        list.addCommand(&command);
    }
    for (int i = 0; i < 8; ++i) {
        list.setFactionCRC(i, 0x1000u + static_cast<uint32_t>(i));
    }
    return list;
}

// Call after the timing loop, when iterations() is the final total. bytes is the size of one
// iteration: 10 iterations over 100 commands report 1,000 items and 10 * bytes.
void setRate(benchmark::State &state, std::size_t bytes) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_EncodeRaw(benchmark::State &state) {
    const NetworkMessageCommandList list = makeList(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const NetworkMessage::Bytes data = list.getData();
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    setRate(state, bytes);
}

void BM_EncodePacked(benchmark::State &state) {
    NetworkMessageCommandList list = makeList(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The header is built and counted in every iteration too, whereas the decode runs count
        // the commands alone.
        const NetworkMessage::Bytes header = list.packedHeader();
        const NetworkMessage::Bytes commands = list.packedCommands();
        bytes = header.size() + commands.size();
        benchmark::DoNotOptimize(commands.data());
    }
    setRate(state, bytes);
}

// The body is encoded once before the loop, so only decoding is timed.
void decode(benchmark::State &state, bool packed) {
    NetworkMessageCommandList list = makeList(static_cast<int>(state.range(0)));
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    NetworkMessage::Bytes body = packed ? list.packedCommands() : list.getData();
    if (!packed) {
        // getData() puts the header in front of the commands, and decodeCommands() must start at
        // the first command.
        body.erase(body.begin(), body.begin() + NetworkMessageCommandList::rawHeaderSize);
    }
    NetworkMessageCommandList received;
    for (auto _ : state) {
        received.decodeCommands(body.data(), body.size(), count, packed);
        // Needs at least one command, so no Arg below may be 0.
        benchmark::DoNotOptimize(received.getCommand(0));
    }
    setRate(state, body.size());
}

void BM_DecodeRaw(benchmark::State &state) { decode(state, false); }
void BM_DecodePacked(benchmark::State &state) { decode(state, true); }

}  // namespace

BENCHMARK(BM_EncodeRaw)->Arg(1)->Arg(100)->Arg(65535);
BENCHMARK(BM_EncodePacked)->Arg(1)->Arg(100)->Arg(65535);
BENCHMARK(BM_DecodeRaw)->Arg(1)->Arg(100)->Arg(65535);
BENCHMARK(BM_DecodePacked)->Arg(1)->Arg(100)->Arg(65535);
