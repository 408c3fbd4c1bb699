#include "folders/file_watch.h"

#include "platform/paths/native_path.h"

#include <QSocketNotifier>
#include <algorithm>
#include <climits>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <cstring>
#include "folders/inotify_events.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// IN_CLOSE_WRITE and IN_MOVED_TO end a save; the others may be followed by more of it. A name
// removed or renamed away counts only once something of that name is back.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE_SELF |
                             IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose files change where this machine's system does not see it: another machine
// writes them (NFS, SMB/CIFS and SMB2, AFS, Coda, Ceph, NCP, the cluster file systems GFS2, OCFS2
// and Lustre), or a program or host behind them (FUSE, as sshfs, rclone or a phone's storage;
// 9P, as WSL's and QEMU's shared folders; VirtualBox's shared folders). Their watches report
// only what this machine writes through them, if that.
bool ReportsChanges(const QByteArray& folder)
{
    struct statfs about {};
    if (::statfs(folder.constData(), &about) != 0)
        return false;
    switch (static_cast<uint32_t>(about.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x00C36400:  // Ceph
    case 0x564C:      // NCP
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x786F4256:  // vboxsf
        return false;
    default:
        return true;
    }
}
#endif

QByteArray FolderOf(const QByteArray& native)
{
    const qsizetype slash = native.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : native.left(slash);
}

}  // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_LINUX
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &FileWatch::Read);
    }
#endif
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &FileWatch::Poll);
}

FileWatch::~FileWatch()
{
#ifdef Q_OS_LINUX
    if (fd_ >= 0)
        ::close(fd_);  // closing gives every watch back at once
#endif
}

FileWatch::Stamp FileWatch::StampOf(const QString& path)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status)
        return {};
    return {status->size, status->modified.toMSecsSinceEpoch(), status->device, status->inode};
}

void FileWatch::Watch(const QSet<QString>& files, const QString& first)
{
    // The first file first, for the watches and the polling; the others in a steady order.
    QStringList ordered(files.cbegin(), files.cend());
    std::sort(ordered.begin(), ordered.end());
    if (files.contains(first)) {
        ordered.removeOne(first);
        ordered.prepend(first);
    }

    QHash<int, Folder> folders;
    QHash<QByteArray, int> watchOf;  // a folder's watch, or -1 where it is polled
    const auto watchFolder = [&](const QByteArray& folder) {
        const auto known = watchOf.constFind(folder);
        if (known != watchOf.cend())
            return *known;
        int watch = -1;
#ifdef Q_OS_LINUX
        const bool reports = reports_ ? reports_(folder) : ReportsChanges(folder);
        // Asking again for a folder watched before gives its watch back unchanged.
        if (fd_ >= 0 && reports && (mostWatches_ < 0 || folders.size() < mostWatches_))
            watch = ::inotify_add_watch(fd_, folder.constData(), kEvents);
        if (watch >= 0 && !folders.contains(watch))
            folders.insert(watch, Folder{folder, {}});
#endif
        watchOf.insert(folder, watch < 0 ? -1 : watch);
        return watch < 0 ? -1 : watch;
    };

    QHash<QString, Stamp> polled;
    int watched = 0;
    for (const QString& path : ordered) {
        const std::optional<QByteArray> native = NativeOfText(path);
        bool byWatch = native && watched < kMostWatched;
        if (byWatch) {
            // A link is watched for itself and for the file it leads to, which may be written
            // by another name.
            QByteArrayList names{*native};
            char target[PATH_MAX];
            if (::realpath(native->constData(), target) && QByteArray(target) != *native)
                names << QByteArray(target);
            for (const QByteArray& name : names) {
                const int watch = watchFolder(FolderOf(name));
                if (watch < 0) {
                    byWatch = false;
                    break;
                }
                folders[watch].names[name.mid(name.lastIndexOf('/') + 1)] << path;
            }
        }
        if (byWatch)
            ++watched;
        else
            polled.insert(path, polled_.contains(path) ? polled_.value(path) : StampOf(path));
    }

#ifdef Q_OS_LINUX
    for (auto it = folders_.cbegin(); it != folders_.cend(); ++it) {
        if (!folders.contains(it.key()))
            ::inotify_rm_watch(fd_, it.key());
    }
#endif
    folders_ = std::move(folders);
    files_ = files;
    first_ = first;
    polled_ = std::move(polled);
    round_ = 0;
    if (polled_.isEmpty())
        poll_.stop();
    else if (!poll_.isActive())
        poll_.start();
}

QStringList FileWatch::Files() const { return QStringList(files_.cbegin(), files_.cend()); }

QStringList FileWatch::Polled() const { return polled_.keys(); }

void FileWatch::Poll()
{
    ++round_;
    const qsizetype others = polled_.size() - (polled_.contains(first_) ? 1 : 0);
    // Each of the others once in so many rounds: all of them each round while they are few.
    const qsizetype every = std::max<qsizetype>(1, (others + kPolledEachRound - 1) / kPolledEachRound);
    const bool all = round_ % every == 0;
    QStringList changed;
    for (auto it = polled_.begin(); it != polled_.end(); ++it) {
        if (!all && it.key() != first_)
            continue;
        const Stamp now = StampOf(it.key());
        if (now == it.value())
            continue;
        it.value() = now;
        if (now.size >= 0)  // a file that went away counts once it is back
            changed << it.key();
    }
    for (const QString& path : changed)
        emit Changed(path, false);
}

void FileWatch::PollInstead(const Folder& folder)
{
    for (const QStringList& paths : folder.names) {
        for (const QString& path : paths) {
            if (!polled_.contains(path))
                polled_.insert(path, StampOf(path));
        }
    }
    if (!polled_.isEmpty() && !poll_.isActive())
        poll_.start();
}

void FileWatch::Read()
{
#ifdef Q_OS_LINUX
    QList<std::pair<QString, bool>> changed;
    ReadEvents(fd_, [this, &changed](const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {  // events were lost: any file may have changed
            if (!files_.isEmpty())
                changed.append({first_.isEmpty() ? *files_.cbegin() : first_, false});
            return;
        }
        const auto found = folders_.find(event.wd);
        if (found == folders_.end())
            return;
        // The folder went away or was renamed: its name leads elsewhere, or nowhere.
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
            if (!(event.mask & IN_IGNORED))
                ::inotify_rm_watch(fd_, event.wd);
            PollInstead(*found);
            folders_.erase(found);
            return;
        }
        const QByteArray name(event.name, qsizetype(::strnlen(event.name, event.len)));
        const bool complete = event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO);
        for (const QString& path : found->names.value(name))
            changed.append({path, complete});
    });
    for (const auto& [path, complete] : changed)
        emit Changed(path, complete);
#endif
}
