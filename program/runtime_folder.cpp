#include "program/runtime_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace program {

#ifdef Q_OS_UNIX
namespace {

// A folder, not a link, of this user's alone; Qt accepts nothing else and says why.
bool PrivateFolder(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == 0700;
}

}  // namespace
#endif

void ProvideRuntimeFolder()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const passwd* user = ::getpwuid(::geteuid());
    const QByteArray name = user ? QByteArray(user->pw_name) : QByteArray::number(::geteuid());
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    // The folder Qt itself falls back to, so that every start, and every other Qt program of
    // this user's, shares the one folder.
    QByteArray folder = temp + "/runtime-" + name;
    if (::mkdir(folder.constData(), 0700) == 0)
        ::chmod(folder.constData(), 0700);  // whatever the umask took away
    if (!PrivateFolder(folder)) {
        // Another's, or open to others: a new one of this user's alone.
        folder = temp + "/runtime-" + name + "-XXXXXX";
        if (!::mkdtemp(folder.data()) || ::chmod(folder.constData(), 0700) != 0)
            return;  // Qt then says what it does about it
    }
    qputenv("XDG_RUNTIME_DIR", folder);
#endif
}

}  // namespace program
