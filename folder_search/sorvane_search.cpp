// sorvane-search WORD FOLDER: the folder search without a window, for the terminal and for
// scripts. Lines PATH:LINE:COLUMN: TEXT, as grep and ripgrep print theirs.

#include "folder_search/folder_search.h"
#include "platform/paths/native_path.h"
#include "settings/pub_mod.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

using folder_search::FileReport;

// The exit status as kUsage describes it. kFound is also returned after --help and --version, and
// kTrouble for bad options, an unusable word or a folder error.
constexpr int kFound = 0;
constexpr int kNothing = 1;
constexpr int kTrouble = 2;

const char kUsage[] =
    "Usage: sorvane-search [OPTION]... WORD FOLDER\n"
    "Search every page and note under FOLDER for WORD, each file in its own encoding\n"
    "(UTF-8, Shift_JIS, EUC-JP, ISO-2022-JP or UTF-16: its byte order mark, a page's declared\n"
    "charset, or a guess), in pages only the text a reader sees. Each hit is printed as\n"
    "PATH:LINE:COLUMN: TEXT, PATH from FOLDER, COLUMN in characters, TEXT the line in UTF-8.\n"
    "\n"
    "  -i, --ignore-case       letter case is not told apart (the default)\n"
    "  -s, --case-sensitive    letter case is told apart\n"
    "      --width=same        full-width and half-width forms are one (the default):\n"
    "                          ＡＢＣ finds ABC, ｶﾀｶﾅ finds カタカナ\n"
    "      --width[=distinct]  they are told apart\n"
    "      --types=LIST        the file types read, as htm,html,txt; by default those that\n"
    "                          sorvy.ini lists for the viewer's file list\n"
    "  -j, --threads=COUNT     read COUNT files at once; by default as many as the machine\n"
    "                          has cores\n"
    "  -h, --help              show this help\n"
    "      --version           show the version\n"
    "\n"
    "Exit status: 0 when something was found, 1 when nothing was, 2 when the search could not\n"
    "run. Files that cannot be read are told of on standard error; they do not change it.\n";

// Flushing stdout first keeps the hits already written ahead of the message when both streams go
// to the same terminal or file.
void Say(const QByteArray& line)
{
    std::fflush(stdout);
    std::fputs("sorvane-search: " + line + "\n", stderr);
}

// The path in the system's own bytes for printing, or its UTF-8 where NativeOfText gives nothing.
QByteArray Native(const QString& path) { return NativeOfText(path).value_or(path.toUtf8()); }

// The message printed after a file's path on standard error. Unreadable passes on the report's
// detail, Mixed names both encodings, and None gives an empty message, which main never prints.
QByteArray NoteOf(const FileReport& report)
{
    const QByteArray encoding = report.encoding;
    switch (report.note) {
    case FileReport::Note::Unreadable:
        return report.detail.toLocal8Bit();
    case FileReport::Note::Binary:
        return "binary file, skipped";
    case FileReport::Note::TooLarge:
        return "page over 16 MiB, skipped";
    case FileReport::Note::LinkLoop:
        return "link to a folder it lies in, not followed";
    case FileReport::Note::Mixed:
        return "some lines are not " + encoding + " but " + report.detail.toUtf8() + ", and were read as such";
    case FileReport::Note::Faulty:
        return "some bytes are not " + encoding + ", shown as U+FFFD";
    case FileReport::Note::LongLine:
        return "a line over 64 MiB was searched in pieces, columns counted from each";
    case FileReport::Note::None:
        break;
    }
    return {};
}

// The argument as the system gave it: a folder's name need not be UTF-8, and Qt's reading of the
// arguments would lose what is not.
QByteArray RawArgument(int argc, char* argv[], const QString& read)
{
    // Searches from the last argument back, since the folder follows the word, so a word spelled
    // like the folder is not picked instead. An argument that does not decode back to read is
    // passed over, and with no match the decoded text is encoded again.
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == read)
            return argv[i];
    }
    return read.toLocal8Bit();
}

