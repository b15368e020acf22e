#include "platform/common/file_answer_scope.h"

#include <unistd.h>

namespace Shared { namespace PlatformCommon {

namespace {

thread_local FileAnswerScope::Answers *threadAnswers = nullptr;
thread_local unsigned int threadUser = 0;

// Room for the answers of a large tech tree's load (some thousand files and
// folders), so that the map is not rebuilt again and again while it grows.
const std::size_t expectedAnswers = 4096;

}  // namespace

FileAnswerScope::FileAnswerScope() : outermost(threadAnswers == nullptr) {
    if (outermost) {
        answers.reserve(expectedAnswers);
        threadAnswers = &answers;
        threadUser = static_cast<unsigned int>(::geteuid());
    }
}

FileAnswerScope::~FileAnswerScope() {
    if (outermost) {
        threadAnswers = nullptr;
        threadUser = 0;
    }
}

FileAnswerScope::Answers *FileAnswerScope::active() { return threadAnswers; }

unsigned int FileAnswerScope::effectiveUser() { return threadUser; }

void FileAnswerScope::keepListedEntryType(const std::string &path, unsigned int typeBits) {
    if (threadAnswers == nullptr || typeBits == 0 || path.find('\\') != std::string::npos) {
        return;
    }
    PathAnswers &entry = (*threadAnswers)[path];
    if (!entry.entryModeKnown) {
        entry.entryMode = typeBits;
        entry.ownReadableFile = false;
        entry.entryModeKnown = true;
    }
}

void FileAnswerScope::forget() {
    if (threadAnswers != nullptr) {
        threadAnswers->clear();
    }
}

}}  // namespace Shared::PlatformCommon
