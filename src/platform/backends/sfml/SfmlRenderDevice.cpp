#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include "platform/backends/sfml/SfmlDrawList.hpp"
#include "platform/backends/sfml/SfmlDrawView.hpp"
#include "platform/backends/sfml/SfmlInterfaceFold.hpp"
#include "platform/backends/sfml/SfmlInterfaceLayer.hpp"

#include "platform/engine/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Shader.hpp"
#include "platform/render/ViewPose.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace Engine::Sfml {
namespace {

static_assert(sizeof(Pixel) == 4, "pixels are handed to SFML as packed RGBA bytes");

sf::Color ToSfml(Color color) {
    const Pixel p = Pixel::FromColor(color);
    return {p.r, p.g, p.b, p.a};
}

/// The uniform names a GLSL source declares (`uniform vec2 a, b;` gives a and b).
std::set<std::string> DeclaredUniforms(const std::string& source) {
    static const std::regex declaration(R"(uniform\s+\w+\s+([^;]+);)");
    static const std::regex name(R"([A-Za-z_]\w*)");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration);
         it != std::sregex_iterator(); ++it) {
        std::stringstream list((*it)[1].str());
        for (std::string item; std::getline(list, item, ',');) {
            std::smatch found;
            if (std::regex_search(item, found, name)) {
                names.insert(found.str());
            }
        }
    }
    return names;
}

/// Captures what SFML writes to its error stream while alive (a compiler log), then restores it.
class SfmlErrorCapture {
public:
    SfmlErrorCapture()
        : _previous(sf::err().rdbuf(_text.rdbuf())) {}
    SfmlErrorCapture(const SfmlErrorCapture&) = delete;
    SfmlErrorCapture& operator=(const SfmlErrorCapture&) = delete;
    ~SfmlErrorCapture() { sf::err().rdbuf(_previous); }
    std::string Text() const { return _text.str(); }

private:
    std::ostringstream _text;
    std::streambuf* _previous;
};

struct Program {
    std::unique_ptr<sf::Shader> Compiled;
    std::set<std::string> Uniforms;
};

} // namespace

struct SfmlRenderDevice::Impl {
    /// A device image. Its target is made the first time something draws into the image or
    /// reads it: the driver takes and clears the whole image's memory then, so an image only
    /// ever shown straight from what waits for it (the window's world) costs none.
    struct Image {
        std::unique_ptr<sf::RenderTexture> Target;
        sf::Vector2u Size;
        unsigned DepthBits = 0;
    };
    std::map<DeviceImageId, Image> Images;
    /// By shader id and pass index; a null program is a pass that failed (drawn as a copy).
    std::map<std::pair<uint64_t, int>, std::unique_ptr<Program>> Programs;
    DeviceImageId NextId = 1;
    std::unique_ptr<ListPainter> Painter;
    /// The interface laid over an image when it is shown (see DrawInterface).
    DeviceImageId InterfaceImage = NO_DEVICE_IMAGE;
    DrawList Interface;
    /// The shades the interface begins with, drawn with the world when it goes straight into the
    /// window (see ShadeFold), and the interface after them, kept drawn while it stays the same
    /// (see InterfaceLayer).
    ShadeFold Fold;
    DrawList Rest;
    DrawList NextRest;
    InterfaceLayer Kept;
    /// The image whose interface's shades the window's world was just drawn with.
    DeviceImageId FoldedInto = NO_DEVICE_IMAGE;
    bool ShadersAvailable = false;
    bool NoShadersLogged = false;
    /// What waits to be drawn into an image: a clear, and over it a canvas, or an untextured
    /// picture, or nothing. Its pixels are only touched once something needs them, so an image
    /// shown straight from here (the window's world) is never drawn, and its memory is never
    /// written; a picture drawn once and shown later (a bus's preview) takes its memory when
    /// it is first shown.
    struct Waiting {
        bool Pending = false;
        sf::Color Background;
        bool HasCanvas = false;
        DrawList Canvas;
        ViewPose Pose;
        bool HasPicture = false;
        DrawList Picture;
    };
    /// By image; an entry stays (not pending) so its canvas keeps its memory for the next frame.
    std::map<DeviceImageId, Waiting> Later;

    bool Has(DeviceImageId image) const { return Images.count(image) != 0; }

