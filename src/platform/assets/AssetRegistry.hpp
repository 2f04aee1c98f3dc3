#pragma once

#include "platform/assets/Asset.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

/// Kinds of data asset by name, so asset files can say `"type": "FloatVariable"`.
class AssetRegistry {
public:
    using Factory = std::function<std::unique_ptr<Asset>()>;

    /// Registers a kind once; registering the same name twice is a programming error.
    static bool Register(std::string name, Factory factory);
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
