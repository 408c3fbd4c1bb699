/*
 * Checks every page and style sheet of a site folder. CheckSite indexes the folder and gives the
 * page and sheet entries to a Checker. Its ReadAll reads them on several threads, each ReadFile
 * filling one FileResult with faults, anchors, page links and references to other pages' anchors.
 * Results sit at each file's position in the list, and ItemOf maps an index entry back to that
 * position. After the threads join, CheckSite merges the faults and judges each cross-page anchor
 * against the target's anchors. When every page was read, it walks links from the start page to
 * find pages nothing leads to, then sorts and counts all faults.
 */
#include "site_check/site_check.h"

#include "encodings/text_encoding.h"
#include "platform/paths/native_path.h"
#include "site_check/messages.h"
#include "site_check/page_charset.h"
#include "site_check/page_reading.h"
#include "site_check/resolution.h"
#include "site_check/style_sheet.h"
#include "site_check/text_position.h"

#include <QHash>
#include <QThread>
#include <algorithm>
#include <thread>

namespace site_check {

namespace {

// The anchors a page defines, and the same by their case-folded names once a reference needs it.
struct Anchors {
    // Sorted and free of duplicates by ReadFile, which the binary search in Has depends on.
    std::vector<QByteArray> sorted;
    // Keyed by case-folded name; when two anchors fold alike, the later one in sorted order is
    // kept, since insert replaces the value.
    QHash<QString, QByteArray> folded;  // made when first wanted, by the one thread that owns it

    bool Has(const QByteArray& name) const { return std::binary_search(sorted.begin(), sorted.end(), name); }
    // Gives the anchor that matches name apart from letter case, or an empty array when none does.
    // It fills folded on first use, so one Anchors must not be used by two threads at once.
    QByteArray OtherCase(const QByteArray& name)
    {
        if (folded.isEmpty()) {
            for (const QByteArray& anchor : sorted)
                folded.insert(QString::fromUtf8(anchor).toCaseFolded(), anchor);
        }
        return folded.value(QString::fromUtf8(name).toCaseFolded());
    }
};

// A "#name" that leads to another page, checked once every page is read.
struct AnchorReference {
    int target;  // the page's file
    Place place;
    QByteArray fragment;
};

// What reading one page or style sheet gives.
struct FileResult {
    bool read = false;
    std::vector<Fault> faults;
    Anchors anchors;
    std::vector<AnchorReference> anchorReferences;
    std::vector<int> links;  // the files of the pages it leads to
    int webAddresses = 0;
};

enum class AnchorVerdict { Fine, OtherCase, Missing };

// Whether the anchors hold the fragment: as written, or with its escapes decoded, as a browser
// looks; "top" and an empty fragment lead to the top of any page.
AnchorVerdict CheckFragment(Anchors& anchors, const QByteArray& fragment, QByteArray* right)
{
    // A fragment starting with ":~:" is a text fragment directive rather than an anchor name, so
    // it is accepted as is.
    if (fragment.isEmpty() || fragment.compare("top", Qt::CaseInsensitive) == 0 || fragment.startsWith(":~:"))
        return AnchorVerdict::Fine;
    const QByteArray decoded = PercentDecoded(fragment);
    // Both spellings are tried, so "#a%20b" matches an anchor written either "a%20b" or "a b".
    if (anchors.Has(fragment) || anchors.Has(decoded))
        return AnchorVerdict::Fine;
    *right = anchors.OtherCase(decoded);
    return right->isEmpty() ? AnchorVerdict::Missing : AnchorVerdict::OtherCase;
}

QString FolderPathOf(const QString& sitePath)
{
    const qsizetype slash = sitePath.lastIndexOf(u'/');
    // "a/b/c.htm" gives "a/b"; "c.htm" gives an empty string, meaning the site's own folder.
    return slash < 0 ? QString() : sitePath.left(slash);
}

QStringList NamesOf(const QString& folderPath)
{
    // An empty path gives no names, rather than the single empty name that split would return.
    return folderPath.isEmpty() ? QStringList() : folderPath.split(u'/');
}

class Checker {
public:
    Checker(const SiteIndex& index, const std::vector<int>& files, const QStringList& pageTypes, Progress* progress)
        : index_(index), resolver_(index), files_(files), pageTypes_(pageTypes), progress_(progress)
    {
        // Each entry's position here is also its slot in the results, which ItemOf looks up.
        for (size_t i = 0; i < files.size(); ++i)
            itemOf_.insert(files[i], int(i));
    }

