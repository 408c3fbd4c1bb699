#pragma once
// Paths as the file system spells them and as the program holds them. On Linux a name is any
// bytes, and names from old archives and discs are often Shift_JIS, which is not UTF-8. The text
// of a path keeps each byte that is not part of valid UTF-8 as a lone surrogate, U+DC80 to
// U+DCFF, so that the text gives back exactly the bytes it came from and no name ever stands for
// another. Every place where a text becomes a path of the file system goes through NativeOfText;
// what is shown to the user goes through LegibleText or LegibleName.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The text of a name or path read from the file system, the command line or a file URL.
QString TextOfNative(QByteArrayView bytes);

// The bytes the text stands for; nothing for a text with a surrogate that stands for no byte.
std::optional<QByteArray> NativeOfText(QStringView text);

// Whether the text holds bytes that are not UTF-8: a text that Qt's own conversions, and the
// programs started with it, would take for another.
bool HoldsRawBytes(QStringView text);

// For showing: each run of raw bytes (with the ASCII letters and signs between them that may
// be the second byte of a Shift_JIS character) decoded as CP932 where it is valid CP932, and
// shown with U+FFFD for each raw byte where not. A name is first tried as CP932 whole.
QString LegibleText(QStringView text);
QString LegibleName(QStringView name);

// The path with its links, "." and ".." resolved; empty text when there is no such entry.
QString CanonicalPath(const QString& path);

// What the file system says of the entry at path, following links; nothing when there is none.
struct NativeStatus {
    bool folder = false;
    bool file = false;
    bool ownerMayWrite = false;
    qint64 size = 0;
    QDateTime modified;
    // Which file it is, whatever its name: two names of one file (a hard link, a symbolic one) give
    // the same pair.
    quint64 device = 0;
    quint64 inode = 0;
};
std::optional<NativeStatus> StatusOf(const QString& path);

// The whole content of the regular file at path, or nothing when it cannot be read or is larger
// than largest bytes.
std::optional<QByteArray> ContentsOf(const QString& path, qint64 largest);
