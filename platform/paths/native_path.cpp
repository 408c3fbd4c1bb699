/*
 * Converts between native path bytes and the program's path text, keeping each byte that is not
 * valid UTF-8 as one character in U+DC80 to U+DCFF, so that NativeOfText gives back exactly the
 * bytes TextOfNative read. HoldsRawBytes detects such text, and LegibleText and LegibleName decode
 * its raw runs as CP932, for showing only. CanonicalPath, StatusOf and ContentsOf pass paths
 * through NativeOfText on Linux, so raw names reach the system calls unchanged. Elsewhere they use
 * QFileInfo and QFile. ContentsOf calls StatusOf first to turn away entries that are not regular
 * files and files over the limit.
 */
#include "platform/paths/native_path.h"

#include <QStringDecoder>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFile>
#include <QFileInfo>
#endif

namespace {

// Raw byte b (0x80 to 0xFF) is held as kFirstRaw - 0x80 + b, so byte 0x82 becomes U+DC82. Bytes
// below 0x80 always form a one-byte sequence and are never raw.
constexpr char16_t kFirstRaw = 0xDC80;
constexpr char16_t kLastRaw = 0xDCFF;

bool IsRaw(QChar c) { return c.unicode() >= kFirstRaw && c.unicode() <= kLastRaw; }

bool IsContinuation(uchar b, uchar low = 0x80, uchar high = 0xBF) { return b >= low && b <= high; }

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
qsizetype SequenceAt(QByteArrayView bytes, qsizetype i)
{
    // Past the end reads as 0, which no continuation range accepts, so a truncated sequence yields
    // 0 without reading beyond the view.
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes[k]) : uchar(0); };
    const uchar lead = at(i);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(at(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms, and no surrogates: those are not UTF-8.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        // E0 80 80 would be an overlong form, and ED A0 80 would encode U+D800.
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(at(i + 1), low, high) && IsContinuation(at(i + 2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs at least 0x90 to avoid overlong forms; F4 allows at most 0x8F to stay within
        // U+10FFFF.
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(at(i + 1), low, high) && IsContinuation(at(i + 2)) &&
                       IsContinuation(at(i + 3))
                   ? 4
                   : 0;
    }
    return 0;
}

// The text decoded as CP932, or nothing where it is not valid CP932.
std::optional<QString> Cp932(QByteArrayView bytes)
{
    // Stateless, so no state carries over between calls. An unavailable codec gives nothing rather
    // than a wrong text.
    QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// ASCII that may stand second in a Shift_JIS character; below 0x40 no byte ever does.
bool MayBeSecondByte(QChar c) { return c.unicode() >= 0x40 && c.unicode() <= 0x7E; }

}  // namespace

QString TextOfNative(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = SequenceAt(bytes, i);
        if (length == 0) {
            text += QChar(char16_t(kFirstRaw - 0x80 + uchar(bytes[i])));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        }
    }
    return text;
}

std::optional<QByteArray> NativeOfText(QStringView text)
{
    // Text without lone surrogates, pairs included, is plain UTF-16 and converts directly.
    if (!HoldsRawBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    // No UTF-16 unit yields more than three UTF-8 bytes; a surrogate pair yields four for two
    // units.
    bytes.reserve(text.size() * 3);
    qsizetype start = 0;  // the beginning of the run of ordinary characters not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        // A lone surrogate outside the raw range stands for no byte, so the whole conversion
        // fails.
        if (!IsRaw(c))
            return std::nullopt;
        // The ordinary run before the raw character is written first, then its byte: U+DC82 gives
        // 0x82.
        bytes += text.sliced(start, i - start).toUtf8();
        bytes += char(c.unicode() - kFirstRaw + 0x80);
        start = i + 1;
    }
    bytes += text.sliced(start).toUtf8();
    return bytes;
}

bool HoldsRawBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString LegibleText(QStringView text)
{
    if (!HoldsRawBytes(text))
        return text.toString();
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (IsRaw(c) || MayBeSecondByte(c)) {
            // A run of raw bytes and of the ASCII that may be their second bytes; anything
            // else ends a Shift_JIS character, so the run holds whole ones.
            qsizetype end = i;
            bool raw = false;
            for (; end < text.size() && (IsRaw(text[end]) || MayBeSecondByte(text[end])); ++end)
                raw = raw || IsRaw(text[end]);
            const QStringView run = text.sliced(i, end - i);
            if (!raw) {
                shown += run;
            } else if (const std::optional<QString> decoded = Cp932(*NativeOfText(run))) {
                shown += *decoded;
            } else {
                // When the run is not valid CP932, each raw character shows as U+FFFD and its
                // ASCII stays as it is.
                for (QChar r : run)
                    shown += IsRaw(r) ? QChar(QChar::ReplacementCharacter) : r;
            }
            i = end;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            shown += text.sliced(i, 2);
            i += 2;
        } else {
            // A stray surrogate stands for no byte at all.
            shown += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
            ++i;
        }
    }
    return shown;
}

