#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

namespace platdoc {

// A caption that behaves like a link: while the mouse is over it the font takes HotColor and is
// underlined; leaving restores the colour it had and removes the underline.
class THotLabel : public QLabel {
    Q_OBJECT

  public:
    explicit THotLabel(QWidget* parent = nullptr);

    QColor HotColor() const { return FHotColor; }
    void SetHotColor(const QColor& color) { FHotColor = color; }

    // The caption's font colour (the palette's window text).
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Left-button press and release on the label.
    std::function<void()> OnClick;

    // Runs OnClick; the web label adds opening its address.
    virtual void Click();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void SetUnderline(bool underline);

    QColor FHotColor = Qt::blue;
    QColor FSavedColor;
    bool FPressed = false;
};

}  // namespace platdoc
