#pragma once
// Whether the process that draws the page still answers, and a way off a page whose script never
// yields. The engine sends every move of the view (another page, back, forward, reload) through
// the page's renderer; a script looping for ever holds them all. A question to the page's
// renderer every half second tells a busy page from a hung one; a hung renderer is ended, and the
// user's move is made again on a new one.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class QWebEnginePage;
class ScriptBoxes;

class PageHealth : public QObject {
    Q_OBJECT
public:
    // boxes, when given, are the page's script's: one up holds the page, and the user's move
    // closes it.
    explicit PageHealth(QWebEnginePage* page, ScriptBoxes* boxes = nullptr);

    // Does move, the user's way to another page or to the same one anew. When the renderer does
    // not answer (already, or within the patience for a move), it is ended and move done once more.
    void Leave(const std::function<void()>& move);

    // False while the renderer has left a question unanswered past the patience, or has ended.
    bool Answering() const { return !hangs_ && !ended_; }

    // A renderer busy this long with one script, a layout or a parse is taken to hang: a page
    // that works never keeps its reader waiting so long.
    static constexpr int kPatienceMs = 1000;
    // The user leaving the page waits less: ending a page that was only busy costs nothing the
    // user wants, and the move is made again at once.
    static constexpr int kMovePatienceMs = 600;
    // A page still loading is working through its file, and one piece of that work (laying out
    // a long note anew as more of it comes) keeps its renderer from answering the longer, the
    // larger the file: many seconds for a note of a few megabytes on a busy machine. Each step
    // of its load counts as an answer, and between steps it is given this much more patience for
    // each MiB of its file, also when the user leaves it: ending it would throw away work that
    // is going on. A small page that loops while it loads gets none.
    static constexpr int kLoadingMsPerMiB = 6000;
    // A renderer that spends at least this share of the time waited on the processor is busy:
    // a looping script takes all of one core, half of it on a machine as busy again.
    static constexpr int kBusyPercent = 40;
    static constexpr int kAskEveryMs = 500;

signals:
    // The renderer has left the question unanswered past the patience; once a page.
    void Hangs();
    // It answered after all.
    void AnswersAgain();
    // The renderer ended by itself (crashed, killed, out of memory): the page is gone.
    void Ended();

private:
    void Ask();
    void Answered();
    void Look();
    bool Busy(qint64 waited) const;
    void Stop();
    void Terminated();

    QWebEnginePage* const page_;
    ScriptBoxes* const boxes_;
    QTimer every_;
    QTimer patience_;
    QElapsedTimer asked_;  // the oldest question not answered yet
    qint64 askedOf_ = 0;   // the renderer asked, and the processor time it had used by then
    std::optional<qint64> usedWhenAsked_;
    quint64 refusedWhenAsked_ = 0;  // boxes the page had been refused by then
    quint64 round_ = 0;    // questions of an earlier document are not waited for
    bool hangs_ = false;
    bool ended_ = false;
    bool stopping_ = false;
    std::function<void()> move_;  // the move made while it was not yet known to be taken
    bool loading_ = false;        // the page's load is under way
    qint64 loadExtraMs_ = 0;      // and the patience its size earns it
    qint64 leftExtraMs_ = 0;      // that of the page the user last left, while it loaded
};
