#pragma once

namespace kestrum {

class ClockWindow;

// Hangs the administrator's menus and forms on the main window: the image buttons with their popup menus,
// the clock caption's double click, the password prompt, the first-run form, and the start-up's calls into
// administration. Everything it creates lives as long as the window.
void InstallAdministration(ClockWindow& form);

} // namespace kestrum
