// sorvane-check FOLDER: checks a site before it is uploaded and prints what it finds, one line a
// fault in the form editors and terminals jump to, then a summary. Needs no display.

#include "platform/paths/native_path.h"
#include "site_check/report_text.h"
#include "site_check/site_check.h"

#include <QString>
#include <cstdio>
#include <cstring>

namespace {

// These are the exit statuses that the usage text lists; 2 also covers a command line that cannot
// be parsed.
constexpr int kNothingFound = 0;
constexpr int kFound = 1;
constexpr int kNotChecked = 2;

const char kUsage[] =
    "Usage: sorvane-check [--type EXT]... FOLDER\n"
    "Checks the site in FOLDER before it is uploaded: every page (.htm, .html) and style sheet is\n"
    "read, and every link, picture, anchor, letter case, backslash, local path, name and charset\n"
    "that would not work on a server is reported, one line each:\n"
    "  PATH:LINE:COLUMN: MESSAGE [KIND]\n"
    "with PATH relative to FOLDER and the message in Japanese, then one summary line.\n"
    "Kinds: missing-file missing-anchor letter-case backslash local-path outside-site name\n"
    "       charset charset-mismatch orphan unreadable\n"
    "Web addresses (http:, https:, ftp:, mailto:) are counted, not fetched. Nothing is written.\n"
    "\n"
    "  --type EXT  also read files ending in .EXT as pages (shtml, xhtml, ...); may be repeated\n"
    "  --help      show this help\n"
    "\n"
    "Exit status: 0 nothing found, 1 something found, 2 the folder could not be checked.\n";

// Writes raw bytes, so fault lines and the summary reach stdout unchanged.
void Write(const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

}  // namespace

int main(int argc, char** argv)
{
    site_check::Options options;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return kNothingFound;
        }
        // The value may follow as its own argument or come after "=". It is lowercased and
        // stripped of dots, so ".SHTML" becomes "shtml". A --type with nothing after it falls
        // through to the checks below.
        if (std::strcmp(argument, "--type") == 0 && i + 1 < argc) {
            options.pageTypes << QString::fromLocal8Bit(argv[++i]).toLower().remove(u'.');
        } else if (std::strncmp(argument, "--type=", 7) == 0) {
            options.pageTypes << QString::fromLocal8Bit(argument + 7).toLower().remove(u'.');
        } else if (argument[0] == '-' && argument[1] != '\0' && folder.isEmpty()) {
            std::fprintf(stderr, "sorvane-check: unknown option %s\n%s", argument, kUsage);
            return kNotChecked;
        } else if (!folder.isEmpty()) {
            std::fprintf(stderr, "sorvane-check: one folder only\n%s", kUsage);
            return kNotChecked;
        } else {
            // The folder's bytes go through TextOfNative, while --type values are decoded with the
            // locale.
            folder = TextOfNative(argument);
        }
    }
    if (folder.isEmpty()) {
        std::fputs(kUsage, stderr);
        return kNotChecked;
    }

    const site_check::Report report = site_check::CheckSite(folder, options);
    // A non-empty error means the folder itself could not be checked, so no fault line is printed.
    if (!report.error.isEmpty()) {
        std::fprintf(stderr, "sorvane-check: %s: %s\n", LegibleText(folder).toLocal8Bit().constData(),
                     report.error.toLocal8Bit().constData());
        return kNotChecked;
    }
    // Full buffering in 64 KiB blocks batches the many short lines. The buffer is static because
    // stdout keeps using it until the stream is closed at exit.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (const site_check::Fault& fault : report.faults)
        Write(site_check::FaultLine(fault) + '\n');
    Write(site_check::Summary(report).toUtf8() + '\n');
    std::fflush(stdout);
    return report.faults.empty() ? kNothingFound : kFound;
}
