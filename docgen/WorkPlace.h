#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "DocFont.h"
#include "DocGenMessages.h"

class QPainter;

namespace platdoc {

class TPlaceComponent;

// The sheet a document is laid out on: one preview page, or the editor's endless sheet. It holds
// the printer geometry, converts between page units (1/26 inch), grid cells, printer pixels and
// screen pixels, draws the paper with its grid and header and footer bands, prints the bands and
// has its components print themselves. The screen shows the printer page reduced by the integer
// factor RoundKoef; one logical unit of the screen canvas is one printer Y pixel.
class TWorkPlace : public QWidget {
    Q_OBJECT

  public:
    explicit TWorkPlace(QWidget* parent = nullptr);
    ~TWorkPlace() override;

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
    // Header and footer texts pass through the host (WPM_HEADERSET, WPM_FOOTERSET).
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
    QPointer<QObject> NotifyHandle;              // the host window receiving notifications
    QPointer<TPlaceComponent> CurrentComponent;  // the component last double-clicked
    int PrinterDpiX = 0, PrinterDpiY = 0;
    int ScreenDpiX = 0, ScreenDpiY = 0;
    int PhysWidth = 0, PhysHeight = 0;     // printer pixels; editor: the computed sheet height
    int PhysOffsetX = 0, PhysOffsetY = 0;  // unprintable edges, printer pixels
    long double AspectRatio = 1;           // PrinterDpiY / PrinterDpiX
    int PadX = 0, PadY = 0;                // text paddings, printer pixels

    // Recomputes the page geometry from the printer (each metric with its own fallback) and the
    // screen, resizes the control and posts WPM_RELAYOUT to the components.
    void UpdateMetrics();
    // Draws both bands: on the printer canvas of a running job in printer pixels relative to the
    // printable area, on any other painter as the reduced screen image.
    void DrawHeaderFooter(QPainter& canvas);
    // Prints the bands, then has every component print itself (WPM_PRINT, in ownership order),
    // cut at the top of the footer band. Needs a running print job.
    void PrintPage();
    // Top of the footer band, printer pixels from the paper's top edge.
    int FooterTopPx() const;
    // Draws the sheet (paper, grid, bands) on a painter of the control's size: the whole of it,
    // or the grid only as far as it lies within exposed (screen pixels) when one is given.
    void Paint(QPainter& canvas, const QRect& exposed = QRect());
    // The paint routine, now: repaints when shown, otherwise only refreshes the metrics.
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
    QList<TPlaceComponent*> Components() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct TBounds {
        long double CellX, CellY;  // printer pixels per grid cell
        int L, R, T, B;            // printable area within the margins, printer pixels
    };
    TBounds Bounds() const;
    void PrepareCanvas(QPainter& canvas, bool printer);
    void DrawBand(QPainter& canvas, bool printer, int top, int bottom, int frameLeft,
                  int frameRight, int frameTop, int frameBottom, const QColor& color,
                  const QColor& frameColor, const QString& text, TAlignment alignment);
    void Broadcast(TWPMessage message, bool post);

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

// True when the painter is the printer canvas of the running print job.
bool IsPrinterCanvas(const QPainter& canvas);

}  // namespace platdoc
