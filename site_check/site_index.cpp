/*
 * Builds the site's index in one breadth-first walk from the root. Each folder's listing becomes
 * entries, with two name tables per folder (exact and case-folded) and one site-wide table of file
 * names. Faults for bad names, unreadable folders and link loops are appended as they are met.
 * Folders are keyed by canonical path, so one reached again is not read twice; after Read only the
 * reachability cache changes, through atomics.
 */
#include "site_check/site_index.h"

#include "folders/folder_reading.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "site_check/messages.h"

#include <deque>

namespace site_check {

namespace {

// The text after the last dot: "a.tar.gz" gives "gz", ".htaccess" gives "htaccess", and a name
// with no dot gives an empty view.
QStringView ExtensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.sliced(dot + 1);
}

bool OfTypes(QStringView name, const QStringList& types)
{
    const QStringView extension = ExtensionOf(name);
    return !extension.isEmpty() &&
           std::any_of(types.begin(), types.end(),
                       [&](const QString& type) { return extension.compare(type, Qt::CaseInsensitive) == 0; });
}

// Whether the folder at path lies in, or is, the one at ancestor.
bool Within(const QString& path, const QString& ancestor)
{
    // Works on text alone: "/s/ab" is not within "/s/a", because the character after the prefix
    // must be "/", unless the ancestor itself ends in one, as a root "/" does.
    return path == ancestor || (path.startsWith(ancestor) && (ancestor.endsWith(u'/') || path[ancestor.size()] == u'/'));
}

}  // namespace

SiteIndex SiteIndex::Read(const QString& root, const QStringList& pageTypes, std::vector<Fault>& faults,
                          const std::atomic<bool>* cancel)
{
    SiteIndex index;
    index.root_ = root;
    index.folders_.push_back({-1, QString(), CanonicalPath(root), false, {}, {}});
    QHash<QString, int> walked{{index.folders_[0].canonical, 0}};
    std::deque<int> waiting{0};
    while (!waiting.empty() && !(cancel && cancel->load())) {
        const int folder = waiting.front();
        waiting.pop_front();
        const FolderReading reading = ReadFolder(index.AbsoluteFolderPath(folder));
        if (!reading.ok()) {
            if (folder == 0) {
                index.error_ = reading.error;
                return index;
            }
            faults.push_back({Kind::Unreadable, index.folders_[size_t(folder)].path, 1, 1,
                              text::FolderUnreadable(reading.error)});
            continue;
        }
        index.folders_[size_t(folder)].read = true;
        for (const FolderReading::Entry& read : reading.entries) {
            Entry entry;
            entry.name = reading.NameOf(read).toString();
            const QString folded = entry.name.toCaseFolded();
            if (folded != entry.name)
                entry.folded = folded;
            entry.parent = folder;
            entry.isFolder = read.folder;
            entry.page = !read.folder && OfTypes(entry.name, pageTypes);
            entry.sheet = !read.folder && ExtensionOf(entry.name).compare(u"css", Qt::CaseInsensitive) == 0;
            const int id = int(index.entries_.size());
            index.entries_.push_back(std::move(entry));
            const Entry& kept = index.entries_.back();
            // The hashes keep views of the kept entry's strings, so those strings must not change
            // later; the folded table is keyed by the folded form where it differs and by the name
            // otherwise.
            const QStringView key = kept.folded.isEmpty() ? QStringView(kept.name) : QStringView(kept.folded);
            index.folders_[size_t(folder)].names.insert(kept.name, id);
            index.folders_[size_t(folder)].folded.insert(key, id);
            // Folders are left out and the first file of a folded name wins, so in breadth-first
            // order the shallower file is the one given back.
            if (!kept.isFolder && !index.anyNamed_.contains(key))
                index.anyNamed_.insert(key, id);

            const QString trouble = text::NameTrouble(kept.name);
            if (!trouble.isEmpty())
                faults.push_back({Kind::Name, index.RelativePath(id), 1, 1, trouble});
            if (!kept.isFolder)
                continue;
            const QString canonical = CanonicalPath(index.AbsolutePath(id));
            // Example: site /s holds folder a with a link up to /s; /s is already walked and /s/a
            // lies within it, so a LinkLoop fault is added. A second path to a folder that is not
            // above is skipped without a fault, and its entry keeps folder -1.
            if (walked.contains(canonical)) {
                // A link back to a folder above it: its files are read once, where they first were.
                if (Within(index.folders_[size_t(folder)].canonical, canonical))
                    faults.push_back({Kind::Unreadable, index.RelativePath(id), 1, 1, text::LinkLoop(canonical)});
                continue;
            }
            const int own = int(index.folders_.size());
            index.folders_.push_back({id, index.RelativePath(id), canonical, false, {}, {}});
            index.entries_[size_t(id)].folder = own;
            walked.insert(canonical, own);
            waiting.push_back(own);
        }
    }
    index.reachable_ = std::make_unique<std::atomic<quint8>[]>(index.entries_.size());
    return index;
}

bool SiteIndex::Reachable(int entry) const
{
    // Relaxed atomics with no lock: two threads may both ask the file system about one entry, and
    // the last answer stays.
    std::atomic<quint8>& known = reachable_[size_t(entry)];
    if (known.load(std::memory_order_relaxed) == 0)
        known.store(StatusOf(AbsolutePath(entry)) ? 1 : 2, std::memory_order_relaxed);
    return known.load(std::memory_order_relaxed) == 1;
}

SiteIndex::Found SiteIndex::Find(int folder, QStringView name) const
{
    const Folder& in = folders_[size_t(folder)];
    if (const auto exact = in.names.constFind(name); exact != in.names.cend())
        return {Match::Exact, *exact};
    const QString folded = name.toString().toCaseFolded();
    if (const auto other = in.folded.constFind(folded); other != in.folded.cend())
        return {Match::OtherCase, *other};
    return {};
}

int SiteIndex::AnyNamed(QStringView name) const { return anyNamed_.value(name.toString().toCaseFolded(), -1); }

QString SiteIndex::RelativePath(int entry) const
{
    const Entry& e = entries_[size_t(entry)];
    // Example: a folder entry "b" in the folder with path "a/" gives "a/b/".
    return folders_[size_t(e.parent)].path + e.name + (e.isFolder ? QStringLiteral("/") : QString());
}

QString SiteIndex::AbsolutePath(int entry) const
{
    const Entry& e = entries_[size_t(entry)];
    return platform::JoinPath(AbsoluteFolderPath(e.parent), e.name);
}

QString SiteIndex::AbsoluteFolderPath(int folder) const
{
    const QString& path = folders_[size_t(folder)].path;
    // Example: "a/b/" loses its last "/", takes this platform's separators and is joined to root;
    // the empty path gives root itself.
    return path.isEmpty() ? root_ : platform::JoinPath(root_, NativeRelative(path.chopped(1)));
}

QString NativeRelative(QString sitePath)
{
    return sitePath.replace(u'/', platform::kSeparator);
}

}  // namespace site_check
