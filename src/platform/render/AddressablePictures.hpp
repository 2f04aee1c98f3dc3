#pragma once

#include "platform/engine/Task.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class RenderTexture;

/// Pictures loaded on demand by asset reference ("pictures/app-tram-tracks"): the PNG file of
/// that name (`<reference>.png`) in the first of the folders that has it — the game's assets,
/// then the folder the build draws its pictures into. A load completes on a later frame than
/// the one it was asked in, with the picture uploaded to the render device, or fails with the
/// reason (no such picture, an unreadable file). Each load counts once; `Release` gives one
/// back, and the picture is freed when none is left. One per run; main thread only.
class AddressablePictures {
public:
    explicit AddressablePictures(std::vector<std::filesystem::path> folders);
    ~AddressablePictures();
    AddressablePictures(const AddressablePictures&) = delete;
    AddressablePictures& operator=(const AddressablePictures&) = delete;

    /// The picture, on a later frame; the task fails with std::runtime_error naming the reason.
    /// The picture stays valid until its last load is released (or this object is gone).
    Task<const RenderTexture*> LoadPictureAsync(std::string reference);
    /// Gives back one load of `reference`; throws std::invalid_argument when none is held.
    void Release(const std::string& reference);
    /// Loads held of `reference`.
    int HeldCount(const std::string& reference) const;

private:
    struct Entry {
        std::unique_ptr<RenderTexture> Texture;
        int Held = 0;
    };
    static Task<const RenderTexture*> Load(std::weak_ptr<AddressablePictures*> self, std::string reference);
    const RenderTexture* LoadNow(const std::string& reference);

    std::vector<std::filesystem::path> _folders;
    std::map<std::string, Entry> _loaded;
    std::shared_ptr<AddressablePictures*> _self;
};

} // namespace Engine
