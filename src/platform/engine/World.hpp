#pragma once

#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Coroutine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/LocalSlots.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Time.hpp"

#include <array>
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Behaviour;
class CoroutineScheduler;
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
/// The world stepped is current during its frame, and the one current before is again after.
///
/// What a frame visits is kept in lists, never found by walking the hierarchy: the behaviours
/// that update (they join when first enabled after their Start, leave when disabled or
/// destroyed), and the enabled components of the kinds that ask for it (`RegistryKind`: the
/// canvases, the renderers), which the interface and the painter read in hierarchy order.
///
/// The world's work lives in four files: the frame (WorldFrame.cpp), the lifecycle calls and
/// destruction (WorldLifecycle.cpp), the hierarchy and the enabled lists (WorldHierarchy.cpp),
/// and the coroutines (CoroutineScheduler).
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

    /// Keeps the current world and context, makes `world` and its context current when one is
    /// given, and makes the kept ones current again when it ends: for work on a world outside
    /// its own frame while another world runs (a proof run spread over the game's frames).
    class CurrentScope {
    public:
        explicit CurrentScope(World* world = nullptr);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        World* _world;
        EngineContext* _context;
    };

    /// Runs one frame, with the time the clock has moved since the previous frame.
    void Step();
    /// Ends the run in order: every object is destroyed (OnDisable, OnDestroy), tasks stop.
    void Shutdown();
    bool IsRunning() const { return _running; }

    /// The engine state of this world's run (devices, screen, cameras, render textures).
    EngineContext& Context() { return *_context; }
    const EngineContext& Context() const { return *_context; }
    /// What the folders above the engine keep per world (the interface system it has, the
    /// cameras its views hold): one object per type, made on first use, gone after the world's
    /// objects.
    LocalSlots& Locals() { return _locals; }
    const LocalSlots& Locals() const { return _locals; }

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

    // Enabled components -------------------------------------------------------------------
    /// The active and enabled components whose `RegistryKind()` is `kind`, in hierarchy order:
    /// the persistent scene's first, then the active scene's; in each, an object's own
    /// components (in the order they were added) before its children's, depth first. Kept up to
    /// date as components are enabled, disabled and destroyed and as objects move; sorted again
    /// only after such a change. The list is valid until the next such change.
    const std::vector<Component*>& Enabled(ComponentTypeId kind);

    // Interface layout ----------------------------------------------------------------------
    /// Moves on with every change an interface's layout reads: an object activated or
    /// deactivated, a component added, enabled, disabled or destroyed, the hierarchy changed,
    /// authored fields loaded, and the interface components' own layout fields (they call
    /// `LayoutChanged`). A layout made at one version stands as long as it does.
    uint64_t LayoutVersion() const { return _layoutVersion; }
    void LayoutChanged() { ++_layoutVersion; }

    // Frame hooks -----------------------------------------------------------------------------
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int handle);

    // Time ------------------------------------------------------------------------------------
    TimeState& GetTime() { return _time; }
    const TimeState& GetTime() const { return _time; }
    /// Scaled seconds carried towards the next fixed step (0 up to the fixed step): where the
    /// steps stand against the frames. A replay puts it back as it was when its run was recorded.
    double FixedStepRemainder() const { return _fixedAccumulator; }
    void SetFixedStepRemainder(double seconds) { _fixedAccumulator = seconds; }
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

    struct Hook {
        int Handle;
        FramePhase Phase;
        std::function<void()> Fn;
        bool Removed = false;
    };

    void Begin();
    /// Makes `world` current and gives back the world current before.
    static World* SwapCurrent(World* world);
    void AdvanceTime();
    void RunHooks(FramePhase phase);
    /// Drops the removed hooks once none is running.
    void CompactHooks();
    void RunStarts();
    void MergeUpdateList();
    void RunUpdates();
    void RunLateUpdates();
    /// Whether `b` belongs in the update list: enabled, and its type does something each frame.
    static bool Updates(const Behaviour& b);
    void FlushDestroys();
    /// Drops the destroyed from the start queue and the update lists, and their coroutines.
    void PurgeDestroyed();

    // Lifecycle bookkeeping.
    void Refresh(Component& component);
    void RefreshSubtree(GameObject& object);
    bool IsConstructing(const GameObject& object) const;
    void Inject(GameObject& object, const std::function<void(Component&)>& injector);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    /// The component stops being active and enabled: it leaves its lists, then OnDisable.
    void Disable(Component& component);
    void DisableSubtree(GameObject& object);
    void DestroyCallsSubtree(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Attach(std::unique_ptr<GameObject> object, Scene& scene, GameObject* parent, int index = -1);
    void UnloadScene(Scene& scene);

    // Enabled lists (WorldHierarchy.cpp).
    struct EnabledList {
        ComponentTypeId Kind = nullptr;
        std::vector<Component*> Items;
        /// The hierarchy version the order was made for; 0 when it must be made again.
        uint64_t SortedFor = 0;
    };
    EnabledList& ListOf(ComponentTypeId kind);
    void Enlist(Component& component);
    void Unlist(Component& component);
    /// Objects were attached, detached or reordered: every enabled list is sorted again.
    void HierarchyChanged() {
        ++_hierarchyVersion;
        ++_transformEpoch;
        ++_layoutVersion;
    }

    IClock& _clock;
    // Before everything else, so it is the last to go.
    std::unique_ptr<EngineContext> _ownedContext;
    EngineContext* _context;
    LocalSlots _locals;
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

    std::unique_ptr<CoroutineScheduler> _coroutines;

    std::vector<EnabledList> _enabled;
    uint64_t _hierarchyVersion = 1;
    /// Moves on with every change to the hierarchy of this world: every pose a Transform keeps
    /// is out of date then (a transform's own change puts out only its subtree's).
    uint64_t _transformEpoch = 1;
    uint64_t _layoutVersion = 1;

    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;

    // Hooks live behind pointers so adding one while another runs cannot move the running one;
    // removals are compacted once no hook is running.
    std::vector<std::unique_ptr<Hook>> _hooks;
    /// The same hooks by phase, each list in the order they were added: a phase runs its own.
    static constexpr size_t FRAME_PHASES = static_cast<size_t>(FramePhase::Render) + 1;
    std::array<std::vector<Hook*>, FRAME_PHASES> _phaseHooks;
    int _nextHookHandle = 1;
    int _runningHooks = 0;
    bool _hooksRemoved = false;
};

/// Destroys at the end of the frame, in the object's own world.
void Destroy(GameObject& object);
void Destroy(Component& component);
void DontDestroyOnLoad(GameObject& object);

} // namespace Engine
