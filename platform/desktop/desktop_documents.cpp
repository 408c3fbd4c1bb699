/*
 * Decides whether a file may go to the desktop as a document. It follows links to the canonical
 * target, then types that target twice with QMimeDatabase, by its name's extension and by its
 * bytes, and on Unix also checks the execute permission. The permission, or either type marking a
 * program, refuses the file outright. It is a document only when both types pass the document
 * test. The verdict also carries the target and a description to show the user.
 */
#include "platform/desktop/desktop_documents.h"

#include "platform/paths/native_path.h"

#include <QFile>
#include <QMimeDatabase>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// True when the type is, aliases or descends from any named type, so a subtype of a listed program
// type is refused too; an empty list gives false.
bool InheritsAny(const QMimeType& type, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return type.inherits(QLatin1String(name)); });
}

// Programs in all but name: the desktop would run them, install them or hand them to a runtime.
bool Runs(const QMimeType& type)
{
    return InheritsAny(type, {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                              "application/x-desktop", "application/x-java-archive", "application/x-java-jnlp-file",
                              "application/vnd.debian.binary-package", "application/x-rpm", "application/vnd.appimage",
                              "application/x-ms-dos-executable", "application/x-msdownload", "application/x-msi",
                              "application/x-ms-shortcut", "application/x-executable-script", "application/javascript",
                              "application/x-perl", "text/x-python", "application/x-ruby", "application/x-php",
                              "application/x-powershell", "application/x-bat", "text/x-python3"});
}

// Only the media prefixes test inheritance. Other names must match the list exactly, so a subtype
// of a listed type that is not named itself is no document.
bool IsDocument(const QMimeType& type)
{
    const QString name = type.name();
    // Pictures, sound and video, but not what is text inside: a playlist names other files and
    // addresses, a drawing of SVG can carry script.
    if (name.startsWith(u"image/") || name.startsWith(u"audio/") || name.startsWith(u"video/"))
        return !InheritsAny(type, {"text/plain", "application/xml", "text/xml"});
    static const QStringList kDocuments{
        QStringLiteral("application/pdf"), QStringLiteral("text/plain"), QStringLiteral("text/csv"),
        QStringLiteral("application/rtf"), QStringLiteral("application/msword"), QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("application/epub+zip"),
        QStringLiteral("application/zip"), QStringLiteral("application/x-tar"), QStringLiteral("application/gzip"),
        QStringLiteral("application/x-bzip"), QStringLiteral("application/x-bzip2"), QStringLiteral("application/x-xz"),
        QStringLiteral("application/x-7z-compressed"), QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-rar"), QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-bzip-compressed-tar"), QStringLiteral("application/x-bzip2-compressed-tar"),
        QStringLiteral("application/x-xz-compressed-tar"), QStringLiteral("application/zstd"),
        QStringLiteral("application/x-lzma")};
    if (kDocuments.contains(name))
        return true;
    // Office documents, not those that carry macros.
    return (name.startsWith(u"application/vnd.oasis.opendocument.") ||
            name.startsWith(u"application/vnd.openxmlformats-officedocument.")) &&
           !name.contains(QLatin1String("macro"), Qt::CaseInsensitive);
}

// The desktop's description of the type, or its bare name when it has none.
QString Described(const QMimeType& type) { return type.comment().isEmpty() ? type.name() : type.comment(); }

}  // namespace

DocumentVerdict JudgeDocument(const QString& path)
{
    DocumentVerdict verdict;
    // Links are resolved first, so everything below judges the file the desktop would open. An
    // empty or non-regular target returns the default verdict: not a document, not running.
    verdict.target = CanonicalPath(path);
    const std::optional<NativeStatus> status = StatusOf(verdict.target);
    if (verdict.target.isEmpty() || !status || !status->file)
        return verdict;
    QMimeDatabase types;
    // Only the last path part is used, matched by extension alone.
    const QMimeType byName = types.mimeTypeForFile(verdict.target.section(u'/', -1), QMimeDatabase::MatchExtension);
    QFile file;
#ifdef Q_OS_UNIX
    // The file is opened read-only, non-blocking and closed on exec. When QFile will not take the
    // descriptor, it is closed here and the file stays unopened.
    const int fd = ::open(NativeOfText(verdict.target).value_or(QByteArray()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
#else
    file.setFileName(verdict.target);
    file.open(QIODevice::ReadOnly);
#endif
    // An unreadable file is typed application/octet-stream, which neither list holds, so it can
    // never be a document.
    const QMimeType byContent = file.isOpen() ? types.mimeTypeForData(&file) : types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    // On Unix, execute permission for this process counts as running whatever the types say;
    // elsewhere only the types decide.
    const bool executable =
#ifdef Q_OS_UNIX
        ::access(NativeOfText(verdict.target).value_or(QByteArray()).constData(), X_OK) == 0;
#else
        false;
#endif
    verdict.runs = executable || Runs(byName) || Runs(byContent);
    // Both types must agree. For example, report.pdf whose bytes are HTML types as text/html by
    // content, which is not listed, so it is refused.
    verdict.document = !verdict.runs && IsDocument(byName) && IsDocument(byContent);
    // Names the name's type when that one failed the document test, otherwise the content's, so
    // the user sees the type that caused a refusal.
    verdict.type = Described(!IsDocument(byName) ? byName : byContent);
    return verdict;
}
