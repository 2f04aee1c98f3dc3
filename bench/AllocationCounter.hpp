#pragma once

#include <cstddef>

// The heap allocation counter of the benchmark program (FrameBench.cpp replaces the global
// allocation functions): while `g_countAllocations` is set, every allocation adds one to
// `g_allocations`. Main thread only.
namespace Bench {
extern bool g_countAllocations;
extern size_t g_allocations;
} // namespace Bench
