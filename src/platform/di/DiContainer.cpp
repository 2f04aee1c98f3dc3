/*
 * Keeps objects and services bound under a type with an optional identifier, and takes the
 * services through their life. AddBinding stores an object that is ready, while AddService stores
 * a creation function and empty bindings that PublishService fills in later. Start creates the
 * services and then runs the initializers, Tick runs the tickables, and Dispose ends it, with
 * _state guarding the order. Find looks things up in the same binding map and says in its
 * exception why a lookup failed.
 */
#include "platform/di/DiContainer.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/TypeName.hpp"

#include <exception>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

std::string Describe(std::type_index type, const std::optional<Identifier>& id) {
    return TypeName(type) + (id ? " with identifier " + id->Name() : std::string(" with no identifier"));
}

} // namespace

// The type's hash is shifted into the identifier's before the two are combined, so the result is
// not a bare XOR of both. A key without an identifier counts as 0 there.
std::size_t DiContainer::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t seed = std::hash<std::type_index>{}(key.Type);
    std::size_t id = key.Id ? std::hash<Identifier>{}(*key.Id) : 0;
    return seed ^ (id + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

DiContainer::DiContainer() = default;

DiContainer::~DiContainer() {
    // An exception leaving a destructor would end the process, so a failed disposal is logged and
    // the teardown below still runs.
    try {
        Dispose();
    } catch (const std::exception& e) {
        Log::Error(std::string("A service failed to dispose while its container was destroyed: ") + e.what());
    }
    // Later services may hold on to earlier ones and to the values, so they go first, newest first.
    while (!_services.empty()) {
        // Popped one by one, because clearing a standard container does not promise to destroy the
        // newest element first.
        _services.pop_back();
    }
    while (!_values.empty()) {
        _values.pop_back();
    }
}

void DiContainer::Install(IInstaller& installer) {
    installer.InstallBindings(*this);
}

// Works once: a container that was started or disposed is refused. If a creation throws, the state
// stays Starting, so Start can't be tried again.
void DiContainer::Start() {
    if (_state != State::NotStarted) {
        throw std::logic_error("DiContainer::Start called on a container that has already started");
    }
    _state = State::Starting;
    // The list can't grow during this loop, as AddService refuses new services from Starting on.
    for (std::size_t i = 0; i < _services.size(); ++i) {
        _services[i].Create(*this, i);
    }
    _state = State::Started;
    // A separate pass, so that every creation has finished before the first Initialize runs.
    for (IInitializable* service : _initializables) {
        service->Initialize();
    }
}

void DiContainer::Tick() {
    for (ITickable* service : _tickables) {
        service->Tick();
    }
}

void DiContainer::Dispose() {
    if (_state == State::Disposed) {
        return;
    }
    // Set before any service is called, so a Dispose made from within a service, or later by the
    // destructor, returns at once.
    _state = State::Disposed;
    // A disposed service is never ticked again.
    _tickables.clear();
    for (IDisposable* service : _disposables) {
        service->Dispose();
    }
}

void DiContainer::AddBinding(std::type_index type, std::optional<Identifier> id, Binding binding,
                             bool logged) {
    // `id` is moved into the key here, so the message and the log record below read it from `key`.
    Key key{type, std::move(id)};
    // Checked before logging, so a refused duplicate leaves no record.
    if (_bindings.contains(key)) {
        throw std::logic_error(Describe(key.Type, key.Id) + " is already bound");
    }
    if (logged) {
        _log.push_back(BindingRecord{type, key.Id, BindingKind::Instance, {}, binding.Object});
    }
    _bindings.emplace(std::move(key), binding);
}

void DiContainer::AddService(std::type_index type, CreateFunction create,
                             std::initializer_list<std::type_index> interfaces) {
    if (_state != State::NotStarted) {
        throw std::logic_error("Service " + TypeName(type) +
                               " is bound after the container has started; bind services before Start");
    }
    std::vector<std::type_index> keys{type};
    keys.insert(keys.end(), interfaces.begin(), interfaces.end());
    // All the keys are checked before any is added, so a refused service leaves no binding behind.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (keys[j] == keys[i]) {
                throw std::logic_error("Service " + TypeName(type) + " lists " + TypeName(keys[i]) +
                                       " twice");
            }
        }
        if (_bindings.contains(Key{keys[i], std::nullopt})) {
            throw std::logic_error(Describe(keys[i], std::nullopt) + " is already bound");
        }
    }
    // Room is made before the bindings are added, so the push_back that follows them needs no
    // reallocation.
    _services.reserve(_services.size() + 1);
    _log.push_back(BindingRecord{type, std::nullopt, BindingKind::Service, {interfaces}, nullptr});
    for (std::type_index key : keys) {
        // The size is the index the new service is about to take, 2 for the third one, so the
        // push_back has to come after this loop. The null object marks the service as not created
        // yet.
        _bindings.emplace(Key{key, std::nullopt}, Binding{nullptr, false, _services.size()});
    }
    _services.push_back(Service{type, create});
}

void DiContainer::PublishService(std::type_index type, void* object) {
    // Each key holds its own pointer, since an interface may lie at another address inside the
    // service than the service itself. A type that was not bound makes `at` throw.
    _bindings.at(Key{type, std::nullopt}).Object = object;
    for (BindingRecord& record : _log) {
        // A service is logged once, under its own type, so publishing one of its interfaces
        // changes no record.
        if (record.Kind == BindingKind::Service && record.Type == type) {
            record.Object = object;
        }
    }
}

// `required` decides just what a missing binding does: null or a ResolutionError. A service that
// is bound but not created yet throws either way.
void* DiContainer::Find(std::type_index type, const Identifier* id, bool mutableAccess, bool required) const {
    std::optional<Identifier> identifier;
    if (id) {
        identifier = *id;
    }
    auto found = _bindings.find(Key{type, identifier});
    if (found == _bindings.end()) {
        if (!required) {
            return nullptr;
        }
        // Name what is bound under the same type: the usual mistake is the wrong identifier.
        std::string message = "No binding for " + Describe(type, identifier);
        std::string others;
        for (const auto& [key, binding] : _bindings) {
            if (key.Type == type) {
                others +=
                    (others.empty() ? "" : ", ") + (key.Id ? key.Id->Name() : std::string("no identifier"));
            }
        }
        if (!others.empty()) {
            message += " (" + TypeName(type) + " is bound with: " + others + ")";
        }
        throw ResolutionError(message);
    }
    const Binding& binding = found->second;
    // With no object yet, the binding belongs to a service, and its index leads to the name for
    // the message. During Start this is what a service meets when it asks for one bound after it.
    if (!binding.Object) {
        const std::string subject =
            Describe(type, identifier) + " is the service " + TypeName(_services[binding.Service].Type);
        if (_state == State::NotStarted) {
            throw ResolutionError(subject + ", and the container has not started");
        }
        throw ResolutionError(subject + ", which is not created yet: services are created in binding order");
    }
    if (mutableAccess && binding.ReadOnly) {
        throw std::logic_error(Describe(type, identifier) + " is bound read-only; resolve it as const " +
                               TypeName(type));
    }
    return binding.Object;
}

} // namespace Engine
