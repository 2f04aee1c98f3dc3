#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/render/Material.hpp"

namespace Engine {

/// A material authored as a data asset (`assets/materials/<name>.json`), for post effects that
/// blit through shader passes:
/// ```
/// {"type": "MaterialAsset", "fields": {
///    "passes": [{"name": "Horizontal", "fragment": "shaders/blur-horizontal.frag"}, ...],
///    "floats": {"_Radius": 2.0},
///    "colors": {"_Color": [1, 1, 1, 1]}}}
/// ```
/// Each pass's "fragment" is a GLSL file below the assets folder (see `ShaderPass` for what it
/// can read), read when the asset loads from the current asset database's folder; a missing or
/// unreadable file is an asset error at the pass's "fragment". Pass indices follow the list.
/// "passes", "floats" and "colors" may each be left out. The material is shared for the run;
/// a component that changes its properties changes them for every user.
class MaterialAsset final : public Asset {
    BUSBAY_ASSET(MaterialAsset)
public:
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }

    void LoadFields(const JsonFields& fields) override;

private:
    Material _material;
};

/// References to an authored material: the id of a `MaterialAsset`, e.g. "materials/Blur", or
/// null. The pointer is the asset's material, alive for the run.
template <>
struct FieldCodec<const Material*> {
    static void Decode(const JsonFields& at, const Material*& out);
};

} // namespace Engine
