#pragma once
// Names held as compactly as they can be: their text one after the other in one block, often the
// very block a folder was read into, and where each lies in it. A folder of 100,000 files then
// costs the room of its names and eight bytes a name, where a list of strings costs an allocation
// and two pointers a name besides.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class NameList {
public:
    NameList() = default;
    explicit NameList(const QStringList& names);
    // Names that lie in text, added with appendFrom: the text is shared, not copied.
    explicit NameList(QString text) : text_(std::move(text)) {}
    NameList(const NameList&) = default;
    NameList(NameList&&) = default;
    NameList& operator=(const NameList&) = default;
    NameList& operator=(NameList&&) = default;
    // Its room goes to the next list of names (main_window/spare_buffers.h).
    ~NameList();

    qsizetype size() const { return qsizetype(spans_.size()); }
    bool isEmpty() const { return spans_.empty(); }
    QStringView at(qsizetype i) const
    {
        const Span span = spans_[size_t(i)];
        return QStringView(text_).sliced(span.begin, span.size);
    }
    // The first name equal to name, or -1.
    qsizetype indexOf(QStringView name) const;
    QStringList toStringList() const;

    void reserve(qsizetype count, qsizetype chars);
    // Appends a name, copying it into the list's own text.
    void append(QStringView name);
    // Appends the name at begin in the text the list was made with.
    void appendFrom(qsizetype begin, qsizetype size) { spans_.push_back({quint32(begin), quint32(size)}); }

    bool operator==(const NameList& other) const;

private:
    struct Span {
        quint32 begin;
        quint32 size;
    };
    QString text_;
    std::vector<Span> spans_;
};
