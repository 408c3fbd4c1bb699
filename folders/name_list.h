#pragma once
// Names held as compactly as they can be: their text one after the other in one block, and where
// each ends. A name whose every character fits in a byte (most names: ASCII) takes a byte a
// character, any other two; a folder of 100,000 files then costs the room of its names and four
// bytes a name, where a list of strings costs twice the text, an allocation and two pointers a name.

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class NameList {
public:
    NameList() = default;
    explicit NameList(const QStringList& names);

    qsizetype size() const { return qsizetype(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    // A view of the name in the list's own text: Latin-1 or UTF-16, as it was kept.
    QAnyStringView at(qsizetype i) const;
    // The first name equal to name, or -1.
    qsizetype indexOf(QStringView name) const;
    QStringList toStringList() const;

    // Room for count names of bytes bytes in all (a byte a character, or three for a name kept
    // in UTF-16: its two a character and one to align it).
    void reserve(qsizetype count, qsizetype bytes);
    void append(QStringView name);

    bool operator==(const NameList& other) const { return ends_ == other.ends_ && text_ == other.text_; }

private:
    static constexpr quint32 kWide = 0x80000000u;  // the name is kept in UTF-16
    QByteArray text_;
    std::vector<quint32> ends_;  // where each name ends in text_, and whether it is wide
};
