#pragma once

namespace korvane {

// The only ways a server call fails; thrown by value. Causes are dropped on purpose: callers act on
// the case alone.
enum class APIError { unauthorized, seatLocked, unavailable };

} // namespace korvane
