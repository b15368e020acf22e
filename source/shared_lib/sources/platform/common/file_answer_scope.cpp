#include "platform/common/file_answer_scope.h"

namespace Shared { namespace PlatformCommon {

namespace {

thread_local FileAnswerScope::Answers *threadAnswers = nullptr;

}  // namespace

FileAnswerScope::FileAnswerScope() : outermost(threadAnswers == nullptr) {
    if (outermost) {
        threadAnswers = &answers;
    }
}

FileAnswerScope::~FileAnswerScope() {
    if (outermost) {
        threadAnswers = nullptr;
    }
}

FileAnswerScope::Answers *FileAnswerScope::active() { return threadAnswers; }

void FileAnswerScope::forget() {
    if (threadAnswers != nullptr) {
        threadAnswers->exists.clear();
        threadAnswers->readable.clear();
        threadAnswers->folder.clear();
        threadAnswers->resolved.clear();
        threadAnswers->entryModes.clear();
    }
}

}}  // namespace Shared::PlatformCommon
