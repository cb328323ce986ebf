#pragma once

#include <QString>
#include <optional>

namespace kestrum {

// The registry values the start-up reads.
class Installation {
public:
    // InstallPath under the product key; nothing when the key does not exist, an empty text when the value
    // does not. Throws textfile::ReadError when the registry is there but cannot be read.
    static std::optional<QString> ReadInstallDir();
    // Whether the Run value "Kestrum" exists and is not empty.
    static bool ReadStartWithWindows();
};

} // namespace kestrum
