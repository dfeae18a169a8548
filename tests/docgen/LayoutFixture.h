#pragma once

#include <QCoreApplication>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "DocGenMessages.h"
#include "Printer.h"
#include "WorkPlace.h"

namespace platdoc::test {

// A host window: records every generator message it receives and may rewrite notified texts.
class RecordingHost : public QObject {
  public:
    struct Received {
        TWPMessage Message;
        qintptr WParam;
        void* LParam;
        TWPMSender Kind;
        QString Text;  // the notified text, for text notifications
    };

    std::function<QString(const QString&)> Rewrite;
    std::vector<Received> Messages;

    int Count(TWPMessage message) const {
        int n = 0;
        for (const auto& m : Messages) {
            n += m.Message == message ? 1 : 0;
        }
        return n;
    }

    bool event(QEvent* e) override {
        if (!IsWPMEvent(e)) {
            return QObject::event(e);
        }
        auto* wpm = static_cast<TWPMEvent*>(e);
        Received r{wpm->Message(), wpm->WParam(), wpm->LParam(), wpm->LParamKind(), QString()};
        if (TStrObj* text = wpm->StrObj()) {
            r.Text = text->Str;
            if (Rewrite) {
                text->Str = Rewrite(text->Str);
            }
        }
        Messages.push_back(r);
        return true;
    }
};

// The printer answering like a printer of the given resolution and page, or (all empty) like
// no printer at all, so that the fallback A4 page at 600 dpi applies.
inline TPrinterMetrics NoPrinter() {
    return TPrinterMetrics{};
}
inline TPrinterMetrics PrinterOf(int dpiX, int dpiY, int width, int height, int offX = 0,
                                 int offY = 0) {
    return TPrinterMetrics{dpiX, dpiY, width, height, offX, offY};
}

// A work place on the fallback page with its metrics computed and the posted relayouts drained.
struct SheetFixture {
    explicit SheetFixture(const TPrinterMetrics& metrics = NoPrinter()) : Metrics(metrics) {
        Place = std::make_unique<TWorkPlace>();
        Place->NotifyHandle = &Host;
        Place->UpdateMetrics();
        Drain();
    }
    static void Drain() { QCoreApplication::processEvents(); }

    ScopedPrinterMetrics Metrics;
    RecordingHost Host;
    std::unique_ptr<TWorkPlace> Place;
};

}  // namespace platdoc::test
