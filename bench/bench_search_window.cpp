// The folder search's window on a big tree: from Enter until the first hit is in the list, and
// the longest time the window's thread does not answer while the search runs, as a timer that
// should fire every millisecond sees it; then the same timer with no search, for what the
// machine's other work alone costs.
//
// Usage: bench_search_window TREE WORD [ROUNDS]   (offscreen unless a display is set)
// TREE as bench/make_search_tree.py makes it; WORD one that lies early in it.

#include "search_window/hit_list.h"
#include "search_window/search_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Ms(qint64 ns) { return double(ns) / 1e6; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A timer on the window's thread that should tick every millisecond, and the longest it went
// without a tick, less that millisecond.
class Ticks {
public:
    explicit Ticks(const QElapsedTimer& clock) : clock_(clock)
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        tick_.start();
    }
    double Longest() const { return Ms(longest_) - 1; }

private:
    const QElapsedTimer& clock_;
    QTimer tick_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Round {
    double first = 0;    // Enter → the first row is in the list
    double whole = 0;    // Enter → the search has ended
    double longest = 0;  // the longest the window did not answer
    qint64 rows = 0;
};

Round Search(SearchWindow& window, const QString& word)
{
    Round round;
    QElapsedTimer clock;
    qint64 firstAt = -1;
    const auto connection = QObject::connect(window.results->model(), &QAbstractItemModel::rowsInserted, &window, [&] {
        if (firstAt < 0)
            firstAt = clock.nsecsElapsed();
    });
    window.word->setText(word);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    clock.start();
    const Ticks ticks(clock);
    QApplication::sendEvent(window.word, &press);
    while (window.Searching())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    round.whole = Ms(clock.nsecsElapsed());
    QObject::disconnect(connection);
    round.first = firstAt < 0 ? -1 : Ms(firstAt);
    round.longest = ticks.Longest();
    round.rows = window.results->model()->rowCount();
    return round;
}

// The same timer over as long a time with no search: what the machine's other work costs the
// window by itself.
double Idle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    const Ticks ticks(clock);
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return ticks.Longest();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_search_window TREE WORD [ROUNDS]\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString word = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    SearchWindow window(nullptr);
    window.resize(800, 600);
    window.Open(tree, QStringLiteral("*.htm;*.html;*.txt"));
    std::vector<double> first, whole, longest;
    for (int i = 0; i < rounds; ++i) {
        const Round round = Search(window, word);
        std::printf("round %d: first hit %.1f ms, whole search %.1f ms, longest without answer %.1f ms, %lld rows\n",
                    i + 1, round.first, round.whole, round.longest, static_cast<long long>(round.rows));
        first.push_back(round.first);
        whole.push_back(round.whole);
        longest.push_back(round.longest);
    }
    std::printf("median: first hit %.1f ms, whole search %.1f ms, longest without answer %.1f ms (worst %.1f)\n",
                Median(first), Median(whole), Median(longest), *std::max_element(longest.begin(), longest.end()));
    const int idleMs = int(Median(whole));
    std::printf("with no search, as long as one: longest without answer %.1f ms\n", Idle(idleMs));
    return 0;
}
