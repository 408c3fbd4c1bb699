#pragma once
// The system's watch of a folder's entries and of the folders above it, as FolderWatch asks for
// it. Qt's own watcher also asks each folder for its entries' attributes, and for that Linux marks
// every entry the folder holds in memory, under a lock, each time a watch is set: a fifth of
// entering a folder of 100,000 files. Only the shown folder's own attributes matter (whether it
// may still be read), and the folder above reports those among its entries'.

#include <QObject>
#include <QStringList>
#include <vector>

#ifdef Q_OS_LINUX
class QSocketNotifier;
#else
#include <QFileSystemWatcher>
#endif

class EntryWatcher : public QObject {
    Q_OBJECT
public:
    explicit EntryWatcher(QObject* parent = nullptr);
    ~EntryWatcher() override;

    // Watches folders[0]'s entries, and the folders after it (those above it, nearest first) for
    // their own entries, in place of what was watched. A folder that cannot be watched is left
    // out of Folders.
    void Watch(const QStringList& folders);
    QStringList Folders() const;

signals:
    // An entry of folder made, deleted or renamed; folder itself gone, renamed or unmounted; or,
    // for the first folder, its permissions or other attributes changed.
    void Changed(const QString& folder);

private:
#ifdef Q_OS_LINUX
    struct Watched {
        int descriptor;
        QString folder;
        QByteArray attributesOf;  // the entry whose attributes count here: the first folder's name
    };
    void Read();
    void Forget(int descriptor);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<Watched> watched_;
    QString first_;
#else
    QFileSystemWatcher watcher_;
#endif
};
