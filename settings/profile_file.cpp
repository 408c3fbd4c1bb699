#include "settings/profile_file.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "settings/profile_io.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <optional>

namespace profile {

namespace detail {

enum class Encoding { Utf8, Cp932 };

// A section or key name; names match regardless of letter case, as the desktop's service has it.
struct Name {
    QStringView text;
};

bool operator==(Name a, Name b) noexcept
{
    // Simple case folding keeps every character's length, so names of unequal length differ.
    if (a.text.size() != b.text.size())
        return false;
    const char16_t* x = a.text.utf16();
    const char16_t* y = b.text.utf16();
    for (qsizetype i = 0; i < a.text.size(); ++i) {
        char16_t p = x[i];
        char16_t q = y[i];
        if (p >= 0x80 || q >= 0x80)  // leave the rest to Qt's folding
            return a.text.sliced(i).compare(b.text.sliced(i), Qt::CaseInsensitive) == 0;
        if (p >= u'A' && p <= u'Z')
            p += 0x20;
        if (q >= u'A' && q <= u'Z')
            q += 0x20;
        if (p != q)
            return false;
    }
    return true;
}

// Folds as the comparison above does, so that names equal to it hash alike.
size_t qHash(Name name, size_t seed) noexcept
{
    size_t h = seed ^ size_t(0x9e3779b97f4a7c15ULL);
    const char16_t* s = name.text.utf16();
    const qsizetype size = name.text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += 0x20;
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(s[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), s[++i]);
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * size_t(0x100000001b3ULL);
    }
    return h;
}

// One line: its content in bytes [byteBegin, byteEnd), its line end [byteEnd, byteNext), and its
// content in the decoded text.
struct Line {
    qsizetype byteBegin;
    qsizetype byteEnd;
    qsizetype byteNext;
    qsizetype textBegin;
    qsizetype textEnd;
};

struct KeyAt {
    int line;
    qsizetype nameBegin;
    qsizetype nameSize;
    qsizetype valueBegin;
    qsizetype valueSize;
};

// A section's keys in the file's order; of two equal keys the first counts. There is no index:
// a read asks for a few keys, and the load of the extension list walks them all once, so building
// one would cost a start-up more than every question it answers.
struct Section {
    int header;
    int lastKeyLine;  // -1 while the section has no key line
    std::vector<KeyAt> keys;
};

struct Parsed {
    QByteArray bytes;
    QString text;  // names and values are views into it
    Encoding encoding = Encoding::Utf8;
    QByteArray lineEnd;  // for new lines: the file's own, CRLF for a file that has none yet
    std::vector<Line> lines;
    std::vector<Section> sections;
    QHash<Name, int> sectionAt;
};

}  // namespace detail

struct Snapshot {
    io::Stamp stamp;
    bool reliable = true;
    std::shared_ptr<const detail::Parsed> parsed;
};

