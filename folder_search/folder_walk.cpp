/*
 * Walks a folder tree depth first without recursion. A stack of levels holds each open folder's
 * sorted entries and the index of the next one. Next pops finished levels, steps into a subfolder
 * by pushing a child level, and returns files or unsearched folders one at a time. Read fills a
 * level from one open descriptor and takes the folder's device and inode there, so that Next can
 * refuse a folder already on the stack.
 */
#include "folder_search/folder_walk.h"

#include "platform/paths/native_path.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_search {

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

bool IsPageName(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = name.sliced(dot + 1);
    for (const QStringView page : {u"htm", u"html", u"shtml", u"xhtml", u"xht"}) {
        if (extension.compare(page, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FolderWalk::FolderWalk(const QByteArray& folder, const FilePattern& pattern) : pattern_(pattern)
{
    Level root;
    root.path = folder;
    // Example: "/a/b//" becomes "/a/b", while "/" stays as it is.
    while (root.path.size() > 1 && root.path.endsWith('/'))
        root.path.chop(1);
    if (const int error = Read(root))
        error_ = Reason(error);
    else
        levels_.push_back(std::move(root));
}

int FolderWalk::Read(Level& level)
{
    const int fd = ::open(level.path.isEmpty() ? "." : level.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    level.device = status.st_dev;
    level.inode = status.st_ino;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        // This also drops "." and "..".
        if (entry->d_name[0] != '.')
            level.entries.push_back({QByteArray(entry->d_name), entry->d_type});
        errno = 0;
    }
    const int error = errno;
    ::closedir(folder);
    std::sort(level.entries.begin(), level.entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return error;
}

std::optional<WalkItem> FolderWalk::Next()
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.next == level.entries.size()) {
            levels_.pop_back();
            continue;
        }
        // Copied, not referenced: the push_back below can move levels_ and leave `level` dangling,
        // so `level` must not be used after that push.
        const Entry entry = level.entries[level.next++];
        const QByteArray path = (level.path == "/" ? QByteArray() : level.path) + '/' + entry.name;
        const QString name = TextOfNative(entry.name);
        const QString relative = level.relative.isEmpty() ? name : level.relative + u'/' + name;
        unsigned char type = entry.type;
        // d_type is DT_UNKNOWN where a file system does not fill it, and stat follows a link to
        // its target, so both cases learn the real type here; anything that is neither a folder
        // nor a regular file ends as DT_UNKNOWN and is passed over.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat status;
            if (::stat(path.constData(), &status) != 0)
                continue;  // a link to nothing lists nothing
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            Level child;
            child.path = path;
            child.relative = relative;
            if (const int error = Read(child))
                return WalkItem{path, relative, false, FileReport::Note::Unreadable, Reason(error)};
            // Only the folders on the stack, the current one and its ancestors, are compared. A
            // link back up is reported as a loop instead of repeating forever, while a link to a
            // sibling folder is walked again.
            const bool above = std::any_of(levels_.begin(), levels_.end(), [&](const Level& l) {
                return l.device == child.device && l.inode == child.inode;
            });
            if (above)
                return WalkItem{path, relative, false, FileReport::Note::LinkLoop, {}};
            levels_.push_back(std::move(child));
            continue;
        }
        if (type == DT_REG && pattern_.Matches(name))
            return WalkItem{path, relative, IsPageName(name), FileReport::Note::None, {}};
    }
    return std::nullopt;
}

}  // namespace folder_search
