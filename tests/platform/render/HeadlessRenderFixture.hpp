#pragma once

#include "platform/backends/headless/HeadlessRenderDevice.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"
#include "platform/render/Shader.hpp"

#include <memory>
#include <ostream>
#include <vector>

namespace Engine {
inline void PrintTo(const HeadlessRenderDevice::BlitRecord& b, std::ostream* os) {
    *os << "{" << b.Source << " -> " << b.Destination << ", material " << b.Material << ", pass " << b.Pass
        << "}";
}
} // namespace Engine

namespace Testing {

/// A fresh headless render device for each test (the previous one, and every texture's image
/// on it, goes), the screen at its default size, and no drawer or presenter in the pipeline.
class HeadlessRender {
public:
    HeadlessRender() {
        if (!Engine::EngineContext::TryCurrent()) {
            context = std::make_unique<Engine::EngineContext>();
        }
        auto owned = std::make_unique<Engine::HeadlessRenderDevice>();
        device = owned.get();
        Engine::Graphics::SetDevice(std::move(owned));
        Engine::Screen::SetSize(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
    }
    ~HeadlessRender() {
        Engine::RenderPipeline::SetWorldDrawer(nullptr);
        Engine::RenderPipeline::SetPresenter(nullptr);
        Engine::Screen::SetSize(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
        Engine::Graphics::SetDevice(nullptr);
    }
    HeadlessRender(const HeadlessRender&) = delete;
    HeadlessRender& operator=(const HeadlessRender&) = delete;

    /// A material whose shader has `passes` passes (with no GLSL: headless passes are not run).
    static Engine::Material MaterialWithPasses(int passes) {
        std::vector<Engine::ShaderPass> list;
        for (int i = 0; i < passes; ++i) {
            list.push_back({"Pass" + std::to_string(i), "", ""});
        }
        Engine::Material material;
        material.SetShader(std::make_shared<const Engine::Shader>("Test", std::move(list)));
        return material;
    }

    /// With no world around, the fixture's own engine context.
    std::unique_ptr<Engine::EngineContext> context;
    /// Owned by Graphics; alive until the fixture ends.
    Engine::HeadlessRenderDevice* device = nullptr;
};

} // namespace Testing
