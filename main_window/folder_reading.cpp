#include "main_window/folder_reading.h"

#include "main_window/file_pattern.h"
#include "platform/paths/native_path.h"

#include <QDir>
#include <algorithm>
#include <deque>
#include <system_error>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#else
#include <filesystem>
#endif

namespace {

QString Reason(const std::error_code& error)
{
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("アクセスが拒否されました。");
    if (error == std::errc::no_such_file_or_directory)
        return QStringLiteral("見つかりません。");
    if (error == std::errc::not_a_directory)
        return QStringLiteral("フォルダではありません。");
#ifdef ENOMEDIUM
    if (error.value() == ENOMEDIUM && error.category() == std::generic_category())
        return QStringLiteral("デバイスの準備ができていません。");
#endif
    return QString::fromLocal8Bit(error.message());
}

int readings = 0;

// A name and the key it sorts by: its case-folded legible form, most often the very same text.
// Two pointers, not two strings: a folder of 100,000 names is sorted within the memory it was
// read into, and on a fresh start every page of new memory costs a fault.
struct Keyed {
    const QString* key;
    const QString* name;
};

// The key's code unit at depth, or -1 past its end, so that a shorter key sorts first.
int UnitAt(const Keyed& item, qsizetype depth)
{
    return depth < item.key->size() ? item.key->constData()[depth].unicode() : -1;
}

// Sorts by key, then by name. Names in one folder often share long beginnings
// ("page000123.htm"); a three-way radix quicksort looks at each shared unit once instead of in
// every comparison, and sorts 100,000 such names in well under half the time.
void SortKeyed(Keyed* items, qsizetype count, qsizetype depth)
{
    const auto byName = [](const Keyed& a, const Keyed& b) { return *a.name < *b.name; };
    while (count > 1) {
        if (count < 16) {
            std::sort(items, items + count, [depth](const Keyed& a, const Keyed& b) {
                const int order = QStringView(*a.key).sliced(std::min(depth, a.key->size()))
                                      .compare(QStringView(*b.key).sliced(std::min(depth, b.key->size())));
                return order < 0 || (order == 0 && *a.name < *b.name);
            });
            return;
        }
        std::swap(items[0], items[count / 2]);
        const int pivot = UnitAt(items[0], depth);
        qsizetype less = 0, greater = count - 1, i = 1;
        while (i <= greater) {
            const int unit = UnitAt(items[i], depth);
            if (unit < pivot)
                std::swap(items[less++], items[i++]);
            else if (unit > pivot)
                std::swap(items[i], items[greater--]);
            else
                ++i;
        }
        SortKeyed(items, less, depth);
        SortKeyed(items + greater + 1, count - greater - 1, depth);
        items += less;
        count = greater - less + 1;
        if (pivot < 0) {  // equal keys: the names decide
            std::sort(items, items + count, byName);
            return;
        }
        ++depth;
    }
}

// The names of the entries that want takes, sorted by how they read with letter case ignored.
template <typename Want>
FolderListing Sorted(const FolderReading& reading, Want want)
{
    FolderListing listing;
    if (!reading.ok()) {
        listing.error = reading.error;
        return listing;
    }
    // Sorting on a key made once per name beats folding inside every comparison. Only keys that
    // differ from their name take room of their own; a deque keeps them where they were put.
    std::deque<QString> ownKeys;
    std::vector<Keyed> keyed;
    keyed.reserve(reading.entries.size());
    for (const FolderReading::Entry& entry : reading.entries) {
        if (!want(entry))
            continue;
        QString key = LegibleName(entry.name).toCaseFolded();
        if (key.constData() == entry.name.constData() || key == entry.name)
            keyed.push_back({&entry.name, &entry.name});
        else
            keyed.push_back({&ownKeys.emplace_back(std::move(key)), &entry.name});
    }
    SortKeyed(keyed.data(), qsizetype(keyed.size()), 0);
    listing.names.reserve(qsizetype(keyed.size()));
    for (const Keyed& item : keyed)
        listing.names.append(*item.name);
    return listing;
}

}  // namespace

QString FullFolderPath(const QString& folder)
{
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(folder)).absolutePath());
}

#ifdef Q_OS_UNIX
// The folder's entries straight from readdir: a folder of 100,000 files is read on every change
// of folder, and the type mostly comes with the entry, so only links and file systems that do
// not give it cost a look at the entry itself.
FolderReading ReadFolder(const QString& folder)
{
    ++readings;
    FolderReading reading;
    reading.folder = FullFolderPath(folder);
    const std::optional<QByteArray> native = NativeOfText(reading.folder);
    DIR* dir = native ? ::opendir(native->constData()) : nullptr;
    if (!native)
        errno = ENOENT;
    if (!dir) {
        reading.error = Reason(std::error_code(errno, std::generic_category()));
        return reading;
    }
    // Room for every entry at once: growing the list as it fills would touch twice the memory.
    // A folder's size on the disk bounds its entries loosely (a name takes at least 8 bytes
    // there); room that is never filled costs nothing, as nothing touches it.
    struct stat folderStatus;
    const qint64 bound = ::fstat(::dirfd(dir), &folderStatus) == 0 ? qint64(folderStatus.st_size) / 8 : 0;
    reading.entries.reserve(size_t(std::clamp<qint64>(bound, 256, 1 << 22)));
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                reading.error = Reason(std::error_code(errno, std::generic_category()));
                reading.entries.clear();
            }
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        reading.entries.push_back({TextOfNative(entry->d_name), isFolder});
    }
    ::closedir(dir);
    return reading;
}
#else
FolderReading ReadFolder(const QString& folder)
{
    namespace fs = std::filesystem;
    ++readings;
    FolderReading reading;
    reading.folder = FullFolderPath(folder);
    std::error_code error;
    fs::directory_iterator it(fs::path(reading.folder.toStdWString()), error);
    if (error) {
        reading.error = Reason(error);
        return reading;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            reading.error = Reason(error);
            reading.entries.clear();
            return reading;
        }
        QString name = QString::fromStdWString(it->path().filename().native());
        if (name.startsWith(u'.'))
            continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        reading.entries.push_back({std::move(name), isFolder});
    }
    return reading;
}
#endif

int FolderReadings() { return readings; }

FolderListing SubfoldersOf(const FolderReading& reading)
{
    return Sorted(reading, [](const FolderReading::Entry& entry) { return entry.folder; });
}

FolderListing FilesOf(const FolderReading& reading, const FilePattern& pattern)
{
    return Sorted(reading, [&pattern](const FolderReading::Entry& entry) {
        return !entry.folder && pattern.Matches(entry.name);
    });
}

FolderListing ReadSubfolders(const QString& folder) { return SubfoldersOf(ReadFolder(folder)); }

FolderListing ReadFiles(const QString& folder, const FilePattern& pattern)
{
    return FilesOf(ReadFolder(folder), pattern);
}
