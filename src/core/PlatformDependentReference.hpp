#pragma once

#include "platform/assets/JsonFields.hpp"

namespace Utilities {

/// One value for each platform the game is built for. The entry used is fixed when the program
/// is built: Android builds use `Android`, Apple desktop builds `Mac`, iOS builds `IOS`, and
/// every other desktop build, Linux included, uses `Windows`, the desktop entry.
template <class T>
struct PlatformDependentReference {
    T Android{};
    T Mac{};
    T IOS{};
    T Windows{};
    T UWP{};

    const T& GetPrefab() const {
#if defined(__ANDROID__)
        return Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
        return IOS;
#elif defined(__APPLE__)
        return Mac;
#else
        return Windows;
#endif
    }

    /// The authored name of the entry GetPrefab returns, for messages.
    static constexpr const char* EntryName() {
#if defined(__ANDROID__)
        return "Android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
        return "IOS";
#elif defined(__APPLE__)
        return "Mac";
#else
        return "Windows";
#endif
    }
};

} // namespace Utilities

namespace Engine {

/// Authored as `{"Android": …, "Mac": …, "IOS": …, "Windows": …, "UWP": …}`; absent entries
/// keep their empty value.
template <class T>
struct FieldCodec<Utilities::PlatformDependentReference<T>> {
    static void Decode(const JsonFields& at, Utilities::PlatformDependentReference<T>& out) {
        at.ExpectObject();
        at.Read("Android", out.Android);
        at.Read("Mac", out.Mac);
        at.Read("IOS", out.IOS);
        at.Read("Windows", out.Windows);
        at.Read("UWP", out.UWP);
    }
};

} // namespace Engine
