#pragma once
// What a check of a site finds: each fault with its kind, the page or entry it is in (relative to
// the site's folder), the place there and a message in Japanese that says what is wrong and what
// would be right.

#include <QString>
#include <array>

namespace site_check {

enum class Kind {
    MissingFile,
    MissingAnchor,
    LetterCase,
    Backslash,
    LocalPath,
    OutsideSite,
    Name,
    Charset,
    CharsetMismatch,
    Orphan,
    // Not a fault of the site: a file or folder the check could not read, and why.
    Unreadable,
};
inline constexpr int kKindCount = int(Kind::Unreadable) + 1;

// The kind's name as the report spells it: "missing-file", "letter-case", ...
const char* KindName(Kind kind);

struct Fault {
    Kind kind = Kind::MissingFile;
    // The page, style sheet, file or folder, relative to the site's folder with "/" between
    // names, as the file system spells it (platform/paths/native_path.h); a folder ends in "/".
    QString path;
    int line = 1;    // from 1
    int column = 1;  // in characters, from 1
    QString message;
};

// Faults first by path, then by place, then by kind.
bool operator<(const Fault& a, const Fault& b);

}  // namespace site_check
