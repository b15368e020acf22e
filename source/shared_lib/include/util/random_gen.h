#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Shared { namespace Util {

// The deterministic random generator of the simulation: every peer and every
// replay draws the same numbers in the same order, so the recurrence and the
// scaling into a range are fixed down to each arithmetic step.
// next = (last * 1366 + 150889) mod 714025; the state always lies in 0..714024.
class RandomGen {
public:
    static constexpr int32_t multiplier = 1366;
    static constexpr int32_t increment = 150889;
    static constexpr int32_t modulus = 714025;

    RandomGen();

    // Whether a stored value is one the generator can hold; readers of saved
    // games refuse the others instead of bringing them into range.
    static bool isValidState(int64_t value) { return value >= 0 && value < modulus; }

    // The state becomes seed mod 714025, brought into 0..714024.
    void init(int32_t seed);

    // One step; a non-empty callerTag is recorded (unless tracking is off).
    // The draws without a tag make no string: the simulation takes
    // thousands of them a frame.
    int32_t rand();
    int32_t rand(const std::string &callerTag);

    // An integer from min to max inclusive; throws talvor_runtime_error when
    // max < min (state unchanged).
    int32_t randRange(int32_t min, int32_t max);
    int32_t randRange(int32_t min, int32_t max, const std::string &callerTag);

    // A float from min to max inclusive, cut to six decimals; throws
    // talvor_runtime_error when min > max (state unchanged).
    float randRange(float min, float max);
    float randRange(float min, float max, const std::string &callerTag);

    // The state as saved games store it; a stored value is brought into range
    // as a seed is.
    int32_t getLastNumber() const { return lastNumber; }
    void setLastNumber(int32_t value);

    void addLastCaller(const std::string &tag);
    void clearLastCaller();
    // Each recorded tag followed by "|", oldest first.
    std::string getCallerHistoryText() const;

    bool getDisableLastCallerTracking() const { return disableLastCallerTracking; }
    void setDisableLastCallerTracking(bool disable) { disableLastCallerTracking = disable; }

private:
    void recordCaller(const std::string &tag);

    int32_t lastNumber;
    std::vector<std::string> lastCaller;
    bool disableLastCallerTracking;
};

}}  // namespace Shared::Util
