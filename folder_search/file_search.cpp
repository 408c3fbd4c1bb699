#include "folder_search/file_search.h"

#include "encodings/byte_forms.h"
#include "encodings/text_encoding.h"
#include "folder_search/char_refs.h"
#include "folder_search/word.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folder_search {

namespace {

using namespace encodings;

// What the guess reads of a file, as Detect does.
constexpr qsizetype kHead = 64 * 1024;
// A note is read this much at a time, and a line this long at most at once.
constexpr qsizetype kChunk = 16 << 20;
constexpr qsizetype kLongestLine = 64 << 20;
// A line shown is cut to about this many characters around its hit.
constexpr qsizetype kShown = 200;
constexpr qsizetype kShownBefore = 60;

unsigned NeedlesFor(const QByteArray& encoding)
{
    if (encoding == kUtf8 || encoding == kAscii)
        return kInUtf8;
    if (encoding == kShiftJis)
        return kInShiftJis;
    if (encoding == kEucJp)
        return kInEucJp;
    return 0;
}

bool IsLegacyJapanese(const QByteArray& encoding) { return encoding == kShiftJis || encoding == kEucJp; }

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Past the line that starts at from, and the line breaks after it.
qsizetype PastLine(QByteArrayView bytes, qsizetype from)
{
    qsizetype to = from;
    while (to < bytes.size() && !IsBreak(bytes[to]))
        ++to;
    while (to < bytes.size() && IsBreak(bytes[to]))
        ++to;
    return to;
}

// Line ends in bytes[from, to): CR LF, LF and CR count one each. afterCR: the byte before from
// was a CR.
qint64 CountBreaks(QByteArrayView bytes, qsizetype from, qsizetype to, bool afterCR)
{
    qint64 count = 0;
    const char* base = bytes.data();
    for (const char* p = base + from; p < base + to;) {
        const auto* found = static_cast<const char*>(std::memchr(p, '\n', size_t(base + to - p)));
        if (!found)
            break;
        const bool crBefore = found > base + from ? found[-1] == '\r' : afterCR;
        count += crBefore ? 0 : 1;
        p = found + 1;
    }
    for (const char* p = base + from; p < base + to;) {
        const auto* found = static_cast<const char*>(std::memchr(p, '\r', size_t(base + to - p)));
        if (!found)
            break;
        ++count;
        p = found + 1;
    }
    return count;
}

// Characters, a surrogate pair one, in text[from, to).
qsizetype CodePoints(QStringView text, qsizetype from, qsizetype to)
{
    qsizetype count = to - from;
    for (qsizetype i = from + 1; i < to; ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// The line with its hit at [start, end), cut around the hit where it is long; control
// characters other than tabs shown as U+FFFD.
void Show(QString line, qsizetype start, qsizetype end, Hit& hit)
{
    for (QChar& c : line) {
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            c = QChar::ReplacementCharacter;
    }
    qsizetype from = 0;
    qsizetype to = line.size();
    if (line.size() > kShown) {
        from = std::max<qsizetype>(0, start - kShownBefore);
        to = std::min(line.size(), std::max(end + kShownBefore, from + kShown));
        if (from > 0 && line[from].isLowSurrogate())
            --from;
        if (to < line.size() && line[to].isLowSurrogate())
            ++to;
    }
    const QString before = from > 0 ? QStringLiteral("…") : QString();
    hit.text = before + line.sliced(from, to - from) + (to < line.size() ? QStringLiteral("…") : QString());
    hit.start = before.size() + start - from;
    hit.length = end - start;
}

// The characters of a page's text in [from, to) as a reader sees them: runs of blanks, and
// breaks, one blank, none at either end; joins nothing. Where [start, end) lands in what it
// gives goes to the hit.
QString Clean(QStringView text, qsizetype from, qsizetype to, qsizetype start, qsizetype end, qsizetype* shownStart,
              qsizetype* shownEnd)
{
    QString out;
    bool blank = false;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        const bool shown = c != kBreak && c != kJoin && !IsBlank(c);
        if (!shown) {
            blank = blank || c != kJoin;
        } else {
            if (blank && !out.isEmpty())
                out += u' ';
            blank = false;
        }
        if (i == start && shownStart)
            *shownStart = out.size();
        if (shown)
            out += QChar(c);
        if (i == end - 1 && shownEnd)
            *shownEnd = out.size();
    }
    return out;
}

// The lines of a text counted up to a place, place after place.
class LineCounter {
public:
    explicit LineCounter(QStringView text) : text_(text) {}
    // Moves to place; the line it is on, from 1, and where that line starts.
    void MoveTo(qsizetype place)
    {
        for (; at_ < place; ++at_) {
            const QChar c = text_[at_];
            if (c == u'\r' || (c == u'\n' && !(at_ > 0 && text_[at_ - 1] == u'\r')))
                ++line_;
            if (c == u'\r' || c == u'\n')
                start_ = at_ + 1;
        }
    }
    qint64 line() const { return line_; }
    qsizetype start() const { return start_; }

private:
    QStringView text_;
    qsizetype at_ = 0;
    qint64 line_ = 1;
    qsizetype start_ = 0;
};

qsizetype LineEndIn(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return i;
    }
    return text.size();
}

// Whether the bytes hold a NUL (binary, or UTF-16) and an ESC (maybe ISO-2022-JP), in one pass
// of 16 bytes at a time where the processor can: every file is asked.
struct Marks {
    bool nul = false;
    bool escape = false;
};

Marks MarksIn(QByteArrayView bytes)
{
    Marks marks;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128();
    const __m128i escape = _mm_set1_epi8(0x1B);
    for (; i + 16 <= bytes.size() && !(marks.nul && marks.escape); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        marks.nul = marks.nul || _mm_movemask_epi8(_mm_cmpeq_epi8(v, nul));
        marks.escape = marks.escape || _mm_movemask_epi8(_mm_cmpeq_epi8(v, escape));
    }
#endif
    for (; i < bytes.size(); ++i) {
        marks.nul = marks.nul || bytes[i] == '\0';
        marks.escape = marks.escape || bytes[i] == '\x1B';
    }
    return marks;
}

// Where what fills the buffer came to an end, or why it could not be read.
struct Filled {
    qsizetype size = 0;
    bool end = false;
    int error = 0;
};

// Reads until the buffer holds most bytes or the file ends, the buffer growing as it fills: a
// file's size is not asked first, which would cost a call to the system a file.
Filled Fill(int fd, QByteArray& buffer, qsizetype most)
{
    constexpr qsizetype kFirst = 64 * 1024;
    if (buffer.size() < std::min(kFirst, most))
        buffer.resize(std::min(kFirst, most));
    Filled filled;
    for (;;) {
        if (filled.size == buffer.size()) {
            if (buffer.size() >= most)
                break;
            buffer.resize(std::min(most, buffer.size() * 4));
        }
        const ssize_t got = ::read(fd, buffer.data() + filled.size, size_t(buffer.size() - filled.size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            filled.error = errno;
            return filled;
        }
        if (got == 0) {
            filled.end = true;
            break;
        }
        filled.size += got;
    }
    return filled;
}

}  // namespace

// One file as it is read.
struct FileSearcher::Reading {
    enum Kind { Plain, Utf16Le, Utf16Be, Jis, Binary } kind = Plain;
    bool page = false;
    QByteArray encoding;      // what the bytes searched decode as; empty until guessed from head
    unsigned needles = kInAny;  // EncodingSet of the anchor's sequences; 0: every line is decoded
    qsizetype skip = 0;       // a byte order mark
    bool fixed = false;       // named by a mark or a declaration: no line is read otherwise
    QByteArrayView head;      // the file's first bytes, for the guess
    QByteArray kept;          // those bytes, where the buffer they lie in is read into again
    // The file as it goes.
    qint64 line = 1;
    bool afterCR = false;
    int jis = 0;
    QByteArray odd;           // a UTF-16 unit's first byte, or a high surrogate, awaiting the rest
    QByteArray carry;         // the bytes of a line not yet ended
    QByteArray other;         // the encoding lines were read in besides the file's
    bool faulty = false;
    bool longLine = false;

