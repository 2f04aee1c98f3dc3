#include "platform/assets/AssetJson.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/MessageText.hpp"

#include <algorithm>
#include <vector>

namespace Engine {
namespace {

/// Reads the text again, keeping the path to the value being read, to say where it broke.
class WhereItBroke final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        _path.push_back(Step{true, false, {}, 0});
        return true;
    }
    bool key(string_t& key) override {
        _path.back().Key = key;
        _path.back().HasKey = true;
        return true;
    }
    bool end_object() override {
        _path.pop_back();
        return Value();
    }
    bool start_array(std::size_t) override {
        _path.push_back(Step{false, false, {}, 0});
        return true;
    }
    bool end_array() override {
        _path.pop_back();
        return Value();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        for (const Step& step : _path) {
            if (!step.Object) {
                Pointer += "/" + std::to_string(step.Index);
            } else if (step.HasKey) {
                Pointer += "/" + JsonFields::Escape(step.Key);
            }
        }
        Position = position;
        Token = token;
        Id = error.id;
        // "[json.exception.parse_error.101] parse error at line 1, column 8: syntax error ...":
        // the line and column are said once, by the caller.
        Message = error.what();
        if (const std::size_t column = Message.find(", column "); column != std::string::npos) {
            if (const std::size_t rest = Message.find(": ", column); rest != std::string::npos) {
                Message.erase(0, rest + 2);
            }
        }
        Failed = true;
        return false;
    }

    std::string Pointer;
    std::size_t Position = 0;
    std::string Token;
    int Id = 0;
    std::string Message;
    bool Failed = false;

private:
    struct Step {
        bool Object;
        /// An object's member is being read (after its key, before the end of its value).
        bool HasKey;
        std::string Key;
        std::size_t Index;
    };

    /// A value was read: the next one of an array has the next index; an object's next member
    /// has no key yet.
    bool Value() {
        if (!_path.empty()) {
            Step& step = _path.back();
            if (step.Object) {
                step.HasKey = false;
            } else {
                ++step.Index;
            }
        }
        return true;
    }

    std::vector<Step> _path;
};

/// nlohmann's code for a number too large for a double.
constexpr int NUMBER_OVERFLOW = 406;

} // namespace

nlohmann::json ParseAssetJson(const std::string& text, const std::string& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        WhereItBroke where;
        nlohmann::json::sax_parse(text, &where);
        if (!where.Failed) {
            throw AssetError(file, "", "valid JSON (" + EscapeInput(e.what(), 2 * MAX_QUOTED_CHARS) + ")");
        }
        if (where.Id == NUMBER_OVERFLOW) {
            throw AssetError(file, where.Pointer,
                             "a number within the range of a double, not " + QuoteInput(where.Token));
        }
        // The parser counts from 1, its position is the byte after the one that broke.
        const std::size_t at = std::min(where.Position, text.size());
        const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        const std::size_t line =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
        const std::size_t column = std::max<std::size_t>(at - lineStart, 1);
        throw AssetError(file, where.Pointer,
                         "valid JSON (line " + std::to_string(line) + ", column " + std::to_string(column) +
                             ": " + EscapeInput(where.Message, 2 * MAX_QUOTED_CHARS) + ")");
    }
}

} // namespace Engine
