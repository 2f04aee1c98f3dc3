#include "platform/backends/sfml/SfmlWindow.hpp"

#include "platform/backends/sfml/FramePacer.hpp"
#include "platform/backends/sfml/SfmlInput.hpp"
#include "platform/backends/sfml/SfmlOverlay.hpp"
#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/Screen.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Engine::Sfml {
namespace {

using SteadyClock = std::chrono::steady_clock;

/// Whether the GL driver said it can't give vertical sync. SFML says so once per process, at
/// the first window it makes (which it opens without vertical sync), so the answer is kept for
/// every window after.
bool verticalSyncRefused = false;

/// Runs `step` (opening a window, asking for vertical sync) and notes what SFML says of vertical
/// sync; whatever else it says goes on to its error stream as before.
template <class Step>
void NotingVerticalSync(Step&& step) {
    std::ostringstream said;
    std::streambuf* previous = sf::err().rdbuf(said.rdbuf());
    try {
        step();
    } catch (...) {
        sf::err().rdbuf(previous);
        throw;
    }
    sf::err().rdbuf(previous);
    std::istringstream lines(said.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("vertical sync") != std::string::npos) {
            verticalSyncRefused = true;
        } else if (!line.empty()) {
            sf::err() << line << std::endl;
        }
    }
}

} // namespace

struct Window::Impl {
    WindowSettings Settings;
    sf::RenderWindow Native;
    bool Fullscreen = false;
    bool Focused = true;
    bool OverlayShown = false;
    std::unique_ptr<Overlay> Text;
    std::vector<std::string> ExtraLines;
    FrameRateMeter Meter;
    sf::Clock FrameClock;
    /// The fingers on the touch screen now, with where they were last.
    std::vector<std::pair<int, glm::vec2>> Fingers;

    /// Takes one touch event into the finger list and the input state's count, and passes it on.
    void Touch(InputState& input, const WindowEvents& events, int finger, glm::vec2 at, TouchPhase phase) {
        auto known = std::find_if(Fingers.begin(), Fingers.end(),
                                  [finger](const auto& f) { return f.first == finger; });
        if (phase == TouchPhase::Ended) {
            if (known == Fingers.end()) {
                return;
            }
            Fingers.erase(known);
        } else if (known == Fingers.end()) {
            Fingers.emplace_back(finger, at);
            phase = TouchPhase::Began;
        } else {
            known->second = at;
        }
        input.SetTouchCount(static_cast<int>(Fingers.size()));
        if (events.Touched) {
            events.Touched(finger, at, phase);
        }
    }

    // Frame pacing: with vertical sync asked for, frames arrive at the refresh rate; where the
    // driver does not honour it, the window sleeps to the next refresh deadline instead.
    bool RedrawRequested = true;
    SteadyClock::time_point LastPresent{};
    std::optional<FramePacer> Pacer;

    std::chrono::duration<double> RefreshPeriod() const {
        return std::chrono::duration<double>(1.0 / std::max(1, Settings.RefreshRate));
    }

    /// After a frame has been shown: waits for the next refresh when the window paces itself.
    void PaceFrame() {
        if (!Settings.VerticalSync) {
            return;
        }
        if (std::optional<SteadyClock::time_point> until = Pacer->Shown(SteadyClock::now())) {
            std::this_thread::sleep_until(*until);
        }
    }

    void Open(bool fullscreen) {
        if (fullscreen) {
            // Borderless over the whole desktop: no change of video mode, quick to switch.
            NotingVerticalSync(
                [&] { Native.create(sf::VideoMode::getDesktopMode(), Settings.Title, sf::Style::None); });
            Native.setPosition({0, 0});
        } else {
            NotingVerticalSync([&] {
                Native.create(sf::VideoMode(static_cast<unsigned>(Settings.Width),
                                            static_cast<unsigned>(Settings.Height)),
                              Settings.Title, sf::Style::Default);
            });
            // Placed explicitly: without a window manager to place it, it would open at the
            // desktop's corner, partly off-screen for large sizes.
            sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
            Native.setPosition({(static_cast<int>(desktop.width) - Settings.Width) / 2,
                                (static_cast<int>(desktop.height) - Settings.Height) / 2});
        }
        if (!Native.isOpen()) {
            throw std::runtime_error("can't open the window");
        }
        Fullscreen = fullscreen;
        if (!Pacer) {
            Pacer.emplace(Settings.RefreshRate);
        }
        NotingVerticalSync([&] { Native.setVerticalSyncEnabled(Settings.VerticalSync); });
        if (verticalSyncRefused && Settings.VerticalSync) {
            // Without it the first frames would follow each other as fast as they are made.
            Pacer->VerticalSyncRefused();
        }
        // The game sees presses and releases, never the keyboard's auto-repeat.
        Native.setKeyRepeatEnabled(false);
        RedrawRequested = true;
        UpdateScreen();
    }

