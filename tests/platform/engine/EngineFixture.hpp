#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace EngineTest {

/// One frame of the headless backend, in seconds.
constexpr double FRAME = 1.0 / 60.0;

/// Every call the probes received, in order, as "Label:Hook" (e.g. "A:Start").
using CallLog = std::vector<std::string>;

enum class Hook { Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy };

/// A behaviour that records each lifecycle call it receives into a shared log and can run an
/// action inside any hook (after recording the call). The log must outlive the probe.
class Probe : public Engine::Behaviour {
    BUSBAY_COMPONENT(Probe)
public:
    Probe(CallLog& log, std::string label, int order = 0)
        : _log(&log)
        , _label(std::move(label))
        , _order(order) {}

    int ExecutionOrder() const override { return _order; }
    /// Runs `action` each time `hook` is called, after the call is recorded.
    void On(Hook hook, std::function<void()> action) {
        _actions[static_cast<size_t>(hook)] = std::move(action);
    }
    const std::string& Label() const { return _label; }

protected:
    void Awake() override { Record(Hook::Awake, "Awake"); }
    void OnEnable() override { Record(Hook::OnEnable, "OnEnable"); }
    void Start() override { Record(Hook::Start, "Start"); }
    void Update() override { Record(Hook::Update, "Update"); }
    void LateUpdate() override { Record(Hook::LateUpdate, "LateUpdate"); }
    void OnDisable() override { Record(Hook::OnDisable, "OnDisable"); }
    void OnDestroy() override { Record(Hook::OnDestroy, "OnDestroy"); }

private:
    void Record(Hook hook, const char* name) {
        _log->push_back(_label + ":" + name);
        if (auto& action = _actions[static_cast<size_t>(hook)]) {
            action();
        }
    }

    CallLog* _log;
    std::string _label;
    int _order;
    std::array<std::function<void()>, 7> _actions;
};

/// A current world on a virtual clock, a call log, and helpers to build objects and run frames.
/// The world is destroyed (and shut down) before the log.
class EngineFixture : public ::testing::Test {
protected:
    /// Runs `frames` frames of FRAME seconds each.
    void Frames(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(FRAME);
            world.Step();
        }
    }

    Engine::GameObject& Make(std::string name, Engine::GameObject* parent = nullptr) {
        return world.CreateGameObject(std::move(name), parent ? &parent->GetTransform() : nullptr);
    }

    /// Adds a probe labelled with the object's name unless `label` is given.
    Probe& AddProbe(Engine::GameObject& object, int order = 0, std::string label = {}) {
        return object.AddComponent<Probe>(calls, label.empty() ? object.Name() : std::move(label), order);
    }

    /// The calls recorded since the last take.
    CallLog Take() { return std::exchange(calls, {}); }

    CallLog calls;
    Engine::VirtualClock clock;
    Engine::World world{clock};
};

} // namespace EngineTest
