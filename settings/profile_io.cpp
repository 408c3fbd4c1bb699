#include "settings/profile_io.h"

#include "platform/paths/native_path.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QRandomGenerator>
#include <QtGlobal>

#ifndef Q_OS_UNIX
#error "profile_io.cpp speaks POSIX only; another system needs its own stamp, read and replace."
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile::io {

namespace {

// The classic runtime error numbers that a save can report.
constexpr int kDiskFull = 61;
constexpr int kDeviceIo = 57;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;

enum class Stage { Open, Write, Rename };

Failure FromErrno(int error, Stage stage)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return {kPermissionDenied, reason};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {kDiskFull, reason};
    case ENOENT:
    case ENOTDIR:
        return {stage == Stage::Open ? kPathNotFound : kPathFileAccess, reason};
    default:
        // Once the data is on its way, anything else is the device's fault; before that and at
        // the rename it is about the path (a folder in the way, a name too long, a busy file).
        return {stage == Stage::Write ? kDeviceIo : kPathFileAccess, reason};
    }
}

qint64 Nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

Stamp StampFrom(const struct stat& st)
{
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

Failure TooLarge(qint64 size)
{
    return {kPathFileAccess, QStringLiteral("%1 バイトあり、設定ファイルとしては大きすぎます").arg(size)};
}

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Closes its descriptor at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool WriteAll(int fd, QByteArrayView bytes, qsizetype offset, int* error)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        bytes = bytes.sliced(written);
        offset += written;
    }
    return true;
}

// The new file takes the old one's owner where the system lets us (root may give it to anyone, a
// user at most to one of their own groups) and its mode, so that a save by someone else, root
// above all, does not lock the file's owner out. The owner goes first, as a change of owner
// clears the set-id bits.
void TakeOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not permitted: the file stays the saving user's.
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

// The folder refuses new files, so the file cannot be replaced whole, yet the user may write the
// file itself: rewriting it in place is then the only way to save at all. It gives up the atomic
// replace: a crash or a failing device midway leaves a mix of old and new, which the recovery copy
// of RewriteKeepingCopy puts right. Running out of room leaves none: only the part past the old
// end needs new room, and it is written first and taken back when it fails, before a byte of the
// old content is touched.
Failure RewriteInPlace(int fd, QByteArrayView bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FromErrno(errno, Stage::Write);
    const qsizetype oldSize = qsizetype(st.st_size);
    int error = 0;
    if (bytes.size() > oldSize && !WriteAll(fd, bytes.sliced(oldSize), oldSize, &error)) {
        if (::ftruncate(fd, off_t(oldSize)) != 0) {
            // The write's failure is the one to report.
        }
        return FromErrno(error, Stage::Write);
    }
    if (!WriteAll(fd, bytes.first(std::min(bytes.size(), oldSize)), 0, &error))
        return FromErrno(error, Stage::Write);
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return FromErrno(errno, Stage::Write);
    return {};
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Renaming over a symbolic link would replace the link; the user meant the file it points to. A
// dangling link names that file too, and the save makes it. Past as many links as the system
// follows, the path stays as it is: opening it fails as a loop of links.
QByteArray ResolvedTarget(QByteArray path)
{
    for (int followed = 0; followed < 40; ++followed) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size + 1 : PATH_MAX), Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (size < 0 || size >= link.size())
            return path;
        link.truncate(size);
        if (link.startsWith('/'))
            path = link;
        else
            path = FolderOf(path) + '/' + link;
    }
    return path;
}