    const QByteArray& Encoding()
    {
        if (encoding.isEmpty())
            encoding = Detect(head);
        return encoding;
    }
    void Keep()
    {
        kept = head.toByteArray();
        head = kept;
    }
    bool Utf16() const { return kind == Utf16Le || kind == Utf16Be; }

    // The bytes decoded in the file's encoding; *elsewhere tells whether they do not fit it where
    // it was only guessed, so that what does not fit may be read in another.
    QString DecodeAll(QByteArrayView bytes, bool* elsewhere)
    {
        bool wrong = false;
        QString text = DecodeAs(bytes, Encoding(), &wrong);
        *elsewhere = wrong && !fixed && kind == Plain;
        faulty = faulty || (wrong && !*elsewhere);
        return text;
    }

    // A page decoded: where it does not fit a guessed encoding, line by line as notes are.
    QString DecodePage(QByteArrayView bytes)
    {
        bool elsewhere = false;
        QString text = DecodeAll(bytes, &elsewhere);
        if (!elsewhere)
            return text;
        QString whole;
        whole.reserve(text.size());
        for (qsizetype from = 0; from < bytes.size();) {
            const qsizetype to = PastLine(bytes, from);
            whole += DecodeLine(bytes.sliced(from, to - from));
            from = to;
        }
        return whole;
    }

