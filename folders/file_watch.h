#pragma once
// Watches a set of files for changes, as the live reload of a page needs it: a write that is
// complete (the writer closed the file, or renamed a new file over the name) is told apart from
// one that may go on, so that the reader need not wait to see whether more comes.
//
// The system is asked to watch the files' folders, one watch a folder whatever the number of its
// files, so that a name replaced by rename or written anew after a delete is seen like any write.
// Where the system cannot tell of changes, files are polled for their size, time and identity
// instead: on file systems whose changes come from elsewhere (network shares, FUSE, a virtual
// machine's shared folder), once the user's watches run out, and beyond the first kMostWatched
// files.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QSocketNotifier;

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches files in place of what was watched; first (one of them, or empty) is the one whose
    // changes matter most, and is polled at the shortest interval when polled. Nothing, to give
    // every watch back.
    void Watch(const QSet<QString>& files, const QString& first = {});

    QStringList Files() const;   // every file watched, whichever way
    QStringList Polled() const;  // those of them that are polled
    int Watches() const { return int(folders_.size()); }  // the system's watches held

    // The system's watches given to the first this many files at most; the rest are polled.
    static constexpr int kMostWatched = 1000;
    // The polling interval of the first file, and of the others while they are few; many are
    // polled less often, so that polling costs about the same whatever their number.
    static constexpr int kPollMs = 500;
    static constexpr int kPolledEachRound = 250;

    // For tests and benchmarks: which folders (native paths) count as reporting their changes,
    // in place of asking the file system's type; and how many watches the system grants.
    void setReports(std::function<bool(const QByteArray& folder)> reports) { reports_ = std::move(reports); }
    void setMostWatches(int most) { mostWatches_ = most; }

signals:
    // path was written, renamed over, removed or made anew; complete when its writer is done
    // with it, or it is gone.
    void Changed(const QString& path, bool complete);

private:
    struct Folder {
        QByteArray native;
        QHash<QByteArray, QStringList> names;  // a name in the folder, and the paths it stands for
    };
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);
    void Read();
    void Poll();
    void PollInstead(const Folder& folder);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QHash<int, Folder> folders_;  // by the system's watch
    QSet<QString> files_;
    QString first_;
    QHash<QString, Stamp> polled_;
    QTimer poll_;
    int round_ = 0;
    std::function<bool(const QByteArray&)> reports_;
    int mostWatches_ = -1;
};
