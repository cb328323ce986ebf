#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kestrum {

// A pair of arrow buttons that steps the whole number in the box beside it, wrapping around at the ends of its
// range. Typed text that is no number counts as the lowest value.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

    QLineEdit* Associate() const { return associate_; }
    // One click on the up (+1) or down (-1) arrow.
    void Step(int delta);

    QToolButton* Up;
    QToolButton* Down;

Q_SIGNALS:
    void Click();

private:
    QLineEdit* associate_;
    int min_;
    int max_;
};

} // namespace kestrum
