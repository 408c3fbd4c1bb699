#pragma once
// One file searched. Its bytes are first looked through for the word's anchor in every form and
// encoding it may take (folder_search/needles.h); only a file where that finds something is
// decoded: a note line by line, each line in the file's encoding, a page whole, through the
// parser that gives the text a reader sees. The encoding is the byte order mark's, else a page's
// declared charset, else the guess the view makes (encodings/text_encoding.h); a note whose
// lines do not all fit the guess has those lines read as UTF-8, or as the other Japanese
// encoding, where they fit that.

#include "folder_search/file_report.h"
#include "folder_search/folding.h"
#include "folder_search/page_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>

namespace folder_search {

class Word;

// A page is decoded whole, so one larger than this is skipped with a note.
inline constexpr qint64 kLargestPage = 16 << 20;

// Searches file after file, keeping its buffers; one for each thread.
class FileSearcher {
public:
    explicit FileSearcher(const Word& word) : word_(word) {}

    // The file at path (as the file system spells it); page: read it as a page. Gives report
    // the file's hits, its encoding, and a note where there is something to tell. Anything but
    // a regular file is passed over.
    void SearchFile(const QByteArray& path, bool page, FileReport& report, const std::atomic<bool>* stop = nullptr);
    // The same for a file's bytes at hand.
    void SearchBytes(QByteArrayView bytes, bool page, FileReport& report);

    struct Reading;

private:
    void Begin(Reading& reading, QByteArrayView head, bool page, FileReport& report);
    // The next bytes of a note, after its byte order mark; last at its end.
    void Feed(Reading& reading, QByteArrayView bytes, bool last, FileReport& report);
    void Lines(Reading& reading, QByteArrayView lines, FileReport& report);
    void Line(Reading& reading, QByteArrayView line, FileReport& report);
    void Page(Reading& reading, QByteArrayView bytes, FileReport& report);
    bool ReferenceMayHold(QByteArrayView page) const;
    bool MayHold(const Reading& reading, QByteArrayView bytes) const;
    void End(Reading& reading, FileReport& report);

    const Word& word_;
    QByteArray buffer_;
    Folded folded_;
    PageText page_;
};

}  // namespace folder_search