    std::vector<FileResult> ReadAll(int threads)
    {
        // Sized before any thread starts, so threads write disjoint slots and nothing is
        // reallocated under them.
        results_.resize(files_.size());
        std::atomic<size_t> next{0};
        const auto work = [&] {
            // Each thread claims the next unread position from the shared atomic counter, so no
            // file is read twice.
            for (size_t i = next++; i < files_.size(); i = next++) {
                // After a cancel, threads stop claiming files; unclaimed slots keep a default
                // FileResult with read false.
                if (progress_ && progress_->cancel.load())
                    return;
                results_[i] = ReadFile(files_[i]);
                if (progress_)
                    ++progress_->done;
            }
        };
        std::vector<std::thread> workers;
        // threads minus one workers start, capped by the number of files beyond the first, and the
        // calling thread works too. For example, 8 threads and 3 files start 2 workers.
        for (int t = 1; t < threads && size_t(t) < files_.size(); ++t)
            workers.emplace_back(work);
        work();
        for (std::thread& worker : workers)
            worker.join();
        // Every worker has been joined above, so no thread still writes into results_ when it is
        // moved out.
        return std::move(results_);
    }

    // Gives -1 for entries that are not among the checked files.
    int ItemOf(int entry) const { return itemOf_.value(entry, -1); }

private:
    FileResult ReadFile(int entry)
    {
        FileResult result;
        const SiteIndex::Entry& e = index_.EntryAt(entry);
        const QString path = index_.AbsolutePath(entry);
        const QString sitePath = index_.RelativePath(entry);
        const auto unreadable = [&](const QString& message) {
            result.faults.push_back({Kind::Unreadable, sitePath, 1, 1, message});
            return std::move(result);
        };
        const std::optional<NativeStatus> status = StatusOf(path);
        if (!status)
            return unreadable(text::Unreadable(QStringLiteral("見つかりません。リンク先がないシンボリックリンクです")));
        // The size comes from the file's status, so an oversized file is rejected before its
        // contents are loaded.
        if (status->size > kLargestFile)
            return unreadable(text::TooLarge(status->size, kLargestFile));
        const std::optional<QByteArray> bytes = ContentsOf(path, kLargestFile);
        if (!bytes)
            return unreadable(text::Unreadable(QStringLiteral("開けません。読む権限がないか、ファイルではありません")));
        if (LooksBinary(*bytes))
            return unreadable(text::Binary());
        result.read = true;
        // References are relative to the file's own folder unless a base element changes this.
        const QStringList base = NamesOf(FolderPathOf(sitePath));
        if (e.sheet) {
            const encodings::Decoded decoded = encodings::DecodeText(*bytes);
            const QByteArray utf8 = decoded.text.toUtf8();
            std::vector<FoundReference> references;
            for (StyleReference& found : StyleReferences(utf8))
                references.push_back({std::move(found.url), found.offset, true});
            Check(result, sitePath, entry, base, utf8, references);
            return result;
        }
        const PageText text = ReadAsUtf8(*bytes);
        PageContent content = ReadPageContent(text.utf8);
        TextPositions places(text.utf8);
        // A charset finding is placed at the offset where it was judged, turned into line and
        // column.
        if (const std::optional<CharsetFinding> charset = JudgeCharset(*bytes, text, content.charset)) {
            const Place place = places.At(charset->offset);
            result.faults.push_back({charset->kind, sitePath, place.line, place.column, charset->message});
        }
        std::sort(content.anchors.begin(), content.anchors.end());
        // Duplicate anchor names collapse here, so each Anchors holds one copy of each name.
        content.anchors.erase(std::unique(content.anchors.begin(), content.anchors.end()), content.anchors.end());
        result.anchors.sorted = std::move(content.anchors);
        QStringList from = base;
        bool webBase = false;
        if (content.base)
            BaseOf(result, sitePath, text.utf8, *content.base, from, webBase);
        Check(result, sitePath, entry, from, text.utf8, content.references, webBase);
        return result;
    }

