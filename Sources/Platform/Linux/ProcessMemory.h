#pragma once

namespace korvane::platform {

// Makes every thread allocate from the one heap of the main thread. Call first in main, before any
// thread starts: by default each thread that allocates gets an arena of its own, whose touched pages
// an idle tray program keeps for good.
void useOneMallocArena();

} // namespace korvane::platform
