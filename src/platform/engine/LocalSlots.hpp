#pragma once

#include <memory>
#include <vector>

namespace Engine {

/// State that a folder above the engine keeps per engine context or per world, one object per
/// type (the input a frame reads, the interface's registry, a scratch buffer): made on first use
/// with its constructor without arguments, destroyed with its owner, the newest first. So no such
/// state is process-wide, and two worlds in one process never see each other's. A lookup walks a
/// handful of slots; a value's address stays the same for its owner's life. Main thread only.
class LocalSlots {
public:
    LocalSlots() = default;
    ~LocalSlots() {
        while (!_slots.empty()) {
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
        _slots.push_back({&Key<T>::Id, std::move(value)});
        return made;
    }

    /// The `T` of this owner, or null when none has been made.
    template <class T>
    T* Find() const {
        for (const Slot& slot : _slots) {
            if (slot.Key == &Key<T>::Id) {
                return &static_cast<Holder<T>*>(slot.Value.get())->Value;
            }
        }
        return nullptr;
    }

private:
    template <class T>
    struct Key {
        static constexpr char Id = 0;
    };
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        T Value{};
    };
    struct Slot {
        const void* Key;
        std::unique_ptr<HolderBase> Value;
    };
    std::vector<Slot> _slots;
};

} // namespace Engine
