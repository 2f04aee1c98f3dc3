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
    /// Opens an address with the desktop's opener (`xdg-open URL`, no shell), or only logs it
    /// where the program set no launcher (headless). Only http and https addresses and file
    /// addresses inside the game's assets folder are opened; anything else is logged as an error
    /// and refused. True when the address was handed on (or, headless, would have been).
    static bool OpenURL(const std::string& url);
    /// Whether the internet can be reached: a script's `network on|off` while set, else the
    /// platform's probe, else (headless) yes.
    static bool IsInternetReachable();
};

} // namespace Engine