namespace {

using detail::Encoding;
using detail::Name;
using detail::Parsed;

// Windows-31J is what the desktop calls code page 932.
constexpr char kCp932[] = "windows-31j";

QStringView Unquoted(QStringView s)
{
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return s.sliced(1, s.size() - 2);
    return s;
}

std::vector<detail::Line> SplitLines(const QByteArray& bytes, QByteArray* firstLineEnd)
{
    std::vector<detail::Line> lines;
    const char* d = bytes.constData();
    const qsizetype n = bytes.size();
    // Room for one line a line feed, counted with memchr: a file without them grows as it goes.
    size_t feeds = 1;
    for (const void* at = d; (at = std::memchr(at, '\n', size_t(d + n - static_cast<const char*>(at))));
         at = static_cast<const char*>(at) + 1)
        ++feeds;
    lines.reserve(feeds);
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && d[end] != '\r' && d[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        if (firstLineEnd->isEmpty() && next > end)
            *firstLineEnd = QByteArray(d + end, next - end);
        lines.push_back({pos, end, next, 0, 0});
        pos = next;
    }
    return lines;
}

// The text is decoded before anything is parsed: a CP932 second byte can be "[", "]" or "\".
// Line ends are safe to find in the bytes, since CR and LF are never part of a character in
// either encoding.
void Decode(Parsed* p)
{
    const QByteArray& b = p->bytes;
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(b);
    if (!utf8.hasError()) {
        // Valid UTF-8 decodes line for line, so the text's lines follow the bytes' lines.
        p->encoding = Encoding::Utf8;
        qsizetype t = 0;
        for (detail::Line& line : p->lines) {
            line.textBegin = t;
            while (t < text.size() && text[t] != u'\r' && text[t] != u'\n')
                ++t;
            line.textEnd = t;
            t += line.byteNext - line.byteEnd;
        }
        p->text = std::move(text);
        return;
    }
    // Not UTF-8: a file that this program wrote on its original Japanese desktop. Each line is
    // decoded alone so that a broken character cannot swallow a line end.
    p->encoding = Encoding::Cp932;
    QStringDecoder cp932(kCp932, QStringConverter::Flag::Stateless);
    qsizetype room = 0;
    for (const detail::Line& line : p->lines)
        room += cp932.requiredSpace(line.byteEnd - line.byteBegin) + (line.byteNext - line.byteEnd);
    text = QString(room, Qt::Uninitialized);
    QChar* const base = text.data();
    QChar* out = base;
    for (detail::Line& line : p->lines) {
        line.textBegin = out - base;
        out = cp932.appendToBuffer(out, QByteArrayView(b.constData() + line.byteBegin, line.byteEnd - line.byteBegin));
        line.textEnd = out - base;
        for (qsizetype i = line.byteEnd; i < line.byteNext; ++i)
            *out++ = QLatin1Char(b[i]);
    }
    text.truncate(out - base);
    p->text = std::move(text);
}

void ParseLines(Parsed* p)
{
    const QChar* const text = p->text.constData();
    int current = -1;  // the section whose keys count; -1 before the first and in a repeated one
    for (int i = 0; i < int(p->lines.size()); ++i) {
        const detail::Line& line = p->lines[size_t(i)];
        QStringView s(text + line.textBegin, line.textEnd - line.textBegin);
        if (i == 0 && s.startsWith(QChar(0xFEFF)))
            s = s.sliced(1);
        s = Trimmed(s);
        if (s.isEmpty() || s.front() == u';')
            continue;
        if (s.front() == u'[') {
            // A header that lacks its "]" still starts a section, named by the rest of the line, as
            // the desktop's service takes it; its keys are not the section above's.
            const qsizetype close = s.indexOf(u']');
            const Name name{Trimmed(close > 0 ? s.sliced(1, close - 1) : s.sliced(1))};
            if (p->sectionAt.contains(name)) {
                current = -1;  // only the first of two equal sections is searched
            } else {
                current = int(p->sections.size());
                p->sections.push_back({i, -1, {}});
                p->sectionAt.insert(name, current);
            }
            continue;
        }
        const qsizetype equals = s.indexOf(u'=');
        if (equals < 0 || current < 0)
            continue;
        detail::Section& section = p->sections[size_t(current)];
        section.lastKeyLine = i;
        const QStringView key = Trimmed(s.first(equals));
        if (key.isEmpty())
            continue;
        const QStringView value = Unquoted(Trimmed(s.sliced(equals + 1)));
        section.keys.push_back({i, key.constData() - text, key.size(), value.constData() - text, value.size()});
    }
}

QStringView NameOf(const Parsed& p, const detail::KeyAt& key)
{
    return QStringView(p.text).sliced(key.nameBegin, key.nameSize);
}

QStringView ValueOf(const Parsed& p, const detail::KeyAt& key)
{
    return QStringView(p.text).sliced(key.valueBegin, key.valueSize);
}

// The first key of the section with that name, or null.
const detail::KeyAt* FirstKey(const Parsed& p, const detail::Section& section, QStringView name)
{
    for (const detail::KeyAt& key : section.keys) {
        if (Name{NameOf(p, key)} == Name{name})
            return &key;
    }
    return nullptr;
}

const detail::Section* SectionNamed(const Parsed& p, QStringView name)
{
    const auto at = p.sectionAt.constFind(Name{name});
    return at == p.sectionAt.cend() ? nullptr : &p.sections[size_t(*at)];
}

std::shared_ptr<const Parsed> Parse(QByteArray bytes)
{
    auto p = std::make_shared<Parsed>();
    p->bytes = std::move(bytes);
    p->lines = SplitLines(p->bytes, &p->lineEnd);
    if (p->lineEnd.isEmpty())
        p->lineEnd = QByteArrayLiteral("\r\n");  // as the desktop writes its files
    Decode(p.get());
    ParseLines(p.get());
    return p;
}

const std::shared_ptr<const Snapshot>& MissingFile()
{
    static const std::shared_ptr<const Snapshot> missing =
        std::make_shared<const Snapshot>(Snapshot{{}, true, Parse({})});
    return missing;
}

// Why a change cannot be stored in the line format, or empty text when it can.
QString Unstorable(const Change& c)
{
    const auto breaksLine = [](QStringView s) { return s.contains(u'\r') || s.contains(u'\n'); };
    if (c.section.isEmpty() || Trimmed(c.section).size() != c.section.size() || c.section.contains(u']')
        || breaksLine(c.section))
        return QStringLiteral("セクション名 [%1] は使えません").arg(c.section);
    if (c.key.isEmpty() || Trimmed(c.key).size() != c.key.size() || c.key.contains(u'=')
        || c.key.startsWith(u';') || c.key.startsWith(u'[') || breaksLine(c.key))
        return QStringLiteral("キー名 %1 は使えません").arg(c.key);
    if (breaksLine(c.value))
        return QStringLiteral("キー %1 の値に改行が含まれています").arg(c.key);
    // Bytes that are not UTF-8 (a name from the file system) have no character to be written as:
    // stored as substitutes, the value would read back as another.
    if (HoldsRawBytes(c.section) || HoldsRawBytes(c.key) || HoldsRawBytes(c.value))
        return QStringLiteral("キー %1 の値に UTF-8 でない文字が含まれています").arg(c.key);
    return {};
}

// New keys collected for one section, in order; a key given twice keeps its place.
struct Added {
    std::vector<const Change*> changes;
    QHash<Name, size_t> atKey;

