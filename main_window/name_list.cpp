/*
 * NameList keeps every name in one text block, text_, and each name's place in it in spans_, and
 * at() slices a view from that pair. Reserving takes spare buffers from SpareBuffers, and the
 * destructor gives them back, so the next list can reuse the room.
 */
#include "main_window/name_list.h"

#include "main_window/spare_buffers.h"

NameList::NameList(const QStringList& names)
{
    // Summing the lengths first lets a single reserve hold every name, so the appends never regrow
    // the text.
    qsizetype chars = 0;
    for (const QString& name : names)
        chars += name.size();
    reserve(names.size(), chars);
    for (const QString& name : names)
        append(name);
}

NameList::~NameList()
{
    SpareBuffers<QString>::Give(std::move(text_));
    SpareBuffers<std::vector<Span>>::Give(std::move(spans_));
}

qsizetype NameList::indexOf(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) == name)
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

void NameList::reserve(qsizetype count, qsizetype chars)
{
    // A spare vector replaces spans_ only while it is empty, so spans already appended are never
    // lost.
    if (spans_.capacity() < size_t(count) && spans_.empty())
        spans_ = SpareBuffers<std::vector<Span>>::Take();
    spans_.reserve(size_t(count));
    // A text shared with the reading it lies in gets no room of its own: reserving would copy it.
    if (chars <= 0)
        return;
    if (text_.isNull())
        text_ = SpareBuffers<QString>::Take();
    text_.reserve(text_.size() + chars);
}

void NameList::append(QStringView name)
{
    // A name begins where the text ends before it is added: after "ab", appending "cd" gives the
    // span {2, 2}.
    spans_.push_back({quint32(text_.size()), quint32(name.size())});
    text_.append(name);
}

// Names are compared, not their layout, so equal names held in differently arranged texts still
// compare equal.
bool NameList::operator==(const NameList& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) != other.at(i))
            return false;
    }
    return true;
}
