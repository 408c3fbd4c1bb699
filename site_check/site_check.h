#pragma once
// The check of a site before it is uploaded: every page and style sheet under a folder read, each
// place that names another file looked up as a server would, and each fault reported with its
// place. It only reads; nothing in the site is written. No widgets: the window and the command
// `sorvane-check` both run it.

#include "site_check/fault.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <vector>

namespace site_check {

struct Options {
    // The extensions of pages, in lower case, without their dot.
    QStringList pageTypes{QStringLiteral("htm"), QStringLiteral("html")};
    // How many pages are read at once; 0: one for each core.
    int threads = 0;
};

// Shared with whoever runs the check on another thread: how far it is, and a way to stop it.
struct Progress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};  // the pages and style sheets to read, once the files are listed
    std::atomic<bool> cancel{false};
};

struct Report {
    std::vector<Fault> faults;  // by path, then place
    std::array<int, kKindCount> counts{};
    int files = 0;   // the site's files and folders
    int pages = 0;   // pages read
    int sheets = 0;  // style sheets read
    int webAddresses = 0;  // http:, https:, ftp:, mailto: and "//" addresses, not fetched
    bool cancelled = false;
    QString error;   // why the folder could not be checked at all; empty when it was
};

// Pages larger than this are not read; the report says so.
inline constexpr qint64 kLargestFile = 32 * 1024 * 1024;

// The page types for the listed extensions: htm and html, and those listed that name HTML
// (shtml, xhtml, ...), in lower case.
QStringList PageTypesOf(const std::vector<QString>& listed);

// folder is the site's folder, as the file system spells it (platform/paths/native_path.h).
Report CheckSite(const QString& folder, const Options& options = {}, Progress* progress = nullptr);

}  // namespace site_check
