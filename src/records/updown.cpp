/*
 * Builds a stacked pair of auto-repeating arrow buttons for a line edit and steps its whole number
 * by one per click, wrapping from one end of the range to the other, then emits Click so the owner
 * can react to the new text.
 */
#include "records/updown.h"

#include "clock/optionfiles.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrum {

UpDown::UpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), Up(new QToolButton(this)), Down(new QToolButton(this)), associate_(associate), min_(min),
      max_(max)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* arrow : {Up, Down}) {
        arrow->setArrowType(arrow == Up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // The arrows never take the focus, so the keyboard focus stays where it was while the
        // number is stepped.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedSize(16, 11);
        layout->addWidget(arrow);
    }
    connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::Step(int delta)
{
    // Text that is no whole number starts from min_, and out-of-range text is clamped first: with
    // range 1 to 12 and text "15", an up click gives 12 + 1 = 13, which wraps to 1.
    int value = std::clamp(TryWholeNumber(associate_->text()).value_or(min_), min_, max_) + delta;
    if (value > max_)
        value = min_;
    else if (value < min_)
        value = max_;
    associate_->setText(QString::number(value));
    Q_EMIT Click();
}

} // namespace kestrum
