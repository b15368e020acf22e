// The Larkspur FTP core on loopback: megabytes per second of one download and
// of 20 downloads at once (libcurl clients in passive mode), and the processor
// time its serving loop takes while no client is connected.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "larkspur_ftp/larkspur_ftp.h"

using namespace Shared::Platform;

namespace {

// Each benchmark builds a ServedCore, which writes the file, registers the account and runs the
// serving loop on its own thread. The download benchmark keeps one core for the whole run and
// starts client threads against its port, while the idle benchmark builds a core per iteration and
// reads the loop's processor time after stopping it. The loop thread and its owner share the stop
// flag and the measured seconds.
const std::size_t fileBytes = 4u * 1024u * 1024u;

bool trustEveryone(uint32_t) { return true; }
bool allowEveryFile(uint32_t, const char *, const char *, const char *) { return true; }

// A port counts as free when a bind to it on all interfaces succeeds; the socket is closed again
// so that the server can take the port afterwards.
bool portFree(int port) {
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    close(handle);
    return free;
}

// The first of 22 free ports in a row, starting where the system points.
int freePortBlock() {
    // Binding to port 0 lets the system choose the first port, and getsockname reads the choice
    // back. If it is 40000, ports 40000 to 40021 are probed; one taken port discards the block and
    // a new attempt begins. After 50 failed attempts the result is 0.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int handle = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t length = sizeof(address);
        bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        getsockname(handle, reinterpret_cast<sockaddr *>(&address), &length);
        close(handle);
        const int first = ntohs(address.sin_port);
        bool allFree = first + 22 < 65536;
        for (int port = first; port < first + 22 && allFree; ++port) {
            allFree = portFree(port);
        }
        if (allFree) {
            return first;
        }
    }
    return 0;
}

// One served folder with one file, and the serving loop on its own thread.
class ServedCore {
public:
    ServedCore() {
        char folderTemplate[] = "/tmp/zorvan-ftp-bench-XXXXXX";
        folder = mkdtemp(folderTemplate);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the server starts.
        std::ofstream(folder + "/file.bin", std::ios::binary) << std::string(fileBytes, 'f');
        ftpAddAccount("bench", "pw", folder.c_str(), 13);
        ftpSetCallbacks(nullptr, nullptr, nullptr, trustEveryone, allowEveryFile);
        port = freePortBlock();
        ftpServerStart(port);
        // The clock is read inside the lambda because it measures the calling thread.
        loop = std::thread([this] {
            const double start = ZorvanBench::threadSeconds();
            while (!stop) {
                ftpExecute();
            }
            cpuSeconds = ZorvanBench::threadSeconds() - start;
        });
    }
    // The loop must have ended before the server shuts down, as it calls ftpExecute until then.
    // The file goes first because rmdir removes only an empty folder.
    ~ServedCore() {
        stop = true;
        loop.join();
        ftpServerShutdown();
        ftpRemoveAccount("bench");
        std::remove((folder + "/file.bin").c_str());
        rmdir(folder.c_str());
    }
    // The serving thread's processor seconds; valid once it has stopped.
    double stopAndGetCpuSeconds() {
        stop = true;
        loop.join();
        // An empty thread takes the joined one's place, because the destructor joins again and
        // joining a thread that is not joinable throws.
        loop = std::thread([] {});
        return cpuSeconds;
    }

    int port = 0;

private:
    std::string folder;
    std::atomic<bool> stop{false};
    std::thread loop;
    double cpuSeconds = 0;
};

// libcurl treats any return value other than the size it passed as a write error and ends the
// transfer.
size_t countBytes(void *, size_t size, size_t count, void *userData) {
    *static_cast<std::size_t *>(userData) += size * count;
    return size * count;
}

std::size_t download(int port) {
    CURL *handle = curl_easy_init();
    std::size_t received = 0;
    const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/file.bin";
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERNAME, "bench");
    curl_easy_setopt(handle, CURLOPT_PASSWORD, "pw");
    // With EPSV off, libcurl goes straight to PASV for the data connection.
    curl_easy_setopt(handle, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, countBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 300L);
    curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    return received;
}

void BM_FtpParallelDownloads(benchmark::State &state) {
    // Done before any client thread exists, so that no curl_easy_init has to do the global setup
    // concurrently.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int clients = static_cast<int>(state.range(0));
    ServedCore core;
    std::size_t total = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        std::vector<std::size_t> received(static_cast<std::size_t>(clients), 0);
        for (int i = 0; i < clients; ++i) {
            // Each thread writes only its own slot of a vector that never resizes, so no lock is
            // needed; the sums are read after the joins. The index is captured by value because
            // the loop changes it.
            threads.emplace_back([&, i] { received[static_cast<std::size_t>(i)] = download(core.port); });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        for (std::size_t bytes : received) {
            total += bytes;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["clients"] = clients;
}
// Real time is used since the main thread mostly waits in join. With 20 clients, a full iteration
// moves 20 * 4 MiB = 80 MiB.
BENCHMARK(BM_FtpParallelDownloads)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor time of the serving loop per second of wall-clock time while no
// client is connected.
void BM_FtpIdleServingCpu(benchmark::State &state) {
    double cpuPerSecond = 0;
    for (auto _ : state) {
        ServedCore core;
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double cpu = core.stopAndGetCpuSeconds();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Each iteration overwrites the value, so the counter shows the last one: 0.005 s of
        // processor time over 0.5 s gives 0.01.
        cpuPerSecond = cpu / wall;
    }
    state.counters["cpu_share_idle"] = cpuPerSecond;
}
BENCHMARK(BM_FtpIdleServingCpu)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
