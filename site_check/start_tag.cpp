#include "site_check/start_tag.h"

namespace site_check {

namespace {

// How far back a start tag is looked for, and how many "<" are tried: an attribute may hold a
// whole picture as a data address, but nothing makes the search take longer than the page.
constexpr qsizetype kFarthest = 8 * 1024 * 1024;
constexpr int kMostTries = 8;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads attributes from pos, just past the tag's name, up to the ">" that closes the tag; gives
// that ">"'s offset, or -1 when the text ends first.
qsizetype ReadAttributes(QByteArrayView text, qsizetype pos, std::vector<TagAttribute>& attributes)
{
    const qsizetype size = text.size();
    while (pos < size) {
        const char c = text[pos];
        if (IsSpace(c) || c == '/') {
            ++pos;
            continue;
        }
        if (c == '>')
            return pos;
        TagAttribute attribute;
        attribute.nameOffset = pos;
        ++pos;  // the first character belongs to the name, whatever it is ("=" too)
        while (pos < size && !IsSpace(text[pos]) && text[pos] != '/' && text[pos] != '>' && text[pos] != '=')
            ++pos;
        attribute.nameSize = pos - attribute.nameOffset;
        attribute.valueOffset = pos;
        qsizetype after = pos;
        while (after < size && IsSpace(text[after]))
            ++after;
        if (after < size && text[after] == '=') {
            pos = after + 1;
            while (pos < size && IsSpace(text[pos]))
                ++pos;
            if (pos < size && (text[pos] == '"' || text[pos] == '\'')) {
                const char quote = text[pos];
                const qsizetype close = text.indexOf(quote, pos + 1);
                if (close < 0)
                    return -1;
                attribute.valueOffset = pos + 1;
                attribute.valueSize = close - pos - 1;
                pos = close + 1;
            } else {
                attribute.valueOffset = pos;
                while (pos < size && !IsSpace(text[pos]) && text[pos] != '>')
                    ++pos;
                attribute.valueSize = pos - attribute.valueOffset;
            }
        }
        attributes.push_back(attribute);
    }
    return -1;
}

}  // namespace

qsizetype ReadStartTag(QByteArrayView text, QByteArrayView name, qsizetype end, std::vector<TagAttribute>& attributes)
{
    attributes.clear();
    if (end < 0 || end >= text.size())
        return -1;
    const qsizetype closing = text[end] == '/' ? end + 1 : end;
    const qsizetype farthest = std::max<qsizetype>(0, end - kFarthest);
    int tries = 0;
    for (qsizetype open = text.lastIndexOf('<', end); open >= farthest && tries < kMostTries;
         open = open > 0 ? text.lastIndexOf('<', open - 1) : -1) {
        const qsizetype afterName = open + 1 + name.size();
        if (afterName > text.size() || text.sliced(open + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (afterName < text.size() && !IsSpace(text[afterName]) && text[afterName] != '/' && text[afterName] != '>')
            continue;
        ++tries;
        if (ReadAttributes(text, afterName, attributes) == closing)
            return open;
        attributes.clear();
    }
    return -1;
}

const TagAttribute* FindAttribute(QByteArrayView text, const std::vector<TagAttribute>& attributes,
                                  QByteArrayView name)
{
    for (const TagAttribute& attribute : attributes) {
        if (attribute.nameSize == name.size() &&
            text.sliced(attribute.nameOffset, attribute.nameSize).compare(name, Qt::CaseInsensitive) == 0)
            return &attribute;
    }
    return nullptr;
}

}  // namespace site_check
