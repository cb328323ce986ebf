#pragma once

#include <QWidget>

namespace kestrum {

// An image button of the main window: a caption drawn over the clock face that reacts to a left click.
class MenuSpot : public QWidget {
    Q_OBJECT
public:
    enum class Look { Caption, Close, Minimise, Link };
    MenuSpot(Look look, const QString& caption, QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look look_;
    QString caption_;
};

} // namespace kestrum
