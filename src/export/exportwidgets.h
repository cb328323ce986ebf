#pragma once

#include <QString>

namespace kestrum {

// Gives the widget its object name, so tests and scripts find it by name.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

template <class W> W* named(W* widget, const char* name) { return named(widget, QLatin1String(name)); }

} // namespace kestrum
