#include "folders/entry_watcher.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#ifdef Q_OS_LINUX
#include "folders/inotify_events.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// No IN_ATTRIB here: that is what makes the system mark the folder's entries.
constexpr uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

EntryWatcher::EntryWatcher(QObject* parent) : QObject(parent)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EntryWatcher::Read);
}

EntryWatcher::~EntryWatcher()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing drops every watch at once
}

void EntryWatcher::Watch(const QStringList& folders)
{
    if (fd_ < 0)
        return;
    // A folder watched before and still is keeps its watch: setting a watch again only changes
    // what it asks for.
    std::vector<Watched> watched;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const std::optional<QByteArray> native = NativeOfText(folders[i]);
        if (!native)
            continue;
        // The folder above the first reports the first folder's attributes among its entries';
        // the root has no folder above, and reports its own.
        QByteArray attributesOf;
        if (i == 1) {
            if (const std::optional<QByteArray> first = NativeOfText(folders[0]))
                attributesOf = first->mid(first->lastIndexOf('/') + 1);
        }
        const bool ownAttributes = folders.size() == 1;
        const uint32_t mask = kEntries | (attributesOf.isEmpty() && !ownAttributes ? 0 : IN_ATTRIB);
        const int descriptor = ::inotify_add_watch(fd_, native->constData(), mask);
        if (descriptor >= 0)
            watched.push_back({descriptor, folders[i], attributesOf});
    }
    for (const Watched& old : watched_) {
        if (std::none_of(watched.begin(), watched.end(), [&old](const Watched& now) { return now.descriptor == old.descriptor; }))
            ::inotify_rm_watch(fd_, old.descriptor);
    }
    watched_ = std::move(watched);
    first_ = folders.value(0);
}

QStringList EntryWatcher::Folders() const
{
    QStringList folders;
    for (const Watched& watched : watched_)
        folders << watched.folder;
    return folders;
}

void EntryWatcher::Forget(int descriptor)
{
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [descriptor](const Watched& watched) { return watched.descriptor == descriptor; }),
                   watched_.end());
}

void EntryWatcher::Read()
{
    QStringList changed;
    const auto note = [&changed](const QString& folder) {
        if (!changed.contains(folder))
            changed << folder;
    };
    ReadEvents(fd_, [this, &note](const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {  // events were lost: anything may have changed
            for (const Watched& watched : watched_)
                note(watched.folder);
            return;
        }
        const auto found = std::find_if(watched_.begin(), watched_.end(),
                                        [&event](const Watched& watched) { return watched.descriptor == event.wd; });
        if (found == watched_.end())
            return;
        const QString folder = found->folder;
        if (event.mask & IN_ATTRIB) {
            // Only the watched folder's own attributes count, not those of its neighbours.
            const QByteArrayView name(event.name, qsizetype(::strnlen(event.name, event.len)));
            if (event.len == 0 ? !found->attributesOf.isEmpty() : name != found->attributesOf)
                return;
            note(event.len == 0 ? folder : first_);
            return;
        }
        // A watch follows its folder when it is renamed away; the name no longer leads there.
        if (event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) {
            if (!(event.mask & IN_IGNORED))
                ::inotify_rm_watch(fd_, event.wd);
            Forget(event.wd);
        }
        note(folder);
    });
    for (const QString& folder : changed)
        emit Changed(folder);
}

#else

EntryWatcher::EntryWatcher(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &EntryWatcher::Changed);
}

EntryWatcher::~EntryWatcher() = default;

void EntryWatcher::Watch(const QStringList& folders)
{
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    if (!folders.isEmpty())
        watcher_.addPaths(folders);
}

QStringList EntryWatcher::Folders() const { return watcher_.directories(); }

#endif
