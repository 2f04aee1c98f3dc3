#pragma once

namespace Engine {

/// The size of the picture the game is shown in, in pixels: the window's drawable area on the
/// desktop (the window backend keeps it up to date), `DEFAULT_WIDTH` × `DEFAULT_HEIGHT` until
/// something sets it (headless runs and tests). Kept by the current engine context. Main
/// thread only.
class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    Screen() = delete;

    static int Width();
    static int Height();
    /// Both at least 1; throws std::invalid_argument otherwise.
    static void SetSize(int width, int height);
};

} // namespace Engine
