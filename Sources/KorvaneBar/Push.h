#pragma once

#include <QObject>

namespace korvane::bar {

// The application's delegate, told once that launching has finished. The push side (the push
// client, its tokens, opened notifications and the binding to the model) joins it later.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Called once, from the event loop's first turn; nothing needs it before push.
    void applicationDidFinishLaunching() {}

    // Whether the push-messaging client was configured at launch. Linux has no such client yet.
    bool pushConfigured() const { return false; }
};

} // namespace korvane::bar