    // The folder a base element makes references relative to.
    void BaseOf(FileResult& result, const QString& sitePath, QByteArrayView utf8, const FoundReference& found,
                QStringList& from, bool& web)
    {
        const Reference base = ParseReference(found.text);
        // A base that is a web address makes every relative path lead to the web, so Check counts
        // those paths instead of looking them up.
        if (base.form == Reference::Form::Web) {
            web = true;
            return;
        }
        const auto fault = [&](Kind kind, const QString& message) {
            const Place place = TextPositions(utf8).At(found.offset);
            result.faults.push_back({kind, sitePath, place.line, place.column, message});
        };
        // A local-path base is reported. Then, like every form other than a path, it leaves
        // references relative to the page.
        if (base.form == Reference::Form::LocalPath)
            fault(Kind::LocalPath, text::LocalPath(QString::fromUtf8(base.written), Suggestion(from, base)));
        if (base.form != Reference::Form::Path)
            return;  // the references stay relative to the page
        Reference folder = base;
        // Only the folder part is kept: "sub/page.htm" becomes "sub/", and a base with no slash
        // becomes empty, which is the page's own folder.
        folder.path = folder.path.left(folder.path.lastIndexOf('/') + 1);
        const Resolved resolved = resolver_.Resolve(folder, from);
        // The found folder's relative path ends in a slash, which is chopped before splitting. A
        // folder found without an index entry makes references relative to the site's folder.
        if (resolved.outcome == Resolved::Outcome::Found && resolved.folder && resolved.entry >= 0)
            from = NamesOf(index_.RelativePath(resolved.entry).chopped(1));
        else if (resolved.outcome == Resolved::Outcome::Found && resolved.folder)
            from = QStringList();
        else
            fault(Kind::MissingFile, text::MissingFile(QString::fromUtf8(base.written), resolved.sitePath, {}));
    }