    /// The image's size; 0 x 0 for an unknown id.
    sf::Vector2u SizeOf(DeviceImageId image) const {
        auto it = Images.find(image);
        return it == Images.end() ? sf::Vector2u() : it->second.Size;
    }

    /// The image's target, made now if it has not been; null for an unknown id, or when the
    /// driver can't make it (logged once, the image then stays empty).
    sf::RenderTexture* Find(DeviceImageId image) {
        auto it = Images.find(image);
        if (it == Images.end()) {
            return nullptr;
        }
        Image& entry = it->second;
        if (!entry.Target) {
            auto target = std::make_unique<sf::RenderTexture>();
            sf::ContextSettings settings;
            settings.depthBits = entry.DepthBits;
            if (!target->create(entry.Size.x, entry.Size.y, settings)) {
                Log::Error("SfmlRenderDevice: the driver could not make an image of " +
                           std::to_string(entry.Size.x) + " x " + std::to_string(entry.Size.y) +
                           " pixels; it stays empty");
                Images.erase(it);
                return nullptr;
            }
            target->setSmooth(true);
            entry.Target = std::move(target);
        }
        return entry.Target.get();
    }

    Waiting* WaitingFor(DeviceImageId image) {
        auto it = Later.find(image);
        return it != Later.end() && it->second.Pending ? &it->second : nullptr;
    }

    /// Draws what waits for `image`, if anything does.
    void Settle(DeviceImageId image) {
        Waiting* waiting = WaitingFor(image);
        if (!waiting) {
            return;
        }
        waiting->Pending = false;
        if (sf::RenderTexture* target = Find(image)) {
            if (waiting->HasCanvas) {
                DrawCanvasOnto(*target, waiting->Canvas, waiting->Pose, waiting->Background);
            } else {
                target->clear(waiting->Background);
            }
            if (waiting->HasPicture) {
                PainterOf().Draw(*target, waiting->Picture, {target->getSize().x, target->getSize().y});
            }
            target->display();
        }
    }

    /// Forgets what was drawn into `image`: it is about to be replaced.
    void Forget(DeviceImageId image) {
        if (image == InterfaceImage) {
            InterfaceImage = NO_DEVICE_IMAGE;
        }
        if (Waiting* waiting = WaitingFor(image)) {
            waiting->Pending = false;
        }
    }

    /// `image` cleared to `color`, once its pixels are needed.
    void ClearLater(DeviceImageId image, sf::Color color) {
        Forget(image);
        Waiting& waiting = Later[image];
        waiting.Pending = true;
        waiting.Background = color;
        waiting.HasCanvas = false;
        waiting.HasPicture = false;
    }

    /// The image's target for reading its pixels: whatever waits is drawn first.
    sf::RenderTexture* Readable(DeviceImageId image) {
        Settle(image);
        return Find(image);
    }

    /// The image's target for drawing into: whatever waits is drawn first, and its kept
    /// interface no longer belongs to its pixels.
    sf::RenderTexture* Writable(DeviceImageId image) {
        Settle(image);
        if (image == InterfaceImage) {
            InterfaceImage = NO_DEVICE_IMAGE;
        }
        return Find(image);
    }

    ListPainter& PainterOf() {
        if (!Painter) {
            Painter = std::make_unique<ListPainter>([this](DeviceImageId id) -> const sf::Texture* {
                const sf::RenderTexture* picture = Readable(id);
                return picture ? &picture->getTexture() : nullptr;
            });
        }
        return *Painter;
    }

    const Program* ProgramFor(const Shader& shader, int pass) {
        const auto key = std::make_pair(shader.Id(), pass);
        if (auto it = Programs.find(key); it != Programs.end()) {
            return it->second.get();
        }
        const ShaderPass& source = shader.Pass(pass);
        const std::string where = "pass \"" + source.Name + "\" of shader \"" + shader.Name() + "\"" +
                                  (source.File.empty() ? "" : " (" + source.File + ")");
        auto program = std::make_unique<Program>();
        program->Compiled = std::make_unique<sf::Shader>();
        bool compiled = false;
        std::string log;
        {
            SfmlErrorCapture capture;
            compiled = program->Compiled->loadFromMemory(source.FragmentSource, sf::Shader::Fragment);
            log = capture.Text();
        }
        if (!compiled) {
            Log::Error("SfmlRenderDevice: " + where + " does not compile; it is drawn as a plain copy. " +
                       log);
            program.reset();
        } else {
            program->Uniforms = DeclaredUniforms(source.FragmentSource);
        }
        return (Programs[key] = std::move(program)).get();
    }
};

