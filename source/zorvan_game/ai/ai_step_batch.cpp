#include "ai/ai_step_batch.h"

namespace Zorvan { namespace Game {

void AiStepBatch::begin(int steps) {
    std::lock_guard<std::mutex> lock(mutex);
    pending = steps;
}

void AiStepBatch::stepEnded() {
    std::lock_guard<std::mutex> lock(mutex);
    if (pending > 0 && --pending == 0) {
        // Only the main thread ever waits on a batch.
        allEnded.notify_one();
    }
}

bool AiStepBatch::waitAllEnded(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return allEnded.wait_for(lock, limit, [this] { return pending == 0; });
}

}}  // namespace Zorvan::Game
