#pragma once
// Cases that need an ordinary user's view of the file system (a folder without access, a
// read-only one) cannot show anything when the tests run as root, as they do in CI. There they
// run as the nobody user instead, in one of two ways:
//
//     void someTest() { SORVANE_AS_UNPRIVILEGED(); ... }
//         the whole row runs again in a copy of this test, a child process as nobody; in the
//         child, and for a user who is not root, the row just runs;
//
//     unprivileged::RunInChild([&] { ...; return bytes; }, true, &out)
//         one piece of work runs in a forked child, as nobody when asked, and sends back bytes.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

inline constexpr uid_t kNobody = 65534;

// The user that the permission cases run as: nobody when the tests run as root, else the tests'
// own user.
inline uid_t TestUser() { return ::geteuid() == 0 ? uid_t(kNobody) : ::geteuid(); }
inline gid_t TestGroup() { return ::geteuid() == 0 ? gid_t(kNobody) : ::getegid(); }

// Gives up root for the test user, with no other groups; false when that failed. Groups first,
// then the group, then the user: after setuid nothing else may be dropped.
inline bool BecomeTestUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(TestGroup()) == 0 && ::setuid(TestUser()) == 0;
}

// True when this process ran the row in a child; its verdict is then recorded here.
inline bool Rerun(const char* file, int line)
{
    if (geteuid() != 0)
        return false;
    // A copy of this test that nobody may run, wherever the build tree lies. The project's own
    // libraries are linked in statically, so the copy runs on its own.
    QTemporaryDir place(QDir::temp().filePath(QStringLiteral("sorvane-unprivileged-XXXXXX")));
    const QString copy = place.filePath(QStringLiteral("test"));
    const bool copied = place.isValid() && QFile::copy(QCoreApplication::applicationFilePath(), copy) &&
                        QFile::setPermissions(place.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                QFile::ReadOther | QFile::ExeOther) &&
                        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    if (!QTest::qVerify(copied, "copied", "the test could not be copied for the nobody user", file, line))
        return true;
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += u':' + QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        if (!BecomeTestUser())
            _exit(97);
    });
    // The rows that come here need no display; a test without one takes no such option.
    QStringList arguments{row};
    if (QCoreApplication::instance()->inherits("QGuiApplication"))
        arguments << QStringLiteral("-platform") << QStringLiteral("offscreen");
    child.start(copy, arguments);
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QTest::qVerify(passed, "passed as the nobody user",
                   qPrintable(QStringLiteral("the row failed as the nobody user:\n") + QString::fromLocal8Bit(output)),
                   file, line);
    return true;
}

// Runs work in a forked child, as the test user when asUser is set, and gives the child's wait
// status; *out receives what work returned, sent back through a pipe.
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
        if (asUser && !BecomeTestUser())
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

}  // namespace unprivileged

#define SORVANE_AS_UNPRIVILEGED()                            \
    do {                                                     \
        if (unprivileged::Rerun(__FILE__, __LINE__))         \
            return;                                          \
    } while (false)
