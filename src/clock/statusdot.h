#pragma once

#include <QColor>
#include <QWidget>

namespace kestrum {

// A small filled circle: the clock server's status dot.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);

    QColor BrushColor() const { return color_; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::white;
};

} // namespace kestrum
