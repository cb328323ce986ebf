#pragma once

#include <QString>

namespace kestrum {

// The desktop's clipboard, as plain text. Needs the application object of a GUI program.
class Clipboard {
public:
    // Replaces whatever the clipboard held with the text.
    static void SetText(const QString& text);
    static QString Text();
};

} // namespace kestrum