    void Set(const Change& c)
    {
        const auto at = atKey.constFind(Name{c.key});
        if (at != atKey.cend()) {
            changes[*at] = &c;
        } else {
            atKey.insert(Name{c.key}, changes.size());
            changes.push_back(&c);
        }
    }
};

// What a write does to the file's lines. It points into the changes and the parsed file, so that
// even a save of every entry builds no text of its own before it encodes.
struct Plan {
    std::vector<const Change*> replacing;  // by line; null keeps the line
    std::vector<Added> addedTo;            // by section of the file
    std::vector<std::pair<QStringView, Added>> newSections;
};

// The keys of a section by name, for a write of many keys: of two equal keys, the first.
QHash<Name, int> IndexOf(const Parsed& p, const detail::Section& section)
{
    QHash<Name, int> index;
    index.reserve(qsizetype(section.keys.size()));
    for (const detail::KeyAt& key : section.keys) {
        const Name name{NameOf(p, key)};
        if (!index.contains(name))
            index.insert(name, key.line);
    }
    return index;
}

Plan MakePlan(const Parsed& p, const std::vector<Change>& changes)
{
    Plan plan;
    plan.replacing.resize(p.lines.size(), nullptr);
    plan.addedTo.resize(p.sections.size());
    // A few changes look their keys up one by one; a save of every entry asks an index.
    constexpr size_t kFewChanges = 16;
    std::vector<std::optional<QHash<Name, int>>> indexes(changes.size() > kFewChanges ? p.sections.size() : 0);
    QHash<Name, size_t> newSectionAt;
    for (const Change& c : changes) {
        const auto section = p.sectionAt.constFind(Name{c.section});
        if (section == p.sectionAt.cend()) {
            auto at = newSectionAt.constFind(Name{c.section});
            if (at == newSectionAt.cend()) {
                at = newSectionAt.insert(Name{c.section}, plan.newSections.size());
                plan.newSections.push_back({c.section, {}});
            }
            plan.newSections[*at].second.Set(c);
            continue;
        }
        const detail::Section& s = p.sections[size_t(*section)];
        int line = -1;
        if (indexes.empty()) {
            if (const detail::KeyAt* key = FirstKey(p, s, c.key))
                line = key->line;
        } else {
            std::optional<QHash<Name, int>>& index = indexes[size_t(*section)];
            if (!index)
                index = IndexOf(p, s);
            line = index->value(Name{c.key}, -1);
        }
        if (line < 0)
            plan.addedTo[size_t(*section)].Set(c);
        else
            plan.replacing[size_t(line)] = &c;
    }
    return plan;
}

// keepBytes: unchanged lines keep their bytes and new text is encoded as the file is; otherwise
// the whole file is written anew in UTF-8.
QByteArray Assemble(const Parsed& p, const Plan& plan, bool keepBytes, bool* unencodable)
{
    QStringEncoder encoder = keepBytes && p.encoding == Encoding::Cp932
        ? QStringEncoder(kCp932, QStringConverter::Flag::Stateless)
        : QStringEncoder(QStringConverter::Utf8);
    // Whether a CP932 key's own bytes spell what the file read: bytes that are no character
    // (0x81 before "=") read as U+001A, which encodes to 0x7F, and that reads otherwise again.
    std::optional<QStringDecoder> keyDecoder;
    if (keepBytes && p.encoding == Encoding::Cp932)
        keyDecoder.emplace(kCp932, QStringConverter::Flag::Stateless);
    const char* const bytes = p.bytes.constData();

    const auto lineSize = [](const Change* c) { return (c->key.size() + c->value.size()) * 3 + 3; };
    qsizetype estimate = p.bytes.size() * (keepBytes ? 1 : 2) + 64;
    for (const Change* c : plan.replacing)
        estimate += c ? lineSize(c) : 0;
    for (const Added& added : plan.addedTo)
        for (const Change* c : added.changes)
            estimate += lineSize(c);
    for (const auto& [name, added] : plan.newSections) {
        estimate += name.size() * 3 + 4;
        for (const Change* c : added.changes)
            estimate += lineSize(c);
    }
    QByteArray out;
    out.reserve(estimate);
    const auto putText = [&](QStringView text) {
        const qsizetype old = out.size();
        out.resize(old + encoder.requiredSpace(text.size()));
        char* const end = encoder.appendToBuffer(out.data() + old, text);
        out.truncate(end - out.constData());
    };
    const auto putAdded = [&](const Added& added) {
        for (const Change* c : added.changes) {
            putText(c->key);
            out += '=';
            putText(c->value);
            out += p.lineEnd;
        }
    };

    // New keys go right after the last key line of their section, or after its header.
    std::vector<int> addedAfterLine(p.lines.size(), -1);
    for (size_t s = 0; s < p.sections.size(); ++s) {
        if (plan.addedTo[s].changes.empty())
            continue;
        const detail::Section& section = p.sections[s];
        addedAfterLine[size_t(section.lastKeyLine >= 0 ? section.lastKeyLine : section.header)] = int(s);
    }

    for (size_t i = 0; i < p.lines.size(); ++i) {
        const detail::Line& line = p.lines[i];
        const QStringView text = QStringView(p.text).sliced(line.textBegin, line.textEnd - line.textBegin);
        if (const Change* c = plan.replacing[i]) {
            // In place: the line's own spelling of the key, and whatever stands before the "=",
            // in the bytes it had where the file keeps its bytes.
            const QStringView key = text.first(text.indexOf(u'=') + 1);
            const QByteArrayView lineBytes(bytes + line.byteBegin, line.byteEnd - line.byteBegin);
            const QByteArrayView keyBytes = lineBytes.first(lineBytes.indexOf('=') + 1);
            if (keepBytes && (!keyDecoder || QString(keyDecoder->decode(keyBytes)) == key))
                out.append(keyBytes);
            else
                putText(key);
            putText(c->value);
        } else if (keepBytes) {
            out.append(bytes + line.byteBegin, line.byteEnd - line.byteBegin);
        } else {
            putText(text);
        }
        const QByteArrayView lineEnd(bytes + line.byteEnd, line.byteNext - line.byteEnd);
        if (addedAfterLine[i] < 0) {
            out.append(lineEnd);
            continue;
        }
        out.append(lineEnd.isEmpty() ? QByteArrayView(p.lineEnd) : lineEnd);
        putAdded(plan.addedTo[size_t(addedAfterLine[i])]);
    }
    if (!plan.newSections.empty()) {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += p.lineEnd;
        for (const auto& [name, added] : plan.newSections) {
            out += '[';
            putText(name);
            out += ']';
            out += p.lineEnd;
            putAdded(added);
        }
    }
    *unencodable = encoder.hasError();
    return out;
}

// The first line of a CP932 file, counted from 1, whose decoded text does not encode back to the
// bytes that it came from, or 0 when every line does. A line that is not CP932 at all (a Latin-1
// comment, an EUC-JP line, a stray byte) decodes with substitutes, so moving the file to UTF-8
// would lose its bytes for good.
qsizetype FirstLineLostInUtf8(const Parsed& p)
{
    QStringEncoder encoder(kCp932, QStringConverter::Flag::Stateless);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const detail::Line& line = p.lines[i];
        const QStringView text = QStringView(p.text).sliced(line.textBegin, line.textEnd - line.textBegin);
        const QByteArrayView bytes(p.bytes.constData() + line.byteBegin, line.byteEnd - line.byteBegin);
        if (QByteArray(encoder.encode(text)) != bytes || encoder.hasError())
            return qsizetype(i) + 1;
    }
    return 0;
}

