#pragma once
// What the folder list and the file list read from a folder: names only, sorted by name with
// letter case ignored, dot-names left out as the desktop's lists leave out hidden entries.

#include <QString>
#include <QStringList>

class FilePattern;

struct FolderListing {
    QStringList names;
    QString error;  // why the folder could not be read; empty when it could
    bool ok() const { return error.isEmpty(); }
};

// folder as a full path spelled as the file system spells it, without a closing separator but
// at a root: the form the lists hold their Path in.
QString FullFolderPath(const QString& folder);

FolderListing ReadSubfolders(const QString& folder);
FolderListing ReadFiles(const QString& folder, const FilePattern& pattern);
