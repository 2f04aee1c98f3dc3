/*
 * Averages frame lengths into a rate and draws lines of text on a dark translucent panel. The
 * meter and the panel share no state: a caller passes the meter's text in as one of the lines. The
 * font is looked for once, at construction, and without it every draw returns early.
 */
#include "platform/backends/sfml/SfmlOverlay.hpp"

#include "platform/backends/sfml/SfmlFont.hpp"
#include "platform/engine/Log.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine::Sfml {
namespace {

constexpr unsigned TEXT_SIZE = 15;
constexpr float PADDING = 8.0f;

} // namespace

void FrameRateMeter::AddFrame(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return;
    }
    _collected += seconds;
    ++_frames;
    // The sum is at least half a second here and a frame has just been counted, so neither
    // division meets a zero. Seventeen frames of 0.03 s make 0.51 s: 33.3 fps and 30 ms.
    if (_collected >= WINDOW_SECONDS) {
        _fps = static_cast<double>(_frames) / _collected;
        _frameMs = _collected * 1000.0 / static_cast<double>(_frames);
        _collected = 0.0;
        _frames = 0;
    }
}

std::string FrameRateMeter::Describe() const {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f fps  %.1f ms", _fps, _frameMs);
    return text;
}

struct Overlay::Impl {
    sf::Font Font;
    bool Loaded = false;
};

Overlay::Overlay()
    : _impl(std::make_unique<Impl>()) {
    if (auto path = FindFont(ProgramDir())) {
        _impl->Loaded = _impl->Font.loadFromFile(path->string());
    }
    if (!_impl->Loaded) {
        Log::Error(std::string("No text face: put ") + FONT_FILE_NAME + " next to the program or install " +
                   "fonts-dejavu-core; the overlay stays blank");
    }
}

// Defaulted here because the unique_ptr needs the complete Impl to delete it.
Overlay::~Overlay() = default;

bool Overlay::HasFont() const {
    return _impl->Loaded;
}

void Overlay::Draw(sf::RenderTarget& target, const std::vector<std::string>& lines) {
    if (!_impl->Loaded || lines.empty()) {
        return;
    }
    sf::Vector2u size = target.getSize();
    // One unit per target pixel, whatever view was set before; this view stays set afterwards.
    target.setView(
        sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    float lineHeight = _impl->Font.getLineSpacing(TEXT_SIZE);
    float width = 0.0f;
    std::vector<sf::Text> texts;
    texts.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        sf::Text& text = texts.emplace_back(sf::String::fromUtf8(lines[i].begin(), lines[i].end()),
                                            _impl->Font, TEXT_SIZE);
        text.setFillColor(sf::Color(235, 240, 245));
        // Whole pixels keep the glyphs sharp when the line spacing is fractional.
        text.setPosition(std::round(PADDING * 1.5f),
                         std::round(PADDING + lineHeight * static_cast<float>(i)));
        width = std::max(width, text.getLocalBounds().width);
    }
    // Sized only now, since it needs the widest line: from x = 4 to width + 20 around text
    // starting at 12, which leaves 8 pixels on either side.
    sf::RectangleShape panel(
        {width + PADDING * 2.0f, lineHeight * static_cast<float>(lines.size()) + PADDING});
    panel.setPosition(PADDING * 0.5f, PADDING * 0.5f);
    panel.setFillColor(sf::Color(10, 14, 20, 170));
    // Drawn before the texts so that it lies under them.
    target.draw(panel);
    for (const auto& text : texts) {
        target.draw(text);
    }
}

} // namespace Engine::Sfml
