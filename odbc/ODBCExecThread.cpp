#include "ODBCExecThread.h"

namespace platdoc {

TExecThread::TExecThread(TWork work, TCompletion completion, QObject* sender)
    : FWork(std::move(work)), FCompletion(std::move(completion)), FSender(sender) {
    FThread = std::thread([this] { Run(); });
}

TExecThread::~TExecThread() {
    Wait();
}

void TExecThread::Wait() {
    if (FThread.joinable() && !OnThisThread()) {
        FThread.join();
    }
}

void TExecThread::Run() {
    // An exception may not leave a thread; the work keeps its own failures.
    try {
        if (FWork) {
            FWork();
        }
        if (!FCancelled && FCompletion) {
            FCompletion(FSender);
        }
    } catch (...) {
    }
    FFinished = true;
}

}  // namespace platdoc
