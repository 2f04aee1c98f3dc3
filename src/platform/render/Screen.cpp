#include "platform/render/Screen.hpp"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {

int g_width = Screen::DEFAULT_WIDTH;
int g_height = Screen::DEFAULT_HEIGHT;

} // namespace

int Screen::Width() {
    return g_width;
}

int Screen::Height() {
    return g_height;
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("Screen::SetSize: a screen of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels; both must be at least 1");
    }
    g_width = width;
    g_height = height;
}

} // namespace Engine
