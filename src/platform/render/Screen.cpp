/*
 * Reads and writes the screen size held in the current render context, so the size belongs to that
 * context rather than to this class; SetSize checks both values before storing either.
 */
#include "platform/render/Screen.hpp"

#include "platform/render/RenderContext.hpp"

#include <stdexcept>
#include <string>

namespace Engine {

int Screen::Width() {
    return RenderContext::Current().ScreenWidth;
}

int Screen::Height() {
    return RenderContext::Current().ScreenHeight;
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("Screen::SetSize: a screen of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels; both must be at least 1");
    }
    RenderContext& context = RenderContext::Current();
    context.ScreenWidth = width;
    context.ScreenHeight = height;
}

} // namespace Engine