    void Check(FileResult& result, const QString& sitePath, int self, const QStringList& base, QByteArrayView utf8,
               std::vector<FoundReference>& references, bool webBase = false)
    {
        // Ordering by offset keeps faults in text order; stable_sort keeps references at the same
        // offset in the order they were found.
        std::stable_sort(references.begin(), references.end(),
                         [](const FoundReference& a, const FoundReference& b) { return a.offset < b.offset; });
        TextPositions places(utf8);
        // A page names the same files again and again (its menus): each is looked up once.
        QHash<QByteArray, Resolved> looked;
        for (const FoundReference& found : references) {
            const Reference reference = ParseReference(found.text);
            const auto fault = [&](Kind kind, const QString& message) {
                const Place place = places.At(found.offset);
                result.faults.push_back({kind, sitePath, place.line, place.column, message});
            };
            const auto written = [&] { return QString::fromUtf8(reference.written); };
            switch (reference.form) {
            case Reference::Form::Web:
                ++result.webAddresses;
                continue;
            case Reference::Form::Other:
                continue;
            case Reference::Form::LocalPath:
                fault(Kind::LocalPath, text::LocalPath(written(), Suggestion(base, reference)));
                continue;
            case Reference::Form::SamePage:
                // A same-page fragment is checked only for a page's own references, and not when a
                // web base sends them elsewhere.
                if (reference.fragment && !found.style && !webBase)
                    CheckAnchor(result.anchors, *reference.fragment, {}, fault);
                continue;
            case Reference::Form::Path:
                break;
            }
            if (webBase) {
                ++result.webAddresses;
                continue;
            }
            // A backslash is reported, and the reference is still resolved as parsed.
            if (reference.backslash)
                fault(Kind::Backslash, text::Backslash(written(), written().replace(u'\\', u'/')));
            // The cache is keyed by path alone, so references differing only in fragment or query
            // share one lookup.
            auto known = looked.constFind(reference.path);
            if (known == looked.cend())
                known = looked.insert(reference.path, resolver_.Resolve(reference, base));
            Resolved resolved = *known;
            if (resolved.otherCase) {  // the fragment and query are this reference's own
                // A reference found in another letter case is resolved again, because the
                // corrected spelling in right includes this reference's own fragment and query.
                resolved = resolver_.Resolve(reference, base);
            }
            switch (resolved.outcome) {
            case Resolved::Outcome::Outside:
                fault(Kind::OutsideSite, text::OutsideSite(written()));
                continue;
            case Resolved::Outcome::ThisMachine:
                fault(Kind::LocalPath, text::LocalPath(written(), Suggestion(base, reference)));
                continue;
            case Resolved::Outcome::Missing:
                // A missing form action is reported only when its path ends in one of the page
                // types.
                if (found.action && !NamesPage(resolved.sitePath))
                    continue;  // a program of the server's ("/cgi-bin/mail.cgi"), not a file of the site
                fault(Kind::MissingFile, text::MissingFile(written(), resolved.sitePath, Elsewhere(base, resolved.sitePath)));
                continue;
            case Resolved::Outcome::Found:
                break;
            }
            if (resolved.otherCase)
                fault(Kind::LetterCase, text::LetterCaseFile(written(), resolved.right));
            // Only a reference that leads to a page, or to a folder's index page, goes on to the
            // link and anchor checks.
            const int target = PageOf(resolved);
            if (target < 0)
                continue;
            const int item = ItemOf(target);
            // Style sheet references are not recorded as links, so they play no part in the orphan
            // walk.
            if (item >= 0 && !found.style)
                result.links.push_back(target);
            if (!reference.fragment || found.style || item < 0)
                continue;
            // A fragment into this page is checked now. A fragment into another page waits until
            // all files are read, since that page may still be read on another thread.
            if (target == self) {
                CheckAnchor(result.anchors, *reference.fragment, {}, fault);
            } else {
                result.anchorReferences.push_back({target, places.At(found.offset), *reference.fragment});
            }
        }
        // Sorted and deduplicated, so a page linked from many menus is followed once.
        std::sort(result.links.begin(), result.links.end());
        result.links.erase(std::unique(result.links.begin(), result.links.end()), result.links.end());
    }

    template <typename Tell>
    static void CheckAnchor(Anchors& anchors, const QByteArray& fragment, const QString& page, const Tell& fault)
    {
        QByteArray right;
        switch (CheckFragment(anchors, fragment, &right)) {
        case AnchorVerdict::Fine:
            break;
        case AnchorVerdict::OtherCase:
            fault(Kind::LetterCase, text::LetterCaseAnchor(QString::fromUtf8(fragment), QString::fromUtf8(right)));
            break;
        case AnchorVerdict::Missing:
            // page is empty for fragments into the same page.
            fault(Kind::MissingAnchor, text::MissingAnchor(QString::fromUtf8(fragment), page));
            break;
        }
    }

