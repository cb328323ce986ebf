#pragma once

#include <QPixmap>

namespace kestrum {

// The pictures of the administration forms, drawn rather than shipped as bitmaps.
enum class Picture { Key, Welcome, QuickStart, Product, StepOptions, StepEmployee, StepNetwork };

QPixmap DrawPicture(Picture picture, QSize size);

} // namespace kestrum