    /// The frame as it will be shown: `image` (or the world drawing that waits for it) over the
    /// whole window, then its interface; not yet shown.
    void Compose(SfmlRenderDevice& device, DeviceImageId image);

    void UpdateScreen() {
        sf::Vector2u size = Native.getSize();
        Screen::SetSize(static_cast<int>(std::max(size.x, 1u)), static_cast<int>(std::max(size.y, 1u)));
    }
};

namespace {

/// Before any SFML window exists: the first one makes the run's GL context, and the software
/// renderer reads its thread count then, once.
const WindowSettings& ChooseDrawingThreads(const WindowSettings& settings) {
    if (settings.Fullscreen) {
        sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        SfmlRenderDevice::ChooseDrawingThreads(static_cast<int>(desktop.width),
                                               static_cast<int>(desktop.height));
    } else {
        SfmlRenderDevice::ChooseDrawingThreads(settings.Width, settings.Height);
    }
    return settings;
}

} // namespace

Window::Window(const WindowSettings& settings)
    : _impl((ChooseDrawingThreads(settings), std::make_unique<Impl>())) {
    _impl->Settings = settings;
    _impl->Open(settings.Fullscreen);
    _impl->Text = std::make_unique<Overlay>();
}

Window::~Window() = default;

void Window::PollEvents(InputState& input, const WindowEvents& events) {
    Impl& w = *_impl;
    sf::Event event;
    while (w.Native.pollEvent(event)) {
        switch (event.type) {
        case sf::Event::Closed:
            if (events.CloseRequested) {
                events.CloseRequested();
            }
            break;
        case sf::Event::Resized:
            if (!w.Fullscreen) {
                // SFML cannot ask the window manager for a minimum size: a window made smaller
                // than the game's smallest is put back to it.
                int width = std::max(static_cast<int>(event.size.width), std::max(w.Settings.MinWidth, 1));
                int height = std::max(static_cast<int>(event.size.height), std::max(w.Settings.MinHeight, 1));
                if (width != static_cast<int>(event.size.width) ||
                    height != static_cast<int>(event.size.height)) {
                    w.Native.setSize({static_cast<unsigned>(width), static_cast<unsigned>(height)});
                }
                w.Settings.Width = width;
                w.Settings.Height = height;
            }
            w.UpdateScreen();
            w.RedrawRequested = true;
            break;
        case sf::Event::LostFocus:
            w.Focused = false;
            // The releases of what is held now will go to another window. A run that ignores the
            // window's focus (the virtual clock) keeps what its script holds, as a headless run would.
            if (events.FocusChanged) {
                while (!w.Fingers.empty()) {
                    auto [finger, at] = w.Fingers.back();
                    w.Touch(input, events, finger, at, TouchPhase::Ended);
                }
                input.ReleaseAll();
                events.FocusChanged(false);
            }
            break;
        case sf::Event::GainedFocus:
            w.Focused = true;
            w.RedrawRequested = true;
            if (events.FocusChanged) {
                events.FocusChanged(true);
            }
            break;
        case sf::Event::KeyPressed:
            if (event.key.code == sf::Keyboard::F11 ||
                (event.key.code == sf::Keyboard::Enter && event.key.alt)) {
                SetFullscreen(!w.Fullscreen);
                break;
            }
            if (event.key.code == sf::Keyboard::F3) {
                w.OverlayShown = !w.OverlayShown;
            }
            input.KeyDown(KeyFromSfml(event.key.code));
            break;
        case sf::Event::KeyReleased:
            input.KeyUp(KeyFromSfml(event.key.code));
            break;
        case sf::Event::MouseMoved:
            input.SetMousePosition(
                {static_cast<float>(event.mouseMove.x), static_cast<float>(event.mouseMove.y)});
            break;
        case sf::Event::MouseButtonPressed:
        case sf::Event::MouseButtonReleased: {
            MouseButton button;
            switch (event.mouseButton.button) {
            case sf::Mouse::Left:
                button = MouseButton::Left;
                break;
            case sf::Mouse::Right:
                button = MouseButton::Right;
                break;
            case sf::Mouse::Middle:
                button = MouseButton::Middle;
                break;
            default:
                continue;
            }
            input.SetMousePosition(
                {static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y)});
            if (event.type == sf::Event::MouseButtonPressed) {
                input.MouseButtonDown(button);
            } else {
                input.MouseButtonUp(button);
            }
            break;
        }
        case sf::Event::TouchBegan:
        case sf::Event::TouchMoved:
        case sf::Event::TouchEnded: {
            // Delivered where the system reports touches to the window (touch screens that SFML
            // reads); elsewhere a touch arrives as the mouse, if at all.
            TouchPhase phase = event.type == sf::Event::TouchBegan   ? TouchPhase::Began
                               : event.type == sf::Event::TouchMoved ? TouchPhase::Moved
                                                                     : TouchPhase::Ended;
            w.Touch(input, events, static_cast<int>(event.touch.finger),
                    {static_cast<float>(event.touch.x), static_cast<float>(event.touch.y)}, phase);
            break;
        }
        case sf::Event::MouseWheelScrolled:
            if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel) {
                input.AddMouseWheel(event.mouseWheelScroll.delta);
            }
            break;
        default:
            break;
        }
    }
}

