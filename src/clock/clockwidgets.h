#pragma once

#include <QLabel>
#include <QWidget>

namespace kestrum {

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
    enum class Look { ClockFace, RefreshSpot, FullScreenSpot };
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
