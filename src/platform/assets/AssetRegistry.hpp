#pragma once

#include "platform/assets/Asset.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Kinds of data asset by name, so asset files can say `"type": "FloatVariable"`.
class AssetRegistry {
public:
    using Factory = std::function<std::unique_ptr<Asset>()>;

    /// Registers a kind once. Runs from static initialisers before `main`, so it never throws:
    /// a name registered twice (the first registration stays), an empty name or an empty factory
    /// is kept in RegistrationErrors instead. True when the kind was registered.
    static bool Register(std::string name, Factory factory) noexcept;
    /// One line for each registration that went wrong, in order; the program stops on them
    /// before it starts.
    static std::vector<std::string> RegistrationErrors();
    /// A new, default asset of the kind, or null when the name is unknown.
    static std::unique_ptr<Asset> Create(std::string_view name);
    static bool Has(std::string_view name);
};

} // namespace Engine

/// Inside an asset class: names its kind.
#define BUSBAY_ASSET(Type)                                                                                   \
public:                                                                                                      \
    static constexpr const char* TYPE_NAME = #Type;                                                          \
    const char* TypeName() const override {                                                                  \
        return #Type;                                                                                        \
    }                                                                                                        \
                                                                                                             \
private:

/// At namespace scope in the kind's .cpp: makes the kind loadable from asset files.
#define REGISTER_ASSET(Type)                                                                                 \
    namespace {                                                                                              \
    [[maybe_unused]] const bool busbayAssetRegistered_##Type =                                               \
        ::Engine::AssetRegistry::Register(#Type, [] { return std::make_unique<Type>(); });                   \
    }
