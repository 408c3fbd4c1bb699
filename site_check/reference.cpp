/*
 * Takes a reference apart as a browser takes a URL apart, without looking anything up.
 * ParseReference trims it, classifies its form from its start (fragment only, scheme, drive with
 * "|", share, "//host"), and for a plain path swaps backslashes for slashes and splits off the
 * query and fragment. Percent escapes are kept in path, so PercentDecoded is applied later to each
 * segment. PathOfFileUrl turns a file: URL into a local path, decoding it through PercentDecoded.
 */
#include "site_check/reference.h"

#include "site_check/hex_digit.h"

#include <algorithm>
#include <array>

namespace site_check {

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool InScheme(char c) { return IsAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }


// The scheme in lower case, or nothing when the text does not start with one.
std::optional<QByteArray> SchemeOf(QByteArrayView text)
{
    if (text.isEmpty() || !IsAlpha(text[0]))
        return std::nullopt;
    qsizetype i = 1;
    while (i < text.size() && InScheme(text[i]))
        ++i;
    if (i >= text.size() || text[i] != ':')
        return std::nullopt;
    // Lower-cased so "HTTP:" and "File:" match the lists below.
    return text.first(i).toByteArray().toLower();
}

}  // namespace

Reference ParseReference(QByteArrayView text)
{
    Reference reference;
    // As a URL parser does: leading and trailing blanks and controls go, tabs and line breaks
    // inside go too.
    qsizetype begin = 0, end = text.size();
    while (begin < end && uchar(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 0x20)
        --end;
    const QByteArrayView trimmed = text.sliced(begin, end - begin);
    if (!trimmed.contains('\t') && !trimmed.contains('\n') && !trimmed.contains('\r')) {
        reference.written = trimmed.toByteArray();
    } else {
        for (const char c : trimmed) {
            if (c != '\t' && c != '\n' && c != '\r')
                reference.written += c;
        }
    }
    const QByteArray& s = reference.written;
    // Empty and fragment-only references keep the default SamePage form, with an empty path.
    if (s.isEmpty() || s.startsWith('#')) {
        if (s.startsWith('#'))
            reference.fragment = s.mid(1);
        return reference;
    }
    if (const std::optional<QByteArray> scheme = SchemeOf(s)) {
        static const std::array<QByteArray, 4> kWeb{"http", "https", "ftp", "mailto"};
        // A one-letter scheme is a drive letter: "C:/site/a.htm" yields scheme "c".
        if (scheme->size() == 1 || *scheme == "file")
            reference.form = Reference::Form::LocalPath;
        else if (std::find(kWeb.begin(), kWeb.end(), *scheme) != kWeb.end())
            reference.form = Reference::Form::Web;
        else
            reference.form = Reference::Form::Other;
        return reference;
    }
    if (s.size() >= 2 && IsAlpha(s[0]) && s[1] == '|') {  // "C|/..." of old Windows browsers
        reference.form = Reference::Form::LocalPath;
        return reference;
    }
    if (s.startsWith("\\\\")) {
        reference.form = Reference::Form::LocalPath;
        return reference;
    }
    if (s.startsWith("//")) {
        reference.form = Reference::Form::Web;
        return reference;
    }
    reference.form = Reference::Form::Path;
    reference.backslash = s.contains('\\');
    const QByteArray address = reference.backslash ? QByteArray(s).replace('\\', '/') : s;
    // The fragment is taken before the query, and a "?" counts only when it comes before the "#".
    // For "a.htm#x?y", stop is 5 and the "?" at 7 lies past it, so path is "a.htm", suffix "#x?y"
    // and fragment "x?y".
    qsizetype stop = address.indexOf('#');
    if (stop >= 0)
        reference.fragment = address.mid(stop + 1);
    const qsizetype query = address.indexOf('?');
    if (query >= 0 && (stop < 0 || query < stop))
        stop = query;
    reference.path = stop < 0 ? address : address.left(stop);
    reference.suffix = stop < 0 ? QByteArray() : address.mid(stop);
    if (reference.path.isEmpty())
        reference.form = Reference::Form::SamePage;  // "?query" alone asks for the page itself
    return reference;
}

QByteArray PercentDecoded(QByteArrayView segment)
{
    if (!segment.contains('%'))
        return segment.toByteArray();
    QByteArray bytes;
    bytes.reserve(segment.size());
    for (qsizetype i = 0; i < segment.size(); ++i) {
        // An escape needs two hex digits inside the segment: "%41" gives "A", while a trailing
        // "%4" or "%zz" is copied as written.
        if (segment[i] == '%' && i + 2 < segment.size() && HexValue(segment[i + 1]) >= 0 &&
            HexValue(segment[i + 2]) >= 0) {
            bytes += char(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
            i += 2;
        } else {
            bytes += segment[i];
        }
    }
    return bytes;
}

QByteArray PathOfFileUrl(QByteArrayView url)
{
    // With no colon, indexOf gives -1 and the whole text is kept.
    QByteArrayView rest = url.sliced(url.indexOf(':') + 1);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        rest = slash < 0 ? QByteArrayView() : rest.sliced(slash);  // the host, localhost or none, goes
    }
    const qsizetype end = std::min(rest.indexOf('?') < 0 ? rest.size() : rest.indexOf('?'),
                                   rest.indexOf('#') < 0 ? rest.size() : rest.indexOf('#'));
    QByteArray path = PercentDecoded(rest.first(end));
    path.replace('\\', '/');
    // "/C:/..." and "/C|/..." name a drive.
    if (path.size() >= 3 && path[0] == '/' && IsAlpha(path[1]) && (path[2] == ':' || path[2] == '|'))
        path = path.mid(1);
    return path;
}

}  // namespace site_check
