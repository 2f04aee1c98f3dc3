#include "app/DesktopGame.hpp"

#include "app/GameSession.hpp"
#include "app/HeadlessGame.hpp"
#include "app/ScriptHost.hpp"
#include "app/StillWorld.hpp"
#include "app/StopSignals.hpp"
#include "autopilot/Driver.hpp"
#include "gameplay/presentation/WorldPainter.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/backends/sfml/SfmlAudioBackend.hpp"
#include "platform/backends/sfml/SfmlDraw.hpp"
#include "platform/backends/sfml/SfmlInput.hpp"
#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/backends/sfml/SfmlScreenshot.hpp"
#include "platform/backends/sfml/SfmlWindow.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/NetworkStatus.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "ui/UIManager.hpp"
#include "ui/menu/MainMenu.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace App {
namespace {

constexpr double FIXED_FRAME_TIME = 1.0 / 60.0;
/// How long a frame on the system clock may spend preparing a scene being loaded.
constexpr std::chrono::microseconds SCENE_SLICE_TIME{8000};

/// When the program started, near enough: before main, once the libraries are loaded.
const std::chrono::steady_clock::time_point PROGRAM_START = std::chrono::steady_clock::now();

double SecondsSinceStart(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(at - PROGRAM_START).count();
}

template <class T>
T* FindInWorld(Engine::World& world) {
    T* found = Engine::FindObjectOfType<T>(world.PersistentScene());
    return found ? found : Engine::FindObjectOfType<T>(world.ActiveScene());
}
constexpr std::array<const char*, Engine::CAMERA_MODE_COUNT> MODE_NAMES{"attached", "smooth follow", "orbit",
                                                                        "look-at", "free"};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// CPU time of the whole process, every thread (the GL driver's too), seconds.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The window's large blocks (the GL driver's images and vertex buffers, decoded pictures) are
/// mapped on their own and go back to the system when freed. glibc would otherwise raise the
/// threshold to the largest block freed so far (up to 32 MiB), and the heap would keep the pages
/// of every large temporary for the rest of the run.
void KeepLargeBlocksOutOfTheHeap() {
    constexpr int LARGE = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, LARGE);
    mallopt(M_TRIM_THRESHOLD, LARGE);
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::unique_ptr<Engine::IClock> MakeClock(bool fixedFrames) {
    if (fixedFrames) {
        return std::make_unique<Engine::VirtualClock>();
    }
    return std::make_unique<Engine::SystemClock>();
}

Engine::Sfml::WindowSettings WindowSettingsFor(const Options& options) {
    Engine::Sfml::WindowSettings settings;
    settings.Width = options.WindowWidth;
    settings.Height = options.WindowHeight;
    settings.MinWidth = Options::MIN_WINDOW_SIDE;
    settings.MinHeight = Options::MIN_WINDOW_SIDE;
    settings.Fullscreen = options.Fullscreen;
    // A run on the virtual clock goes as fast as frames can be drawn.
    settings.VerticalSync = !options.FixedFrames;
    return settings;
}

/// Chooses a device for the run and gives it back when the run ends, so the GPU images go
/// while the window (and its display) still exist.
struct DeviceScope {
    DeviceScope() {
        auto device = std::make_unique<Engine::Sfml::SfmlRenderDevice>();
        Device = device.get();
        Engine::Graphics::SetDevice(std::move(device));
    }
    ~DeviceScope() { Engine::Graphics::SetDevice(nullptr); }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

    Engine::Sfml::SfmlRenderDevice* Device = nullptr;
};

struct AudioScope {
    AudioScope() {
        // Sound nobody can hear (no card, no sound server) is played on the frame clock instead.
        Engine::AudioListener::SetBackend(std::make_unique<Engine::Sfml::SfmlAudioBackend>(
            Engine::Sfml::SfmlAudioBackend::NullOutput::IsNoDevice));
    }
    ~AudioScope() {
        try {
            Engine::AudioListener::SetBackend(nullptr);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("The sound device could not be given back: ") + e.what());
        }
    }
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;
};

