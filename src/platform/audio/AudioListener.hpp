#pragma once

#include <memory>

namespace Engine {

struct AudioContext;
class AudioSource;
class IAudioBackend;
class World;

/// The audio of the current engine context as a whole: the backend every source plays on, the global pause,
/// and how sound joins the frame. Main thread only.
///
/// The frame: audio is attached to one world at a time, by the first source enabled in it (or
/// the first pause set while it runs). From then on, at the start of each frame (the world's
/// Input phase, before any Update), the backend moves by the frame's *unscaled* seconds (the
/// game's time scale never slows sound) and every enabled source passes its gains (volume,
/// mute, mixer group) to its voices and forgets the voices that have ended. So a clip started
/// during frame N is `length` seconds into play at the frame whose time is `length` later, and
/// `IsPlaying` reads false from exactly that frame on. The attachment ends with the world;
/// the pause, which belongs to the run, is cleared then too.
class AudioListener {
public:
    /// Stops (true) or resumes (false) every sound of the game: positions stand still while paused.
    static void SetPause(bool paused);
    static bool IsPaused();

    /// The backend sources play on; the headless backend until the program chooses another.
    static IAudioBackend& Backend();
    /// Chooses the backend, once, before any sound plays (null: a fresh headless backend). The
    /// pause carries over. Throws std::logic_error while the current backend has voices playing.
    static void SetBackend(std::unique_ptr<IAudioBackend> backend);

    /// Makes `world`'s frames drive the audio (sources do this themselves); nothing happens if it
    /// already does. A world attached before stops driving it.
    static void AttachTo(World& world);
    /// The world whose frames drive the audio, or null.
    static World* AttachedWorld();

private:
    friend class AudioSource;

    static void Register(AudioSource& source);
    static void Unregister(AudioSource& source);
    static void AdvanceFrame(AudioContext& audio, double unscaledSeconds);
};

} // namespace Engine
