#pragma once

// UTF-8 is plain text handling, which the engine's messages need too: it lives with the engine.
#include "platform/engine/Utf8.hpp"
