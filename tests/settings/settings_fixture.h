#pragma once
// Small helpers for the settings tests: profile files are written and compared as bytes, and the
// cases that depend on who saves run in a child process.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's bytes, or a null array when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text as the original Japanese desktop stored it.
inline QByteArray Cp932(const QString& text)
{
    QStringEncoder encoder("windows-31j");
    QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The user that the permission cases run as. Root may write wherever it likes, so when the tests
// run as root that user is "nobody" (uid and gid 65534); otherwise it is the tests' own user.
inline uid_t TestUser() { return ::geteuid() == 0 ? uid_t(65534) : ::geteuid(); }
inline gid_t TestGroup() { return ::geteuid() == 0 ? gid_t(65534) : ::getegid(); }

// Runs work in a child process, as TestUser() with no other groups when asUser is set, and gives
// the child's wait status; *out receives what work returned, sent back through a pipe.
inline int RunInChild(const std::function<QByteArray()>& work, bool asUser, QByteArray* out)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::close(pipeEnds[0]);
        if (asUser && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(TestGroup()) != 0 || ::setuid(TestUser()) != 0))
            ::_exit(120);
        const QByteArray result = work();
        qsizetype sent = 0;
        while (sent < result.size()) {
            const ssize_t n = ::write(pipeEnds[1], result.constData() + sent, size_t(result.size() - sent));
            if (n <= 0)
                ::_exit(121);
            sent += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    out->clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out->append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace fixture
