#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Factories by name, filled from static initialisers before `main`. Registering never throws
/// (an exception out of a static initialiser would end the program with no word): a name given
/// twice, an empty name or a missing factory is recorded, the first registration stays, and the
/// program reports the records at start-up.
template <class Product>
class FactoryTable {
public:
    using Factory = std::function<std::unique_ptr<Product>()>;

    /// `noun` names what is registered in the records ("Component type"); `article` is the
    /// indefinite article for a sentence that starts with it ("A").
    FactoryTable(const char* noun, const char* article)
        : _noun(noun)
        , _article(article) {}

    bool Register(std::string name, Factory factory) noexcept {
        try {
            if (name.empty()) {
                _errors.push_back(std::string(_article) + " " + Lower() + " was registered with no name");
                return false;
            }
            if (!factory) {
                _errors.push_back(std::string(_noun) + " registered with no factory: " + name);
                return false;
            }
            if (!_factories.emplace(name, std::move(factory)).second) {
                _errors.push_back(std::string(_noun) + " registered twice: " + name);
                return false;
            }
            return true;
        } catch (const std::exception& e) {
            Record(name, e.what());
        } catch (...) {
            Record(name, nullptr);
        }
        return false;
    }

    /// A new product, or null when the name is unknown.
    std::unique_ptr<Product> Create(std::string_view name) const {
        auto it = _factories.find(name);
        return it == _factories.end() ? nullptr : it->second();
    }
    bool Has(std::string_view name) const { return _factories.find(name) != _factories.end(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, factory] : _factories) {
            names.push_back(name);
        }
        return names;
    }
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    std::string Lower() const {
        std::string noun = _noun;
        if (!noun.empty() && noun[0] >= 'A' && noun[0] <= 'Z') {
            noun[0] = static_cast<char>(noun[0] - 'A' + 'a');
        }
        return noun;
    }
    void Record(const std::string& name, const char* why) noexcept {
        try {
            _errors.push_back(std::string(_noun) + " " + name + " could not be registered" +
                              (why ? std::string(": ") + why : std::string()));
        } catch (...) {
            // Out of memory before main: nothing more can be said.
        }
    }

    const char* _noun;
    const char* _article;
    std::map<std::string, Factory, std::less<>> _factories;
    std::vector<std::string> _errors;
};

} // namespace Engine