/// The desktop's view of the frame pipeline for the session's life.
struct PipelineScope {
    PipelineScope(Engine::RenderPipeline::WorldDrawer drawer, Engine::RenderPipeline::Presenter presenter,
                  Engine::RenderPipeline::FrameGate gate) {
        Engine::RenderPipeline::SetWorldDrawer(std::move(drawer));
        Engine::RenderPipeline::SetPresenter(std::move(presenter));
        Engine::RenderPipeline::SetFrameGate(std::move(gate));
    }
    ~PipelineScope() {
        Engine::RenderPipeline::SetWorldDrawer(nullptr);
        Engine::RenderPipeline::SetPresenter(nullptr);
        Engine::RenderPipeline::SetFrameGate(nullptr);
    }
    PipelineScope(const PipelineScope&) = delete;
    PipelineScope& operator=(const PipelineScope&) = delete;
};

struct EditorPreviewScope {
    EditorPreviewScope() { Engine::Input::SetEditorPreview(true); }
    ~EditorPreviewScope() { Engine::Input::SetEditorPreview(false); }
    EditorPreviewScope(const EditorPreviewScope&) = delete;
    EditorPreviewScope& operator=(const EditorPreviewScope&) = delete;
};

} // namespace

std::string DesktopProfile::Describe() const {
    char start[96] = "";
    if (FirstShownSeconds >= 0.0) {
        int n = std::snprintf(start, sizeof start, "; first frame shown %.2f s after the start",
                              FirstShownSeconds);
        if (MenuReadySeconds >= 0.0 && n > 0) {
            std::snprintf(start + n, sizeof start - static_cast<size_t>(n), ", the menu ready at %.2f s",
                          MenuReadySeconds);
        }
    }
    char line[640];
    std::snprintf(
        line, sizeof line,
        "profile: %llu frames drawn, %llu unchanged ones skipped, %llu drawn over the last picture of the "
        "world; frame time median %.2f ms, p99 %.2f ms; update+draw CPU median "
        "%.3f ms, mean %.3f ms per frame; all threads %.2f ms CPU per frame, %.2f ms per frame drawn; peak "
        "memory %.1f MB; the still world drawn %llu times%s%s",
        static_cast<unsigned long long>(Frames), static_cast<unsigned long long>(SkippedFrames),
        static_cast<unsigned long long>(InterfaceOnlyFrames), FrameMedianMs, FrameP99Ms, UpdateDrawMedianMs,
        UpdateDrawMeanMs, ProcessCpuPerFrameMs, ProcessCpuPerDrawnFrameMs, PeakMemoryMb,
        static_cast<unsigned long long>(StillWorldBuilds), start,
        PacedFrames ? "; vertical sync not in effect, frames limited to the refresh rate" : "");
    return line;
}

// Members in the order they are built; they are torn down in reverse, so the session ends
// before the devices, and the devices before the window.
struct DesktopGame::Parts {
    Parts(const Options& opts, const Engine::InputScript& input)
        : OwnContext(Engine::EngineContext::TryCurrent() ? nullptr
                                                         : std::make_unique<Engine::EngineContext>())
        , Context(Engine::EngineContext::Current())
        , Opts(opts)
        , Script(input)
        , Clock(MakeClock(opts.FixedFrames))
        , LogClock(*Clock)
        , Window(WindowSettingsFor(opts)) {
        // On the system clock the window asks the machine whether it is online and opens links
        // with the desktop's opener. On the virtual clock (tests, recorded demos) it plays as a
        // headless run does: online unless a script says `network off`, links only logged.
        if (!opts.FixedFrames) {
            Context.SetNetwork(std::make_unique<Engine::LinuxNetworkStatus>());
            Context.SetLauncher(&Engine::SpawnProgram);
        }
    }

