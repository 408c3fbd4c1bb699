#pragma once
// Tells when the entries of one folder change: a file or folder made, deleted or renamed in it,
// or the folder itself gone, whether deleted, renamed away (itself or a folder above it) or taken
// away with its disk. A burst of changes, such as a tool writing thousands of files, gives one
// Changed an interval, never one a file.

#include "folders/entry_watcher.h"

#include <QObject>
#include <QTimer>
#include <optional>
#include <utility>

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);

    // Watches folder from now on, in place of the folder watched before, whose changes still
    // waiting are dropped. The same folder again only takes up a watch that was lost, or one
    // that followed the folder away when another took its name.
    void Watch(const QString& folder);
    // False when the folder's changes cannot be seen: a name that is not UTF-8, which the
    // system's watch cannot be given; the folder gone; the system's watches used up.
    bool Watching() const;

    // The least time from a change to Changed, and from one Changed to the next. Four times what
    // the last Changed kept its receivers busy, if longer, so that following a huge folder takes
    // no more than a fifth of the time; but never more than the most, so that a message box
    // shown from Changed does not hold the next one back long.
    static constexpr int kLeastIntervalMs = 250;
    static constexpr int kMostIntervalMs = 2000;

signals:
    void Changed();

private:
    // The folder a path names now, as the file system knows it apart from others; nothing when
    // no folder is there.
    using Identity = std::optional<std::pair<quint64, quint64>>;
    static Identity IdentityOf(const QString& folder);

    void Due();
    void Notice();

    EntryWatcher watcher_;  // the folder, and the folders above it
    QTimer due_;
    QString folder_;
    Identity identity_;
};