// The file types as the display pattern: "*.htm;*.html;*.txt".
QString PatternOf(const QString& types)
{
    // Empty pieces are dropped and the rest trimmed, so "htm, html,,txt" gives
    // "*.htm;*.html;*.txt".
    QStringList pieces;
    for (const QString& type : types.split(u',', Qt::SkipEmptyParts))
        pieces << QStringLiteral("*.") + type.trimmed();
    return pieces.join(u';');
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvane-search"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1a"));
    // The options carry no descriptions, since --help prints kUsage and not the parser's own help
    // text.
    QCommandLineParser parser;
    const QCommandLineOption ignoreCase({QStringLiteral("i"), QStringLiteral("ignore-case")}, {});
    const QCommandLineOption caseSensitive({QStringLiteral("s"), QStringLiteral("case-sensitive")}, {});
    const QCommandLineOption width(QStringLiteral("width"), {}, QStringLiteral("same|distinct"));
    const QCommandLineOption types(QStringLiteral("types"), {}, QStringLiteral("list"));
    const QCommandLineOption threads({QStringLiteral("j"), QStringLiteral("threads")}, {}, QStringLiteral("count"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version(QStringLiteral("version"), {});
    parser.addOptions({ignoreCase, caseSensitive, width, types, threads, help, version});
    // "--width" alone tells the widths apart.
    QStringList arguments = app.arguments();
    // Only arguments before "--" are rewritten, so a WORD or FOLDER spelled "--width" after "--"
    // stays as it is.
    for (QString& argument : arguments) {
        if (argument == u"--")
            break;
        if (argument == u"--width")
            argument = QStringLiteral("--width=distinct");
    }
    // parse, unlike process, does not exit on an error, so a bad option ends here with kTrouble
    // and the message through Say.
    if (!parser.parse(arguments)) {
        Say(parser.errorText().toLocal8Bit() + "\nTry 'sorvane-search --help'.");
        return kTrouble;
    }
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return kFound;
    }
    if (parser.isSet(version)) {
        std::fputs("sorvane-search 1.1a\n", stdout);
        return kFound;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly two positional arguments, WORD then FOLDER; anything else is refused.
    if (positional.size() != 2) {
        Say("give a WORD and a FOLDER\nTry 'sorvane-search --help'.");
        return kTrouble;
    }

    folder_search::Request request;
    request.word = positional[0];
    request.folder = TextOfNative(RawArgument(argc, argv, positional[1]));
    // Case is told apart only when -s is given without -i. With both, or with neither, case is
    // ignored.
    request.options.matchCase = parser.isSet(caseSensitive) && !parser.isSet(ignoreCase);
    const QString widthValue = parser.value(width);
    // An empty value means --width was not given, which leaves widths as one.
    if (!widthValue.isEmpty() && widthValue != u"same" && widthValue != u"distinct") {
        Say("--width takes same or distinct, not '" + widthValue.toLocal8Bit() + "'");
        return kTrouble;
    }
    request.options.matchWidth = widthValue == u"distinct";
    if (parser.isSet(threads)) {
        bool number = false;
        // A value that is not a number, or is below 1, such as "0" or "x", ends the run. Without
        // -j, the request keeps its own thread count.
        request.threads = parser.value(threads).toInt(&number);
        if (!number || request.threads < 1) {
            Say("--threads takes a count of 1 or more, not '" + parser.value(threads).toLocal8Bit() + "'");
            return kTrouble;
        }
    }
    if (parser.isSet(types)) {
        request.pattern = PatternOf(parser.value(types));
    } else {
        // Without --types, the types come from sorvy.ini beside the executable. Where that cannot
        // be loaded, the request keeps its own pattern, and the message says which types are read.
        PubMod pubMod(QCoreApplication::applicationDirPath());
        if (pubMod.LoadExtList())
            request.pattern = pubMod.BuildDisplayPattern();
        else
            Say("no usable sorvy.ini (" + Native(pubMod.ProfilePath()) + "): reading *.htm, *.html and *.txt");
    }

    // Hits are collected in out and written once it passes 65536 bytes, or before a note goes to
    // standard error, so each note follows the hits printed before it.
    QByteArray out;
    const auto flush = [&] {
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        out.clear();
    };
    // Each report carries all of one file's hits, so its lines are added to out together.
    const folder_search::Summary summary = folder_search::Search(request, [&](FileReport&& report) {
        const QByteArray path = Native(report.path);
        for (const folder_search::Hit& hit : report.hits) {
            // The path stays in native bytes while the line's text is turned to UTF-8, and line
            // and column are printed as decimal numbers.
            out += path + ':' + QByteArray::number(hit.line) + ':' + QByteArray::number(hit.column) + ": " +
                   hit.text.toUtf8() + '\n';
        }
        if (out.size() > (1 << 16))
            flush();
        if (report.note != FileReport::Note::None) {
            flush();
            Say(path + ": " + NoteOf(report));
        }
    });
    // Writes whatever is left below the 65536-byte threshold.
    flush();
    std::fflush(stdout);
    // An unusable word is reported through the summary once Search returns, and either fault ends
    // with kTrouble.
    switch (summary.wordFault) {
    case folder_search::Word::Fault::Empty:
        Say("the word is empty");
        return kTrouble;
    case folder_search::Word::Fault::LineBreak:
        Say("the word holds a line break; a hit never runs across lines");
        return kTrouble;
    case folder_search::Word::Fault::None:
        break;
    }
    // A folder error gives kTrouble even when hits were found and printed.
    if (!summary.folderError.isEmpty()) {
        Say(Native(request.folder) + ": " + summary.folderError.toLocal8Bit());
        return kTrouble;
    }
    // Files with notes do not change the status; only the hit count decides between 0 and 1.
    return summary.hits > 0 ? kFound : kNothing;
}
