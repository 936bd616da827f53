#include "Platform/Linux/ProcessMemory.h"

#include <malloc.h>

namespace korvane::platform {

void useOneMallocArena()
{
    mallopt(M_ARENA_MAX, 1);
}

} // namespace korvane::platform