// Whether bytes written as CP932 would be read as UTF-8, and so as other characters: they are
// valid UTF-8, and read otherwise as UTF-8 than as CP932. A byte that is not ASCII does, and so
// do three ASCII control bytes, which Qt's CP932 table swaps (0x1A, 0x1C and 0x7F read as U+001C,
// U+007F and U+001A): a file left with ASCII alone can still change its meaning.
bool ReadsAsOtherUtf8(const QByteArray& bytes)
{
    if (!QByteArrayView(bytes).isValidUtf8())
        return false;
    QStringDecoder cp932(kCp932, QStringConverter::Flag::Stateless);
    return QString(cp932.decode(bytes)) != QString::fromUtf8(bytes);
}

QString CannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, reason);
}

// The content a new file starts from: the seed as it is now, or nothing when it is not there or
// cannot be read. The load read such a seed as missing too, so the save loses nothing it showed.
std::shared_ptr<const Snapshot> SeedSnapshot(const QString& seedPath)
{
    io::ReadOutcome read = io::ReadWhole(NativeOfText(seedPath).value_or(QByteArray()));
    if (read.kind != io::ReadOutcome::Kind::Read)
        return MissingFile();
    return std::make_shared<const Snapshot>(Snapshot{read.stamp, false, Parse(std::move(read.bytes))});
}

}  // namespace

