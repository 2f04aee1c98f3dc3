#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

/// State that a folder above the engine keeps per engine context or per world, one object per
/// type (the input a frame reads, the interface's registry, a scratch buffer): made on first use
/// with its constructor without arguments, destroyed with its owner, the newest first. So no such
/// state is process-wide, and two worlds in one process never see each other's. A lookup walks a
/// A lookup is one index into a table by type; a value's address stays the same for its owner's
/// life. Main thread only.
class LocalSlots {
public:
    LocalSlots() = default;
    ~LocalSlots() {
        while (!_slots.empty()) {
            // Gone from the lookups before it goes, as if it had never been made.
            _byType[_slots.back().Index] = nullptr;
            _slots.pop_back();
        }
    }
    LocalSlots(const LocalSlots&) = delete;
    LocalSlots& operator=(const LocalSlots&) = delete;

    /// The `T` of this owner, made now if there is none yet.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) {
            return *found;
        }
        auto value = std::make_unique<Holder<T>>();
        T& made = value->Value;
        const std::size_t index = TypeIndex<T>();
        _slots.push_back({index, std::move(value)});
        if (_byType.size() <= index) {
            _byType.resize(index + 1, nullptr);
        }
        _byType[index] = &made;
        return made;
    }

    /// The `T` of this owner, or null when none has been made.
    template <class T>
    T* Find() const {
        const std::size_t index = TypeIndex<T>();
        return index < _byType.size() ? static_cast<T*>(_byType[index]) : nullptr;
    }

private:
    /// Each type kept in slots gets the next number, the first time any owner asks for it.
    static std::size_t NextTypeIndex() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t TypeIndex() {
        static const std::size_t index = NextTypeIndex();
        return index;
    }
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        T Value{};
    };
    struct Slot {
        std::size_t Index;
        std::unique_ptr<HolderBase> Value;
    };
    /// In the order they were made, which is the reverse of the order they go.
    std::vector<Slot> _slots;
    /// Each kept value by its type's number; null where this owner has none.
    std::vector<void*> _byType;
};

} // namespace Engine
