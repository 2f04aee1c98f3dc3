#pragma once

// A malformed asset is an error the engine's frame loop knows too (it tells broken data from a
// fault of the code): the type lives with the engine, and the asset code reaches it from here.
#include "platform/engine/AssetError.hpp"
