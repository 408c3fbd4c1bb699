#include "folders/folder_watch.h"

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
    // Above the folder, only whether it is still the folder watched counts; that costs one look.
    connect(&watcher_, &EntryWatcher::Changed, this, [this](const QString& changed) {
        if (changed == folder_ || IdentityOf(folder_) != identity_)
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
    due_.stop();
    due_.setInterval(kLeastIntervalMs);
    folder_ = folder;
    identity_ = identity;
    // The system's watch is given the name as Qt spells it in UTF-8: for a name with other bytes
    // that would watch another folder, or none.
    if (folder.isEmpty() || HoldsRawBytes(folder)) {
        watcher_.Watch({});
        return;
    }
    // The system's watch of a folder follows it when it is renamed; only the folder it was renamed
    // in sees it go, so the folders above are watched too. One that may not be read cannot be
    // (and Qt would say so on the terminal): a rename there goes unseen until F5 meets it.
    QStringList watched{folder};
    for (QString up = folder, next = platform::FolderOf(up); !next.isEmpty() && next != up;
         up = next, next = platform::FolderOf(up)) {
        if (!HoldsRawBytes(next) && QFileInfo(next).isReadable())
            watched << next;
    }
    watcher_.Watch(watched);
}

bool FolderWatch::Watching() const { return !folder_.isEmpty() && watcher_.Folders().value(0) == folder_; }
