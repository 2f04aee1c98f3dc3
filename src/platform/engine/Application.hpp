#pragma once

#include <string>

namespace Engine {

/// The program as the game sees it. Main thread only.
class Application {
public:
    /// True while the program runs; false once it has begun to end (pending tasks then stop).
    static bool IsPlaying();
    /// Asks the program to end after the current frame.
    static void Quit();
    static bool IsFocused();
    static std::string Version();
    /// Opens an address in the player's browser (desktop) or logs it (headless).
    static void OpenURL(const std::string& url);
};

} // namespace Engine
