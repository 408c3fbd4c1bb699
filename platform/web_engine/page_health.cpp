#include "platform/web_engine/page_health.h"

#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/web_engine/script_boxes.h"

#include <QApplication>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <optional>
#include <utility>

#if defined(Q_OS_UNIX)
#include <QFile>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// The processor time the process has used so far, in milliseconds; nothing where the system does
// not tell.
std::optional<qint64> ProcessorMs(qint64 pid)
{
#if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The program's name, in parentheses, may hold blanks: the fields are counted after it.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    if (fields.size() < 13 || ticks <= 0)
        return std::nullopt;
    bool user = false;
    bool system = false;
    const qint64 used = fields[11].toLongLong(&user) + fields[12].toLongLong(&system);
    if (!user || !system)
        return std::nullopt;
    return used * 1000 / ticks;
#elif defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return std::nullopt;
    FILETIME created, ended, kernel, user;
    const bool told = GetProcessTimes(process, &created, &ended, &kernel, &user);
    CloseHandle(process);
    if (!told)
        return std::nullopt;
    const auto ms = [](const FILETIME& t) { return ((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

// The renderer is ended at once: a hung one would never take a polite request.
bool EndProcess(qint64 pid)
{
#if defined(Q_OS_UNIX)
    return ::kill(pid_t(pid), SIGKILL) == 0;
#elif defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

}  // namespace

PageHealth::PageHealth(QWebEnginePage* page, ScriptBoxes* boxes) : QObject(page), page_(page), boxes_(boxes)
{
    every_.setInterval(kAskEveryMs);
    connect(&every_, &QTimer::timeout, this, &PageHealth::Look);
    every_.start();
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, &PageHealth::Look);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageHealth::Terminated);
    // A load begun or ended may have put the page in another renderer, or another document of
    // the same, and a question to the document before may then never be answered: ask anew.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (stopping_)
            return;
        loading_ = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        if (loading_) {
            const std::optional<NativeStatus> file =
                OnThisMachine(info.url()) ? StatusOf(LocalPathOf(info.url())) : std::nullopt;
            loadExtraMs_ = file && file->file ? file->size / (1024 * 1024) * kLoadingMsPerMiB : 0;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            ended_ = false;  // the engine starts a renderer for it
        else if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
            move_ = nullptr;  // the move was taken, whatever became of it
        ++round_;
        asked_.invalidate();
        Look();
    });
    // A page read on is answering, however long each piece keeps its renderer from answering.
    connect(page, &QWebEnginePage::loadProgress, this, [this](int) {
        if (!loading_ || stopping_ || !asked_.isValid())
            return;
        ++round_;
        asked_.invalidate();
        if (std::exchange(hangs_, false))
            emit AnswersAgain();
    });
}

void PageHealth::Leave(const std::function<void()>& move)
{
    if (boxes_)
        boxes_->Leaving();
    leftExtraMs_ = loading_ ? loadExtraMs_ : 0;
    if (stopping_) {
        move_ = move;  // made once the renderer has ended, the latest of the user's moves
        return;
    }
    if (hangs_) {
        move_ = move;
        Stop();
        return;
    }
    move();
    if (ended_)
        return;
    move_ = move;
    Look();
}

void PageHealth::Ask()
{
    asked_.start();
    askedOf_ = page_->renderProcessPid();
    usedWhenAsked_ = ProcessorMs(askedOf_);
    refusedWhenAsked_ = boxes_ ? boxes_->Refused() : 0;
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [self = QPointer<PageHealth>(this), round = round_](const QVariant&) {
                             if (self && self->round_ == round)
                                 self->Answered();
                         });
}

void PageHealth::Answered()
{
    asked_.invalidate();
    move_ = nullptr;
    if (std::exchange(hangs_, false))
        emit AnswersAgain();
}

void PageHealth::Look()
{
    if (stopping_ || ended_)
        return;
    // A box, the page's own or the program's about the page (an address to open, a print), holds
    // the page until the user answers it: waiting, not hung.
    if (QApplication::activeModalWidget() || (boxes_ && boxes_->Up())) {
        ++round_;
        asked_.invalidate();
        return;
    }
    // A question to a renderer that has since given way to another is not waited for.
    if (asked_.isValid() && page_->renderProcessPid() != askedOf_) {
        ++round_;
        asked_.invalidate();
    }
    if (!asked_.isValid()) {
        if (page_->url().isEmpty() && !move_)
            return;
        Ask();
    }
    const qint64 waited = asked_.elapsed();
    // The page's own load; for the user's move, also that of the page being left.
    const qint64 extra = std::max(move_ ? leftExtraMs_ : 0, loading_ ? loadExtraMs_ : 0);
    const qint64 movePatience = kMovePatienceMs + extra;
    if (waited >= kMovePatienceMs && !Busy(waited)) {
        // Alive but waiting on something else (the machine, the program): asked anew, so that a
        // script that starts to loop later is measured from then on.
        ++round_;
        Ask();
        if (move_)
            patience_.start(int(movePatience) + 1);
        return;
    }
    if (move_ && waited >= movePatience) {
        Stop();
        return;
    }
    if (waited < kPatienceMs + extra) {
        if (move_)
            patience_.start(int(movePatience - waited) + 1);
        return;
    }
    if (!hangs_) {
        hangs_ = true;
        emit Hangs();
    }
}

bool PageHealth::Busy(qint64 waited) const
{
    // A page asking for box after box runs its script, however little of the processor each
    // refusal takes.
    if (boxes_ && boxes_->Refused() != refusedWhenAsked_)
        return true;
    const qint64 pid = page_->renderProcessPid();
    const std::optional<qint64> used = ProcessorMs(pid);
    if (!used || !usedWhenAsked_)
        return true;  // where the system does not tell, silence alone counts
    return *used - *usedWhenAsked_ >= waited * kBusyPercent / 100;
}

void PageHealth::Stop()
{
    const qint64 pid = page_->renderProcessPid();
    if (pid > 0 && EndProcess(pid)) {
        stopping_ = true;
        patience_.stop();
        return;
    }
    // Nothing to end: the move is made as it is.
    if (const std::function<void()> move = std::exchange(move_, {}))
        move();
}

void PageHealth::Terminated()
{
    ++round_;
    asked_.invalidate();
    hangs_ = false;
    patience_.stop();
    if (std::exchange(stopping_, false)) {
        if (const std::function<void()> move = std::exchange(move_, {}))
            move();
        return;
    }
    move_ = nullptr;
    ended_ = true;
    emit Ended();
}
