#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace kestrum::testing {

// Acts on modal windows while they run, as a user would: each step runs on the next modal window shown, from
// inside its exec(). `pending()` tells the steps no window came for.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;

    ModalDriver() { qApp->installEventFilter(this); }
    ~ModalDriver() override { qApp->removeEventFilter(this); }

    ModalDriver& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    int pending() const { return static_cast<int>(steps_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !steps_.empty() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                Step step = std::move(steps_.front());
                steps_.erase(steps_.begin());
                QTimer::singleShot(0, widget, [step, window = QPointer<QWidget>(widget)] {
                    if (window)
                        step(window);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<Step> steps_;
};

} // namespace kestrum::testing
