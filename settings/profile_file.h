#pragma once
// Our reader and writer of the desktop's profile format: "[section]" lines, each followed by its
// "key=value" lines, in the system's code page. Qt's QSettings speaks another INI dialect (escapes,
// quoting, a General section) and would corrupt the users' files, so we keep our own.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace profile {

// One key to store.
struct Change {
    QString section;
    QString key;
    QString value;
};

// What a write reports: number 0 when the file holds every change.
struct WriteResult {
    int number = 0;
    QString description;
};

struct Snapshot;  // one reading of the file, never changed once made

class ProfileFile {
public:
    // recoveryFolder keeps the copy that a rewrite in place (where the file's folder refuses new
    // files) makes first; without one such a file is not written.
    explicit ProfileFile(const QString& recoveryFolder = {});

    // The file at path as it is now. A stamp check tells whether the last reading still holds;
    // only a changed file is read and parsed again. A rewrite in place that was cut short is put
    // right first. Unreadable reads as missing; failure, when given, then learns why.
    std::shared_ptr<const Snapshot> Current(const QString& path, WriteResult* failure = nullptr);

    // Stores every change, in order, with one replacement of the whole file, and nothing when a
    // change cannot be stored or the old file cannot be read. What it writes reads back as
    // written, and every line it does not change keeps its meaning. One save at a time, in any
    // process, reads, changes and replaces the file. While no file is at path, a seedPath given
    // makes the new file start from that file's content (a seed that cannot be read gives
    // nothing) and has the folder of path made first.
    WriteResult Put(const QString& path, const std::vector<Change>& changes, const QString& seedPath = {});

private:
    // cache_, or the empty reading of a missing file; failure, when given, learns why a file
    // that is there could not be read.
    const std::shared_ptr<const Snapshot>& Refresh(const QString& path, WriteResult* failure);

    QByteArray recoveryFolder_;
    QString path_;
    QByteArray nativePath_;
    std::shared_ptr<const Snapshot> cache_;
};

// What the desktop's profile service gives from a reading of the file: the value of key in
// section, or defaultValue when the file, the section or the key is missing; trimmed of blanks
// and tabs, and one pair of enclosing quotes removed. The value comes whole: the service's cut to
// 254 bytes would only lose what a save stored whole, such as an editor's path in a folder with a
// long Japanese name.
QString ValueIn(const Snapshot& snapshot, QStringView section, QStringView key, const QString& defaultValue);

// Every key of section, in the file's order, with its value as ValueIn gives it. Of two equal
// keys ValueIn gives the first; here the later ones come too, for the caller to pass over.
void ForEachKey(const Snapshot& snapshot, QStringView section,
                const std::function<void(QStringView key, QStringView value)>& take);

// text without the blanks and tabs at its ends.
QStringView Trimmed(QStringView text);

}  // namespace profile
