// Counts heap allocations made by this process (malloc, calloc, realloc and operator new).
#pragma once

#include <cstddef>

std::size_t AllocationCount();
