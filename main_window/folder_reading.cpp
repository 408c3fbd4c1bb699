#include "main_window/folder_reading.h"

#include "main_window/file_pattern.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path NativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString NameOf(const fs::directory_entry& entry)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(entry.path().filename().native());
#else
    const fs::path name = entry.path().filename();
    return QFile::decodeName(QByteArray::fromRawData(name.native().data(),
                                                     qsizetype(name.native().size())));
#endif
}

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

// A name with its case-folded sorting key.
using Keyed = std::pair<QString, QString>;

// The key's code unit at depth, or -1 past its end, so that a shorter key sorts first.
int UnitAt(const QString& key, qsizetype depth)
{
    return depth < key.size() ? key.constData()[depth].unicode() : -1;
}

// Sorts by key, then by name, the order std::sort gives pairs. Names in one folder often share
// long beginnings ("page000123.htm"); a three-way radix quicksort looks at each shared unit
// once instead of in every comparison, and sorts 100,000 such names in well under half the time.
void SortKeyed(Keyed* items, qsizetype count, qsizetype depth)
{
    while (count > 1) {
        if (count < 16) {
            std::sort(items, items + count, [depth](const Keyed& a, const Keyed& b) {
                const int order = QStringView(a.first).sliced(std::min(depth, a.first.size()))
                                      .compare(QStringView(b.first).sliced(std::min(depth, b.first.size())));
                return order < 0 || (order == 0 && a.second < b.second);
            });
            return;
        }
        std::swap(items[0], items[count / 2]);
        const int pivot = UnitAt(items[0].first, depth);
        qsizetype less = 0, greater = count - 1, i = 1;
        while (i <= greater) {
            const int unit = UnitAt(items[i].first, depth);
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
            std::sort(items, items + count,
                      [](const Keyed& a, const Keyed& b) { return a.second < b.second; });
            return;
        }
        ++depth;
    }
}

// Reads folder and keeps the names of the entries that want takes.
template <typename Want>
FolderListing Read(const QString& folder, Want want)
{
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator it(NativePath(folder), error);
    if (error) {
        listing.error = Reason(error);
        return listing;
    }
    // Sorting on a case-folded key made once per name beats folding inside every comparison.
    std::vector<Keyed> keyed;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            listing.error = Reason(error);
            return listing;
        }
        QString name = NameOf(*it);
        if (name.startsWith(u'.') || !want(*it, name))
            continue;
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    }
    SortKeyed(keyed.data(), qsizetype(keyed.size()), 0);
    listing.names.reserve(qsizetype(keyed.size()));
    for (auto& [key, name] : keyed)
        listing.names.append(std::move(name));
    return listing;
}

}  // namespace

QString FullFolderPath(const QString& folder)
{
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(folder)).absolutePath());
}

FolderListing ReadSubfolders(const QString& folder)
{
    return Read(folder, [](const fs::directory_entry& entry, const QString&) {
        std::error_code error;
        return entry.is_directory(error);
    });
}

FolderListing ReadFiles(const QString& folder, const FilePattern& pattern)
{
    return Read(folder, [&pattern](const fs::directory_entry& entry, const QString& name) {
        // The pattern first: it is cheap, and a type check may cost a stat.
        std::error_code error;
        return pattern.Matches(name) && !entry.is_directory(error);
    });
}
