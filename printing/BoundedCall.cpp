/*
 * Runs a callable on a fresh thread, keeps the application thread's event loop turning until a 10
 * ms timer sees the done flag, then joins and rethrows the callable's exception to the caller.
 */
#include "BoundedCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace platdoc {

void RunAwayFromEventLoop(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a std::thread would end the process, so it is carried across
            // the join.
            failure = std::current_exception();
        }
        // Reached after a throw as well; otherwise the loop below would not quit.
        done = true;
    });
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done)
                loop.quit();
        });
        poll.start(10);
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace platdoc
