#include "Platform/Linux/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

// This user's folder, where nobody else may write.
bool isPrivateFolder(const QString &path)
{
    struct stat info
    {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString describeError(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

InstanceLock InstanceLock::take(const QStringList &folders, const QString &fileName)
{
    QStringList problems;
    for (const QString &folder : folders) {
        if (!isPrivateFolder(folder)) {
            problems << QStringLiteral("%1: not a folder of this user's own").arg(folder);
            continue;
        }
        const QString path = folder + u'/' + fileName;
        // No link followed: the lock file is a plain file of this folder.
        const int descriptor =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            problems << describeError(path, errno);
            continue;
        }
        int locked = 0;
        do
            locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked == 0)
            return InstanceLock(State::held, folder, {}, descriptor);
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return InstanceLock(State::heldByAnother, folder, {}, -1);
        problems << describeError(path, error);
    }
    if (folders.isEmpty())
        problems << QStringLiteral("no folder of this user's own");
    return InstanceLock(State::unavailable, {}, problems.join(QStringLiteral("; ")), -1);
}

InstanceLock::InstanceLock(State state, QString folder, QString problem, int descriptor)
    : m_state(state)
    , m_folder(std::move(folder))
    , m_problem(std::move(problem))
    , m_descriptor(descriptor)
{}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept
    : m_state(other.m_state)
    , m_folder(std::move(other.m_folder))
    , m_problem(std::move(other.m_problem))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{}

InstanceLock::~InstanceLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace korvane::platform