    /// The run's engine state, unless the program made it first (its log then has the run's
    /// file): the window keeps its screen size, the devices live in it.
    std::unique_ptr<Engine::EngineContext> OwnContext;
    Engine::EngineContext& Context;
    Options Opts;
    const Engine::InputScript& Script;
    std::unique_ptr<Engine::IClock> Clock;
    /// The log's lines are stamped with the game's clock while it runs.
    Engine::LogClockScope LogClock;
    Engine::Sfml::Window Window;
    DeviceScope Device;
    AudioScope Audio;
    EditorPreviewScope Preview;
    Engine::Sfml::GamepadReader Gamepad;
    Gameplay::WorldPainter Painter;
    /// The frame whose main view `Canvas` was last painted for.
    uint64_t MainCanvasFrame = UINT64_MAX;
    /// The main view's world: all of it, or without the still world's layer only what moves.
    Engine::DrawList Canvas;
    StillWorld Still;
    /// A second view's world, all of it.
    Engine::DrawList TargetCanvas;
    // What the last frame made, to tell whether the next one would look any different.
    Engine::DrawList LastCanvas;
    Engine::DrawList LastStill;
    Engine::ViewPose LastShownPose;
    Engine::DrawList LastInterface;
    glm::ivec2 LastScreen{0, 0};
    int LastEffects = -1;
    bool CanvasPainted = false;
    /// The second views (cameras with a target texture) the last whole frame drew.
    std::vector<Engine::Camera*> TargetCameras;
    std::vector<Engine::Camera*> LastTargetCameras;
    Engine::ViewPose Pose;
    glm::ivec2 PictureSize{0, 0};
    std::unique_ptr<PipelineScope> Pipeline;
    std::unique_ptr<GameSession> Session;
    std::unique_ptr<ScriptHost> Host;
    std::unique_ptr<Engine::ScriptPlayer> Player;
    /// With --autopilot: drives the level with the keys, after the window's own input.
    std::unique_ptr<Autopilot::Driver> Pilot;

    // The profile.
    std::vector<double> FrameSeconds;
    std::vector<double> UpdateDrawSeconds;
    std::chrono::steady_clock::time_point LastFrameStart;
    bool HasFrameStart = false;
    double CpuAtFrameStart = 0.0;
    /// Process CPU when the first frame was shown, and frames shown since.
    double ProcessCpuAtFirstShown = 0.0;
    uint64_t FramesShown = 0;
    uint64_t SkippedAtStart = Engine::RenderPipeline::FramesSkipped();
    uint64_t InterfaceOnlyAtStart = Engine::RenderPipeline::FramesInterfaceOnly();
    size_t FramesAtFirstShown = 0;
    double FirstShownSeconds = -1.0;
    double MenuReadySeconds = -1.0;

    /// The main menu is up, shown whole, and no screen is changing: the player can choose.
    bool MenuReady() {
        Engine::World& world = Session->World();
        if (world.Scenes().ActiveBuildIndex() != 1) {
            return false;
        }
        auto* manager = FindInWorld<UI::UIManager>(world);
        auto* menu = FindInWorld<UI::Menu::MainMenu>(world);
        return manager && menu && manager->CanBeShown() && menu->IsVisible();
    }

    /// Paints the main view's world for a picture of `size`: with the still world's layer, its
    /// still part for the layer and what moves into `Canvas`; else all of it into `Canvas`.
    void PaintWorld(const Engine::Camera& camera, glm::ivec2 size) {
        Pose = Gameplay::WorldPainter::PoseOf(camera);
        PictureSize = size;
        if (Opts.CacheStillWorld) {
            Still.Paint(Painter, Session->World(), Pose, PictureSize);
            Canvas.Clear();
            Painter.PaintMoving(Session->World(), Pose, PictureSize, Canvas);
        } else {
            Painter.Paint(Session->World(), Pose, PictureSize, Canvas);
        }
        MainCanvasFrame = Session->World().GetTime().FrameCount;
    }

    void DrawWorld(Engine::Camera& camera, Engine::RenderTexture& image) {
        if (&camera != Engine::Camera::Main()) {
            // A second view (the HUD's top view): the world as painted whole for the main view
            // this frame, only seen from elsewhere; painted whole on its own when the main view's
            // canvas holds only what moves (the still world's layer) or there was no main view.
            Engine::ViewPose pose = Gameplay::WorldPainter::PoseOf(camera);
            const Engine::DrawList* whole = &Canvas;
            if (Opts.CacheStillWorld || MainCanvasFrame != Session->World().GetTime().FrameCount) {
                Painter.Paint(Session->World(), pose, {image.Width(), image.Height()}, TargetCanvas);
                whole = &TargetCanvas;
            }
            Engine::Sfml::DrawCanvas(*Device.Device, image.DeviceImage(), *whole, pose);
            return;
        }
        if (!CanvasPainted) {
            PaintWorld(camera, {image.Width(), image.Height()});
        }
        CanvasPainted = false;
        if (Opts.CacheStillWorld) {
            Still.Draw(*Device.Device, image.DeviceImage(), Pose);
            Engine::Sfml::DrawCanvas(*Device.Device, image.DeviceImage(), Canvas, Pose);
            return;
        }
        // Drawn when the picture is needed: straight into the window when no after-render hook
        // reads it.
        Device.Device->DrawCanvasLater(image.DeviceImage(), Canvas, Pose);
    }

