#pragma once

#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Coroutine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Time.hpp"

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Behaviour;
class SceneManager;
class TaskScheduler;

/// Hooks where the engine's subsystems (physics, services, camera rig, rendering) join the frame.
enum class FramePhase {
    Input,           ///< 1. input is polled
    FixedStep,       ///< 2. once per fixed step of scaled time (physics)
    AfterUpdate,     ///< 4. after every Update (the services' Tick)
    AfterLateUpdate, ///< 7. after every LateUpdate (the camera rig)
    Render,          ///< 8. world, post effects, UI
};

/// The running game: scenes and their objects, the lifecycle calls, coroutines, main-thread
/// tasks, time and the frame. One world is current at a time (`World::Current()`); game code
/// reaches it through the static facades (`Time`, `Application`, `SceneManager`) and through
/// `Destroy` and `Instantiate`. Main thread only.
///
/// One frame (`Step`): input; fixed steps; Start of newly enabled behaviours; Update (by
/// execution order), then AfterUpdate hooks; coroutines; task continuations; LateUpdate, then
/// AfterLateUpdate hooks; render; destruction requested during the frame; a requested scene load.
class World {
public:
    /// A world with a context of its own, current while the world lives.
    explicit World(IClock& clock);
    /// A world in `context`, which must outlive it.
    World(IClock& clock, EngineContext& context);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    /// Runs one frame, with the time the clock has moved since the previous frame.
    void Step();
    /// Ends the run in order: every object is destroyed (OnDisable, OnDestroy), tasks stop.
    void Shutdown();
    bool IsRunning() const { return _running; }

    /// The engine state of this world's run (devices, screen, cameras, render textures).
    EngineContext& Context() { return *_context; }
    const EngineContext& Context() const { return *_context; }

    // Objects ---------------------------------------------------------------------------------
    /// A new active object in the active scene, or under `parent`.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Destroys the object and its subtree at the end of the frame.
    void Destroy(GameObject& object);
    /// Destroys one component at the end of the frame (the transform cannot be destroyed).
    void Destroy(Component& component);
    /// Moves a root object to the scene that survives scene loads.
    void DontDestroyOnLoad(GameObject& object);
    /// The scene of the objects that survive scene loads.
    Scene& PersistentScene() { return *_persistentScene; }
    /// The active scene (where new objects go).
    Scene& ActiveScene() { return *_activeScene; }

    /// While an object is being built from a description, lifecycle calls wait; `EndConstruction`
    /// injects every component (when an injector is set) and then delivers Awake / OnEnable in
    /// hierarchy order.
    GameObject& BeginConstruction(std::string name, Transform* parent = nullptr);
    /// `injector`, when given, injects instead of the world's own injector.
    void EndConstruction(GameObject& root, const std::function<void(Component&)>* injector = nullptr);
    /// Called for every component of a constructed object before its Awake (the DI container).
    void SetInjector(std::function<void(Component&)> injector) { _injector = std::move(injector); }

    // Frame hooks -----------------------------------------------------------------------------
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int handle);

    // Time ------------------------------------------------------------------------------------
    TimeState& GetTime() { return _time; }
    const TimeState& GetTime() const { return _time; }
    IClock& Clock() const { return _clock; }
    /// Longest frame time taken in one step, in seconds (a stall does not become a huge step).
    void SetMaximumDeltaTime(double seconds) { _maximumDeltaTime = seconds; }

    // Scenes and tasks ------------------------------------------------------------------------
    SceneManager& Scenes() { return *_sceneManager; }
    TaskScheduler& Tasks() { return *_tasks; }

    // Focus and quit --------------------------------------------------------------------------
    /// Delivers OnApplicationFocus to every active behaviour and then to the focus listeners.
    void SetFocus(bool focused);
    bool IsFocused() const { return _focused; }
    Callbacks<bool> FocusChanged;
    /// Asks the program to end after the current frame.
    void RequestQuit() { _quitRequested = true; }
    bool IsQuitRequested() const { return _quitRequested; }

    // Coroutines (through Behaviour) ----------------------------------------------------------
    CoroutineHandle StartCoroutine(Behaviour& owner, Coroutine routine);
    void StopCoroutine(Behaviour& owner, CoroutineHandle handle);
    void StopAllCoroutines(Behaviour& owner);
    size_t RunningCoroutineCount() const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    struct RoutineEntry {
        Coroutine::Handle Root;
        Behaviour* Owner;
        uint64_t Id;
        bool Stopped;
    };
    struct Hook {
        int Handle;
        FramePhase Phase;
        std::function<void()> Fn;
        bool Removed = false;
    };

    void Begin();
    void AdvanceTime();
    void RunHooks(FramePhase phase);
    void RunStarts();
    void MergeUpdateList();
    void RunUpdates();
    void RunLateUpdates();
    void RunCoroutines();
    bool RoutineReady(const Coroutine::promise_type& p) const;
    void ResumeRoutine(RoutineEntry& entry);
    void ReapRoutines();
    void FlushDestroys();

    // Lifecycle bookkeeping.
    void Refresh(Component& component);
    void RefreshSubtree(GameObject& object);
    bool IsConstructing(const GameObject& object) const;
    void Inject(GameObject& object, const std::function<void(Component&)>& injector);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void DisableSubtree(GameObject& object);
    void DestroyCallsSubtree(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Attach(std::unique_ptr<GameObject> object, Scene& scene, GameObject* parent, int index = -1);
    void UnloadScene(Scene& scene);

    IClock& _clock;
    // Before everything else, so it is the last to go.
    std::unique_ptr<EngineContext> _ownedContext;
    EngineContext* _context;
    TimeState _time;
    double _lastClock = 0.0;
    double _fixedAccumulator = 0.0;
    double _maximumDeltaTime = 1.0 / 3.0;
    bool _running = true;
    bool _focused = true;
    bool _quitRequested = false;
    World* _previous = nullptr;

    std::unique_ptr<Scene> _persistentScene;
    std::unique_ptr<Scene> _loadedScene;
    Scene* _activeScene = nullptr;
    std::unique_ptr<SceneManager> _sceneManager;
    std::unique_ptr<TaskScheduler> _tasks;
    std::function<void(Component&)> _injector;

    std::vector<Behaviour*> _startQueue;
    std::vector<Behaviour*> _startWork;
    std::vector<Behaviour*> _updateList;
    std::vector<Behaviour*> _updateAdds;
    bool _updateListDirty = false;
    uint64_t _nextUpdateSequence = 1;

    std::vector<RoutineEntry> _routines;
    std::vector<RoutineEntry> _routineAdds;
    uint64_t _nextRoutineId = 1;
    bool _runningRoutines = false;

    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;

    // Hooks live behind pointers so adding one while another runs cannot move the running one;
    // removals are compacted once no hook is running.
    std::vector<std::unique_ptr<Hook>> _hooks;
    int _nextHookHandle = 1;
    int _runningHooks = 0;
    bool _hooksRemoved = false;
};

/// Destroys at the end of the frame, in the current world.
void Destroy(GameObject& object);
void Destroy(Component& component);
void DontDestroyOnLoad(GameObject& object);

} // namespace Engine
