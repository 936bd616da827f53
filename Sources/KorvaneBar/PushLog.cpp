#include "KorvaneBar/PushLog.h"

namespace korvane::bar {

Q_LOGGING_CATEGORY(pushLog, "korvane.push")

} // namespace korvane::bar