    /// What this frame's picture would change from the last one shown: the world as it would
    /// be drawn, the post effects and the screen size need the whole picture made again; the
    /// interface, the meter overlay and a window that lost its contents only need the kept
    /// picture shown again with the interface over it. A frame that would look the same is not
    /// made (the menu at rest, a popup waiting): the window waits for the next refresh instead.
    /// On the virtual clock every frame is made whole, as tests expect.
    Engine::RenderPipeline::FrameChange NeedsFrame() {
        using Change = Engine::RenderPipeline::FrameChange;
        if (Opts.FixedFrames) {
            return Change::Everything;
        }
        bool world = false;
        bool shown = Window.TakeRedrawRequest() || Window.IsOverlayShown();
        CanvasPainted = false;
        glm::ivec2 screen{Engine::Screen::Width(), Engine::Screen::Height()};
        if (screen != LastScreen) {
            LastScreen = screen;
            world = true;
        }
        const Engine::DrawList& ui = Session->Ui().BuildDrawList();
        if (!ui.SameAs(LastInterface)) {
            LastInterface.CopyFrom(ui);
            shown = true;
        }
        // Under an opaque screen (loading) the world is not looked at: nothing of it shows. Its
        // changes are noticed once the screen lets it through again.
        Engine::Camera* camera = Engine::Camera::Main();
        if (!Session->Ui().CoversScreen()) {
            if (camera) {
                PaintWorld(*camera, screen);
                CanvasPainted = true;
            } else {
                Canvas.Clear();
            }
            static const Engine::DrawList NOTHING;
            const Engine::DrawList& still = Opts.CacheStillWorld && camera ? Still.Painted() : NOTHING;
            if (!Canvas.SameAs(LastCanvas) || !still.SameAs(LastStill)) {
                LastCanvas.CopyFrom(Canvas);
                LastStill.CopyFrom(still);
                world = true;
            }
            // The view moved or turned over the same world.
            if (camera && (Pose.Focus != LastShownPose.Focus || Pose.Heading != LastShownPose.Heading ||
                           Pose.ViewHeight != LastShownPose.ViewHeight)) {
                LastShownPose = Pose;
                world = true;
            }
            int effects = camera ? camera->ImageEffectCount() : -1;
            if (effects != LastEffects) {
                LastEffects = effects;
                world = true;
            }
            // A second view that begins (or stops) to draw needs its picture made; one that
            // goes on drawing changes only with the world, noticed above.
            // A view drawn on every other frame only catches up with the last change.
            Engine::Camera::TargetCameras(TargetCameras);
            if (TargetCameras != LastTargetCameras) {
                LastTargetCameras = TargetCameras;
                world = true;
            }
            for (Engine::Camera* target : TargetCameras) {
                world = world || target->TargetPictureBehind();
            }
        }
        if (world) {
            return Change::Everything;
        }
        if (shown) {
            return Change::InterfaceOnly;
        }
        Window.Idle(*Device.Device, Engine::RenderPipeline::ShownImage().DeviceImage());
        return Change::Nothing;
    }

    void Present(Engine::RenderTexture& screen) {
        UpdateDrawSeconds.push_back(ThreadCpuSeconds() - CpuAtFrameStart);
        if (Window.IsOverlayShown()) {
            Window.SetOverlayLines(OverlayLines());
        }
        Window.Present(*Device.Device, screen.DeviceImage());
        // The moments the player saw: when the frame went to the display, not after the window's
        // wait for the next refresh.
        if (FramesShown++ == 0) {
            ProcessCpuAtFirstShown = ProcessCpuSeconds();
            FramesAtFirstShown = FrameSeconds.size();
            FirstShownSeconds = SecondsSinceStart(Window.LastShownAt());
        }
        if (MenuReadySeconds < 0.0 && MenuReady()) {
            MenuReadySeconds = SecondsSinceStart(Window.LastShownAt());
        }
    }

