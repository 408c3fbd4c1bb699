#pragma once
// What the search tells of one file: its hits, or why it was skipped or read with care.

#include <QByteArray>
#include <QString>
#include <vector>

namespace folder_search {

struct Hit {
    qint64 line = 0;       // from 1, as an editor counts lines: CR LF, LF or CR ends one
    qint64 column = 0;     // from 1, in characters of that line of the file
    QString text;          // the line as a reader sees it, cut around the hit where it is long
    qsizetype start = 0;   // where the hit lies in text
    qsizetype length = 0;
    QString found;         // the hit as the file spells it, for finding it again in the view
};

struct FileReport {
    enum class Note {
        None,
        Unreadable,  // the file or folder could not be read; detail says why
        Binary,      // not text: skipped
        TooLarge,    // a page too large to read as one: skipped
        LinkLoop,    // a link to a folder above it: not followed
        Mixed,       // lines in another encoding than the file's, read in theirs (detail)
        Faulty,      // bytes that do not fit the file's encoding
        LongLine,    // a line too long to hold at once, searched in pieces
    };
    QString path;          // from the searched folder, names parted by "/", as TextOfNative reads them
    bool folder = false;   // the note is of a folder
    QByteArray encoding;   // what the file was read as (a name of encodings/text_encoding.h)
    std::vector<Hit> hits;
    Note note = Note::None;
    QString detail;

    bool Empty() const { return hits.empty() && note == Note::None; }
};

}  // namespace folder_search
