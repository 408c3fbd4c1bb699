// What the reader's choice of an encoding costs a page load: the same page in the real view,
// shown as the page and the guess have it (自動判定) and in the encoding the reader chose (EUC-JP),
// timed from the address given until the window has handled the load's end (a timer posted
// behind the engine's "loaded" runs). A page is about 200 KiB of Japanese in EUC-JP with 20 frames
// of its folder, pages and notes of the same kind, so that the choice marks 21 requests a load.
// Two such pages: one that declares EUC-JP, which reads the same either way, so that the two
// differ only in how the choice is carried; and one that declares Shift_JIS, which 自動判定 shows
// garbled and the choice shows right, as a reader meets it. Each round shows a small page first,
// so that every timed load is a navigation to the page, as a click in the file list is, and the
// two ways take turns, so that the machine's drift falls on both.
//
//   xvfb-run -a build/bench/bench_page_encoding [ROUNDS]
//     ROUNDS defaults to 30.

#include "view_loads.h"
#include "platform/browser/local_address.h"
#include "platform/web_engine/page_encoding.h"
#include "platform/web_engine/web_browser_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kFrames = 20;

bool Write(const QString& path, const QString& text)
{
    QStringEncoder euc("EUC-JP");
    const QByteArray bytes = euc.encode(text);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A page named name.htm that declares charset, its frames, in EUC-JP all.
bool MakePage(const QDir& dir, const QString& name, const QString& charset)
{
    const QString sentence = QString::fromUtf8("会議の議事録です。次回の予定は来週の月曜日、場所は第二会議室です。");
    const QString declared = QStringLiteral("<meta charset=\"%1\">").arg(charset);
    QString frames;
    for (int i = 0; i < kFrames; ++i) {
        const bool note = i % 2 == 1;
        const QString frame = QStringLiteral("%1_f%2.%3").arg(name).arg(i).arg(note ? u"txt" : u"htm");
        QString text = note ? QString() : declared + QStringLiteral("<p>");
        for (int k = 0; k < 40; ++k)
            text += sentence + u'\n';
        if (!Write(dir.filePath(frame), text))
            return false;
        frames += QStringLiteral("<iframe src=\"%1\" width=200 height=80></iframe>\n").arg(frame);
    }
    QString page = QStringLiteral("<html><head>%1<title>%2</title></head><body>\n%3").arg(declared, sentence, frames);
    while (page.size() < 100 * 1024)  // two bytes a character in EUC-JP
        page += QStringLiteral("<p>") + sentence + QStringLiteral("</p>\n");
    return Write(dir.filePath(name + QStringLiteral(".htm")), page + QStringLiteral("</body></html>"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    if (!temporary.isValid() || !MakePage(dir, QStringLiteral("declares_EUC-JP"), QStringLiteral("EUC-JP")) ||
        !MakePage(dir, QStringLiteral("declares_Shift_JIS"), QStringLiteral("Shift_JIS")) ||
        !Write(dir.filePath(QStringLiteral("small.htm")), QStringLiteral("<meta charset=utf-8><title>small</title><p>small"))) {
        std::fprintf(stderr, "cannot make the pages in %s\n", qPrintable(temporary.path()));
        return 1;
    }
    ShownView shown;
    WebBrowserView& view = shown.view;
    const QString small = dir.filePath(QStringLiteral("small.htm"));
    // The engine's first load starts its processes: not a load a user waits for twice.
    Load(view, small);

    for (const char* declared : {"EUC-JP", "Shift_JIS"}) {
        const QString page = dir.filePath(QStringLiteral("declares_%1.htm").arg(QLatin1String(declared)));
        Load(view, page);
        std::vector<double> automatic;
        std::vector<double> chosen;
        std::vector<double> choosing;  // from the menu's entry until the page is shown anew
        for (int round = 0; round < rounds; ++round) {
            for (const bool choose : {round % 2 == 0, round % 2 != 0}) {
                const QByteArray wanted = choose ? QByteArrayLiteral("EUC-JP") : QByteArray();
                if (view.Encoding()->ChosenFor(view.Engine()->url()) != wanted) {
                    const double shownAnew = Timed(view, [&] {
                        view.Encoding()->Choose(wanted);
                        return true;
                    });
                    if (choose && shownAnew >= 0)
                        choosing.push_back(shownAnew);
                }
                Load(view, small);
                const double took = Load(view, page);
                if (took >= 0)
                    (choose ? chosen : automatic).push_back(took);
            }
        }
        std::printf("page declaring %s:\n", declared);
        Report("  automatic", automatic);
        Report("  EUC-JP chosen", chosen);
        Report("  choosing EUC-JP, to shown anew", choosing);
    }
    return 0;
}
