#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <vector>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Printer.h"
#include "Progress.h"
#include "WorkPlace.h"

namespace platdoc::test {

// The host of a sheet: records the texts it is asked to substitute (and may rewrite them), the
// progress it is shown and the double clicks asking it to edit a text.
class RecordingHost : public ITextHost, public IProgress {
  public:
    struct Text {
        TTextPlace Place;
        QString Value;  // as set, before the rewrite
        TSheetLabel* Label;
        TBrixCell* Cell;
    };
    enum class TStep { Show, Position, Hide };
    struct Step {
        TStep Kind;
        QString Text;  // of Show
        int Value;     // the maximum of Show, the position of Position
    };

    std::function<QString(const QString&)> Rewrite;
    std::vector<Text> Texts;
    std::vector<Step> Progress;
    int Edits = 0;

    int Count(TStep kind) const {
        int n = 0;
        for (const auto& step : Progress) {
            n += step.Kind == kind ? 1 : 0;
        }
        return n;
    }
    int Count(TTextPlace place) const {
        int n = 0;
        for (const auto& text : Texts) {
            n += text.Place == place ? 1 : 0;
        }
        return n;
    }

    QString SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                           TBrixCell* cell) override {
        Texts.push_back(Text{place, text, label, cell});
        return Rewrite ? Rewrite(text) : text;
    }
    void ShowProgress(const QString& text, int maximum, int) override {
        Progress.push_back(Step{TStep::Show, text, maximum});
    }
    void SetProgressPosition(int position) override {
        Progress.push_back(Step{TStep::Position, QString(), position});
    }
    void HideProgress() override { Progress.push_back(Step{TStep::Hide, QString(), 0}); }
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

// A sheet on the fallback page with its metrics computed and the posted relayouts drained,
// shown by a work place that owns it.
struct SheetFixture {
    explicit SheetFixture(const TPrinterMetrics& metrics = NoPrinter()) : Metrics(metrics) {
        View = std::make_unique<TWorkPlace>();
        Place = &View->Sheet();
        Place->TextHost = &Host;
        Place->Progress = &Host;
        View->OnEditText = [this] { ++Host.Edits; };
        Place->UpdateMetrics();
        Drain();
    }
    static void Drain() { QCoreApplication::processEvents(); }

    // The controls showing a label or a table of the sheet.
    TBrixLabel* ControlOf(const TSheetLabel& label) const {
        return qobject_cast<TBrixLabel*>(View->ControlOf(label));
    }
    TBrixTable* ControlOf(const TSheetTable& table) const {
        return qobject_cast<TBrixTable*>(View->ControlOf(table));
    }

    ScopedPrinterMetrics Metrics;
    RecordingHost Host;
    std::unique_ptr<TWorkPlace> View;
    TSheet* Place;
};

}  // namespace platdoc::test