QString LegibleName(QStringView name)
{
    if (!HoldsRawBytes(name))
        return name.toString();
    // Decoding the whole name keeps digits, dots and other characters that end a run in
    // LegibleText inside one CP932 decode. Only when that fails is each run tried on its own.
    if (const std::optional<QByteArray> bytes = NativeOfText(name)) {
        if (const std::optional<QString> decoded = Cp932(*bytes))
            return *decoded;
    }
    return LegibleText(name);
}

QString CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
#ifdef Q_OS_LINUX
    const std::optional<QByteArray> native = NativeOfText(path);
    char resolved[PATH_MAX];
    // realpath fails for a missing entry or a link loop. A text with an unmatched surrogate fails
    // before it; both give empty text.
    if (!native || !::realpath(native->constData(), resolved))
        return {};
    // Resolved bytes go back through TextOfNative, so raw bytes in linked names survive.
    return TextOfNative(resolved);
#else
    return QFileInfo(path).canonicalFilePath();
#endif
}

std::optional<NativeStatus> StatusOf(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
#ifdef Q_OS_LINUX
    const std::optional<QByteArray> native = NativeOfText(path);
    struct stat entry;
    if (!native || ::stat(native->constData(), &entry) != 0)
        return std::nullopt;
    NativeStatus status;
    status.folder = S_ISDIR(entry.st_mode);
    status.file = S_ISREG(entry.st_mode);
    status.ownerMayWrite = (entry.st_mode & S_IWUSR) != 0;
    status.size = qint64(entry.st_size);
    // Nanoseconds are truncated to whole milliseconds.
    status.modified = QDateTime::fromMSecsSinceEpoch(qint64(entry.st_mtim.tv_sec) * 1000 +
                                                     entry.st_mtim.tv_nsec / 1000000);
    status.device = quint64(entry.st_dev);
    status.inode = quint64(entry.st_ino);
    return status;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    NativeStatus status;
    status.folder = info.isDir();
    status.file = info.isFile();
    status.ownerMayWrite = (info.permissions() & QFileDevice::WriteOwner) != 0;
    status.size = info.size();
    status.modified = info.lastModified();
    return status;
#endif
}

std::optional<QByteArray> ContentsOf(const QString& path, qint64 largest)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    // Size is checked here before opening, and again while reading, since the file may grow in
    // between.
    if (!status || !status->file || status->size > largest)
        return std::nullopt;
#ifdef Q_OS_LINUX
    // StatusOf succeeded only if NativeOfText gave bytes, so this dereference has a value.
    const int fd = ::open(NativeOfText(path)->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || bytes.size() + got > largest) {
            ::close(fd);
            // Only end of file returns the bytes. A read error, or growth past largest after the
            // status check, gives nothing: with largest 10, a file grown to 12 bytes gives
            // nothing.
            return got == 0 ? std::optional<QByteArray>(bytes) : std::nullopt;
        }
        bytes.append(buffer, got);
    }
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte beyond largest shows whether the file is over the limit without reading all
    // of it.
    QByteArray bytes = file.read(largest + 1);
    if (bytes.size() > largest)
        return std::nullopt;
    return bytes;
#endif
}
