#pragma once
// A page's source as its author wrote it: the bytes of its file, read from the disk and decoded as
// the view decoded the page, so that a Shift_JIS or EUC-JP page without a declared charset reads
// as it does in the view.

#include <QString>
#include <QtGlobal>

struct PageSource {
    QString path;      // the page's file
    QString encoding;  // what the text was decoded from
    QString text;
    QString failure;   // why there is no text, for the user; empty when there is
};

// Larger files are not shown: the window would take long to fill and hold a lot of memory.
inline constexpr qint64 kLargestSource = 16 << 20;

// The source of the file at path, decoded from encoding as the engine names it (its
// document.characterSet); from UTF-8 when no such encoding is known here.
PageSource SourceOfFile(const QString& path, const QString& encoding);
