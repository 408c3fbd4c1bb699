#include "site_check/resolution.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

namespace site_check {

namespace {

// The name as a reference writes it: what an address cannot hold as it is, escaped.
QByteArray Written(const QString& name)
{
    const QByteArray bytes = NativeOfText(name).value_or(name.toUtf8());
    QByteArray written;
    const bool legacy = !QByteArrayView(bytes).isValidUtf8();
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u <= 0x20 || u == 0x7F || QByteArrayView("\"#%<>?`{}|\\^").contains(c) || (legacy && u >= 0x80))
            written += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            written += c;
    }
    return written;
}

bool IsDot(const QByteArray& segment) { return segment == "." || segment.compare("%2e", Qt::CaseInsensitive) == 0; }

bool IsDotDot(const QByteArray& segment)
{
    return segment == ".." || (segment.size() >= 4 && segment.size() <= 6 &&
                               PercentDecoded(segment) == "..");
}

}  // namespace

Resolver::Resolver(const SiteIndex& index) : index_(index)
{
    for (const QString& root : {index.Root(), CanonicalPath(index.Root())}) {
        const QString slashed = platform::JoinPath(root, QString());
        if (!root.isEmpty() && !roots_.contains(slashed))
            roots_ << slashed;
    }
}

Resolved Resolver::Resolve(const Reference& reference, const QStringList& base) const
{
    const QList<QByteArray> segments = reference.path.split('/');
    const bool absolute = reference.path.startsWith('/');
    std::vector<Step> steps;
    if (!absolute) {
        for (const QString& name : base)
            steps.push_back({name, -1});
    }
    bool folder = false;
    for (int i = absolute ? 1 : 0; i < segments.size(); ++i) {
        const QByteArray& segment = segments[i];
        const bool last = i == segments.size() - 1;
        folder = last && (segment.isEmpty() || IsDot(segment) || IsDotDot(segment));
        if (segment.isEmpty() || IsDot(segment))
            continue;
        if (IsDotDot(segment)) {
            if (steps.empty()) {
                if (absolute)
                    continue;  // a server's root has nothing above it
                return {Resolved::Outcome::Outside, -1, false, false, {}, {}};
            }
            steps.pop_back();
            continue;
        }
        steps.push_back({TextOfNative(PercentDecoded(segment)), i});
    }
    Resolved resolved = Look(steps, folder, segments, reference);
    if (!absolute || resolved.outcome == Resolved::Outcome::Found)
        return resolved;
    // Absolute from a server's root, and not in the site: a path of this machine, where it names
    // something here, lies in the site or a home folder, or starts in a folder of this machine's
    // root ("/usr/...") that the site does not have.
    const QByteArray local = PercentDecoded(reference.path);
    const QString home = qEnvironmentVariable("HOME");
    const QByteArray top = segments.size() > 2 ? PercentDecoded(segments[1]) : QByteArray();
    const bool machineTop = !top.isEmpty() && index_.Find(0, TextOfNative(top)).match == SiteIndex::Match::None &&
                            StatusOf(TextOfNative("/" + top));
    if (machineTop || StatusOf(TextOfNative(local)) || SitePathOf(local) ||
        (home.size() > 1 && TextOfNative(local).startsWith(platform::JoinPath(home, QString()))))
        resolved.outcome = Resolved::Outcome::ThisMachine;
    return resolved;
}

Resolved Resolver::Look(std::vector<Step> steps, bool folder, const QList<QByteArray>& segments,
                        const Reference& reference) const
{
    Resolved resolved;
    const auto sitePath = [&](size_t count) {
        QStringList names;
        for (size_t k = 0; k < count; ++k)
            names << steps[k].name;
        return names.join(u'/') + (folder && count == steps.size() && count > 0 ? QStringLiteral("/") : QString());
    };
    int at = 0;       // the folder looked in
    int entry = -1;   // the last entry found
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!index_.Folders()[size_t(at)].read) {
            // What lies in a folder that could not be read is not known; the folder is reported.
            resolved.outcome = Resolved::Outcome::Found;
            return resolved;
        }
        const SiteIndex::Found found = index_.Find(at, steps[k].name);
        const bool last = k + 1 == steps.size();
        if (found.match == SiteIndex::Match::None) {
            // Names the lists leave out (".htaccess") and folders read once under another name
            // are asked of the file system, exactly as written.
            QString path = index_.AbsoluteFolderPath(at);
            for (size_t rest = k; rest < steps.size(); ++rest)
                path = platform::JoinPath(path, steps[rest].name);
            const std::optional<NativeStatus> status = StatusOf(path);
            if (!status || (folder && !status->folder)) {
                resolved.sitePath = sitePath(steps.size());
                return resolved;
            }
            resolved.outcome = Resolved::Outcome::Found;
            resolved.folder = status->folder;
            break;
        }
        if (found.match == SiteIndex::Match::OtherCase) {
            resolved.otherCase = true;
            steps[k].name = index_.EntryAt(found.entry).name;
        }
        entry = found.entry;
        const SiteIndex::Entry& e = index_.EntryAt(entry);
        if ((!last || folder) && !e.isFolder) {
            resolved.sitePath = sitePath(k + 1) + u'/';
            return resolved;
        }
        if (last && !e.isFolder && !index_.Reachable(entry)) {
            resolved.sitePath = sitePath(steps.size());
            return resolved;
        }
        if (last) {
            resolved.outcome = Resolved::Outcome::Found;
            resolved.entry = entry;
            resolved.folder = e.isFolder;
            break;
        }
        if (e.folder < 0) {
            // A folder read under another name: the rest is asked of the file system.
            QString path = index_.AbsolutePath(entry);
            for (size_t rest = k + 1; rest < steps.size(); ++rest)
                path = platform::JoinPath(path, steps[rest].name);
            const std::optional<NativeStatus> status = StatusOf(path);
            if (!status) {
                resolved.sitePath = sitePath(steps.size());
                return resolved;
            }
            resolved.outcome = Resolved::Outcome::Found;
            resolved.folder = status->folder;
            break;
        }
        at = e.folder;
    }
    if (steps.empty()) {  // the site's folder itself
        resolved.outcome = Resolved::Outcome::Found;
        resolved.folder = true;
    }
    if (resolved.otherCase) {
        QList<QByteArray> right = segments;
        for (const Step& step : steps) {
            if (step.written >= 0)
                right[step.written] = Written(step.name);
        }
        resolved.right = QString::fromUtf8(right.join('/') + reference.suffix);
    }
    return resolved;
}

std::optional<QString> Resolver::SitePathOf(const QByteArray& localPath) const
{
    const QString path = TextOfNative(localPath);
    for (const QString& root : roots_) {
        if (path.startsWith(root))
            return path.mid(root.size());
        if (path == root.chopped(1))
            return QString();
    }
    return std::nullopt;
}

QString Resolver::RelativeReference(const QStringList& base, const QString& target)
{
    const QStringList names = target.split(u'/');  // the last is the file's name, or "" for a folder
    qsizetype common = 0;
    while (common < base.size() && common + 1 < names.size() && base[common] == names[common])
        ++common;
    QString reference;
    for (qsizetype k = common; k < base.size(); ++k)
        reference += QStringLiteral("../");
    for (qsizetype k = common; k < names.size(); ++k) {
        reference += QString::fromUtf8(Written(names[k]));
        if (k + 1 < names.size())
            reference += u'/';
    }
    return reference.isEmpty() ? QStringLiteral("./") : reference;
}

}  // namespace site_check
