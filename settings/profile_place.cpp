#include "settings/profile_place.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {

namespace {

// Asks the system itself, as the saving user (root included, whom only a read-only mount or an
// immutable file stops), rather than guessing from owners and modes: access lists and mounts
// count too.
bool MayWrite(const QString& path, int what)
{
    const std::optional<QByteArray> native = NativeOfText(path);
    return native && ::faccessat(AT_FDCWD, native->constData(), what, AT_EACCESS) == 0;
}

// Paths in these variables must be absolute; a relative one would move with the current folder,
// and the XDG rules have it ignored. An empty one counts as unset.
bool Usable(const QString& path) { return path.startsWith(u'/'); }

// The folder that an XDG variable names, or the one below home that stands for it when it is unset.
QString XdgHome(const QString& variable, const ConfigEnvironment& environment, const QString& belowHome)
{
    if (Usable(variable))
        return variable;
    if (Usable(environment.home))
        return platform::JoinPath(environment.home, belowHome);
    return {};
}

}  // namespace

ConfigEnvironment ConfigEnvironment::Current()
{
    // Paths are bytes to the system: taken as the file names they are, every byte kept.
    return {TextOfNative(qgetenv("XDG_CONFIG_HOME")), TextOfNative(qgetenv("HOME")),
            TextOfNative(qgetenv("XDG_STATE_HOME"))};
}

QString Place::ReadPath() const
{
    if (userFile.isEmpty())
        return programFile;
    struct stat st {};
    const std::optional<QByteArray> native = NativeOfText(userFile);
    return native && ::stat(native->constData(), &st) == 0 ? userFile : programFile;
}

Place DecidePlace(const QString& appDirectory, const ConfigEnvironment& environment)
{
    const QString programFile = platform::JoinPath(appDirectory, QStringLiteral("sorvy.ini"));
    // Making a file in a folder takes the right to write it and to pass through it.
    if (MayWrite(appDirectory, W_OK | X_OK) || MayWrite(programFile, W_OK))
        return {programFile, {}};
    const QString configHome = XdgHome(environment.xdgConfigHome, environment, QStringLiteral(".config"));
    if (configHome.isEmpty())
        return {programFile, {}};
    const QString folder = platform::JoinPath(configHome, QStringLiteral("sorvane"));
    return {programFile, platform::JoinPath(folder, QStringLiteral("sorvy.ini"))};
}

QString RecoveryFolder(const ConfigEnvironment& environment)
{
    const QString stateHome = XdgHome(environment.xdgStateHome, environment, QStringLiteral(".local/state"));
    return stateHome.isEmpty() ? QString() : platform::JoinPath(stateHome, QStringLiteral("sorvane"));
}

}  // namespace profile
