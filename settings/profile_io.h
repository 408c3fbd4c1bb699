#pragma once
// The few file-system calls the profile file needs: a cheap identity check, a whole read, and a
// replacement that leaves either the old file or the new one, never a mix. Where a folder that
// refuses new files leaves only a rewrite in place, a copy of the old file kept elsewhere puts it
// back when the rewrite is cut short.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace profile::io {

// What tells one state of a file from another without reading it.
struct Stamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const Stamp&) const = default;
};

// A failure with its runtime error number and the system's wording of the reason.
struct Failure {
    int number = 0;
    QString reason;
    bool failed() const { return number != 0; }
};

struct ReadOutcome {
    enum class Kind { Missing, Read, Failed };
    Kind kind = Kind::Missing;
    QByteArray bytes;
    Stamp stamp;
    Failure failure;
    // The stamp can vouch for the bytes only when the file's times lie clearly before this.
    qint64 startedNs = 0;
};

// The largest file that ReadWhole reads. A profile of 32,767 entries stays under 1 MB; a file far
// larger is no profile, and reading it would only cost minutes and gigabytes.
constexpr qint64 kLargestProfile = qint64(64) << 20;

Stamp StampOf(const QByteArray& nativePath);
// A file larger than kLargestProfile fails, as an unreadable one does, without being read.
ReadOutcome ReadWhole(const QByteArray& nativePath);

// True when a later change of the file must alter its stamp. File times come from a clock that
// lags by up to a tick, and some file systems keep whole seconds only: a file changed just before
// it was read may change again without its times moving, so such a reading proves nothing.
bool StampIsReliable(const Stamp& stamp, qint64 readStartedNs);

// How ReplaceWhole makes its new file: Unnamed where the file system allows, falling back to
// Named; Named alone only for tests of the file systems that have no unnamed files.
enum class Temporary { Unnamed, Named };

// The points of a rewrite in place at which a test may stop the save, as a crash would: its
// recovery copy kept, and the file rewritten with the copy not yet removed.
enum class RewriteStep { CopyKept, Rewritten };

// Writes bytes to a new file beside nativePath (or the file its links lead to), flushes it to the
// disk and renames it over nativePath, keeping the old file's owner and mode. On failure
// nativePath is as it was and the new file is gone, and a save killed midway leaves nothing that
// the next one does not clear.
// A file in a folder that refuses new files is rewritten in place, once a copy of what it holds
// is kept in recoveryFolder (made when missing) and flushed to the disk; the copy goes when the
// rewrite is done, or when a failed one has put the old bytes back. Without a recovery folder
// such a file is not rewritten. reached, when given, is told each RewriteStep.
Failure ReplaceWhole(const QByteArray& nativePath, QByteArrayView bytes, const QByteArray& recoveryFolder,
                     Temporary temporary = Temporary::Unnamed,
                     const std::function<void(RewriteStep)>& reached = {});

// Puts the file at nativePath back as it was before a rewrite in place that was cut short (the
// program killed, the machine down), from the copy that the rewrite kept in recoveryFolder; a
// file that reads as the old one or the new one whole is left as it is. The copy then goes. A
// save still at work holds its copy: this waits up to timeoutMs for it. Nothing to do when there
// is no copy; a failure, and the copy kept for the next try, when the file cannot be put back.
Failure RecoverInterruptedRewrite(const QByteArray& nativePath, const QByteArray& recoveryFolder, int timeoutMs);

// The right to read the file at nativePath, change it and replace it, held by one save at a time
// for as long as the object lives: of two saves at once, in this process or in two, the second
// waits for the first and starts from what it wrote, so no stored key is lost. The lock is the
// system's advisory lock on the folder that the file (its links followed) lies in, or on the file
// itself where that folder cannot be opened; other programs do not see it.
class WriteLock {
public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock();

    // Waits up to timeoutMs for the lock; a failure when it cannot be had by then. A folder and a
    // file that cannot be opened at all leave nothing to lock: the save goes ahead unlocked, as
    // it would without this lock.
    Failure Take(const QByteArray& nativePath, int timeoutMs);

private:
    int fd_ = -1;
};

// How long a save waits for another one before it reports that it could not write.
constexpr int kLockTimeoutMs = 3000;

// Makes the folder nativePath and every missing folder above it, each open to its owner alone,
// as a configuration folder should be. A folder already there is left as it is.
Failure MakeFolders(const QByteArray& nativePath);

}  // namespace profile::io
