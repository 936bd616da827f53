#pragma once

#include <QObject>

namespace korvane {

// A deleter for std::unique_ptr: a QObject that may still be inside one of its own signals is
// deleted from the event loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace korvane
