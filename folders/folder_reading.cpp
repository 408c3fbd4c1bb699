#include "folders/folder_reading.h"

#include "folders/file_pattern.h"
#include "folders/spare_buffers.h"
#include "platform/paths/native_path.h"

#include <QDir>
#include <algorithm>
#include <array>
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

// An entry and the key it sorts by: its name's case-folded legible form, most often the very
// same text; else a text of its own, in the keys that a listing makes. Twelve bytes an entry: a
// folder of 100,000 names is sorted within the memory it was read into, and on a fresh start every
// page of new memory costs a fault.
struct Keyed {
    quint32 keyBegin;   // in the reading's names, or in the listing's keys when ownKey
    quint16 keySize;
    bool ownKey;
    quint32 entry;      // in the reading
};

// What the keys lie in, and the names to tell equal keys apart.
struct SortTexts {
    const FolderReading& reading;
    const QChar* names;
    const QChar* keys;

    QStringView KeyOf(const Keyed& item) const
    {
        return QStringView((item.ownKey ? keys : names) + item.keyBegin, item.keySize);
    }
    // The key's code unit at depth, or -1 past its end, so that a shorter key sorts first.
    int UnitAt(const Keyed& item, qsizetype depth) const
    {
        return depth < item.keySize ? (item.ownKey ? keys : names)[item.keyBegin + depth].unicode() : -1;
    }
    QStringView NameOf(const Keyed& item) const { return reading.NameOf(reading.entries[item.entry]); }
};

void SortKeyed(const SortTexts& texts, Keyed* items, Keyed* scratch, qsizetype count, qsizetype depth);

// Where the units at depth take at most this many values (digits, letters), the items are
// dealt into a bucket for each in two passes; else they are split three ways around one.
constexpr int kBuckets = 256;
constexpr qsizetype kLeastToDeal = 64;

// Sorts items of keys that agree before depth by dealing them out by their unit at depth, which
// lies from least to least + kBuckets - 1 (-1 where the key ends); each bucket is then sorted
// from depth + 1 on, or by name where its keys ended and are equal.
void DealKeyed(const SortTexts& texts, Keyed* items, Keyed* scratch, qsizetype count, qsizetype depth, int least)
{
    std::array<qsizetype, kBuckets + 1> starts{};
    for (qsizetype i = 0; i < count; ++i)
        ++starts[size_t(texts.UnitAt(items[i], depth) - least) + 1];
    for (size_t bucket = 1; bucket < starts.size(); ++bucket)
        starts[bucket] += starts[bucket - 1];
    std::array<qsizetype, kBuckets + 1> next = starts;
    for (qsizetype i = 0; i < count; ++i)
        scratch[next[size_t(texts.UnitAt(items[i], depth) - least)]++] = items[i];
    std::copy(scratch, scratch + count, items);
    for (size_t bucket = 0; bucket < kBuckets; ++bucket) {
        Keyed* first = items + starts[bucket];
        const qsizetype size = starts[bucket + 1] - starts[bucket];
        if (size < 2)
            continue;
        if (least + int(bucket) < 0)
            std::sort(first, first + size, [&texts](const Keyed& a, const Keyed& b) { return texts.NameOf(a) < texts.NameOf(b); });
        else
            SortKeyed(texts, first, scratch, size, depth + 1);
    }
}

// Sorts by key, then by name. Names in one folder often share long beginnings
// ("page000123.htm"); a radix sort looks at each shared unit once instead of in every
// comparison, and deals the digits and letters after them out in a pass each.
void SortKeyed(const SortTexts& texts, Keyed* items, Keyed* scratch, qsizetype count, qsizetype depth)
{
    const auto byName = [&texts](const Keyed& a, const Keyed& b) { return texts.NameOf(a) < texts.NameOf(b); };
    while (count > 1) {
        if (count < 16) {
            std::sort(items, items + count, [depth, &texts](const Keyed& a, const Keyed& b) {
                const QStringView x = texts.KeyOf(a);
                const QStringView y = texts.KeyOf(b);
                const int order = x.sliced(std::min(depth, x.size())).compare(y.sliced(std::min(depth, y.size())));
                return order < 0 || (order == 0 && texts.NameOf(a) < texts.NameOf(b));
            });
            return;
        }
        if (count >= kLeastToDeal) {
            int least = texts.UnitAt(items[0], depth), most = least;
            for (qsizetype i = 1; i < count; ++i) {
                const int unit = texts.UnitAt(items[i], depth);
                least = std::min(least, unit);
                most = std::max(most, unit);
            }
            if (least == most) {  // a shared unit, or all keys end here and are equal
                if (least < 0) {
                    std::sort(items, items + count, byName);
                    return;
                }
                ++depth;
                continue;
            }
            if (most - least < kBuckets) {
                DealKeyed(texts, items, scratch, count, depth, least);
                return;
            }
        }
        std::swap(items[0], items[count / 2]);
        const int pivot = texts.UnitAt(items[0], depth);
        qsizetype less = 0, greater = count - 1, i = 1;
        while (i <= greater) {
            const int unit = texts.UnitAt(items[i], depth);
            if (unit < pivot)
                std::swap(items[less++], items[i++]);
            else if (unit > pivot)
                std::swap(items[i], items[greater--]);
            else
                ++i;
        }
        SortKeyed(texts, items, scratch, less, depth);
        SortKeyed(texts, items + greater + 1, scratch, count - greater - 1, depth);
        items += less;
        count = greater - less + 1;
        if (pivot < 0) {  // equal keys: the names decide
            std::sort(items, items + count, byName);
            return;
        }
        ++depth;
    }
}

