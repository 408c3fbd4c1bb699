#pragma once
// The files and folders of a site, read once: each folder's names, looked up as a server does
// (exactly) and as the author's desktop does (letter case aside). Folders reached again through a
// symbolic link are read once. Read-only once built, so the page readers share it.

#include "site_check/fault.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <memory>
#include <vector>

namespace site_check {

class SiteIndex {
public:
    struct Entry {
        QString name;
        QString folded;        // the name in case-folded form; empty where that is the name itself
        int parent = 0;        // the folder that holds it
        int folder = -1;       // the folder it is, when it is one that was read
        bool isFolder = false;
        bool page = false;     // of a page type
        bool sheet = false;    // a style sheet
    };
    struct Folder {
        int entry = -1;        // its entry in the folder above; -1 for the site's own
        QString path;          // relative to the site: "" or "a/b/"
        QString canonical;     // with links resolved
        bool read = false;     // its names could be read
        QHash<QStringView, int> names;
        QHash<QStringView, int> folded;
    };

    // Reads the site at root (an absolute path, without a closing separator). Names that servers
    // handle badly, and folders that cannot be read, go to faults. pageTypes are extensions in
    // lower case. Stops early, incomplete, when cancel turns true.
    static SiteIndex Read(const QString& root, const QStringList& pageTypes, std::vector<Fault>& faults,
                          const std::atomic<bool>* cancel = nullptr);

    const QString& Root() const { return root_; }
    // Why the site's own folder could not be read; empty when it could.
    const QString& Error() const { return error_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<Folder>& Folders() const { return folders_; }
    const Entry& EntryAt(int entry) const { return entries_[size_t(entry)]; }

    enum class Match { Exact, OtherCase, None };
    struct Found {
        Match match = Match::None;
        int entry = -1;
    };
    Found Find(int folder, QStringView name) const;
    // Whether the entry is there to be read: a link that leads nowhere is listed all the same.
    // Asked of the file system once for each entry, from any thread.
    bool Reachable(int entry) const;
    // A file of this name, letter case aside, anywhere in the site; -1 when there is none.
    int AnyNamed(QStringView name) const;

    // Relative to the site, "/" between names; a folder's ends in "/".
    QString RelativePath(int entry) const;
    QString AbsolutePath(int entry) const;
    QString AbsoluteFolderPath(int folder) const;

private:
    QString root_;
    QString error_;
    std::vector<Entry> entries_;
    std::vector<Folder> folders_;
    QHash<QStringView, int> anyNamed_;  // by case-folded name, the first file of that name
    // For each entry: 0 not asked yet, 1 there, 2 not there.
    std::unique_ptr<std::atomic<quint8>[]> reachable_;
};

// A path relative to the site, "/" between names, in this platform's separators.
QString NativeRelative(QString sitePath);

}  // namespace site_check
