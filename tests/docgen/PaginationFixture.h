#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Paginator.h"
#include "Printer.h"
#include "WorkPlace.h"

namespace platdoc::test {

// An editor's tall sheet on the fallback A4 page at 600 dpi, with labels and tables built in
// code the way the template builder leaves them (laid out, anchored).
struct EditorSheet {
    EditorSheet() : Metrics(TPrinterMetrics{}) {
        Sheet.FullPage = false;
        Sheet.NetTotal = 3000;
        Sheet.SetOutScaleNet(false);
        Sheet.SetScale(1);  // the sheet's images stay small; layout is in printer pixels
        Sheet.UpdateMetrics();
        Source.Sheet = &Sheet;
    }

    TSheetLabel* AddLabel(const QString& text, int anchorId, int offset, int gridHeight = 2) {
        TSheetLabel* label = Sheet.NewLabel();
        label->GridX = 1;
        label->GridWidth = 30;
        label->GridHeight = gridHeight;
        label->AnchorId = anchorId;
        label->AnchorOffset = offset;
        label->GridY = PlacedRow(anchorId, offset);
        label->SetStr(text);
        label->Repaint();
        return label;
    }

    // A table whose cell (c, r) reads "r<row>c<col>" unless text gives it.
    TSheetTable* AddTable(int cols, int rows, int anchorId, int offset,
                          const std::function<QString(int, int)>& text = nullptr) {
        TSheetTable* table = Sheet.NewTable();
        table->AnchorId = anchorId;
        table->AnchorOffset = offset;
        table->GridY = PlacedRow(anchorId, offset);
        table->GridX = 1;
        table->SetColCount(cols);
        for (int c = 0; c < cols; ++c) {
            table->ColGridWidth[c] = 8;
        }
        table->UpdateColumnWidths();
        table->BeginUpdate();
        table->SetRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                table->GetCell(c, r)->SetText(text ? text(c, r)
                                                   : QStringLiteral("r%1c%2").arg(r).arg(c));
            }
        }
        // Cells not drawn yet do not mark their table; the editor lays the whole table out.
        table->LayoutDirty = true;
        table->EndUpdate();
        return table;
    }

    void Paginate() { Paginator.Paginate(Source); }

    // The sheet row of a component under the component with that 1-based id (creation order).
    int PlacedRow(int anchorId, int offset) const {
        const QList<TSheetComponent*> placed = Sheet.Components();
        if (anchorId < 1 || anchorId > placed.size()) {
            return offset;
        }
        const TSheetComponent& anchor = *placed[anchorId - 1];
        return anchor.GridY + anchor.GridHeight + offset;
    }

    ScopedPrinterMetrics Metrics;
    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Sheet = View.Sheet();
    TPaginationSource Source;
    TPaginator Paginator;
};

inline QList<TSheetTable*> TablesOn(const TSheet& page) {
    QList<TSheetTable*> tables;
    for (TSheetComponent* c : page.Components()) {
        if (auto* t = dynamic_cast<TSheetTable*>(c)) {
            tables.push_back(t);
        }
    }
    return tables;
}

inline QList<TSheetLabel*> LabelsOn(const TSheet& page) {
    QList<TSheetLabel*> labels;
    for (TSheetComponent* c : page.Components()) {
        if (auto* l = dynamic_cast<TSheetLabel*>(c)) {
            labels.push_back(l);
        }
    }
    return labels;
}

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text of one page (1-based) of a PDF, blanks collapsed.
inline QString PdfPageText(const QString& pdf, int page) {
    return RunTool("pdftotext",
                   {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
        .simplified();
}

inline int PdfPageCount(const QString& pdf) {
    const QString info = RunTool("pdfinfo", {pdf});
    for (const QString& line : info.split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// Where pictures for people to look at go: build/screenshots of the source tree.
inline QString ScreenshotDir() {
    QDir dir(qEnvironmentVariable("PLATDOC_TEST_FIXTURES"));
    const QString path = QDir::cleanPath(dir.absoluteFilePath("../../build/screenshots"));
    QDir().mkpath(path);
    return path;
}

}  // namespace platdoc::test
