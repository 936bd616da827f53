#pragma once

#include "Platform/UserNotifications.h"

#include <QCoroSignal>
#include <QList>

namespace korvane::testing {

// Answers permission requests as scripted, at once or, while held, when answer() is called;
// records every notification shown; open() plays the user opening one.
class FakeUserNotifications final : public platform::UserNotifications
{
    Q_OBJECT

public:
    struct Shown
    {
        QString title;
        QString body;
        platform::NotificationPayload payload;
        bool quiet = false;

        friend bool operator==(const Shown &, const Shown &) = default;
    };

    using UserNotifications::UserNotifications;

    bool granted = true;
    bool held = false;
    int authorizationRequests = 0;
    QList<Shown> shown;

    QCoro::Task<bool> requestAuthorization() override
    {
        ++authorizationRequests;
        if (!held)
            co_return granted;
        auto answering = qCoro(this, &FakeUserNotifications::answered);
        const bool answer = co_await answering;
        co_return answer;
    }

    void show(const QString &title, const QString &body, const platform::NotificationPayload &payload,
              bool quiet) override
    {
        shown.append(Shown{title, body, payload, quiet});
    }

    // Answers the held requests.
    void answer(bool grant) { Q_EMIT answered(grant); }
    void open(const platform::NotificationPayload &payload) { Q_EMIT opened(payload); }

Q_SIGNALS:
    void answered(bool granted);
};

} // namespace korvane::testing
