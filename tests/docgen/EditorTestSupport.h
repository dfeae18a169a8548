#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "PaginationFixture.h"

namespace platdoc::test {

// Runs action on the first visible top-level window of type T once it appears and `ready`
// holds; polls from the event loop, so it also works inside the modal loops of a run. The watch
// ends with the returned timer, so one test's watch never acts on the next test's windows.
template <typename T>
[[nodiscard]] std::unique_ptr<QTimer> WhenShown(std::function<void(T&)> action,
                                                std::function<bool(T&)> ready = {}) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, action, ready] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(window);
            if (!found || !found->isVisible() || (ready && !ready(*found)))
                continue;
            raw->stop();
            action(*found);
            return;
        }
    });
    timer->start();
    return timer;
}

// Handles pending events until the condition holds or about two seconds have passed.
inline bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 200 && !condition(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

// The whole text of a PDF with its layout kept; pages end in form feeds.
inline QString PdfLayoutText(const QString& pdf) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Writes bytes to a new file.
inline bool WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace platdoc::test