    /// Polls the window and the pad and plays the script, in the frame's input phase (after the
    /// input state began the frame). What the buttons mean is the level's own business.
    void PollInput() {
        Engine::World& world = Session->World();
        Engine::InputState& input = Session->Input();
        Engine::Sfml::WindowEvents events;
        // On the virtual clock (tests, recorded demos) the run plays as a headless one would:
        // only the script's focus lines reach the game, not another window taking the focus.
        if (!Opts.FixedFrames) {
            events.FocusChanged = [this](bool focused) { Host->Focus(focused); };
        }
        events.CloseRequested = [&world] { world.RequestQuit(); };
        events.Touched = [this](int finger, glm::vec2 at, Engine::Sfml::TouchPhase phase) {
            // The desktop has a touch screen after all: fingers count as themselves from now on,
            // and the mouse no longer stands in for one.
            Engine::Input::SetEditorPreview(false);
            Engine::EventSystem& ui = Session->Ui().Events();
            int id = finger + 1;
            switch (phase) {
            case Engine::Sfml::TouchPhase::Began:
                ui.TouchDown(id, at);
                break;
            case Engine::Sfml::TouchPhase::Moved:
                ui.TouchMove(id, at);
                break;
            case Engine::Sfml::TouchPhase::Ended:
                ui.TouchUp(id, at);
                break;
            }
        };
        Window.PollEvents(input, events);
        if (Window.HasFocus()) {
            Gamepad.Poll(input);
        }
        Player->Step(world.GetTime().RealTime);
        if (Pilot) {
            Pilot->Step();
        }
        // The interface takes the frame's input once the window and the script have given it.
        Session->Ui().ProcessInput();
    }

    /// Level scenes made before the render camera existed carry only the camera rig: the
    /// picture is then drawn through a camera added to the rig's object.
    void EnsureCamera() {
        if (Engine::Camera::Main()) {
            return;
        }
        Engine::World& world = Session->World();
        if (auto* rig = Engine::FindObjectOfType<Engine::VehicleCameraRig>(world.ActiveScene())) {
            rig->GetGameObject().AddComponent<Engine::Camera>();
        }
    }

    std::vector<std::string> OverlayLines() const {
        std::vector<std::string> lines;
        RunSummary summary = Session->Summary();
        if (summary.Level) {
            char text[160];
            std::snprintf(text, sizeof text, "%s  stars %d  %.1f s%s%s", summary.Level->c_str(),
                          summary.Stars.value_or(0), summary.Time.value_or(0.0), summary.Result ? "  " : "",
                          summary.Result ? summary.Result->c_str() : "");
            lines.emplace_back(text);
        }
        if (auto* rig = Engine::FindObjectOfType<Engine::VehicleCameraRig>(Session->World().ActiveScene())) {
            lines.push_back(std::string("camera: ") + MODE_NAMES[static_cast<size_t>(rig->CurrentMode())] +
                            " (C)");
        }
        if (Engine::Input::IsGamepadConnected()) {
            lines.emplace_back("gamepad connected");
        }
        return lines;
    }
};

