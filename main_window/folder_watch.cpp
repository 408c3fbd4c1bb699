#include "main_window/folder_watch.h"

#include "platform/paths/native_path.h"

#include <QElapsedTimer>
#include <algorithm>

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    due_.setSingleShot(true);
    due_.setInterval(kLeastIntervalMs);
    connect(&due_, &QTimer::timeout, this, &FolderWatch::Due);
    // Changes coming while one is due are seen by the reading it brings.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!due_.isActive())
            due_.start();
    });
}

void FolderWatch::Due()
{
    QElapsedTimer busy;
    busy.start();
    emit Changed();
    due_.setInterval(int(std::clamp<qint64>(4 * busy.elapsed(), kLeastIntervalMs, kMostIntervalMs)));
}

void FolderWatch::Watch(const QString& folder)
{
    if (folder == folder_ && Watching())
        return;
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    due_.stop();
    due_.setInterval(kLeastIntervalMs);
    folder_ = folder;
    // The system's watch is given the name as Qt spells it in UTF-8: for a name with other bytes
    // that would watch another folder, or none.
    if (!folder.isEmpty() && !HoldsRawBytes(folder))
        watcher_.addPath(folder);
}

bool FolderWatch::Watching() const { return !watcher_.directories().isEmpty(); }
