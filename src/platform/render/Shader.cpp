/*
 * Gives each shader a run-wide id from a plain counter and looks up its passes by index or name.
 */
#include "platform/render/Shader.hpp"

#include <stdexcept>

namespace Engine {
namespace {

uint64_t g_nextShaderId = 1;

} // namespace

Shader::Shader(std::string name, std::vector<ShaderPass> passes)
    : _id(g_nextShaderId++)
    , _name(std::move(name))
    , _passes(std::move(passes)) {}

const ShaderPass& Shader::Pass(int index) const {
    // The negative test has to precede the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= PassCount()) {
        throw std::out_of_range("Shader \"" + _name + "\" has no pass " + std::to_string(index) +
                                " (it has " + std::to_string(PassCount()) + ")");
    }
    return _passes[static_cast<size_t>(index)];
}

int Shader::FindPass(std::string_view name) const {
    for (size_t i = 0; i < _passes.size(); ++i) {
        // With duplicate names the first pass wins.
        if (_passes[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace Engine
