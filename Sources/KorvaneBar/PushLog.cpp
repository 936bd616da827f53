#include "KorvaneBar/PushLog.h"

namespace korvane::platform {

Q_LOGGING_CATEGORY(pushLog, "korvane.push")

} // namespace korvane::platform
