#pragma once

#include "core/ServiceBase.hpp"
#include "platform/engine/Task.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/IDataSaveKey.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Services::DataSaving {

using ValuePtr = std::shared_ptr<SerializedValueTypes::SerializedValueBase>;

/// An absent argument (a missing key, key and IV texts that are not there).
class ArgumentNullError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The save store: the player's progress as a flat list of typed values addressed by
/// (key type, key value), held in memory once the service has started. Every write replaces
/// the value and hands the complete document to the backend at once, before it returns, or,
/// inside an Engine::PreferenceStore::Batch, once at the batch's end for all of the batch's
/// writes; reading never touches the backend. A start-up service on the services object; the backend
/// subclass (plain or encrypted) decides how the document is persisted. Main thread only.
class DataSaver : public Core::ServiceBase {
public:
    /// True from the end of a successful start-up until disposal.
    static bool IsReady() { return _isReady; }

    /// Stores `value` under the key's address and writes the document. Throws
    /// ArgumentNullError "Key can't be null!" for a null key, then the errors of Validate.
    static void SetValueCustomKey(const IDataSaveKey* key, ValuePtr value);
    /// The value under the key's address, or null.
    static ValuePtr GetValueCustomKey(const IDataSaveKey* key);

    /// Stores under (the enumeration's name, the member's name); the enumeration provides them
    /// through `SaveKeyTypeName(E)` and `SaveKeyMemberName(E)` found next to it.
    template <class E>
    requires std::is_enum_v<E>
    static void SetValue(E key, ValuePtr value) {
        Validate();
        Store(SaveKeyTypeName(key), SaveKeyMemberName(key), std::move(value));
    }
    template <class E>
    requires std::is_enum_v<E>
    static ValuePtr GetValue(E key) {
        Validate();
        return _instance->_data.Get(SaveKeyTypeName(key), SaveKeyMemberName(key));
    }

    /// Completes once the store is ready (checked every 100 ms of real time), or when the
    /// application stops running. Complete at once when the store is already ready.
    static Engine::Task<> WaitForInitialization();
    /// Runs `action` once the store is ready: at once when it already is, else within about
    /// 100 ms of its start-up; never when the application stops first. A failure of `action`
    /// goes to the log, not to the caller.
    static void ExecuteOnInit(std::function<void()> action);

    bool IsServiceInitialized() const override { return _isServiceInitialized; }
    void InitializeService() override;
    void DisposeService() override;

    /// The records in memory (for tools and tests).
    const DataSaverData& Data() const { return _data; }

protected:
    /// The readiness check of the four value operations.
    static void Validate();

    void Awake() override;

    /// Prepares the backend; called once at start-up right before LoadData.
    virtual void Init() {}
    /// The stored document as a store; an empty store when nothing usable is stored. Never fails.
    virtual DataSaverData LoadData() = 0;
    /// Persists the whole document.
    virtual void SaveData(const DataSaverData& data) = 0;
    /// Erases the persisted document. The game never calls it.
    virtual void ClearData() = 0;

    void SetServiceInitialized(bool initialized) override { _isServiceInitialized = initialized; }

private:
    static void Store(const std::string& keyType, const std::string& keyValue, ValuePtr value);
    static Engine::Task<> RunWhenReady(std::function<void()> action);
    static bool LiveAndInitialized();

    static inline Engine::Ref<DataSaver> _instance;
    /// The last store component created, started or not: asking a store that exists but has
    /// not started yet is told to wait, not that there is no store.
    static inline Engine::Ref<DataSaver> _created;
    static inline bool _isReady = false;
    bool _isServiceInitialized = false;
    DataSaverData _data;
};

} // namespace Services::DataSaving
