#pragma once
// What the folder list and the file list read from a folder: names only, sorted by name with
// letter case ignored, dot-names left out as the desktop's lists leave out hidden entries. A name
// is the text that gives back its bytes (platform/native_path.h), sorted by how it reads.

#include <QString>
#include <QStringList>
#include <vector>

class FilePattern;

// One reading of a folder, shared by the folder list and the file list: a folder change reads
// the folder once. Entries keep the file system's order; dot-names are left out.
struct FolderReading {
    struct Entry {
        QString name;
        bool folder = false;
    };
    QString folder;  // as read, in the form the lists hold their Path in
    std::vector<Entry> entries;
    QString error;   // why the folder could not be read; empty when it could
    bool ok() const { return error.isEmpty(); }
};

struct FolderListing {
    QStringList names;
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