bool SfmlRenderDevice::IsDisplayAvailable(std::string* reason) {
    // Asked before the first GL context exists, so the driver sees it when it starts: Mesa's
    // software renderer starts a drawing thread per core, and for pictures this size their
    // hand-offs cost more than they save. The window chooses again for its own size before it
    // opens.
    ChooseDrawingThreads(1280, 720);
    auto fail = [reason](std::string why) {
        if (reason) {
            *reason = std::move(why);
        }
        return false;
    };
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return fail("DISPLAY is not set");
    }
    // Asked of Xlib itself, loaded by name, so the engine needs no link to it: SFML would abort
    // the process on the same failure.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!xlib) {
        return fail("libX11.so.6 can't be loaded");
    }
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    if (!open || !close) {
        return fail("libX11.so.6 has no XOpenDisplay");
    }
    void* connection = open(display);
    if (!connection) {
        return fail(std::string("the X display \"") + display + "\" can't be opened");
    }
    // The first connection that works is kept for the run. An X server resets when its last
    // client leaves (Xvfb under xvfb-run does), and SFML drops its own connection whenever its
    // last GPU object goes; a connection opened during the reset fails, and SFML then ends the
    // process. One client that never leaves keeps the server from resetting.
    static void* kept = nullptr;
    if (!kept) {
        kept = connection;
    } else {
        close(connection);
    }
    // Xlib stays loaded too: SFML links it anyway, and unloading it could drop handlers it set.
    return true;
}

int SfmlRenderDevice::DrawingThreadsFor(int width, int height, unsigned cores) {
    constexpr double PIXELS_PER_THREAD = 600000.0;
    constexpr unsigned MOST = 6;
    double pixels = static_cast<double>(std::max(width, 1)) * static_cast<double>(std::max(height, 1));
    unsigned wanted = static_cast<unsigned>(std::ceil(pixels / PIXELS_PER_THREAD));
    return static_cast<int>(std::clamp(wanted, 1u, std::max(1u, std::min(cores, MOST))));
}

