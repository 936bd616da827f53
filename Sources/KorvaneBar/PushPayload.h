#pragma once

#include "KorvaneCore/Links.h"

#include <QVariantMap>

namespace korvane::bar {

// The payload's entries whose values are texts; numbers, Booleans, nested maps and lists are left out.
PushData pushData(const QVariantMap &userInfo);

enum class Presentation {
    listOnly, // no banner, no sound
    bannerListAndSound,
};

Presentation presentation(const PushData &data);

} // namespace korvane::bar
