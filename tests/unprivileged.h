#pragma once
// Rows that need an ordinary user's view of the file system (a folder without access, a
// read-only one) cannot show anything when the tests run as root, as they do in CI. There the
// row runs again in a child process of this test that has given up root for the nobody user.
//
//     void someTest() { SORVANE_AS_UNPRIVILEGED(); ... }
//
// In the child, and for a user who is not root, the row just runs.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <unistd.h>

namespace unprivileged {

inline constexpr uid_t kNobody = 65534;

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
        // Groups first, then the group, then the user: after setuid nothing else may be dropped.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(97);
    });
    // The rows that come here need no display.
    child.start(copy, {row, QStringLiteral("-platform"), QStringLiteral("offscreen")});
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QTest::qVerify(passed, "passed as the nobody user",
                   qPrintable(QStringLiteral("the row failed as the nobody user:\n") + QString::fromLocal8Bit(output)),
                   file, line);
    return true;
}

}  // namespace unprivileged

#define SORVANE_AS_UNPRIVILEGED()                            \
    do {                                                     \
        if (unprivileged::Rerun(__FILE__, __LINE__))         \
            return;                                          \
    } while (false)
