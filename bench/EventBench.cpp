#include "core/Event.hpp"
#include "core/FloatVariable.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A listener as the game's components have them: a member handler that does a little work.
struct Listener {
    int Calls = 0;
    float Last = 0.0f;
    void OnEvent() { benchmark::DoNotOptimize(++Calls); }
    void OnValueChanged(float newValue) { benchmark::DoNotOptimize(Last = newValue); }
};

// Raising a hub-style event (no argument) with state.range(0) listeners.
void RaiseHubEvent(benchmark::State& state) {
    Core::Event<> event;
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    for (Listener& listener : listeners) {
        event.Subscribe(&listener, &Listener::OnEvent);
    }
    for (auto _ : state) {
        event.Raise();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RaiseHubEvent)->Arg(1)->Arg(8);

// A component's creation and destruction: one subscribe and one unsubscribe, next to 8 others.
void SubscribeAndUnsubscribe(benchmark::State& state) {
    Core::Event<bool> event;
    std::vector<Listener> others(8);
    struct Flag {
        void OnFlag(bool) {}
    } owner;
    for (Listener& other : others) {
        event.SubscribeCallable(&other, 0, [](bool) {});
    }
    for (auto _ : state) {
        event.Subscribe(&owner, &Flag::OnFlag);
        event.Unsubscribe(&owner, &Flag::OnFlag);
    }
}
BENCHMARK(SubscribeAndUnsubscribe);

// Writing a watched variable, as the level controller does with the play time every frame.
void WriteFloatVariable(benchmark::State& state) {
    Variables::FloatVariable variable;
    std::vector<Listener> listeners(4);
    for (Listener& listener : listeners) {
        variable.ValueChanged.Subscribe(&listener, &Listener::OnValueChanged);
    }
    float time = 0.0f;
    for (auto _ : state) {
        variable.SetValue(time += 0.016f);
    }
}
BENCHMARK(WriteFloatVariable);

} // namespace
