#pragma once
// The files a folder search reads, in the order it reports them: a folder's entries sorted by
// their bytes, each subfolder's files where it stands among them. Names that begin with a dot are
// left out, as the lists leave them out; links are followed, but never into a folder they lie
// in; only files of the listed types are given.

#include "folder_search/file_report.h"
#include "folders/file_pattern.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace folder_search {

struct WalkItem {
    QByteArray path;       // as the file system spells it
    QString relative;      // from the searched folder, "/" between names
    bool page = false;     // of a type the view shows as a page
    FileReport::Note note = FileReport::Note::None;  // a folder that is not searched, and why
    QString detail;
};

// Whether a file of this name is read as a page (htm, html and their kin) rather than as a note.
bool IsPageName(QStringView name);

class FolderWalk {
public:
    // folder as the file system spells it.
    FolderWalk(const QByteArray& folder, const FilePattern& pattern);

    // Why the folder itself cannot be read (the system's words); empty when it can.
    const QString& error() const { return error_; }
    // The next file, or the next folder that is not searched; nothing once all are given.
    std::optional<WalkItem> Next();

private:
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    struct Level {
        QByteArray path;
        QString relative;
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<Entry> entries;
        size_t next = 0;
    };
    // The folder at path read into level; the system's error number, 0 when it could be read.
    static int Read(Level& level);

    const FilePattern& pattern_;
    std::vector<Level> levels_;
    QString error_;
};

}  // namespace folder_search
