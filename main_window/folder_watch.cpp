#include "main_window/folder_watch.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    due_.setSingleShot(true);
    due_.setInterval(kLeastIntervalMs);
    connect(&due_, &QTimer::timeout, this, &FolderWatch::Due);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Notice);
    // Above, only whether the folder is still the one watched counts; that costs one look at it.
    connect(&above_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (IdentityOf(folder_) != identity_)
            Notice();
    });
}

// Changes coming while one is due are seen by the reading it brings.
void FolderWatch::Notice()
{
    if (!due_.isActive())
        due_.start();
}

void FolderWatch::Due()
{
    QElapsedTimer busy;
    busy.start();
    emit Changed();
    due_.setInterval(int(std::clamp<qint64>(4 * busy.elapsed(), kLeastIntervalMs, kMostIntervalMs)));
}

FolderWatch::Identity FolderWatch::IdentityOf(const QString& folder)
{
#ifdef Q_OS_UNIX
    const std::optional<QByteArray> native = NativeOfText(folder);
    struct stat status {};
    if (!native || ::stat(native->constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return std::pair<quint64, quint64>(quint64(status.st_dev), quint64(status.st_ino));
#else
    return QFileInfo(folder).isDir() ? Identity(std::pair<quint64, quint64>(0, 0)) : std::nullopt;
#endif
}

void FolderWatch::Watch(const QString& folder)
{
    const Identity identity = IdentityOf(folder);
    if (folder == folder_ && Watching() && identity == identity_)
        return;
    for (QFileSystemWatcher* watcher : {&watcher_, &above_}) {
        if (!watcher->directories().isEmpty())
            watcher->removePaths(watcher->directories());
    }
    due_.stop();
    due_.setInterval(kLeastIntervalMs);
    folder_ = folder;
    identity_ = identity;
    // The system's watch is given the name as Qt spells it in UTF-8: for a name with other bytes
    // that would watch another folder, or none.
    if (folder.isEmpty() || HoldsRawBytes(folder))
        return;
    watcher_.addPath(folder);
    // A folder above that may not be read cannot be watched either (and Qt would say so on the
    // terminal); a rename there goes unseen until the folder's own watch or F5 meets it.
    QStringList above;
    for (QString up = folder, next = platform::FolderOf(up); !next.isEmpty() && next != up;
         up = next, next = platform::FolderOf(up)) {
        if (!HoldsRawBytes(next) && QFileInfo(next).isReadable())
            above << next;
    }
    if (!above.isEmpty())
        above_.addPaths(above);
}

bool FolderWatch::Watching() const { return !watcher_.directories().isEmpty(); }
