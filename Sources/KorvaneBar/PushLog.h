#pragma once

#include <QLoggingCategory>

namespace korvane::bar {

// Push registration and notifications. Tokens never go into it.
Q_DECLARE_LOGGING_CATEGORY(pushLog)

} // namespace korvane::bar