void SfmlRenderDevice::ChooseDrawingThreads(int width, int height) {
    // Only that driver reads it; a setting of the player's own wins.
    static const bool playersOwn = std::getenv("LP_NUM_THREADS") != nullptr;
    if (playersOwn) {
        return;
    }
    int threads = DrawingThreadsFor(width, height, std::thread::hardware_concurrency());
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

SfmlRenderDevice::SfmlRenderDevice() {
    std::string reason;
    if (!IsDisplayAvailable(&reason)) {
        throw std::runtime_error("no display found: " + reason);
    }
    _impl = std::make_unique<Impl>();
    _impl->ShadersAvailable = sf::Shader::isAvailable();
}

SfmlRenderDevice::~SfmlRenderDevice() = default;

DeviceImageId SfmlRenderDevice::CreateImage(int width, int height, int depthBits) {
    if (width < 1 || height < 1) {
        return NO_DEVICE_IMAGE;
    }
    // Larger than the driver's textures can be: refused now, as making it would be.
    const unsigned most = sf::Texture::getMaximumSize();
    if (static_cast<unsigned>(width) > most || static_cast<unsigned>(height) > most) {
        return NO_DEVICE_IMAGE;
    }
    Impl::Image entry;
    entry.Size = {static_cast<unsigned int>(width), static_cast<unsigned int>(height)};
    entry.DepthBits = static_cast<unsigned int>(depthBits > 0 ? depthBits : 0);
    const DeviceImageId id = _impl->NextId++;
    _impl->Images.emplace(id, std::move(entry));
    _impl->ClearLater(id, sf::Color::Transparent);
    return id;
}

void SfmlRenderDevice::ReleaseImage(DeviceImageId image) {
    _impl->Forget(image);
    _impl->Later.erase(image);
    _impl->Images.erase(image);
}

void SfmlRenderDevice::Clear(DeviceImageId image, Color color) {
    if (_impl->Has(image)) {
        _impl->ClearLater(image, ToSfml(color));
    }
}

void SfmlRenderDevice::DrawCanvasLater(DeviceImageId image, const DrawList& canvas, const ViewPose& pose) {
    Impl& d = *_impl;
    Impl::Waiting* waiting = d.WaitingFor(image);
    if (!waiting || waiting->HasCanvas || waiting->HasPicture) {
        if (sf::RenderTexture* target = d.Writable(image)) {
            DrawCanvas(*target, canvas, pose);
        }
        return;
    }
    if (image == d.InterfaceImage) {
        d.InterfaceImage = NO_DEVICE_IMAGE;
    }
    waiting->HasCanvas = true;
    waiting->Canvas.CopyFrom(canvas);
    waiting->Pose = pose;
}

bool SfmlRenderDevice::DrawWaitingOnto(DeviceImageId image, sf::RenderTarget& target) {
    Impl& d = *_impl;
    Impl::Waiting* waiting = d.WaitingFor(image);
    if (!waiting || waiting->HasPicture || !d.Has(image) || d.SizeOf(image) != target.getSize()) {
        return false;
    }
    d.FoldedInto = NO_DEVICE_IMAGE;
    if (image == d.InterfaceImage && !d.Fold.Empty()) {
        static const DrawList NOTHING;
        DrawCanvasFolded(target, waiting->HasCanvas ? waiting->Canvas : NOTHING, waiting->Pose,
                         waiting->Background, d.Fold);
        d.FoldedInto = image;
        return true;
    }
    if (waiting->HasCanvas) {
        DrawCanvasOnto(target, waiting->Canvas, waiting->Pose, waiting->Background);
    } else {
        target.clear(waiting->Background);
    }
    return true;
}

void SfmlRenderDevice::Blit(DeviceImageId source, DeviceImageId destination, const Material* material,
                            int pass) {
    sf::RenderTexture* from = _impl->Readable(source);
    sf::RenderTexture* to = _impl->Writable(destination);
    if (!from || !to || from == to) {
        return;
    }
    const sf::Vector2u fromSize = from->getSize();
    const sf::Vector2u toSize = to->getSize();
    sf::Sprite quad(from->getTexture());
    quad.setScale(static_cast<float>(toSize.x) / static_cast<float>(fromSize.x),
                  static_cast<float>(toSize.y) / static_cast<float>(fromSize.y));
    sf::RenderStates states(sf::BlendNone);

    const Shader* shader = material ? material->GetShader() : nullptr;
    if (shader && pass >= 0 && pass < shader->PassCount()) {
        if (!_impl->ShadersAvailable) {
            if (!_impl->NoShadersLogged) {
                _impl->NoShadersLogged = true;
                Log::Error(
                    "SfmlRenderDevice: this GPU runs no shaders; shader passes are drawn as plain copies");
            }
        } else if (const Program* program = _impl->ProgramFor(*shader, pass)) {
            sf::Shader& compiled = *program->Compiled;
            const auto& uniforms = program->Uniforms;
            if (uniforms.count("texture")) {
                compiled.setUniform("texture", sf::Shader::CurrentTexture);
            }
            if (uniforms.count("texelSize")) {
                compiled.setUniform("texelSize", sf::Glsl::Vec2(1.0f / static_cast<float>(fromSize.x),
                                                                1.0f / static_cast<float>(fromSize.y)));
            }
            for (const auto& [name, value] : material->Floats()) {
                if (uniforms.count(name)) {
                    compiled.setUniform(name, value);
                }
            }
            for (const auto& [name, color] : material->Colors()) {
                if (uniforms.count(name)) {
                    compiled.setUniform(name, sf::Glsl::Vec4(color.r, color.g, color.b, color.a));
                }
            }
            states.shader = &compiled;
        }
    }
    to->setView(to->getDefaultView());
    to->draw(quad, states);
    to->display();
}

void SfmlRenderDevice::Draw(DeviceImageId image, const DrawList& list) {
    Impl& d = *_impl;
    if (list.Vertices().empty() && list.LightVertices().empty()) {
        return;
    }
    // Over a clear that waits, a picture that samples nothing waits with it: drawn later it
    // gives the same pixels.
    Impl::Waiting* waiting = d.WaitingFor(image);
    if (waiting && !waiting->HasCanvas && !waiting->HasPicture &&
        std::all_of(list.Batches().begin(), list.Batches().end(),
                    [](const DrawBatch& batch) { return batch.Texture.Empty(); })) {
        if (image == d.InterfaceImage) {
            d.InterfaceImage = NO_DEVICE_IMAGE;
        }
        waiting->HasPicture = true;
        waiting->Picture.CopyFrom(list);
        return;
    }
    sf::RenderTexture* target = d.Writable(image);
    if (!target) {
        return;
    }
    _impl->PainterOf().Draw(*target, list, {target->getSize().x, target->getSize().y});
    target->display();
}

void SfmlRenderDevice::DrawInterface(DeviceImageId image, const DrawList& list) {
    Impl& d = *_impl;
    if (!d.Has(image)) {
        return;
    }
    if (list.Vertices().empty() && list.LightVertices().empty()) {
        if (d.InterfaceImage == image) {
            d.InterfaceImage = NO_DEVICE_IMAGE;
        }
        return;
    }
    d.InterfaceImage = image;
    if (!d.Interface.SameAs(list)) {
        d.Interface.CopyFrom(list);
    }
    const sf::Vector2u size = d.SizeOf(image);
    d.Fold = FindShadeFold(d.Interface, {size.x, size.y});
    // A shade that fades in or out changes only the fold: what is kept of the rest stays.
    d.NextRest.CopyFrom(d.Interface, d.Fold.Vertices);
    bool same = d.NextRest.SameAs(d.Rest);
    if (!same) {
        std::swap(d.Rest, d.NextRest);
    }
    d.Kept.Offer(d.Rest, same);
}

void SfmlRenderDevice::DrawInterfaceOver(DeviceImageId image, sf::RenderTarget& target) {
    Impl& d = *_impl;
    bool folded = d.FoldedInto == image;
    d.FoldedInto = NO_DEVICE_IMAGE;
    if (!d.Has(image) || image != d.InterfaceImage) {
        return;
    }
    const sf::Vector2u size = d.SizeOf(image);
    glm::uvec2 space{size.x, size.y};
    if (!folded && !d.Fold.Empty()) {
        // The world came from a picture: its shades go over it as they are.
        d.PainterOf().Draw(target, d.Fold.Shapes, space);
    }
    d.Kept.DrawOver(target, d.PainterOf(), d.Rest, space);
}

void SfmlRenderDevice::Upload(DeviceImageId image, const PixelBuffer& pixels) {
    sf::RenderTexture* target = _impl->Writable(image);
    if (!target || pixels.Width < 1 || pixels.Height < 1 ||
        target->getSize() !=
            sf::Vector2u(static_cast<unsigned int>(pixels.Width), static_cast<unsigned int>(pixels.Height))) {
        return;
    }
    sf::Texture texture;
    if (!texture.create(target->getSize().x, target->getSize().y)) {
        return;
    }
    texture.update(reinterpret_cast<const sf::Uint8*>(pixels.Pixels.data()));
    target->setView(target->getDefaultView());
    target->draw(sf::Sprite(texture), sf::RenderStates(sf::BlendNone));
    target->display();
}

PixelBuffer SfmlRenderDevice::ReadPixels(DeviceImageId image) const {
    const sf::RenderTexture* target = _impl->Readable(image);
    if (!target) {
        return {};
    }
    sf::Image copy;
    if (image == _impl->InterfaceImage) {
        // The picture with its interface over it, as the window shows it.
        sf::RenderTexture composed;
        if (!composed.create(target->getSize().x, target->getSize().y)) {
            return {};
        }
        composed.clear(sf::Color::Transparent);
        composed.draw(sf::Sprite(target->getTexture()), sf::RenderStates(sf::BlendNone));
        _impl->PainterOf().Draw(composed, _impl->Interface, {target->getSize().x, target->getSize().y});
        composed.display();
        copy = composed.getTexture().copyToImage();
    } else {
        copy = target->getTexture().copyToImage();
    }
    const sf::Vector2u size = copy.getSize();
    PixelBuffer out(static_cast<int>(size.x), static_cast<int>(size.y));
    const sf::Uint8* bytes = copy.getPixelsPtr();
    for (size_t i = 0; i < out.Pixels.size(); ++i) {
        out.Pixels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    }
    return out;
}

size_t SfmlRenderDevice::ImageCount() const {
    return _impl->Images.size();
}

sf::RenderTexture* SfmlRenderDevice::Target(DeviceImageId image) {
    return _impl->Readable(image);
}

sf::RenderTexture* SfmlRenderDevice::DrawTarget(DeviceImageId image) {
    return _impl->Writable(image);
}

bool SfmlRenderDevice::ShadersAvailable() const {
    return _impl->ShadersAvailable;
}

} // namespace Engine::Sfml