glm::ivec2 Window::Size() const {
    sf::Vector2u size = _impl->Native.getSize();
    return {static_cast<int>(size.x), static_cast<int>(size.y)};
}

bool Window::IsFullscreen() const {
    return _impl->Fullscreen;
}

void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen != _impl->Fullscreen) {
        _impl->Open(fullscreen);
    }
}

bool Window::HasFocus() const {
    return _impl->Focused;
}

bool Window::IsOverlayShown() const {
    return _impl->OverlayShown;
}

void Window::SetOverlayShown(bool shown) {
    _impl->OverlayShown = shown;
}

void Window::SetOverlayLines(std::vector<std::string> lines) {
    _impl->ExtraLines = std::move(lines);
}

void Window::Impl::Compose(SfmlRenderDevice& device, DeviceImageId image) {
    sf::Vector2u size = Native.getSize();
    sf::View whole(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
    Native.setView(whole);
    if (device.DrawWaitingOnto(image, Native)) {
        // The world went straight into the window: there is no picture of it to copy over.
        device.DrawInterfaceOver(image, Native);
        Native.setView(whole);
        return;
    }
    sf::RenderTexture* picture = device.Target(image);
    if (!picture || picture->getSize().x == 0 || picture->getSize().y == 0) {
        Native.clear(sf::Color::Black);
        return;
    }
    // The picture, stretched over the whole window, replaces what was there: no clear.
    sf::Sprite sprite(picture->getTexture());
    sf::Vector2u pictureSize = picture->getSize();
    sprite.setScale(static_cast<float>(size.x) / static_cast<float>(pictureSize.x),
                    static_cast<float>(size.y) / static_cast<float>(pictureSize.y));
    // Pixel for pixel, filtering would only average each texel with itself: the nearest
    // texel gives the same picture for far less work in a software renderer.
    bool oneToOne = pictureSize == size;
    if (oneToOne) {
        picture->setSmooth(false);
    }
    Native.draw(sprite, sf::RenderStates(sf::BlendNone));
    if (oneToOne) {
        picture->setSmooth(true);
    }
    device.DrawInterfaceOver(image, Native);
    Native.setView(whole);
}

void Window::Present(SfmlRenderDevice& device, DeviceImageId image) {
    Impl& w = *_impl;
    w.Meter.AddFrame(w.FrameClock.restart().asSeconds());
    w.Compose(device, image);
    if (w.OverlayShown) {
        std::vector<std::string> lines{w.Meter.Describe()};
        lines.insert(lines.end(), w.ExtraLines.begin(), w.ExtraLines.end());
        w.Text->Draw(w.Native, lines);
    }
    w.Native.display();
    w.LastPresent = SteadyClock::now();
    w.PaceFrame();
}

PixelBuffer Window::Capture(SfmlRenderDevice& device, DeviceImageId image) {
    Impl& w = *_impl;
    w.Compose(device, image);
    sf::Vector2u size = w.Native.getSize();
    sf::Texture copy;
    if (!copy.create(size.x, size.y)) {
        return {};
    }
    copy.update(w.Native);
    sf::Image pixels = copy.copyToImage();
    PixelBuffer out(static_cast<int>(size.x), static_cast<int>(size.y));
    const sf::Uint8* bytes = pixels.getPixelsPtr();
    for (size_t i = 0; i < out.Pixels.size(); ++i) {
        out.Pixels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    }
    return out;
}

bool Window::TakeRedrawRequest() {
    bool requested = _impl->RedrawRequested;
    _impl->RedrawRequested = false;
    return requested;
}

void Window::Idle(SfmlRenderDevice& device, DeviceImageId image) {
    Impl& w = *_impl;
    SteadyClock::time_point now = SteadyClock::now();
    if (now - w.LastPresent > std::chrono::milliseconds(500)) {
        // Without a compositor an uncovered window may have lost its picture: show it again,
        // twice a second, from the image already made.
        Present(device, image);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration_cast<SteadyClock::duration>(w.RefreshPeriod()));
}

std::chrono::steady_clock::time_point Window::LastShownAt() const {
    return _impl->LastPresent;
}

bool Window::IsPacingFrames() const {
    return _impl->Pacer && _impl->Pacer->IsPacing();
}

} // namespace Engine::Sfml
