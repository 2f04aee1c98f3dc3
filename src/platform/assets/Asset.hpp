#pragma once

#include "platform/assets/JsonFields.hpp"

#include <string>

namespace Engine {

/// Base of every authored data asset (settings, variables, catalogue entries). An asset is
/// loaded once from `assets/<id>.json` as `{"type": "<Kind>", "fields": {...}}`, owned by the
/// asset database and shared for the whole run. Its in-memory state is never written back.
class Asset {
public:
    virtual ~Asset() = default;
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    /// The asset id: its path below `assets/` without `.json`, e.g. "settings/game".
    const std::string& Id() const { return _id; }
    /// The registered kind name, e.g. "FloatVariable".
    virtual const char* TypeName() const = 0;

    /// Reads the authored fields. Called once, right after the asset is created; a field that is
    /// absent keeps the value a newly created asset has.
    virtual void LoadFields(const JsonFields& fields) { (void)fields; }

    void SetId(std::string id) { _id = std::move(id); }

private:
    std::string _id;
};

} // namespace Engine