DesktopGame::DesktopGame(const Options& options, const Engine::InputScript& script)
    : _parts(std::make_unique<Parts>(options, script)) {
    Parts& p = *_parts;
    p.Pipeline = std::make_unique<PipelineScope>(
        [&p](Engine::Camera& camera, Engine::RenderTexture& image) { p.DrawWorld(camera, image); },
        [&p](Engine::RenderTexture& screen) { p.Present(screen); }, [&p] { return p.NeedsFrame(); });
    p.Session = std::make_unique<GameSession>(options, *p.Clock);
    std::string problem;
    std::optional<LevelChoice> choice = p.Session->ChooseLevel(options, problem);
    if (!choice) {
        throw ChoiceError(problem);
    }
    Engine::World& world = p.Session->World();
    if (!p.Opts.FixedFrames) {
        // On the system clock a scene is read in a few frames behind the loading screen, not a
        // dozen: each frame prepares it for half a refresh. On fixed frames loads take the same
        // frames as headless.
        world.Scenes().SetSliceTime(SCENE_SLICE_TIME);
    }
    p.Host = std::make_unique<ScriptHost>(world, p.Session->Input(), p.Session->Prefs());
    p.Host->SetAds(&p.Session->Ads());
    p.Player = std::make_unique<Engine::ScriptPlayer>(p.Script, *p.Host);
    if (p.Opts.Autopilot) {
        p.Pilot = std::make_unique<Autopilot::Driver>(world, p.Session->Input());
    }
    world.AddFrameHook(Engine::FramePhase::Input, [&p] { p.PollInput(); });
    world.Scenes().SceneLoaded.Add([&p](int) { p.EnsureCamera(); });
    Engine::RenderPipeline::AttachTo(world);
    p.Session->Start(choice);
}

DesktopGame::~DesktopGame() {
    Parts& p = *_parts;
    // The session goes first: the hooks that reach into these parts go with its world.
    p.Pilot.reset();
    p.Player.reset();
    p.Host.reset();
    p.Session.reset();
}

bool DesktopGame::DisplayAvailable() {
    return Engine::Sfml::SfmlRenderDevice::IsDisplayAvailable();
}

bool DesktopGame::Step() {
    Parts& p = *_parts;
    Engine::World& world = p.Session->World();
    // Before each frame, so a signal that came during start-up ends the run right after it.
    if (StopSignals::Requested()) {
        Engine::Log::Info(std::string("Stopping on ") + StopSignals::Name());
        return false;
    }
    if (p.Opts.Seconds && world.GetTime().RealTime + 1e-9 >= *p.Opts.Seconds) {
        return false;
    }
    if (p.Opts.FixedFrames) {
        static_cast<Engine::VirtualClock&>(*p.Clock).Advance(FIXED_FRAME_TIME);
    }
    auto now = std::chrono::steady_clock::now();
    if (p.HasFrameStart) {
        p.FrameSeconds.push_back(std::chrono::duration<double>(now - p.LastFrameStart).count());
    }
    p.LastFrameStart = now;
    p.HasFrameStart = true;
    p.CpuAtFrameStart = ThreadCpuSeconds();
    world.Step();
    bool scriptOver = (!p.Script.Empty() && p.Player->Finished()) || p.Player->GaveUp();
    return !world.IsQuitRequested() && !scriptOver;
}

GameSession& DesktopGame::Session() {
    return *_parts->Session;
}

const Engine::ScriptPlayer& DesktopGame::Player() const {
    return *_parts->Player;
}

Engine::ViewPose DesktopGame::LastPose() const {
    return _parts->Pose;
}

glm::ivec2 DesktopGame::PictureSize() const {
    return _parts->PictureSize;
}

Engine::PixelBuffer DesktopGame::LastFrame() const {
    return Engine::Graphics::ReadPixels(Engine::RenderPipeline::ShownImage());
}

Engine::PixelBuffer DesktopGame::WindowFrame() {
    Parts& p = *_parts;
    return p.Window.Capture(*p.Device.Device, Engine::RenderPipeline::ShownImage().DeviceImage());
}

bool DesktopGame::SaveScreenshot(const std::filesystem::path& file, std::string& problem) const {
    return Engine::Sfml::SaveImage(LastFrame(), file, problem);
}

