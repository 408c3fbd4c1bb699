/*
 * Keeps names in one byte block with an end offset per name. append stores a name whose characters
 * all fit in a byte as Latin-1 bytes, and any other as UTF-16 at an even offset with kWide set in
 * its end. at reads a name back from the previous end to its own, with that bit masked off, and
 * indexOf and toStringList go through at.
 */
#include "folders/name_list.h"

#include <algorithm>

NameList::NameList(const QStringList& names)
{
    qsizetype bytes = 0;
    // Three bytes a character is enough for either form: a narrow name takes one, and a wide one
    // takes two plus at most one pad byte.
    for (const QString& name : names)
        bytes += 3 * name.size();
    reserve(names.size(), bytes);
    for (const QString& name : names)
        append(name);
}

QAnyStringView NameList::at(qsizetype i) const
{
    const quint32 end = ends_[size_t(i)] & ~kWide;
    quint32 begin = i > 0 ? ends_[size_t(i) - 1] & ~kWide : 0;
    if (!(ends_[size_t(i)] & kWide))
        return QLatin1StringView(text_.constData() + begin, end - begin);
    // For example, after "abc" (end 3), a two-character wide name is padded to 4 and ends at
    // 8|kWide, so begin 3 becomes 4 and the view holds (8-4)/2 = 2 units.
    begin += begin & 1;  // a wide name starts on an even byte
    return QStringView(reinterpret_cast<const char16_t*>(text_.constData() + begin), (end - begin) / 2);
}

qsizetype NameList::indexOf(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (QAnyStringView::equal(at(i), name))
            return i;
    }
    return -1;
}

QStringList NameList::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i).toString());
    return names;
}

void NameList::reserve(qsizetype count, qsizetype bytes)
{
    ends_.reserve(size_t(count));
    text_.reserve(text_.size() + bytes);
}

void NameList::append(QStringView name)
{
    // Each unit up to 0xff is its own Latin-1 byte, so the name can be stored one byte a
    // character.
    const bool narrow = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xff; });
    if (narrow) {
        const qsizetype begin = text_.size();
        text_.resize(begin + name.size());
        char* out = text_.data() + begin;
        for (const QChar c : name)
            *out++ = char(c.unicode());
        ends_.push_back(quint32(text_.size()));
        return;
    }
    // The pad byte keeps the UTF-16 text on an even offset, which the QStringView made in at
    // relies on.
    if (text_.size() & 1)
        text_.append('\0');
    text_.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    ends_.push_back(quint32(text_.size()) | kWide);
}
