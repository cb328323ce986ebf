#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

class QLineEdit;

namespace kestrum {

inline const QColor navy(0, 0, 128);
inline const QColor silver(192, 192, 192);
inline const QColor lime(0, 255, 0);

// Gives the widget the design's component name as its object name, so tests find it.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A bold font of the given pixel size. The windows were laid out for the narrow Windows system fonts; where they
// are missing, the Liberation fonts of the same widths stand in, so the captions still fit their keys.
QFont pixelFont(const QString& family, int pixels);
void paint(QLabel* label, const QColor& text, const QColor& background);
// A keypad key is lime while pressed, black at rest.
void LightKey(QLabel* key, bool lit);
// Typed passcodes show as "*" when masked, whatever the desktop style draws by default.
void UseStarEcho(QLineEdit* edit);

// A label that reports clicks and button presses, as the keypad's keys need.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();   // left button pressed and released over the label
    void mouseDown(); // any button pressed
    void mouseUp();   // any button released

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture area: the clock face behind the controls, or a transparent hot spot over it.
class PictureSpot : public QWidget {
    Q_OBJECT
public:
    enum class Look { ClockFace, RefreshSpot, FullScreenSpot, KeypadFace, CloseSpot, ExitSpot };
    PictureSpot(Look look, QWidget* parent);

Q_SIGNALS:
    void clicked();
    void mouseDown(QPoint globalPos, Qt::MouseButtons buttons);
    void mouseMove(QPoint globalPos, Qt::MouseButtons buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look look_;
};

} // namespace kestrum