    bool NamesPage(const QString& sitePath) const
    {
        // With no dot, lastIndexOf gives -1 and the slice is the whole path, so contains rules
        // that case out. For example, "cgi-bin/mail.cgi" yields "cgi".
        const QStringView extension = QStringView(sitePath).sliced(sitePath.lastIndexOf(u'.') + 1);
        return sitePath.contains(u'.') &&
               std::any_of(pageTypes_.begin(), pageTypes_.end(),
                           [&](const QString& type) { return extension.compare(type, Qt::CaseInsensitive) == 0; });
    }

    // The page a reference leads to: the file itself, or a folder's index page.
    int PageOf(const Resolved& resolved) const
    {
        if (resolved.entry < 0)
            return -1;
        const SiteIndex::Entry& e = index_.EntryAt(resolved.entry);
        if (!e.isFolder)
            return e.page ? resolved.entry : -1;
        if (e.folder < 0)
            return -1;
        // Only an index.html or index.htm matching in exact case, and marked as a page, counts;
        // index.html is tried first.
        for (const QString& name : {QStringLiteral("index.html"), QStringLiteral("index.htm")}) {
            const SiteIndex::Found found = index_.Find(e.folder, name);
            if (found.match == SiteIndex::Match::Exact && index_.EntryAt(found.entry).page)
                return found.entry;
        }
        return -1;
    }

    // For a local path into the site: how to write it relative to the page.
    QString Suggestion(const QStringList& base, const Reference& reference) const
    {
        // A file: URL is turned into its path; any other local form uses the reference's
        // percent-decoded path.
        const QByteArray local = reference.form == Reference::Form::LocalPath && reference.written.startsWith("file:")
                                     ? PathOfFileUrl(reference.written)
                                     : PercentDecoded(reference.path);
        const std::optional<QString> inSite = resolver_.SitePathOf(local);
        return inSite ? Resolver::RelativeReference(base, *inSite) : QString();
    }

    // For a missing file: where a file of its name is, written relative to the page.
    QString Elsewhere(const QStringList& base, const QString& missing) const
    {
        // The name after the last slash. A missing path ending in "/" gives an empty name and no
        // suggestion.
        const QString name = missing.mid(missing.lastIndexOf(u'/') + 1);
        const int other = name.isEmpty() ? -1 : index_.AnyNamed(name);
        return other < 0 ? QString() : Resolver::RelativeReference(base, index_.RelativePath(other));
    }