bool HasUpperAscii(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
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
    // differ from their name take room of their own, one after the other in one text; an ASCII
    // name is folded by hand, which is what Qt's case tables would do to it.
    std::vector<Keyed> keyed = SpareBuffers<std::vector<Keyed>>::Take();
    keyed.reserve(reading.entries.size());
    QString keys;
    qsizetype bytes = 0;  // what the list will hold
    QString folded;
    for (quint32 i = 0; i < quint32(reading.entries.size()); ++i) {
        const FolderReading::Entry& entry = reading.entries[i];
        if (!want(entry))
            continue;
        bytes += entry.ascii ? entry.size : 3 * entry.size;
        const QStringView name = reading.NameOf(entry);
        if (entry.ascii ? !HasUpperAscii(name) : (folded = LegibleName(name).toCaseFolded()) == name) {
            keyed.push_back({entry.begin, entry.size, false, i});
            continue;
        }
        const qsizetype begin = keys.size();
        if (entry.ascii) {
            for (const QChar c : name)
                keys += c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
        } else {
            keys += folded;
        }
        keyed.push_back({quint32(begin), quint16(keys.size() - begin), true, i});
    }
    std::vector<Keyed> scratch = SpareBuffers<std::vector<Keyed>>::Take();
    scratch.resize(keyed.size());
    SortKeyed({reading, reading.names.constData(), keys.constData()}, keyed.data(), scratch.data(),
              qsizetype(keyed.size()), 0);
    SpareBuffers<std::vector<Keyed>>::Give(std::move(scratch));
    // The list keeps its own copy, in its order and a byte a character where it can: the text
    // the folder was read into takes two a character and goes when the reading does.
    listing.names.reserve(qsizetype(keyed.size()), bytes);
    for (const Keyed& item : keyed)
        listing.names.append(reading.NameOf(reading.entries[item.entry]));
    SpareBuffers<std::vector<Keyed>>::Give(std::move(keyed));
    return listing;
}

}  // namespace

FolderReading::~FolderReading()
{
    SpareBuffers<std::vector<Entry>>::Give(std::move(entries));
    SpareBuffers<QString>::Give(std::move(names));
}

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
    reading.entries = SpareBuffers<std::vector<FolderReading::Entry>>::Take();
    reading.entries.reserve(size_t(std::clamp<qint64>(bound, 256, 1 << 22)));
    reading.names = SpareBuffers<QString>::Take();
    reading.names.reserve(qsizetype(std::clamp<qint64>(bound * 4, 4096, qint64(1) << 26)));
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
        const QByteArrayView name(entry->d_name);
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        const qsizetype begin = reading.names.size();
        if (ascii)
            reading.names.append(QLatin1StringView(name.data(), name.size()));
        else
            reading.names.append(TextOfNative(name));  // every byte kept, also of a name that is not UTF-8
        reading.entries.push_back({quint32(begin), quint16(reading.names.size() - begin), isFolder, ascii});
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
        const QString name = QString::fromStdWString(it->path().filename().native());
        if (name.startsWith(u'.'))
            continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        reading.entries.push_back({quint32(reading.names.size()), quint16(name.size()), isFolder, ascii});
        reading.names.append(name);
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
    return Sorted(reading, [&pattern, &reading](const FolderReading::Entry& entry) {
        return !entry.folder && pattern.Matches(reading.NameOf(entry));
    });
}

FolderListing ReadSubfolders(const QString& folder) { return SubfoldersOf(ReadFolder(folder)); }

FolderListing ReadFiles(const QString& folder, const FilePattern& pattern)
{
    return FilesOf(ReadFolder(folder), pattern);
}
