#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <vector>

#include <exception>

#include "Diagnostics.h"
#include "DocFont.h"
#include "PrintDevice.h"
#include "TextBox.h"

class QPainter;

namespace platdoc {

class IProgress;
class TSheet;
class TSheetLabel;
class TSheetTable;

// What shows a component on a screen (a control of a window), told as the component changes.
// The component does not own it: the control sets itself as the view and clears it when it
// goes.
class IComponentView {
  public:
    virtual ~IComponentView() = default;
    // Where the control goes, screen pixels.
    virtual void ShowAt(int x, int y) = 0;
    virtual void ShowSized(int width, int height) = 0;
    // The component's paint routine: the control brings it up to date and redraws.
    virtual void RepaintComponent() = 0;
    // A screen image of a label was drawn.
    virtual void ScreenImageDrawn() {}
    // A long layout or drawing of a table lets pending events (a repaint, the abort button) run.
    virtual void LetEventsRun() {}
};

// What labels and tables share: a block placed on a sheet in grid cells, laid out at printer
// resolution. The sheet owns its components; a control may show one (its view).
class TSheetComponent {
  public:
    // The sheet takes the new component over and frees it with itself.
    explicit TSheetComponent(TSheet* owner);
    virtual ~TSheetComponent();
    TSheetComponent(const TSheetComponent&) = delete;
    TSheetComponent& operator=(const TSheetComponent&) = delete;

    TSheet* Place() const { return FPlace; }
    // The control showing the component; null when none does. Not owned.
    IComponentView* View() const { return FView; }
    void SetView(IComponentView* view) { FView = view; }

    int GridX = 0, GridY = 0;                                  // grid cells; GridY counts body rows
    int GridWidth = 0, GridHeight = 0;                         // grid cells
    int PrnLeft = 0, PrnTop = 0, PrnWidth = 0, PrnHeight = 0;  // printer pixels
    int AnchorId = 0;      // id of the component this one is placed under; 0: none
    int AnchorOffset = 0;  // rows below that component's bottom, or the body row

    bool Locked() const { return FLocked; }
    void SetLocked(bool flag) { FLocked = flag; }

    // The paint routine: brings the component up to date; a control showing it redraws.
    void Repaint();
    // Brings the component up to date without drawing anything.
    virtual void Refresh() = 0;
    // Draws the component on the canvas of the running print job.
    virtual void Print() = 0;

    // Reports a failure to the sheet's findings: its own text, or the given one for foreign
    // failures.
    void ReportFailure(const std::exception& failure) const;

  protected:
    // Where this component's boxes go on a canvas: at its printer position on the print
    // canvas, at the origin of its screen image otherwise.
    TBoxTarget BoxTarget(const QPainter& canvas) const;

    // Where a control showing the component goes, screen pixels; nothing without one.
    void ShowAt(int x, int y) {
        if (FView) {
            FView->ShowAt(x, y);
        }
    }
    void ShowSized(int width, int height) {
        if (FView) {
            FView->ShowSized(width, height);
        }
    }

  private:
    TSheet* FPlace;
    IComponentView* FView = nullptr;
    bool FLocked = false;
};

// The sheet a document is laid out on: one printer page, or the editor's endless sheet. It holds
// the printer geometry, converts between page units (1/26 inch), grid cells, printer pixels and
// screen pixels, draws the paper with its grid and header and footer bands, prints the bands and
// has its components print themselves. A screen shows the printer page reduced by the integer
// factor RoundKoef; one logical unit of the screen canvas is one printer Y pixel.
class TBrixCell;
class TSheetLabel;

// Where a text set on a sheet is shown: a label, a table cell, the page header or footer.
enum class TTextPlace { Label, Cell, Header, Footer };

// The host that substitutes the texts of a sheet as they are set: the template loader while it
// reads (values, variables and functions), the paginator for page headers and footers. A plain
// function call, not a message through the event queue.
class ITextHost {
  public:
    virtual ~ITextHost() = default;
    // The text shown for `text` as set; `label` or `cell` is the component it belongs to.
    virtual QString SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                                   TBrixCell* cell) = 0;
};