// Only blanks and tabs: an ideographic blank (U+3000) is an ordinary character of a Japanese
// value, and a user who typed it at an end of a value may well have meant it.
QStringView Trimmed(QStringView s)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

QString ValueIn(const Snapshot& snapshot, QStringView section, QStringView key, const QString& defaultValue)
{
    const Parsed& p = *snapshot.parsed;
    const detail::Section* found = SectionNamed(p, section);
    const detail::KeyAt* k = found ? FirstKey(p, *found, key) : nullptr;
    return k ? ValueOf(p, *k).toString() : defaultValue;
}

void ForEachKey(const Snapshot& snapshot, QStringView section,
                const std::function<void(QStringView key, QStringView value)>& take)
{
    const Parsed& p = *snapshot.parsed;
    if (const detail::Section* found = SectionNamed(p, section)) {
        for (const detail::KeyAt& key : found->keys)
            take(NameOf(p, key), ValueOf(p, key));
    }
}

const std::shared_ptr<const Snapshot>& ProfileFile::Refresh(const QString& path, WriteResult* failure)
{
    if (path != path_) {
        path_ = path;
        nativePath_ = NativeOfText(path).value_or(QByteArray());
        cache_.reset();
    }
    if (cache_ && cache_->reliable && io::StampOf(nativePath_) == cache_->stamp)
        return cache_;

    io::ReadOutcome read = io::ReadWhole(nativePath_);
    switch (read.kind) {
    case io::ReadOutcome::Kind::Missing:
        cache_ = MissingFile();
        return cache_;
    case io::ReadOutcome::Kind::Failed:
        // Reads as missing, as with the desktop's service; a write must not replace what it
        // could not read.
        if (failure)
            *failure = {read.failure.number,
                        QStringLiteral("ファイル %1 を読み込めません: %2").arg(path, read.failure.reason)};
        cache_.reset();
        return MissingFile();
    case io::ReadOutcome::Kind::Read:
        break;
    }
    // A reading that the stamp could not vouch for is checked against the bytes, and only a real
    // change is parsed again.
    std::shared_ptr<const Parsed> parsed =
        cache_ && cache_->parsed->bytes == read.bytes ? cache_->parsed : Parse(std::move(read.bytes));
    cache_ = std::make_shared<const Snapshot>(
        Snapshot{read.stamp, io::StampIsReliable(read.stamp, read.startedNs), std::move(parsed)});
    return cache_;
}

