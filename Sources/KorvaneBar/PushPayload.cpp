#include "KorvaneBar/PushPayload.h"

namespace korvane::bar {

PushData pushData(const QVariantMap &userInfo)
{
    PushData data;
    for (auto entry = userInfo.cbegin(); entry != userInfo.cend(); ++entry) {
        if (entry.value().typeId() == QMetaType::QString)
            data.insert(entry.key(), entry.value().toString());
    }
    return data;
}

Presentation presentation(const PushData &data)
{
    return isQuietPush(data) ? Presentation::listOnly : Presentation::bannerListAndSound;
}

} // namespace korvane::bar