// What shows a sheet on a screen (a control of a window), told as the sheet changes. The sheet
// does not own it: the control sets itself as the view and clears it when it goes; a sheet
// freed first tells it so.
class ISheetView {
  public:
    virtual ~ISheetView() = default;
    // The logical resolution of the screen the sheet is shown on.
    virtual void ScreenDpi(int& x, int& y) const = 0;
    // The sheet's size at screen scale changed.
    virtual void ScreenSized(int width, int height) = 0;
    // The sheet's paint routine: true when the view repainted it; false when it is not shown.
    virtual bool RepaintSheet() = 0;
    // The components are told to lay out again, or to redraw at a new scale, once the current
    // event is handled.
    virtual void RelayoutComponents() = 0;
    virtual void RescaleComponents() = 0;
    // A label or table was made on the sheet: the view may show it.
    virtual void LabelAdded(TSheetLabel& label) = 0;
    virtual void TableAdded(TSheetTable& table) = 0;
    // A component is being freed: what shows it goes first.
    virtual void ComponentRemoved(TSheetComponent& component) = 0;
    // The sheet is being freed, its components already gone.
    virtual void SheetGone() = 0;
};

class TSheet {
  public:
    TSheet();
    ~TSheet();
    TSheet(const TSheet&) = delete;
    TSheet& operator=(const TSheet&) = delete;

    // Zoom in percent; values outside 1..400 are ignored, metrics are recomputed either way.
    int Scale() const { return FScale; }
    void SetScale(int value);
    bool OutScaleNet() const { return FOutScaleNet; }
    void SetOutScaleNet(bool value);
    // Margins and grid step in 1/26 inch.
    int BorderLeft() const { return FBorderLeft; }
    void SetBorderLeft(int value);
    int BorderRight() const { return FBorderRight; }
    void SetBorderRight(int value);
    int BorderTop() const { return FBorderTop; }
    void SetBorderTop(int value);
    int BorderBottom() const { return FBorderBottom; }
    void SetBorderBottom(int value);
    int NetConst() const { return FNetConst; }
    void SetNetConst(int value);
    // Body rows: NetTotal without the bands and their two gap rows. Writing stores the value
    // itself into NetTotal.
    int NetHeight() const { return NetTotal - FooterHeight - HeaderHeight - 2; }
    void SetNetHeight(int value) { NetTotal = value; }
    // Header and footer texts pass through the text host.
    const QString& HeaderStr() const { return FHeaderStr; }
    void SetHeaderStr(const QString& value);
    const QString& FooterStr() const { return FFooterStr; }
    void SetFooterStr(const QString& value);
    TAlignment HeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(TAlignment value);
    TAlignment FooterAlignment() const { return FFooterAlignment; }
    void SetFooterAlignment(TAlignment value);
    // Font of the header and footer texts.
    const TDocFont& Font() const { return FFont; }
    TDocFont& Font() { return FFont; }
    void SetFont(const TDocFont& font) { FFont = font; }
    // Logical units (printer Y pixels) per screen pixel; stored as at least 1.
    int RoundKoef() const { return FRoundKoef; }
    void SetRoundKoef(int value) { FRoundKoef = value < 1 ? 1 : value; }

    bool FullPage = true;  // one physical page; false: the editor's sheet of NetTotal rows
    int NetTotal = 20;     // grid rows of the sheet
    int NetWidth = 0;      // grid columns across the printable width
    int HeaderHeight = 0, FooterHeight = 0;  // grid rows
    int HeaderFrameLeft = 0, HeaderFrameRight = 0, HeaderFrameTop = 0, HeaderFrameBottom = 0;
    int FooterFrameLeft = 0, FooterFrameRight = 0, FooterFrameTop = 0, FooterFrameBottom = 0;
    QColor HeaderColor = Qt::white, FooterColor = Qt::white;
    QColor HeaderFrameColor = Qt::black, FooterFrameColor = Qt::black;
    int HeaderFromPage = 0, FooterFromPage = 0;  // first 1-based page with the band
    // Substitutes the texts set on the sheet; none keeps them as set. Not owned.
    ITextHost* TextHost = nullptr;
    // The text shown for a text as set: through TextHost, else as it is.
    QString HostText(TTextPlace place, const QString& text, TSheetLabel* label, TBrixCell* cell);
    // Shows the progress of long table work; none shows nothing. Not owned.
    IProgress* Progress = nullptr;
    // Where the sheet's findings go: its own list, or the one of the run it was given to.
    TDiagnostics& Diagnostics() const { return FDiagnostics ? *FDiagnostics : FOwnDiagnostics; }
    void SetDiagnostics(TDiagnostics* diagnostics) { FDiagnostics = diagnostics; }
    // What the sheet is laid out for and printed on: the device of its run, else the current
    // one of the process (the windows' printer).
    TPrintDevice& Device() const { return FDevice ? *FDevice : PrintDevice(); }
    void SetDevice(TPrintDevice* device) { FDevice = device; }
    int PrinterDpiX = 0, PrinterDpiY = 0;
    int ScreenDpiX = 0, ScreenDpiY = 0;
    int PhysWidth = 0, PhysHeight = 0;     // printer pixels; editor: the computed sheet height
    int PhysOffsetX = 0, PhysOffsetY = 0;  // unprintable edges, printer pixels
    long double AspectRatio = 1;           // PrinterDpiY / PrinterDpiX
    int PadX = 0, PadY = 0;                // text paddings, printer pixels