// Temporary files lie beside the profile as "<its name>.<1 to 8 hexadecimal digits>.tmp".
QByteArray TemporaryName(const QByteArray& target)
{
    return target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

bool IsTemporaryOf(QByteArrayView name, QByteArrayView profileName)
{
    const qsizetype digits = name.size() - profileName.size() - 5;
    if (digits < 1 || digits > 8 || !name.startsWith(profileName) || name[profileName.size()] != '.'
        || !name.endsWith(".tmp"))
        return false;
    const QByteArrayView hex = name.sliced(profileName.size() + 1, digits);
    return std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary files beside target that saves left when they were killed before their
// rename; a save that ends in any other way removes its own. A save at work holds its temporary
// file locked, and a lock ends with its process: a temporary file that nobody holds is stale.
void ClearStaleTemporaries(const QByteArray& target)
{
    const QByteArrayView profileName = QByteArrayView(target).sliced(target.lastIndexOf('/') + 1);
    DIR* const folder = ::opendir(FolderOf(target).constData());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTemporaryOf(entry->d_name, profileName))
            continue;
        const Descriptor file(::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (file.get() >= 0 && ::fstat(file.get(), &opened) == 0 && S_ISREG(opened.st_mode)
            && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(folder);
}

// Linking an unnamed file into its folder goes through /proc/self/fd: linking the descriptor
// itself (AT_EMPTY_PATH) needs a privilege that the program has not.
bool CanNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Makes the file that a save fills before it takes the profile's place, locked for as long as the
// save uses it, and gives 0 or the errno of the failure. The file has no name (O_TMPFILE) where
// the file system can make such a file, so that a save killed midway leaves nothing behind; it
// gets its name only once it is complete. Elsewhere *name is its name from the start, and if
// the save dies the next one clears it.
int NewTemporary(const QByteArray& target, Temporary kind, int* fd, QByteArray* name)
{
    name->clear();
    // 0666 lets the umask decide, as for any new file; an old file's mode is taken later.
    if (kind == Temporary::Unnamed && CanNameUnnamedFiles()) {
        *fd = ::open(FolderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (*fd >= 0) {
            (void)::flock(*fd, LOCK_EX);
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR)  // EISDIR: a kernel without O_TMPFILE
            return errno;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(target);
        *fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (*fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A save clearing stale files may have taken this one for stale before we locked it; it
        // then has no name any more, and we make another.
        struct stat st {};
        if (::flock(*fd, LOCK_EX) == 0 && ::fstat(*fd, &st) == 0 && st.st_nlink == 0) {
            ::close(*fd);
            continue;
        }
        return 0;
    }
    *fd = -1;
    return EEXIST;
}

// Gives an unnamed file its name beside target, to be renamed over target; 0 or the errno.
int NameTemporary(int fd, const QByteArray& target, QByteArray* name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name->constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    name->clear();
    return error;
}

// The whole of bytes in the new file fd, flushed to the disk; 0 or the errno.
int WriteSynced(int fd, QByteArrayView bytes)
{
    int error = 0;
    if (!WriteAll(fd, bytes, 0, &error))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The whole of the open file fd, seen to hold size bytes, from where it stands; a file that grows
// past largest while it is read fails.
Failure ReadOpen(int fd, qint64 size, qint64 largest, QByteArray* bytes)
{
    bytes->resize(qsizetype(size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes->size())
            bytes->resize(filled + 4096);
        const ssize_t got = ::read(fd, bytes->data() + filled, size_t(bytes->size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes->clear();
            return FromErrno(errno, Stage::Write);
        }
        if (got == 0)
            break;
        filled += got;
        if (filled > largest) {  // grew while we read it
            bytes->clear();
            return TooLarge(filled);
        }
    }
    bytes->truncate(filled);
    return {};
}

// Takes the lock on fd, waiting up to timeoutMs; false when another holds it that long. A file
// system without locks gives it at once, as before there were any.
bool LockWithin(int fd, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        if (deadline.hasExpired())
            return false;
        const timespec pause{0, 10 * 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

Failure StillSaving(int timeoutMs)
{
    return {kPermissionDenied, QStringLiteral("ほかのプログラムが保存を続けていて、%1 秒待っても終わりません")
                                   .arg(timeoutMs / 1000)};
}

// Fills the new file fd with bytes, flushes it to the disk, names it when it has no name yet (temp
// empty) and renames it over target. On failure target is as it was and the new file is gone.
Failure FillAndRename(int fd, QByteArray* temp, const QByteArray& target, QByteArrayView bytes)
{
    if (const int error = WriteSynced(fd, bytes)) {
        if (!temp->isEmpty())
            ::unlink(temp->constData());
        return FromErrno(error, Stage::Write);
    }
    if (temp->isEmpty()) {
        if (const int error = NameTemporary(fd, target, temp))
            return FromErrno(error, Stage::Rename);
    }
    if (::rename(temp->constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp->constData());
        return FromErrno(error, Stage::Rename);
    }
    // Makes the rename itself durable. The new file is in place by now, so a folder that cannot be
    // synced (some file systems refuse) does not turn a good save into a failure.
    const Descriptor folder(::open(FolderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        (void)::fsync(folder.get());
    return {};
}

// The recovery copy of a rewrite in place: which file, the bytes it held, and a digest of the bytes
// it was being given. The copy is whole once it has its name, as it gets it by a rename after it
// was flushed; the digest of the old bytes guards against a device that gives back other bytes.
struct RecoveryRecord {
    QByteArray target;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray newDigest;
    QByteArray oldDigest;
    QByteArray old;
};

constexpr quint32 kRecordMark = 0x53525657;  // "SRVW"

QByteArray Digest(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

QByteArray Serialized(const RecoveryRecord& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kRecordMark << record.target << record.device << record.inode << record.newDigest << record.oldDigest
        << record.old;
    return bytes;
}

std::optional<RecoveryRecord> Deserialized(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    RecoveryRecord record;
    in >> mark >> record.target >> record.device >> record.inode >> record.newDigest >> record.oldDigest >> record.old;
    if (in.status() != QDataStream::Ok || !in.atEnd() || mark != kRecordMark || Digest(record.old) != record.oldDigest)
        return std::nullopt;
    return record;
}

// Where the recovery copy of target lies: named after the file, and after its whole path, so that
// two profiles of one name (a portable install and the user's own) keep their copies apart.
QByteArray RecoveryCopyOf(const QByteArray& recoveryFolder, const QByteArray& target)
{
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1).left(200);
    return recoveryFolder + '/' + name + '.' + Digest(target).toHex().left(16) + ".rewrite";
}

Failure AboutCopy(const QByteArray& copy, const QString& what, const Failure& failure)
{
    return {failure.number, QStringLiteral("書き換えの控え %1 %2: %3").arg(TextOfNative(copy), what, failure.reason)};
}

// Opens the file at path, with flags (O_RDONLY or O_WRONLY), into *fd when it is still the file
// `same`, not replaced meanwhile; *fd stays -1 on failure.
Failure OpenSame(const QByteArray& path, int flags, const struct stat& same, int* fd)
{
    const int opened = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (opened < 0 || ::fstat(opened, &st) != 0) {
        const Failure failure = FromErrno(errno, Stage::Open);
        if (opened >= 0)
            ::close(opened);
        return failure;
    }
    if (st.st_dev != same.st_dev || st.st_ino != same.st_ino) {
        ::close(opened);
        return {kPathFileAccess, QStringLiteral("読み書きの間にほかのファイルに置き換えられました")};
    }
    *fd = opened;
    return {};
}

// The bytes of the file at path when it is still the file `same`.
Failure ReadSame(const QByteArray& path, const struct stat& same, QByteArray* bytes)
{
    int fd = -1;
    if (const Failure opened = OpenSame(path, O_RDONLY, same, &fd); opened.failed())
        return opened;
    const Descriptor file(fd);
    return ReadOpen(fd, same.st_size, kLargestProfile, bytes);
}

// The rewrite in place of the file fd (at target, as `old` tells) with bytes, its old content kept
// first in a copy in recoveryFolder, from which the next reading puts it back if the rewrite does
// not end. While the rewrite runs, the copy is held locked, so that a reading in another process
// does not take it for one left behind.
Failure RewriteKeepingCopy(const QByteArray& target, int fd, const struct stat& old, QByteArrayView bytes,
                           const QByteArray& recoveryFolder, const std::function<void(RewriteStep)>& reached)
{
    if (recoveryFolder.isEmpty())
        return {kPermissionDenied, QStringLiteral("フォルダに新しいファイルを作れないため書き換えるしかありませんが、"
                                                  "途中で止まったときに元へ戻す控えを置くフォルダがありません")};
    RecoveryRecord record{target, quint64(old.st_dev), quint64(old.st_ino), Digest(bytes), {}, {}};
    if (const Failure read = ReadSame(target, old, &record.old); read.failed())
        return read;
    record.oldDigest = Digest(record.old);
    if (const Failure made = MakeFolders(recoveryFolder); made.failed())
        return {made.number, QStringLiteral("書き換えの控えを置くフォルダ %1 を作成できません: %2")
                                 .arg(TextOfNative(recoveryFolder), made.reason)};
    const QByteArray copy = RecoveryCopyOf(recoveryFolder, target);
    ClearStaleTemporaries(copy);
    int copyFd = -1;
    QByteArray temp;
    if (const int error = NewTemporary(copy, Temporary::Unnamed, &copyFd, &temp))
        return AboutCopy(copy, QStringLiteral("を作成できません"), FromErrno(error, Stage::Open));
    const Descriptor copyFile(copyFd);  // closed, and so unlocked, once it is removed
    (void)::fchmod(copyFd, 0600);       // the settings are the user's own business
    if (const Failure kept = FillAndRename(copyFd, &temp, copy, Serialized(record)); kept.failed())
        return AboutCopy(copy, QStringLiteral("を書き込めません"), kept);
    if (reached)
        reached(RewriteStep::CopyKept);

    const Failure written = RewriteInPlace(fd, bytes);
    // A failed rewrite puts the old bytes back at once; if even that fails, the copy stays, and the
    // next reading tries again.
    if (written.failed() && RewriteInPlace(fd, record.old).failed())
        return written;
    if (!written.failed() && reached)
        reached(RewriteStep::Rewritten);
    ::unlink(copy.constData());
    return written;
}

}  // namespace

Stamp StampOf(const QByteArray& nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0)
        return {};
    return StampFrom(st);
}

ReadOutcome ReadWhole(const QByteArray& nativePath)
{
    ReadOutcome out;
    out.startedNs = NowNs();
    // O_NONBLOCK so that a FIFO in the file's place cannot hang the program.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return out;
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = FromErrno(errno, Stage::Open);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = {kPathFileAccess, QString::fromLocal8Bit(std::strerror(error))};
        return out;
    }
    if (st.st_size > kLargestProfile) {
        ::close(fd);
        out.kind = ReadOutcome::Kind::Failed;
        out.failure = TooLarge(st.st_size);
        return out;
    }
    // Taken before reading: if the file changes meanwhile, the next stamp differs and it is read again.
    out.stamp = StampFrom(st);
    out.failure = ReadOpen(fd, st.st_size, kLargestProfile, &out.bytes);
    ::close(fd);
    out.kind = out.failure.failed() ? ReadOutcome::Kind::Failed : ReadOutcome::Kind::Read;
    return out;
}

bool StampIsReliable(const Stamp& stamp, qint64 readStartedNs)
{
    if (!stamp.exists)
        return true;
    constexpr qint64 kSecond = 1000000000;
    // Kernel file times lag the clock by one tick at most (10 ms at the slowest common rate); a
    // file system that stores whole seconds (FAT keeps two) shows times without a fraction.
    const bool wholeSeconds = stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0;
    const qint64 margin = wholeSeconds ? 2 * kSecond : 20 * 1000000;
    return stamp.modifiedNs + margin <= readStartedNs && stamp.changedNs + margin <= readStartedNs;
}

Failure ReplaceWhole(const QByteArray& nativePath, QByteArrayView bytes, const QByteArray& recoveryFolder,
                     Temporary temporary, const std::function<void(RewriteStep)>& reached)
{
    const QByteArray target = ResolvedTarget(nativePath);
    // Opening the old file for writing asks the system itself whether we may write it (its mode,
    // an access list, a read-only mount): a profile made read-only must not be replaced just
    // because its folder lets us make files. A rewrite in place writes through this descriptor.
    const Descriptor oldFile(::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (oldFile.get() < 0 && errno != ENOENT && errno != ENOTDIR)
        return FromErrno(errno, Stage::Open);
    struct stat old {};
    const bool hadOld = oldFile.get() >= 0 && ::fstat(oldFile.get(), &old) == 0;

    ClearStaleTemporaries(target);
    int fd = -1;
    QByteArray temp;
    if (const int error = NewTemporary(target, temporary, &fd, &temp)) {
        if (hadOld && (error == EACCES || error == EPERM))
            return RewriteKeepingCopy(target, oldFile.get(), old, bytes, recoveryFolder, reached);
        return FromErrno(error, Stage::Open);
    }
    const Descriptor newFile(fd);  // closed, and so unlocked, only after the rename
    if (hadOld)
        TakeOwnerAndMode(fd, old);
    return FillAndRename(fd, &temp, target, bytes);
}

Failure RecoverInterruptedRewrite(const QByteArray& nativePath, const QByteArray& recoveryFolder, int timeoutMs)
{
    if (recoveryFolder.isEmpty())
        return {};
    const QByteArray target = ResolvedTarget(nativePath);
    const QByteArray copyPath = RecoveryCopyOf(recoveryFolder, target);
    const Descriptor copy(::open(copyPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (copy.get() < 0) {
        // A folder that we may not look into holds no copy of ours either: we could not have
        // made one there. Only a copy that is there and cannot be read keeps the file unread.
        const int error = errno;
        struct stat st {};
        if (error == ENOENT || error == ENOTDIR || ::stat(copyPath.constData(), &st) != 0)
            return {};
        return AboutCopy(copyPath, QStringLiteral("を読み込めません"), FromErrno(error, Stage::Open));
    }
    if (!LockWithin(copy.get(), timeoutMs))
        return StillSaving(timeoutMs);
    // The save that made it, or another reading, may have removed it while we waited.
    struct stat opened {};
    struct stat named {};
    if (::fstat(copy.get(), &opened) != 0 || ::stat(copyPath.constData(), &named) != 0
        || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return {};
    QByteArray bytes;
    if (const Failure read = ReadOpen(copy.get(), opened.st_size, kLargestProfile * 2, &bytes); read.failed())
        return AboutCopy(copyPath, QStringLiteral("を読み込めません"), read);
    const std::optional<RecoveryRecord> record = Deserialized(bytes);
    if (!record)
        return AboutCopy(copyPath, QStringLiteral("は壊れていて、元に戻せません"),
                         {kPathFileAccess, QStringLiteral("中身を確かめてから消してください")});
    if (record->target != target)
        return {};  // another file's, whose name came out alike

    // A file gone, or replaced whole since, is no longer the one the copy was made of; one that
    // reads as the old or the new bytes whole needs nothing.
    struct stat st {};
    const bool there = ::stat(target.constData(), &st) == 0;
    if (!there && errno != ENOENT && errno != ENOTDIR)
        return FromErrno(errno, Stage::Open);
    if (there && quint64(st.st_dev) == record->device && quint64(st.st_ino) == record->inode) {
        QByteArray now;
        if (const Failure read = ReadSame(target, st, &now); read.failed())
            return read;
        if (now != record->old && Digest(now) != record->newDigest) {
            int fd = -1;
            if (const Failure opened = OpenSame(target, O_WRONLY, st, &fd); opened.failed())
                return opened;
            const Descriptor file(fd);
            if (const Failure restored = RewriteInPlace(fd, record->old); restored.failed())
                return restored;
        }
    }
    ::unlink(copyPath.constData());
    return {};
}

WriteLock::~WriteLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing the only descriptor of the open file releases its lock
}

Failure WriteLock::Take(const QByteArray& nativePath, int timeoutMs)
{
    const QByteArray target = ResolvedTarget(nativePath);
    fd_ = ::open(FolderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        fd_ = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || LockWithin(fd_, timeoutMs))
        return {};
    ::close(fd_);
    fd_ = -1;
    return StillSaving(timeoutMs);
}

Failure MakeFolders(const QByteArray& nativePath)
{
    // From the top down, so that each folder is made inside one that is there.
    for (qsizetype end = nativePath.indexOf('/', 1); ; end = nativePath.indexOf('/', end + 1)) {
        const QByteArray folder = end < 0 ? nativePath : nativePath.left(end);
        struct stat st {};
        // A link to a folder serves as the folder.
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return FromErrno(ENOTDIR, Stage::Open);
        } else if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
            return FromErrno(errno, Stage::Open);
        }
        if (end < 0)
            return {};
    }
}

}  // namespace profile::io
