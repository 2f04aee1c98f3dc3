#pragma once

#include "platform/render/IRenderDevice.hpp"

#include <glm/vec2.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class InputState;
struct PixelBuffer;
} // namespace Engine

namespace Engine::Sfml {

class SfmlRenderDevice;

/// How the window opens.
struct WindowSettings {
    /// Inner size while windowed, pixels.
    int Width = 1280;
    int Height = 720;
    /// The smallest inner size while windowed: a window resized smaller is given this size back.
    int MinWidth = 1;
    int MinHeight = 1;
    /// Borderless, covering the desktop.
    bool Fullscreen = false;
    /// Wait for the display's refresh when showing a frame. Where the driver refuses it, the
    /// window limits itself to the refresh rate from the first frame; where the driver ignores
    /// it, the window notices (frames much faster than the refresh) and does the same from then.
    bool VerticalSync = true;
    /// The display's refresh rate, frames per second (60 when the system does not tell).
    int RefreshRate = 60;
    std::string Title = "Busbay";
};

/// What a finger did on a touch screen.
enum class TouchPhase { Began, Moved, Ended };

/// What the window tells its owner while it takes its events.
struct WindowEvents {
    /// A finger (numbered from 0 as the system numbers them) touched, moved on or left the
    /// screen at a window position in pixels. The window itself keeps the input state's touch
    /// count; losing the focus with FocusChanged set lifts every finger (each reported Ended).
    std::function<void(int finger, glm::vec2 position, TouchPhase phase)> Touched;
    /// The window gained (true) or lost (false) the keyboard focus. Without it the window's focus
    /// is ignored: losing it releases nothing that is held.
    std::function<void(bool)> FocusChanged;
    /// The player asked to close the window.
    std::function<void()> CloseRequested;
};

/// The desktop window: opens resizable (or borderless fullscreen), turns its events into the
/// game's input, shows the frame's picture, and toggles fullscreen on F11 and Alt+Enter (that
/// Enter never reaches the game) and the F3 overlay. It keeps `Screen` at its drawable size.
///
/// SFML ends the process when there is no X display: check
/// `SfmlRenderDevice::IsDisplayAvailable()` before making one. Main thread only.
class Window {
public:
    /// Throws std::runtime_error when the window can't be opened.
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Takes every event that arrived since the last call: keys, mouse buttons, position and
    /// wheel go into `input`; losing the focus lets go of everything held first.
    void PollEvents(InputState& input, const WindowEvents& events);

    /// Drawable size, pixels.
    glm::ivec2 Size() const;
    bool IsFullscreen() const;
    /// Switches between the window (at its last windowed size) and borderless fullscreen.
    void SetFullscreen(bool fullscreen);
    bool HasFocus() const;

    bool IsOverlayShown() const;
    void SetOverlayShown(bool shown);
    /// Extra lines the overlay shows under frames per second and frame time.
    void SetOverlayLines(std::vector<std::string> lines);

    /// Shows an image of `device` stretched over the window, then the overlay, and swaps
    /// buffers (waiting for the refresh with vertical sync). A missing image shows black.
    void Present(SfmlRenderDevice& device, DeviceImageId image);
    /// The window's pixels as `Present` would show `image` (without the overlay), read back
    /// before they are shown; nothing is shown. For tests of what the player sees.
    PixelBuffer Capture(SfmlRenderDevice& device, DeviceImageId image);
    /// Vertical sync was asked for but is not in effect, and the window limits its frames to the
    /// refresh rate itself.
    bool IsPacingFrames() const;
    /// When the last frame was handed to the display (before any wait for the next refresh).
    std::chrono::steady_clock::time_point LastShownAt() const;

    /// Since the last call, something happened that needs the picture made again (the window
    /// opened, was resized, switched fullscreen or got the focus back).
    bool TakeRedrawRequest();
    /// A frame in which nothing changed: waits for the next refresh instead of drawing, and now
    /// and then shows `image` again (a window uncovered by another keeps its picture).
    void Idle(SfmlRenderDevice& device, DeviceImageId image);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
