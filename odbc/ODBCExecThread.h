#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

namespace platdoc {

// A worker thread started at once: runs its work, then, unless cancelled meanwhile, calls the
// completion event with its sender, still on the worker thread.
class TExecThread {
  public:
    using TWork = std::function<void()>;
    using TCompletion = std::function<void(QObject* sender)>;

    TExecThread(TWork work, TCompletion completion, QObject* sender);
    // A plain procedure with up to six arguments, without completion event.
    template <class Procedure, class... Args>
    static TExecThread* ForProcedure(Procedure procedure, Args... args) {
        static_assert(sizeof...(Args) <= 6, "at most six arguments");
        return new TExecThread([=] { procedure(args...); }, nullptr, nullptr);
    }
    // Waits for the work to end.
    ~TExecThread();
    TExecThread(const TExecThread&) = delete;
    TExecThread& operator=(const TExecThread&) = delete;

    void Cancel() { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }
    bool Finished() const { return FFinished; }
    bool OnThisThread() const { return std::this_thread::get_id() == FThread.get_id(); }
    // Waits for the work (and the completion event) to end; not from the worker itself.
    void Wait();

  private:
    void Run();

    TWork FWork;
    TCompletion FCompletion;
    QObject* FSender;
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

}  // namespace platdoc