    // A line decoded; one that does not fit a guessed encoding is read as UTF-8, or as the
    // other Japanese encoding, where it fits that.
    QString DecodeLine(QByteArrayView bytes)
    {
        bool elsewhere = false;
        QString text = DecodeAll(bytes, &elsewhere);
        if (!elsewhere)
            return text;
        if (bytes.isValidUtf8()) {
            other = kUtf8;
            return QString::fromUtf8(bytes);
        }
        const QByteArray guess = Detect(bytes);
        if (IsLegacyJapanese(guess) && guess != encoding) {
            bool still = false;
            QString again = DecodeAs(bytes, guess, &still);
            if (!still) {
                other = guess;
                return again;
            }
        }
        faulty = true;
        return text;
    }
};

void FileSearcher::Begin(Reading& r, QByteArrayView head, bool page, FileReport& report)
{
    r.page = page;
    r.head = head.first(std::min(head.size(), kHead));
    if (const std::optional<Bom> bom = BomOf(head)) {
        r.skip = bom->length;
        r.fixed = true;
        r.kind = bom->encoding == kUtf16Le ? Reading::Utf16Le : bom->encoding == kUtf16Be ? Reading::Utf16Be : Reading::Plain;
        r.encoding = kUtf8;  // UTF-16 is searched as UTF-8
        r.needles = kInUtf8;
        report.encoding = bom->encoding;
        return;
    }
    if (page) {
        if (const std::optional<QByteArray> declared = DeclaredCharset(head)) {
            const QByteArray name = CanonicalName(*declared);
            // A page in UTF-16 cannot declare it in bytes a prescan reads, as DecodePage knows.
            if (!name.isEmpty() && name != kUtf16Le && name != kUtf16Be) {
                r.fixed = true;
                report.encoding = name;
                if (name == kIso2022Jp) {
                    r.kind = Reading::Jis;
                    r.encoding = kEucJp;
                    r.needles = kInEucJp;
                } else {
                    r.encoding = name;
                    r.needles = NeedlesFor(name);
                }
                return;
            }
        }
    }
    const QByteArrayView look = r.head;
    const Marks marks = MarksIn(look);
    if (marks.nul) {
        const QByteArray guess = Detect(look);
        if (guess == kUtf16Le || guess == kUtf16Be) {
            r.kind = guess == kUtf16Le ? Reading::Utf16Le : Reading::Utf16Be;
            r.encoding = kUtf8;
            r.needles = kInUtf8;
            report.encoding = guess;
        } else {
            r.kind = Reading::Binary;
        }
        return;
    }
    if (marks.escape && Detect(look) == kIso2022Jp) {
        r.kind = Reading::Jis;
        r.encoding = kEucJp;
        r.needles = kInEucJp;
        report.encoding = kIso2022Jp;
        return;
    }
    r.needles = kInAny;
}

void FileSearcher::Feed(Reading& r, QByteArrayView bytes, bool last, FileReport& report)
{
    QByteArray converted;
    QByteArrayView data = bytes;
    if (r.Utf16() && last && r.odd.isEmpty() && r.carry.isEmpty() && !MayHold(r, bytes))
        return;
    if (r.Utf16()) {
        QByteArray units = r.odd + bytes.toByteArray();
        qsizetype whole = last ? units.size() : units.size() / 2 * 2;
        if (!last && whole >= 2) {
            const auto lastUnit = char16_t(r.kind == Reading::Utf16Le
                                               ? (uchar(units[whole - 1]) << 8) | uchar(units[whole - 2])
                                               : (uchar(units[whole - 2]) << 8) | uchar(units[whole - 1]));
            if (QChar::isHighSurrogate(lastUnit))
                whole -= 2;
        }
        r.odd = units.sliced(whole);
        converted = DecodeAs(QByteArrayView(units).first(whole), r.kind == Reading::Utf16Le ? kUtf16Le : kUtf16Be).toUtf8();
        data = converted;
    } else if (r.kind == Reading::Jis) {
        // A whole note without the anchor in its own bytes is not re-spelled.
        if (last && r.carry.isEmpty() && word_.Anchored() && word_.JisScan() && word_.JisScan()->Find(bytes) < 0)
            return;
        converted = EucJpOfIso2022Jp(bytes, &r.jis);
        data = converted;
    }
    // A line the last piece ended inside is joined with its end here, and alone: the rest of
    // this piece is searched where it lies.
    if (!r.carry.isEmpty()) {
        const qsizetype end = PastLine(data, 0);
        r.carry += data.first(end);
        data = data.sliced(end);
        const bool ended = IsBreak(r.carry.back()) || last;
        if (!ended && r.carry.size() <= kLongestLine)
            return;
        r.longLine = r.longLine || !ended;
        const QByteArray line = std::exchange(r.carry, QByteArray());
        Lines(r, line, report);
    }
    qsizetype cut = data.size();
    if (!last) {
        cut = 0;
        for (qsizetype i = data.size(); i > 0; --i) {
            if (IsBreak(data[i - 1])) {
                cut = i;
                break;
            }
        }
        if (cut == 0 && data.size() > kLongestLine) {
            cut = data.size();
            r.longLine = true;
        }
    }
    Lines(r, data.first(cut), report);
    r.carry = data.sliced(cut).toByteArray();
}

void FileSearcher::Lines(Reading& r, QByteArrayView lines, FileReport& report)
{
    const NeedleScan* scan = word_.Anchored() && r.needles ? &word_.Scan(r.needles) : nullptr;
    NeedleScan::Cursor ahead;
    qsizetype counted = 0;
    qsizetype from = 0;
    while (from < lines.size()) {
        qsizetype at = from;
        if (scan) {
            at = scan->Find(lines, from, &ahead);
            if (at < 0)
                break;
        }
        qsizetype start = at;
        while (start > counted && !IsBreak(lines[start - 1]))
            --start;
        qsizetype end = at;
        while (end < lines.size() && !IsBreak(lines[end]))
            ++end;
        r.line += CountBreaks(lines, counted, start, counted > 0 ? lines[counted - 1] == '\r' : r.afterCR);
        counted = start;
        if (end > start)
            Line(r, lines.sliced(start, end - start), report);
        from = end + 1;
        // A CR LF ends one line.
        if (end + 1 < lines.size() && lines[end] == '\r' && lines[end + 1] == '\n')
            ++from;
    }
    r.line += CountBreaks(lines, counted, lines.size(), counted > 0 ? lines[counted - 1] == '\r' : r.afterCR);
    if (!lines.isEmpty())
        r.afterCR = lines.back() == '\r';
}

void FileSearcher::Line(Reading& r, QByteArrayView bytes, FileReport& report)
{
    const QString text = r.DecodeLine(bytes);
    Fold(text, word_.options(), false, folded_);
    const std::u16string& word = word_.InNotes();
    qsizetype column = 1;
    qsizetype counted = 0;
    for (size_t k = folded_.chars.find(word); k != std::u16string::npos; k = folded_.chars.find(word, k + word.size())) {
        const qsizetype start = folded_.from[k];
        const qsizetype end = folded_.from[k + word.size()];
        column += CodePoints(text, counted, start);
        counted = start;
        Hit hit;
        hit.line = r.line;
        hit.column = column;
        hit.found = text.sliced(start, end - start);
        Show(text, start, end, hit);
        report.hits.push_back(std::move(hit));
    }
}

// A hit whose anchor is not in the page's bytes as they stand has one of its characters written
// as a reference: the last such one is followed by the rest of the anchor as it stands.
bool FileSearcher::ReferenceMayHold(QByteArrayView page) const
{
    const std::u16string& anchor = word_.Anchor();
    const std::vector<std::vector<QByteArray>>& bytes = word_.AnchorBytes();
    for (qsizetype at = page.indexOf('&'); at >= 0; at = page.indexOf('&', at + 1)) {
        if (at + 1 < page.size() && page[at + 1] != '#' && !word_.NamedInAnchor())
            continue;
        const std::optional<CharRef> ref = ReadCharRef(page, at);
        if (!ref || ref->point > 0xFFFF || !word_.InAnchor(char16_t(ref->point)))
            continue;
        const char16_t c = FoldOne(char16_t(ref->point), word_.options());
        for (size_t j = anchor.find(c); j != std::u16string::npos; j = anchor.find(c, j + 1)) {
            qsizetype next = at + ref->length;
            bool follows = true;
            for (size_t k = j + 1; k < anchor.size() && follows; ++k) {
                const QByteArrayView rest = page.sliced(next);
                const auto form = std::find_if(bytes[k].begin(), bytes[k].end(),
                                               [&](const QByteArray& b) { return rest.startsWith(b); });
                follows = form != bytes[k].end();
                if (follows)
                    next += form->size();
            }
            if (follows)
                return true;
        }
    }
    return false;
}

// Whether a file in UTF-16 may hold a hit: its anchor in the file's own bytes, before they are
// read as UTF-8.
bool FileSearcher::MayHold(const Reading& r, QByteArrayView bytes) const
{
    if (!word_.Anchored())
        return true;
    if (word_.Scan(r.kind == Reading::Utf16Le ? kInUtf16Le : kInUtf16Be).Find(bytes) >= 0)
        return true;
    // A page may write the anchor with references; those are searched for once it is UTF-8.
    return r.page;
}

void FileSearcher::Page(Reading& r, QByteArrayView bytes, FileReport& report)
{
    if (r.Utf16() && !MayHold(r, bytes))
        return;
    QByteArray converted;
    QByteArrayView data = bytes;
    if (r.Utf16()) {
        converted = DecodeAs(bytes, r.kind == Reading::Utf16Le ? kUtf16Le : kUtf16Be).toUtf8();
        data = converted;
    } else if (r.kind == Reading::Jis) {
        // References are looked for once the page is re-spelled: one with none and without the
        // anchor in its own bytes is not.
        if (word_.Anchored() && word_.JisScan() && !bytes.contains('&') && word_.JisScan()->Find(bytes) < 0)
            return;
        converted = EucJpOfIso2022Jp(bytes);
        data = converted;
    }
    if (word_.Anchored() && r.needles && word_.Scan(r.needles).Find(data) < 0 && !ReferenceMayHold(data))
        return;
    const QString text = r.DecodePage(data);
    ReadPage(text, page_);
    Fold(page_.chars, word_.options(), true, folded_);
    const std::u16string& word = word_.InPages();
    LineCounter lines(text);
    const std::vector<qint32>& at = page_.at;
    for (size_t k = folded_.chars.find(word); k != std::u16string::npos; k = folded_.chars.find(word, k + word.size())) {
        const qsizetype start = folded_.from[k];
        const qsizetype end = folded_.from[k + word.size()];
        const qsizetype place = at[size_t(start)];
        lines.MoveTo(place);
        const qsizetype lineEnd = LineEndIn(text, at[size_t(end - 1)]);
        const auto first = qsizetype(std::lower_bound(at.begin(), at.end(), qint32(lines.start())) - at.begin());
        const auto last = qsizetype(std::lower_bound(at.begin(), at.end(), qint32(lineEnd)) - at.begin());
        qsizetype shownStart = 0;
        qsizetype shownEnd = 0;
        const QString shown = Clean(page_.chars, first, last, start, end, &shownStart, &shownEnd);
        Hit hit;
        hit.line = lines.line();
        hit.column = CodePoints(text, lines.start(), place) + 1;
        hit.found = Clean(page_.chars, start, end, -1, -1, nullptr, nullptr);
        Show(shown, shownStart, std::max(shownStart, shownEnd), hit);
        report.hits.push_back(std::move(hit));
    }
}

void FileSearcher::End(Reading& r, FileReport& report)
{
    if (report.encoding.isEmpty())
        report.encoding = r.encoding;
    if (r.kind == Reading::Binary) {
        report.note = FileReport::Note::Binary;
    } else if (report.hits.empty()) {
        return;
    } else if (!r.other.isEmpty()) {
        report.note = FileReport::Note::Mixed;
        report.detail = QString::fromLatin1(r.other);
    } else if (r.faulty) {
        report.note = FileReport::Note::Faulty;
    } else if (r.longLine) {
        report.note = FileReport::Note::LongLine;
    }
}

void FileSearcher::SearchBytes(QByteArrayView bytes, bool page, FileReport& report)
{
    Reading r;
    Begin(r, bytes, page, report);
    if (r.kind != Reading::Binary) {
        if (page)
            Page(r, bytes.sliced(r.skip), report);
        else
            Feed(r, bytes.sliced(r.skip), true, report);
    }
    End(r, report);
}

void FileSearcher::SearchFile(const QByteArray& path, bool page, FileReport& report, const std::atomic<bool>* stop)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        report.note = FileReport::Note::Unreadable;
        report.detail = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The walk gives regular files only; one that has become something else since fails to read,
    // or reads as empty, and opening never waits.
    Filled filled = Fill(fd, buffer_, page ? kLargestPage + 1 : kChunk);
    if (filled.error != 0) {
        // told below
    } else if (page && filled.size > kLargestPage) {
        report.note = FileReport::Note::TooLarge;
    } else if (page || filled.end) {
        SearchBytes(QByteArrayView(buffer_).first(filled.size), page, report);
    } else {
        Reading r;
        Begin(r, QByteArrayView(buffer_).first(filled.size), false, report);
        qsizetype skip = r.skip;
        while (r.kind != Reading::Binary && filled.error == 0) {
            Feed(r, QByteArrayView(buffer_).sliced(skip, filled.size - skip), filled.end, report);
            if (filled.end || (stop && stop->load()))
                break;
            if (r.kept.isNull())
                r.Keep();  // the buffer is read into again
            skip = 0;
            filled = Fill(fd, buffer_, kChunk);
        }
        if (filled.error == 0)
            End(r, report);
    }
    if (filled.error != 0) {
        report.note = FileReport::Note::Unreadable;
        report.detail = QString::fromLocal8Bit(std::strerror(filled.error));
    }
    ::close(fd);
    // A big file's buffer is not kept for the small ones after it.
    if (buffer_.size() > (1 << 20))
        buffer_ = QByteArray();
}

}  // namespace folder_search
