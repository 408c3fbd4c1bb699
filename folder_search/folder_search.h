#pragma once
// Searching every page and note of a folder and its subfolders for a word, whatever their
// Japanese encoding, with no widgets: the window and the command `sorvane-search` both run it.
// Files are read by as many threads as the machine has cores, and told of in the order of the
// walk (folder_search/folder_walk.h), on the thread that searches, while the search goes on.

#include "folder_search/file_report.h"
#include "folder_search/folding.h"
#include "folder_search/word.h"

#include <QString>
#include <atomic>
#include <functional>

namespace folder_search {

struct Request {
    QString folder;
    QString word;
    Options options;
    // Which files are read: the file list's display pattern.
    QString pattern = QStringLiteral("*.htm;*.html;*.txt");
    // How many files are read at once; 0 for as many as the machine has cores.
    int threads = 0;
};

struct Summary {
    Word::Fault wordFault = Word::Fault::None;
    QString folderError;  // why the folder could not be read, in the system's words
    qint64 files = 0;     // files read
    qint64 hits = 0;
    bool stopped = false;
    bool ran() const { return wordFault == Word::Fault::None && folderError.isEmpty(); }
};

// Makes ready, once, what every search needs first (the tables of the bytes of each character in
// Shift_JIS and EUC-JP), so that a search started later finds it ready. Any thread may call it.
void Prepare();

// Searches as request says. report gets each file with a hit or a note, and each folder with a
// note, one at a time on the calling thread; stop, once set, ends the search soon after.
Summary Search(const Request& request, const std::function<void(FileReport&&)>& report,
               const std::atomic<bool>* stop = nullptr);

}  // namespace folder_search
