#pragma once
// Which files a page's link may hand to the desktop: documents that the desktop's programs show
// without running anything (PDF, pictures, sound and video, office documents, archives, plain
// text). Judged by the file's name and by its content, both as the desktop judges them
// (shared-mime-info), and for a symbolic link by its target: a document in name only, or a
// program in either, is refused.

#include <QString>

struct DocumentVerdict {
    bool document = false;
    // Refused as something that runs: a program, a script, an installer, a launcher.
    bool runs = false;
    // The file the desktop would open, links followed; empty when there is none.
    QString target;
    // What the file was taken for, in the desktop's words.
    QString type;
};

DocumentVerdict JudgeDocument(const QString& path);
