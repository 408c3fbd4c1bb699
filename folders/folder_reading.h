#pragma once
// What the folder list and the file list read from a folder: names only, sorted by name with
// letter case ignored, dot-names left out as the desktop's lists leave out hidden entries. A name
// is the text that gives back its bytes (platform/native_path.h), sorted by how it reads.

#include "folders/name_list.h"

#include <QString>
#include <QStringList>
#include <vector>

class FilePattern;

// One reading of a folder, shared by the folder list and the file list: a folder change reads
// the folder once. Entries keep the file system's order; dot-names are left out. The names lie
// one after the other in one text, so that reading 100,000 of them makes no string for each.
struct FolderReading {
    struct Entry {
        quint32 begin = 0;  // where the name starts in names
        quint16 size = 0;   // a name holds at most 255 bytes, so as many characters at most
        bool folder = false;
        bool ascii = false;  // the name is ASCII: it sorts by a key made without Qt's case tables
    };
    QString folder;  // as read, in the form the lists hold their Path in
    QString names;
    std::vector<Entry> entries;
    QString error;   // why the folder could not be read; empty when it could
    bool ok() const { return error.isEmpty(); }

    FolderReading() = default;
    FolderReading(FolderReading&&) = default;
    FolderReading& operator=(FolderReading&&) = default;
    // Its room goes to the next reading (folders/spare_buffers.h).
    ~FolderReading();
    QStringView NameOf(const Entry& entry) const { return QStringView(names).sliced(entry.begin, entry.size); }
};

struct FolderListing {
    NameList names;
    QString error;  // why the folder could not be read; empty when it could
    bool ok() const { return error.isEmpty(); }
};

// folder as a full path spelled as the file system spells it, without a closing separator but
// at a root: the form the lists hold their Path in.
QString FullFolderPath(const QString& folder);

FolderReading ReadFolder(const QString& folder);
// How many times ReadFolder has read a folder in this run: the tests count readings with it.
int FolderReadings();
// What a reading holds for each list, sorted; a failed reading gives its error.
FolderListing SubfoldersOf(const FolderReading& reading);
FolderListing FilesOf(const FolderReading& reading, const FilePattern& pattern);

FolderListing ReadSubfolders(const QString& folder);
FolderListing ReadFiles(const QString& folder, const FilePattern& pattern);
