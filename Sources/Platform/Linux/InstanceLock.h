#pragma once

#include <QString>
#include <QStringList>

namespace korvane::platform {

// Decides, atomically, which process is the user's one instance: an exclusive lock on a file in a
// folder of the user's own, held until the process ends. The kernel drops it at any exit, a crash
// included, so no start ever has to guess whether a left-over file is still in use.
class InstanceLock
{
public:
    enum class State { held, heldByAnother, unavailable };

    // Tries the folders in turn; the first where the lock file can be opened decides. Folders that
    // are not the user's own, or that others may write to, are passed over.
    static InstanceLock take(const QStringList &folders, const QString &fileName);

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) = delete;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    State state() const { return m_state; }
    // The folder where the lock was decided; empty when unavailable.
    QString folder() const { return m_folder; }
    // Why no folder could hold the lock, for the user.
    QString problem() const { return m_problem; }

private:
    InstanceLock(State state, QString folder, QString problem, int descriptor);

    State m_state;
    QString m_folder;
    QString m_problem;
    int m_descriptor;
};

} // namespace korvane::platform
