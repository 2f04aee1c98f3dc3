#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sf {
class RenderTarget;
}

namespace Engine::Sfml {

/// Frames per second and frame time, averaged over the frames of the last half second or so,
/// for the F3 overlay. Plain arithmetic: feed it each frame's length in seconds.
class FrameRateMeter {
public:
    /// How long one reading averages over, seconds.
    static constexpr double WINDOW_SECONDS = 0.5;

    /// Adds one frame; negative or non-finite lengths are ignored.
    void AddFrame(double seconds);
    /// Over the last finished averaging window (0 until one has finished).
    double FramesPerSecond() const { return _fps; }
    /// Milliseconds per frame over the same window.
    double FrameMilliseconds() const { return _frameMs; }
    /// "60 fps  16.7 ms"
    std::string Describe() const;

private:
    double _collected = 0.0;
    std::size_t _frames = 0;
    double _fps = 0.0;
    double _frameMs = 0.0;
};

/// A small panel of text lines in the top-left corner of the window, over the game's picture.
/// Without the text face (see FindFont) it draws nothing and says so once in the log.
class Overlay {
public:
    Overlay();
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    /// Draws `lines` on `target` in its pixel coordinates.
    void Draw(sf::RenderTarget& target, const std::vector<std::string>& lines);
    bool HasFont() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
