/*
 * Keeps saved values in memory under a pair of key texts and has them written out after each
 * change. One instance at a time is active: InitializeService registers it and loads its data,
 * DisposeService withdraws it. Setting and getting go through Validate, which throws until loading
 * is done; code that may run earlier can wait with WaitForInitialization or pass an action to
 * ExecuteOnInit.
 */
#include "progress/saving/DataSaver.hpp"

#include "platform/engine/Application.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/prefs/PreferenceStore.hpp"

namespace Services::DataSaving {
namespace {

std::string SceneName(const Engine::GameObject& object) {
    return object.GetScene() ? object.GetScene()->Name() : std::string();
}

} // namespace

void DataSaver::Awake() {
    // Recorded before initialization, so Validate can tell a DataSaver that isn't ready yet from
    // one that was never there.
    _created = Engine::Ref<DataSaver>(this);
}

void DataSaver::Validate() {
    DataSaver* instance = _instance.Get();
    if (!instance && !_created) {
        throw std::runtime_error(
            "No DataSaver existing! Please ensure to have DataSaver prefab on Init scene!");
    }
    if (!instance || !instance->IsServiceInitialized()) {
        throw std::runtime_error("DataSaver is not initialized yet! Please, use await function "
                                 "WaitForInitialization\nOR use method "
                                 "ExecuteOnInit");
    }
}

void DataSaver::SetValueCustomKey(const IDataSaveKey* key, ValuePtr value) {
    if (!key) {
        throw ArgumentNullError("Key can't be null!");
    }
    Validate();
    // Store uses _instance without a check of its own, so Validate has to come first.
    Store(key->GetDataSaveID(), key->GetDataSaveKey(), std::move(value));
}

ValuePtr DataSaver::GetValueCustomKey(const IDataSaveKey* key) {
    if (!key) {
        throw ArgumentNullError("Key can't be null!");
    }
    Validate();
    return _instance->_data.Get(key->GetDataSaveID(), key->GetDataSaveKey());
}

void DataSaver::Store(const std::string& keyType, const std::string& keyValue, ValuePtr value) {
    DataSaver& instance = *_instance;
    // Memory is updated before any saving, so a read sees the new value even while the write is
    // still waiting.
    instance._data.Set(keyType, keyValue, std::move(value));
    Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current();
    if (!prefs) {
        instance.SaveData(instance._data);
        return;
    }
    // Inside a batch of preference writes (a win) the document is made and encrypted once, at
    // its end, however many records changed; otherwise at once.
    prefs->SaveBeforeWrite(&instance, [saver = Engine::Ref<DataSaver>(instance)] {
        // The saver is looked up again when the callback runs, as it may be gone by then. It saves
        // _data as it stands at that moment, including values stored after the callback was
        // registered.
        if (DataSaver* live = saver.Get()) {
            live->SaveData(live->_data);
        }
    });
}

void DataSaver::InitializeService() {
    if (DataSaver* active = _instance.Get()) {
        throw std::runtime_error(
            "Trying to initialize second instance of DataSaver!\n Already active: " +
            active->GetGameObject().Name() + " on scene " + SceneName(active->GetGameObject()) +
            "\n Trying to init: " + GetGameObject().Name() + " on scene " + SceneName(GetGameObject()));
    }
    // Registered before loading but marked initialized only after it, so Validate refuses access
    // while _data isn't loaded yet.
    _instance = Engine::Ref<DataSaver>(this);
    Init();
    _data = LoadData();
    SetServiceInitialized(true);
    _isReady = true;
}

void DataSaver::DisposeService() {
    SetServiceInitialized(false);
    // Only the active instance clears the registration; disposing of another one leaves it in
    // place.
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    _isReady = false;
}

bool DataSaver::LiveAndInitialized() {
    DataSaver* instance = _instance.Get();
    return instance && instance->IsServiceInitialized();
}

Engine::Task<> DataSaver::WaitForInitialization() {
    while (!LiveAndInitialized()) {
        co_await Engine::Delay(100);
        // The wait also ends when the application stops playing, so returning from here doesn't
        // prove that the service is ready.
        if (!Engine::Application::IsPlaying()) {
            co_return;
        }
    }
}

Engine::Task<> DataSaver::RunWhenReady(std::function<void()> action) {
    while (!LiveAndInitialized()) {
        co_await Engine::Delay(100);
        if (!Engine::Application::IsPlaying()) {
            co_return;
        }
    }
    // Reached only once the service is ready; if play stops first, the action is dropped. Calling
    // an empty std::function would throw, hence the check.
    if (action) {
        action();
    }
}

void DataSaver::ExecuteOnInit(std::function<void()> action) {
    // The task lives on its own; a failure inside it is logged, never thrown here.
    [[maybe_unused]] auto task = RunWhenReady(std::move(action));
}

} // namespace Services::DataSaving
