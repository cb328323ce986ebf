#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

// Building the record forms' controls at their places.
namespace kestrum::formparts {

// A control whose object name is the name of the member that holds it, so tests find it by that name.
template <class W> W* make(QWidget* parent, const QString& name, QRect geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A label without a name of its own.
inline QLabel* caption(QWidget* parent, const QString& text, QRect geometry, const QString& style = {})
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace kestrum::formparts
