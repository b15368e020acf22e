#include "global/logger.h"

namespace Zorvan { namespace Game {

using Shared::Platform::MutexLocker;

Logger &Logger::getInstance() {
    static Logger logger;
    return logger;
}

void Logger::add(const std::string &text, bool redraw, const std::string &statusText) {
    (void)redraw;
    MutexLocker locker(&mutex);
    lines.push_back(text);
    if (!statusText.empty()) state = statusText;
}

void Logger::setState(const std::string &text) {
    MutexLocker locker(&mutex);
    state = text;
}

std::string Logger::getState() const {
    MutexLocker locker(&mutex);
    return state;
}

void Logger::setProgress(int value) {
    MutexLocker locker(&mutex);
    progress = value;
}

int Logger::getProgress() const {
    MutexLocker locker(&mutex);
    return progress;
}

std::vector<std::string> Logger::getLines() const {
    MutexLocker locker(&mutex);
    return lines;
}

std::string Logger::getCurrent() const {
    MutexLocker locker(&mutex);
    return lines.empty() ? std::string() : lines.back();
}

void Logger::clear() {
    MutexLocker locker(&mutex);
    lines.clear();
    state.clear();
    progress = 0;
}

}}  // namespace Zorvan::Game