ProfileFile::ProfileFile(const QString& recoveryFolder)
    : recoveryFolder_(NativeOfText(recoveryFolder).value_or(QByteArray()))
{
}

std::shared_ptr<const Snapshot> ProfileFile::Current(const QString& path, WriteResult* failure)
{
    const io::Failure recovered =
        io::RecoverInterruptedRewrite(NativeOfText(path).value_or(QByteArray()), recoveryFolder_, io::kLockTimeoutMs);
    if (recovered.failed()) {
        // What the file holds may be half old and half new: it is not read.
        if (failure)
            *failure = {recovered.number, QStringLiteral("ファイル %1 を読み込めません: %2").arg(path, recovered.reason)};
        return MissingFile();
    }
    return Refresh(path, failure);
}

WriteResult ProfileFile::Put(const QString& path, const std::vector<Change>& changes, const QString& seedPath)
{
    // Error 5, "Invalid procedure call or argument": the line format cannot hold the change.
    for (const Change& c : changes) {
        const QString why = Unstorable(c);
        if (!why.isEmpty())
            return {5, CannotWrite(path, why)};
    }
    const std::optional<QByteArray> native = NativeOfText(path);
    if (!native || native->isEmpty())
        return {5, CannotWrite(path, QStringLiteral("このファイル名は使えません"))};

    // A first save into the user's own folder makes that folder before anything else: the lock
    // that keeps two saves apart lives there.
    if (!seedPath.isEmpty() && !io::StampOf(*native).exists) {
        const QString folder = platform::FolderOf(path);
        const io::Failure made = io::MakeFolders(NativeOfText(folder).value_or(QByteArray()));
        if (made.failed())
            return {made.number, QStringLiteral("フォルダ %1 を作成できません: %2").arg(folder, made.reason)};
    }
    // Held from the reading of the file to its replacement: another save meanwhile would start
    // from the old file, and one of the two would lose its keys.
    io::WriteLock lock;
    if (const io::Failure locked = lock.Take(*native, io::kLockTimeoutMs); locked.failed())
        return {locked.number, CannotWrite(path, locked.reason)};

    // A rewrite that another save left halfway is put right before the file is read.
    if (const io::Failure recovered = io::RecoverInterruptedRewrite(*native, recoveryFolder_, io::kLockTimeoutMs);
        recovered.failed())
        return {recovered.number, CannotWrite(path, recovered.reason)};
    WriteResult failure;
    std::shared_ptr<const Snapshot> snapshot = Refresh(path, &failure);  // kept past cache_.reset()
    if (failure.number != 0)
        return failure;
    if (!snapshot->stamp.exists && !seedPath.isEmpty())
        snapshot = SeedSnapshot(seedPath);
    const Parsed& p = *snapshot->parsed;
    const Plan plan = MakePlan(p, changes);
    bool unencodable = false;
    QByteArray bytes = Assemble(p, plan, true, &unencodable);
    if (p.encoding == Encoding::Cp932 && (unencodable || ReadsAsOtherUtf8(bytes))) {
        // The file moves to UTF-8 whole, but only when that loses nothing; otherwise error 5, as
        // for a change the line format cannot hold. Needed for a character CP932 cannot hold, and
        // when what was written in CP932 would read as UTF-8 text next time (the last line that
        // was not UTF-8 replaced by half-width kana, "ﾊｲ" being the bytes of "ʲ"; or by ASCII, the
        // file keeping a control byte that CP932 reads otherwise): the file would change its
        // meaning, the lines it did not touch with it.
        if (const qsizetype line = FirstLineLostInUtf8(p))
            return {5, CannotWrite(path, QStringLiteral("%1にはファイルを UTF-8 に移す必要がありますが、%2 行目に CP932 "
                                                        "として読めないバイトがあり、移すと失われます")
                                             .arg(unencodable ? QStringLiteral("CP932 にない文字を保存する")
                                                              : QStringLiteral("保存した値を正しく読み戻す"))
                                             .arg(line))};
        bytes = Assemble(p, plan, false, &unencodable);
    }

    const io::Failure written = io::ReplaceWhole(*native, bytes, recoveryFolder_);
    if (written.failed())
        return {written.number, CannotWrite(path, written.reason)};
    cache_.reset();
    return {};
}

}  // namespace profile
