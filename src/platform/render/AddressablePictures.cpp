/*
 * Loads PNG files by name into counted textures and keeps each one until its last holder gives it
 * back. A request passes from LoadPictureAsync to a static coroutine that waits for a later frame,
 * then to LoadNow, which either counts one more hold on a cached texture or finds, decodes and
 * uploads the file. Release and HeldCount work on the same map, so they need the exact reference
 * string the load used.
 */
#include "platform/render/AddressablePictures.hpp"

#include "platform/engine/MessageText.hpp"
#include "platform/engine/Time.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/RenderTexture.hpp"

#include <png.h>
#include <stdexcept>

namespace Engine {

AddressablePictures::AddressablePictures(std::vector<std::filesystem::path> folders)
    : _folders(std::move(folders))
    , _self(std::make_shared<AddressablePictures*>(this)) {}

AddressablePictures::~AddressablePictures() = default;

Task<const RenderTexture*> AddressablePictures::LoadPictureAsync(std::string reference) {
    // The coroutine gets a weak pointer made from _self and not `this`, because the object may be
    // destroyed while the request is still waiting.
    return Load(_self, std::move(reference));
}

Task<const RenderTexture*> AddressablePictures::Load(std::weak_ptr<AddressablePictures*> self,
                                                     std::string reference) {
    // Never within the frame that asked: the caller has set itself up before the answer comes.
    const uint64_t asked = Time::FrameCount();
    do {
        co_await Delay(1);
    } while (Time::FrameCount() == asked);
    // The lock fails once the object is gone, since _self holds the lasting strong pointer; the
    // request then ends in an exception and touches no freed memory.
    auto owner = self.lock();
    if (!owner) {
        throw std::runtime_error("the pictures were closed before " + QuoteInput(reference) + " had loaded");
    }
    co_return (*owner)->LoadNow(reference);
}

const RenderTexture* AddressablePictures::LoadNow(const std::string& reference) {
    // A cached picture costs no file access, but still adds a hold that needs its own Release.
    if (auto it = _loaded.find(reference); it != _loaded.end()) {
        ++it->second.Held;
        return it->second.Texture.get();
    }
    // A reference is a name below the folders, never a way out of them.
    const std::filesystem::path relative(reference + ".png");
    bool plain = !reference.empty() && relative.is_relative();
    for (const auto& part : relative) {
        plain = plain && part != ".." && part != ".";
    }
    if (!plain) {
        throw std::runtime_error("no picture " + QuoteInput(reference) + ": not a picture reference");
    }
    std::filesystem::path file;
    for (const auto& folder : _folders) {
        // With an error code, a missing or unreadable folder counts as not having the picture, and
        // the search goes on to the next one.
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / relative, ec)) {
            file = folder / relative;
            break;
        }
    }
    if (file.empty()) {
        throw std::runtime_error("no picture " + QuoteInput(reference));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        throw std::runtime_error("the picture " + QuoteInput(reference) + " can't be read: " + image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    PixelBuffer pixels(width, height);
    // A row stride of 0 tells libpng to pack the rows tightly, so the buffer must hold width ×
    // height × 4 bytes.
    if (!png_image_finish_read(&image, nullptr, pixels.Pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error("the picture " + QuoteInput(reference) + " can't be read: " + message);
    }
    auto texture = std::make_unique<RenderTexture>(width, height, 0);
    if (texture->Create()) {
        Graphics::Upload(*texture, pixels);
    }
    // The entry is made after the steps that throw for a bad file, so a failed load leaves nothing
    // in the map and the same reference can be tried again.
    Entry& entry = _loaded[reference];
    entry.Texture = std::move(texture);
    entry.Held = 1;
    return entry.Texture.get();
}

void AddressablePictures::Release(const std::string& reference) {
    auto it = _loaded.find(reference);
    if (it == _loaded.end()) {
        throw std::invalid_argument("no loaded picture " + QuoteInput(reference) + " to release");
    }
    // Two loads make Held 2; the first release leaves 1, the second reaches 0 and erases the
    // entry, which destroys the texture and ends the pointers handed out for it.
    if (--it->second.Held <= 0) {
        _loaded.erase(it);
    }
}

int AddressablePictures::HeldCount(const std::string& reference) const {
    auto it = _loaded.find(reference);
    return it == _loaded.end() ? 0 : it->second.Held;
}

} // namespace Engine