DesktopProfile DesktopGame::Profile() const {
    const Parts& p = *_parts;
    DesktopProfile profile;
    profile.Frames = p.UpdateDrawSeconds.size();
    profile.FrameMedianMs = Percentile(p.FrameSeconds, 0.5) * 1000.0;
    profile.FrameP99Ms = Percentile(p.FrameSeconds, 0.99) * 1000.0;
    profile.UpdateDrawMedianMs = Percentile(p.UpdateDrawSeconds, 0.5) * 1000.0;
    double total = 0.0;
    for (double s : p.UpdateDrawSeconds) {
        total += s;
    }
    profile.UpdateDrawMeanMs =
        p.UpdateDrawSeconds.empty() ? 0.0 : total / static_cast<double>(p.UpdateDrawSeconds.size()) * 1000.0;
    if (size_t frames = p.FrameSeconds.size() - p.FramesAtFirstShown; p.FramesShown > 0 && frames > 0) {
        // From the first frame shown on: start-up is not a frame's cost. Frames that were not
        // drawn count too, so a screen at rest shows what it really costs.
        double cpu = ProcessCpuSeconds() - p.ProcessCpuAtFirstShown;
        profile.ProcessCpuPerFrameMs = cpu / static_cast<double>(frames) * 1000.0;
        // The frames shown after the first, whose cost the CPU time since then is.
        if (p.FramesShown > 1) {
            profile.ProcessCpuPerDrawnFrameMs = cpu / static_cast<double>(p.FramesShown - 1) * 1000.0;
        }
    }
    profile.PacedFrames = p.Window.IsPacingFrames();
    profile.StillWorldBuilds = p.Still.Builds();
    profile.FirstShownSeconds = p.FirstShownSeconds;
    profile.MenuReadySeconds = p.MenuReadySeconds;
    profile.SkippedFrames = Engine::RenderPipeline::FramesSkipped() - p.SkippedAtStart;
    profile.InterfaceOnlyFrames = Engine::RenderPipeline::FramesInterfaceOnly() - p.InterfaceOnlyAtStart;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    profile.PeakMemoryMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return profile;
}

int RunDesktop(const Options& options) {
    if (!DesktopGame::DisplayAvailable()) {
        std::cerr << "busbay: no display found: set DISPLAY, or run with --headless\n";
        return 2;
    }
    KeepLargeBlocksOutOfTheHeap();
    // The run's engine context: its log gets the run's lines, from the first one to the last.
    Engine::EngineContext context;
    // On fixed frames the game's virtual clock starts where this one stands: the first lines
    // are stamped as they will be, so runs log the same bytes.
    Engine::VirtualClock startClock;
    std::optional<Engine::LogClockScope> logClock;
    if (options.FixedFrames) {
        logClock.emplace(startClock);
    }
    Engine::InputScript script;
    if (int code = BeginRun(options, script); code != 0) {
        return code;
    }
    int code = 0;
    // A player at a terminal may press Ctrl+C again for a game that does not answer.
    StopSignals::SetSecondKills(true);
    try {
        RunSummary summary;
        DesktopProfile profile;
        std::string gaveUp;
        {
            DesktopGame game(options, script);
            // From the loop's end on (or a throw out of it), the run ends in order, whatever
            // signal comes: this guard goes before the game does.
            struct ShutdownBegins {
                ~ShutdownBegins() { StopSignals::BeginShutdown(); }
            } shutdownBegins;
            while (game.Step()) {
            }
            StopSignals::BeginShutdown();
            if (options.Screenshot) {
                std::string problem;
                if (!game.SaveScreenshot(*options.Screenshot, problem)) {
                    Engine::Log::Error("The screenshot was not written: " + problem);
                }
            }
            summary = game.Session().Summary();
            profile = game.Profile();
            if (game.Player().GaveUp()) {
                gaveUp = game.Player().GiveUpMessage();
            }
            // The end of the run writes too (the achievements): its failures count.
            game.Session().End();
            summary.SaveErrors = game.Session().SaveErrors();
        }
        if (!gaveUp.empty()) {
            std::cerr << gaveUp << "\n";
            code = EXIT_GAVE_UP;
        }
        if (options.Profile) {
            std::cerr << profile.Describe() << std::endl;
        }
        std::cout << summary.ToJson().dump() << std::endl;
        if (summary.SaveErrors > 0) {
            code = EXIT_BROKEN_DATA;
        }
    } catch (const ChoiceError& e) {
        std::cerr << "busbay: " << e.what() << "\n";
        code = 2;
    } catch (const Engine::ScriptError& e) {
        std::cerr << e.what() << "\n";
        code = 2;
    } catch (const Engine::AssetError& e) {
        Engine::Log::Error(std::string("The game stopped on broken data: ") + e.what());
        code = 1;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The game stopped: ") + e.what());
        code = 1;
    }
    Engine::Log::CloseFile();
    return code;
}

} // namespace App