    const SiteIndex& index_;
    Resolver resolver_;
    // files_ and pageTypes_ are held by reference and must outlive the Checker.
    const std::vector<int>& files_;
    const QStringList& pageTypes_;
    QHash<int, int> itemOf_;
    Progress* progress_;
    std::vector<FileResult> results_;
};

}  // namespace

// Starts from the default page types and adds the listed extensions that end in "htm" or "html",
// trimmed and lower-cased, once each. For example, " SHTML " adds "shtml", and "php" is ignored.
QStringList PageTypesOf(const std::vector<QString>& listed)
{
    QStringList types = Options().pageTypes;
    for (const QString& extension : listed) {
        const QString type = extension.trimmed().toLower();
        if ((type.endsWith(QStringLiteral("htm")) || type.endsWith(QStringLiteral("html"))) && !types.contains(type))
            types << type;
    }
    return types;
}

Report CheckSite(const QString& folder, const Options& options, Progress* progress)
{
    Report report;
    const std::optional<NativeStatus> status = StatusOf(folder);
    if (!status || !status->folder) {
        report.error = status ? QStringLiteral("フォルダではありません。") : QStringLiteral("見つかりません。");
        return report;
    }
    // A trailing slash is dropped, except when the folder is "/" itself.
    const QString root = folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
    const SiteIndex index = SiteIndex::Read(root, options.pageTypes, report.faults, progress ? &progress->cancel : nullptr);
    if (!index.Error().isEmpty()) {
        report.error = index.Error();
        // Faults gathered while indexing are discarded, so only the error is reported.
        report.faults.clear();
        return report;
    }
    report.files = int(index.Entries().size());
    std::vector<int> files;
    for (int i = 0; i < int(index.Entries().size()); ++i) {
        if (index.EntryAt(i).page || index.EntryAt(i).sheet)
            files.push_back(i);
    }
    if (progress)
        progress->total = int(files.size());
    Checker checker(index, files, options.pageTypes, progress);
    const int threads = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    std::vector<FileResult> results = checker.ReadAll(threads);
    report.cancelled = progress && progress->cancel.load();

    // A cancelled run never counts as fully read, so it reports no orphans.
    bool allRead = !report.cancelled;
    for (size_t i = 0; i < files.size(); ++i) {
        FileResult& result = results[i];
        const SiteIndex::Entry& e = index.EntryAt(files[i]);
        // Only an unread page blocks the orphan walk; an unread style sheet does not.
        if (result.read)
            ++(e.page ? report.pages : report.sheets);
        else if (e.page)
            allRead = false;
        report.webAddresses += result.webAddresses;
        std::move(result.faults.begin(), result.faults.end(), std::back_inserter(report.faults));
        const QString sitePath = index.RelativePath(files[i]);
        for (const AnchorReference& reference : result.anchorReferences) {
            // The target always has a slot, since Check records a cross-page anchor only when the
            // target's item is nonnegative.
            FileResult& target = results[size_t(checker.ItemOf(reference.target))];
            // An unread target has no anchors to compare against, so fragments into it are not
            // judged.
            if (!target.read)
                continue;
            QByteArray right;
            const AnchorVerdict verdict = CheckFragment(target.anchors, reference.fragment, &right);
            if (verdict == AnchorVerdict::OtherCase)
                report.faults.push_back({Kind::LetterCase, sitePath, reference.place.line, reference.place.column,
                                         text::LetterCaseAnchor(QString::fromUtf8(reference.fragment), QString::fromUtf8(right))});
            else if (verdict == AnchorVerdict::Missing)
                report.faults.push_back({Kind::MissingAnchor, sitePath, reference.place.line, reference.place.column,
                                         text::MissingAnchor(QString::fromUtf8(reference.fragment), index.RelativePath(reference.target))});
        }
    }

    // Pages no page leads to, from the start page on: only when every page could be read, since
    // an unread page may be the one that leads to them.
    if (allRead && !index.Folders().empty()) {
        // The first of index.html and index.htm found in exact case in the site's folder starts
        // the walk. With neither, no orphans are reported.
        for (const QString& name : {QStringLiteral("index.html"), QStringLiteral("index.htm")}) {
            const SiteIndex::Found start = index.Find(0, name);
            if (start.match != SiteIndex::Match::Exact || !index.EntryAt(start.entry).page)
                continue;
            std::vector<bool> reached(files.size(), false);
            std::vector<int> waiting{checker.ItemOf(start.entry)};
            reached[size_t(waiting[0])] = true;
            // Depth-first with a stack; reached is set when an item is pushed, so each page is
            // pushed at most once, even in link cycles.
            while (!waiting.empty()) {
                const int item = waiting.back();
                waiting.pop_back();
                for (const int target : results[size_t(item)].links) {
                    // links only hold entries that have a slot, so next is never -1.
                    const int next = checker.ItemOf(target);
                    if (!reached[size_t(next)]) {
                        reached[size_t(next)] = true;
                        waiting.push_back(next);
                    }
                }
            }
            for (size_t i = 0; i < files.size(); ++i) {
                if (!reached[i] && index.EntryAt(files[i]).page)
                    report.faults.push_back({Kind::Orphan, index.RelativePath(files[i]), 1, 1, text::Orphan(name)});
            }
            break;
        }
    }
    // Indexing, per-file and cross-page faults are merged into one order by Fault's comparison
    // before counting.
    std::sort(report.faults.begin(), report.faults.end());
    for (const Fault& fault : report.faults)
        ++report.counts[size_t(fault.kind)];
    return report;
}

}  // namespace site_check
