/*
 * Walks a page once from start to end, copying the text a reader sees into a PageText and
 * recording, for each copied character, the index in the page where its source begins. Read
 * dispatches on each position: a run of plain text is copied whole, an "&" goes to ReadCharRef,
 * and a "<" goes to Markup. Markup skips the tag, comment or declaration and leaves a single
 * kBreak or kJoin in its place through Part. After a start tag, SpecialContent decides whether the
 * element's content is dropped, copied as written or copied with references read, up to its end
 * tag. Each step returns the index just past what it consumed, and Read carries on from there.
 */
#include "folder_search/page_text.h"

#include "folder_search/char_refs.h"
#include "folder_search/folding.h"

#include <algorithm>

namespace folder_search {

namespace {

// What follows the start tag of an element whose content is not markup, up to its end tag.
enum class Kind { Hidden, Raw, Escapable };

// One element whose content is not markup. Hidden drops the content, Raw copies it character by
// character, and Escapable copies it with character references read.
struct Special {
    QStringView name;
    Kind content;
};

// Elements within a line of text: a reader sees nothing where their tags stand.
constexpr QStringView kInline[] = {
    u"a",    u"abbr", u"acronym", u"b",    u"bdi",  u"bdo", u"big",  u"cite",  u"code", u"data",
    u"del",  u"dfn",  u"em",      u"font", u"i",    u"img", u"ins",  u"kbd",   u"label", u"mark",
    u"nobr", u"q",    u"rb",      u"rp",   u"rt",   u"rtc", u"ruby", u"s",     u"samp", u"small",
    u"span", u"strike", u"strong", u"sub", u"sup",  u"time", u"tt",  u"u",     u"var",  u"wbr",
};

// A case-insensitive linear search of kInline, so "SPAN" and "span" both join. Any name not
// listed, an unknown one included, parts the text with kBreak at the call sites.
bool IsInline(QStringView name)
{
    return std::any_of(std::begin(kInline), std::end(kInline),
                       [&](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

// Each of these elements runs to its own end tag. plaintext is handled apart in SpecialContent,
// since its content runs to the page's end.
constexpr Special kSpecial[] = {
    {u"script", Kind::Hidden},   {u"style", Kind::Hidden},   {u"noscript", Kind::Hidden},
    {u"noembed", Kind::Hidden},  {u"noframes", Kind::Hidden}, {u"iframe", Kind::Hidden},
    {u"xmp", Kind::Raw},         {u"title", Kind::Escapable}, {u"textarea", Kind::Escapable},
};

// Only the HTML blanks end a tag name or separate attributes; other Unicode spaces count as part
// of a name.
bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
// Only an ASCII letter after "<" or "</" opens a tag, so "< b" or "<1" stays text.
bool IsLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

class Reader {
public:
    // out is held by reference and filled by Read, and page must outlive the Reader.
    Reader(QStringView page, PageText& out) : page_(page), n_(page.size()), out_(out) {}

    void Read()
    {
        // Clearing first leaves only this page's text in out. Reserving n_ covers the usual case
        // of at most one output character per page character.
        out_.chars.clear();
        out_.at.clear();
        out_.chars.reserve(n_);
        out_.at.reserve(size_t(n_));
        qsizetype i = 0;
        while (i < n_) {
            const QChar c = page_[i];
            if (c == u'&') {
                i = Reference(i);
            } else if (c == u'<') {
                i = Markup(i);
            } else {
                i = Text(i);
            }
        }
    }

private:
    // A null QChar past the end lets lookahead such as At(i + 2) run off the page without its own
    // bounds check, since the null matches none of the characters it is compared with.
    QChar At(qsizetype i) const { return i < n_ ? page_[i] : QChar(); }

    // Each appended character gets its page index in at, which keeps chars and at the same length.
    void Emit(QChar c, qsizetype at)
    {
        out_.chars.append(c);
        out_.at.push_back(qint32(at));
    }

    // Past the run of text from i up to the next "&" or "<", given at once.
    qsizetype Text(qsizetype i)
    {
        qsizetype end = i;
        while (end < n_ && page_[end] != u'&' && page_[end] != u'<')
            ++end;
        // The run is appended in one piece, and then each of its characters gets its own index, i
        // up to end - 1.
        out_.chars.append(page_.sliced(i, end - i));
        for (qsizetype at = i; at < end; ++at)
            out_.at.push_back(qint32(at));
        return end;
    }

    // Markup at at: a break, or a join; a break wins over a join beside it.
    void Part(char16_t how, qsizetype at)
    {
        // Markup right after markup leaves one separator, which keeps the index of the first
        // markup. For example, "x<b></b><p>" gives "x", then a kJoin at "<b>"; "</b>" adds
        // nothing, and "<p>" turns that kJoin into a kBreak.
        if (!out_.chars.isEmpty() && (out_.chars.back() == QChar(kBreak) || out_.chars.back() == QChar(kJoin))) {
            if (how == kBreak)
                out_.chars.back() = QChar(kBreak);
            return;
        }
        Emit(QChar(how), at);
    }

    // Past the reference at i, its character given; or past the "&" alone.
    qsizetype Reference(qsizetype i)
    {
        // When ReadCharRef finds no reference, the "&" is kept as text. A code point beyond the
        // BMP becomes a surrogate pair through fromUcs4, and both halves share the "&"'s index.
        const std::optional<CharRef> ref = ReadCharRef(page_, i);
        if (!ref) {
            Emit(u'&', i);
            return i + 1;
        }
        const char32_t point[] = {ref->point};
        for (const QChar c : QString::fromUcs4(point, 1))
            Emit(c, i);
        return i + ref->length;
    }

    // Returns n_ instead of -1, so callers can loop while at < n_.
    qsizetype Find(QStringView what, qsizetype from) const
    {
        const qsizetype found = page_.indexOf(what, from);
        return found < 0 ? n_ : found;
    }

    // Past the "<" at i and what it opens.
    qsizetype Markup(qsizetype i)
    {
        // "<!--" opens a comment, and any other "<!" runs to the next ">". "</" with a letter is
        // an end tag whose name picks join or break. "</>" and any other "</" are skipped, "<?"
        // runs to ">", and these, like comments, part the text with kJoin. A "<" before anything
        // else is literal text.
        const QChar next = At(i + 1);
        qsizetype end;
        char16_t how = kJoin;
        if (next == u'!') {
            end = page_.sliced(i).startsWith(u"<!--") ? CommentEnd(i + 4) : Past(u'>', i + 2);
        } else if (next == u'/') {
            if (IsLetter(At(i + 2))) {
                const qsizetype nameEnd = NameEnd(i + 2);
                end = TagEnd(nameEnd);
                how = IsInline(page_.sliced(i + 2, nameEnd - i - 2)) ? kJoin : kBreak;
            } else {
                end = At(i + 2) == u'>' ? i + 3 : Past(u'>', i + 2);
            }
        } else if (IsLetter(next)) {
            const qsizetype nameEnd = NameEnd(i + 1);
            const QStringView name = page_.sliced(i + 1, nameEnd - i - 1);
            end = TagEnd(nameEnd);
            // Part is called before SpecialContent, so the separator comes ahead of any content it
            // copies.
            Part(IsInline(name) ? kJoin : kBreak, i);
            return SpecialContent(name, end);
        } else if (next == u'?') {
            end = Past(u'>', i + 2);
        } else {
            Emit(u'<', i);
            return i + 1;
        }
        Part(how, i);
        return end;
    }

    // One past the next c at or after from, or n_ when there is none, so unclosed markup takes the
    // rest of the page.
    qsizetype Past(QChar c, qsizetype from) const
    {
        const qsizetype found = page_.indexOf(c, from);
        return found < 0 ? n_ : found + 1;
    }

    // A comment from its text at from: "<!-->" and "<!--->" end at once; else "-->" or "--!>".
    qsizetype CommentEnd(qsizetype from) const
    {
        if (At(from) == u'>')
            return from + 1;
        if (At(from) == u'-' && At(from + 1) == u'>')
            return from + 2;
        const qsizetype dashes = Find(u"--", from);
        for (qsizetype at = dashes; at < n_; at = Find(u"--", at + 1)) {
            if (At(at + 2) == u'>')
                return at + 3;
            if (At(at + 2) == u'!' && At(at + 3) == u'>')
                return at + 4;
        }
        return n_;
    }

    // A name runs to a blank, "/", ">" or the page's end, and may hold any other character.
    qsizetype NameEnd(qsizetype from) const
    {
        qsizetype i = from;
        while (i < n_ && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>')
            ++i;
        return i;
    }

    // Past the attributes from i and the tag's ">"; a quoted value may hold ">".
    qsizetype TagEnd(qsizetype i) const
    {
        // Each pass skips blanks and slashes, then one attribute name, then an optional "=" and
        // value. A quoted value is skipped to its matching quote through Past, so in <a title=">">
        // the quoted ">" does not end the tag. An unquoted value runs to a blank or ">", and a tag
        // with no ">" runs to the page's end.
        for (;;) {
            while (i < n_ && (IsSpace(page_[i]) || page_[i] == u'/'))
                ++i;
            if (i >= n_)
                return n_;
            if (page_[i] == u'>')
                return i + 1;
            ++i;  // a name's first character, "=" too
            while (i < n_ && !IsSpace(page_[i]) && page_[i] != u'/' && page_[i] != u'>' && page_[i] != u'=')
                ++i;
            while (i < n_ && IsSpace(page_[i]))
                ++i;
            if (At(i) != u'=')
                continue;
            ++i;
            while (i < n_ && IsSpace(page_[i]))
                ++i;
            if (At(i) == u'"' || At(i) == u'\'') {
                i = Past(page_[i], i + 1);
            } else {
                while (i < n_ && !IsSpace(page_[i]) && page_[i] != u'>')
                    ++i;
            }
        }
    }

    // What follows the start tag of name, which ends at from: past it, for an element whose
    // content is not markup; else from.
    qsizetype SpecialContent(QStringView name, qsizetype from)
    {
        // plaintext has no end tag: everything after its start tag is text as written, up to the
        // page's end.
        if (name.compare(u"plaintext", Qt::CaseInsensitive) == 0) {
            for (qsizetype i = from; i < n_; ++i)
                Emit(page_[i], i);
            return n_;
        }
        for (const Special& special : kSpecial) {
            if (name.compare(special.name, Qt::CaseInsensitive) != 0)
                continue;
            // close is where the end tag begins, not past it. Read then meets "</name" and Markup
            // handles it as an ordinary end tag, and since none of these names is inline, it parts
            // the text with kBreak.
            const qsizetype close = EndTag(special.name, from);
            if (special.content == Kind::Raw) {
                for (qsizetype i = from; i < close; ++i)
                    Emit(page_[i], i);
            } else if (special.content == Kind::Escapable) {
                for (qsizetype i = from; i < close;) {
                    if (page_[i] == u'&') {
                        i = Reference(i);
                    } else {
                        Emit(page_[i], i);
                        ++i;
                    }
                }
            }
            return close;
        }
        // Any other element goes on right after its start tag, and its content is read as markup.
        return from;
    }

    // Where "</name" begins, followed by a blank, "/" or ">"; the page's end when nowhere.
    qsizetype EndTag(QStringView name, qsizetype from) const
    {
        // Matches "</" followed by the name in any case and then a blank, "/", ">" or the page's
        // end, so "</scripts>" does not close a script. The search steps past each "</" it tries.
        for (qsizetype at = Find(u"</", from); at < n_; at = Find(u"</", at + 2)) {
            const qsizetype after = at + 2 + name.size();
            // If the name cannot fit before the page's end here, it cannot fit after any later
            // "</" either.
            if (after > n_)
                return n_;
            const QChar next = At(after);
            if (page_.sliced(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
                (after == n_ || IsSpace(next) || next == u'/' || next == u'>'))
                return at;
        }
        return n_;
    }

    QStringView page_;
    qsizetype n_;
    PageText& out_;
};

}  // namespace

// The Reader lives only for this call, and out is cleared and refilled.
void ReadPage(QStringView page, PageText& out) { Reader(page, out).Read(); }

}  // namespace folder_search
