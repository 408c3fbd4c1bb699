#pragma once
// A reference as a page writes it, taken apart as a browser takes a URL apart, before anything is
// looked up: what kind of address it is, its path and what follows the path.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace site_check {

struct Reference {
    enum class Form {
        SamePage,   // empty, or only a fragment
        Path,       // relative, or absolute from the server's root ("/...")
        Web,        // http:, https:, ftp:, mailto:, or "//host/..."
        Other,      // javascript:, data:, tel: and other schemes: no file
        LocalPath,  // file:, a drive letter, a path on a Windows share ("\\server\...")
    };
    Form form = Form::SamePage;
    bool backslash = false;  // written with "\", which path holds as "/"
    QByteArray path;         // percent escapes as written
    QByteArray suffix;       // "?query" and "#fragment" as written
    std::optional<QByteArray> fragment;  // without its "#", as written
    QByteArray written;      // the whole reference, trimmed as a browser trims it
};

Reference ParseReference(QByteArrayView text);

// The bytes a path segment stands for, its percent escapes decoded; an escape that is not one
// stays as written.
QByteArray PercentDecoded(QByteArrayView segment);

// The local path a file: URL names, decoded: "/home/a/b.htm", or "C:/b.htm" for a drive.
QByteArray PathOfFileUrl(QByteArrayView url);

}  // namespace site_check