    // Recomputes the page geometry from the print device (each metric with its own fallback)
    // and the screen, and has the components lay themselves out again.
    void UpdateMetrics();
    // Draws both bands: on the canvas of a running print job in printer pixels relative to the
    // printable area, on any other painter as the reduced screen image.
    void DrawHeaderFooter(QPainter& canvas);
    // Prints the bands, then has every component print itself (in ownership order), cut at the
    // top of the footer band. Needs a running print job.
    void PrintPage();
    // While PrintPage runs: nothing was printed yet on the page within rect (printer pixels from
    // the paper's corner), so the paper shows there.
    bool PaperBlank(const QRect& rect) const;
    // What the page puts ink on, printer pixels from the paper's corner: its components and the
    // header and footer bands that have a height or a text. Empty for an empty page.
    QRect InkRect() const;
    // Top of the footer band, printer pixels from the paper's top edge.
    int FooterTopPx() const;
    // Draws the sheet (paper, grid, bands) at screen scale on a painter of the sheet's screen
    // size: the whole of it, or the grid only as far as it lies within exposed (screen pixels)
    // when one is given.
    void Paint(QPainter& canvas, const QRect& exposed = QRect());
    // The paint routine: a sheet shown on the screen repaints, otherwise only the metrics are
    // refreshed.
    void Repaint();

    // Grid conversions. The in/out argument is clamped to the printable area and written back.
    int GridColToX(int& col) const;
    int GridRowToY(int& row) const;
    int GridWidthToPx(int& width) const;
    int GridHeightToPx(int& height) const;
    int PxToGridWidth(int px) const;
    int PxToGridHeight(int px) const;

    // Printer X pixels to screen X pixels, printer Y pixels to screen Y pixels.
    int ScreenX(long double printerX) const;
    int ScreenY(long double printerY) const;

    // The labels and tables on the sheet, in ownership order.
    const QList<TSheetComponent*>& Components() const { return FComponents; }
    // A new label or table on the sheet, owned by it; a view is told of it.
    TSheetLabel* NewLabel();
    TSheetTable* NewTable();
    // Frees every component.
    void DeleteComponents();

    // The control showing the sheet; null when none does. Not owned. Components nobody shows
    // lay themselves out when they are printed.
    ISheetView* View() const { return FView; }
    void SetView(ISheetView* view) { FView = view; }

  private:
    // The logical resolution of the screen the sheet is shown on (or would be).
    void ScreenDpi(int& x, int& y) const;
    ISheetView* FView = nullptr;
    mutable TDiagnostics FOwnDiagnostics;
    TDiagnostics* FDiagnostics = nullptr;  // not owned
    TPrintDevice* FDevice = nullptr;       // not owned
    friend class TSheetComponent;
    struct TBounds {
        long double CellX, CellY;  // printer pixels per grid cell
        int L, R, T, B;            // printable area within the margins, printer pixels
    };
    TBounds Bounds() const;
    // The header and footer bands that have a height or a text, printer pixels from the paper's
    // corner.
    std::vector<QRect> BandInk() const;
    // What PrintPage printed so far on the page.
    std::vector<QRect> FPrinted;
    bool FPrinting = false;
    void PrepareCanvas(QPainter& canvas, bool printer);
    void DrawBand(QPainter& canvas, bool printer, int top, int bottom, int frameLeft,
                  int frameRight, int frameTop, int frameBottom, const QColor& color,
                  const QColor& frameColor, const QString& text, TAlignment alignment);

    QList<TSheetComponent*> FComponents;
    int FScale = 100;
    bool FOutScaleNet = true;
    int FBorderLeft = 20, FBorderRight = 10, FBorderTop = 10, FBorderBottom = 10;
    int FNetConst = 5;
    QString FHeaderStr, FFooterStr;
    TAlignment FHeaderAlignment = taLeftJustify, FFooterAlignment = taLeftJustify;
    TDocFont FFont;
    int FRoundKoef = 0;
};

// Removes leading and trailing spaces and line feeds, repeatedly; carriage returns stay.
QString TrimBlanks(const QString& s);

}  // namespace platdoc
