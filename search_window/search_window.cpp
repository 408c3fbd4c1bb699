#include "search_window/search_window.h"

#include "folder_search/folder_search.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "search_window/hit_list.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QThreadPool>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// One search: what its thread found and the window has not taken yet. Only the window holds it,
// and waits for its thread as it lets it go.
struct SearchWindow::Run {
    quint64 id = 0;
    std::atomic<bool> stop = false;
    std::mutex mutex;
    std::deque<folder_search::FileReport> found;  // taken from the front while added at the back
    bool ended = false;
    folder_search::Summary summary;
    std::thread thread;

    ~Run()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

namespace {

// The window takes the reports of about this many rows at once, so that it never stops answering
// for long.
constexpr size_t kRowsAtOnce = 2000;

// The search's threads, this one and those it starts, give way to the window's: on a machine with
// as many of them as cores, the window still answers at once.
void GiveWay()
{
#ifdef Q_OS_LINUX
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 5);
#endif
}

}  // namespace

SearchWindow::SearchWindow(QWidget* owner)
    : QWidget(owner, Qt::Window),
      word(new QLineEdit(this)),
      searchButton(new QPushButton(QStringLiteral("検索"), this)),
      matchCase(new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this)),
      matchWidth(new QCheckBox(QStringLiteral("全角と半角を区別する"), this)),
      place(new QLabel(this)),
      results(new QListView(this)),
      count(new QLabel(this)),
      hits_(new HitList(this))
{
    setWindowTitle(QStringLiteral("フォルダ内を検索"));
    word->setAccessibleName(QStringLiteral("検索する文字列"));
    place->setTextFormat(Qt::PlainText);
    count->setTextFormat(Qt::PlainText);
    results->setModel(hits_);
    results->setAccessibleName(QStringLiteral("検索結果"));
    results->setUniformItemSizes(true);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->setTextElideMode(Qt::ElideMiddle);

    auto* layout = new QGridLayout(this);
    layout->addWidget(word, 0, 0, 1, 2);
    layout->addWidget(searchButton, 0, 2);
    layout->addWidget(matchCase, 1, 0);
    layout->addWidget(matchWidth, 1, 1, 1, 2);
    layout->addWidget(place, 2, 0, 1, 3);
    layout->addWidget(results, 3, 0, 1, 3);
    layout->addWidget(count, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    resize(owner ? QSize(owner->width() * 3 / 5, owner->height() * 3 / 5).expandedTo(QSize(480, 360)) : QSize(640, 480));

    // While the user types the word, the tables a first search needs are made.
    QThreadPool::globalInstance()->start([] { folder_search::Prepare(); });

    connect(word, &QLineEdit::returnPressed, this, &SearchWindow::Start);
    connect(searchButton, &QPushButton::clicked, this, &SearchWindow::Start);
    connect(results, &QListView::activated, this, [this](const QModelIndex& index) { Choose(index.row()); });
    connect(results, &QListView::doubleClicked, this, [this](const QModelIndex& index) { Choose(index.row()); });
}

SearchWindow::~SearchWindow()
{
    Stop();
    // Each run's thread is waited for as the run goes; it sees the stop within a file.
    stopped_.clear();
}

void SearchWindow::Open(const QString& folder, const QString& pattern)
{
    if (folder != folder_)
        Stop();
    folder_ = folder;
    pattern_ = pattern;
    place->setText(QStringLiteral("場所: %1").arg(LegibleText(folder)));
    show();
    raise();
    activateWindow();
    word->setFocus();
    word->selectAll();
}

bool SearchWindow::Searching() const { return run_ != nullptr; }

void SearchWindow::Start()
{
    Stop();
    hits_->Clear();
    folder_search::Request request;
    request.folder = folder_;
    request.word = word->text();
    request.pattern = pattern_;
    request.options.matchCase = matchCase->isChecked();
    request.options.matchWidth = matchWidth->isChecked();
    if (request.folder.isEmpty()) {
        count->setText(QStringLiteral("検索するフォルダがありません"));
        return;
    }
    run_ = std::make_shared<Run>();
    run_->id = ++runs_;
    count->setText(QStringLiteral("検索しています…"));
    // The thread tells the window by the run's number: the window waits for the thread before it
    // lets the run go, and what the thread posts to it is dropped with the window.
    Run* shared = run_.get();
    run_->thread = std::thread([this, shared, request] {
        GiveWay();
        const quint64 id = shared->id;
        const auto post = [&] { QMetaObject::invokeMethod(this, [this, id] { Take(id); }, Qt::QueuedConnection); };
        // The lock is held for no more than a move: the window waits for it, and this thread gives
        // way to others, so it must not be put aside while it holds it. The window is told after.
        const folder_search::Summary summary = folder_search::Search(request, [&](folder_search::FileReport&& report) {
            bool first = false;
            {
                std::lock_guard lock(shared->mutex);
                shared->found.push_back(std::move(report));
                first = shared->found.size() == 1;
            }
            if (first)
                post();
        }, &shared->stop);
        {
            std::lock_guard lock(shared->mutex);
            shared->summary = summary;
            shared->ended = true;
        }
        post();
    });
}

void SearchWindow::Stop()
{
    if (!run_)
        return;
    run_->stop = true;
    stopped_.push_back(std::move(run_));
    run_.reset();
    ShowCount();
}

// What a run found, taken about kRowsAtOnce rows at a time, the rest in a moment.
void SearchWindow::Take(quint64 id)
{
    if (!run_ || run_->id != id) {
        // A stopped run that has ended is let go.
        const auto stopped = std::find_if(stopped_.begin(), stopped_.end(), [&](const auto& r) { return r->id == id; });
        if (stopped != stopped_.end()) {
            bool ended = false;
            {
                std::lock_guard lock((*stopped)->mutex);
                ended = (*stopped)->ended;
            }
            if (ended)
                stopped_.erase(stopped);
        }
        return;
    }
    Run* run = run_.get();
    std::vector<folder_search::FileReport> taken;
    bool ended = false;
    bool more = false;
    {
        std::lock_guard lock(run->mutex);
        size_t n = 0;
        for (size_t rows = 0; n < run->found.size() && (n == 0 || rows < kRowsAtOnce); ++n)
            rows += run->found[n].hits.size() + 1;
        taken.assign(std::make_move_iterator(run->found.begin()), std::make_move_iterator(run->found.begin() + qsizetype(n)));
        run->found.erase(run->found.begin(), run->found.begin() + qsizetype(n));  // the front: nothing moves
        more = !run->found.empty();
        ended = run->ended && !more;
    }
    hits_->Add(taken);
    if (more)
        QMetaObject::invokeMethod(this, [this, id] { Take(id); }, Qt::QueuedConnection);
    if (ended) {
        const folder_search::Summary summary = run->summary;
        run_.reset();
        if (summary.wordFault == folder_search::Word::Fault::Empty) {
            count->setText(QStringLiteral("検索する文字列を入力してください"));
            return;
        }
        if (summary.wordFault == folder_search::Word::Fault::LineBreak) {
            count->setText(QStringLiteral("改行を含む文字列は検索できません"));
            return;
        }
        if (!summary.folderError.isEmpty()) {
            count->setText(QStringLiteral("フォルダ %1 を読み込めません（%2）").arg(LegibleText(folder_), summary.folderError));
            return;
        }
        count->setText(hits_->Hits() == 0 ? QStringLiteral("見つかりませんでした（%1 ファイル）").arg(summary.files)
                                          : QStringLiteral("%1 件（%2 ファイル）").arg(hits_->Hits()).arg(summary.files));
        return;
    }
    ShowCount();
}

void SearchWindow::ShowCount()
{
    const qint64 found = hits_->Hits();
    QString text = run_ ? QStringLiteral("検索しています… %1 件").arg(found) : QStringLiteral("中止しました（%1 件）").arg(found);
    if (hits_->rowCount() >= HitList::kMostRows)
        text += QStringLiteral("　最初の %1 行を表示しています").arg(HitList::kMostRows);
    count->setText(text);
}

void SearchWindow::Choose(int row)
{
    if (row < 0 || row >= hits_->rowCount())
        return;
    const HitList::Row& hit = hits_->At(row);
    if (hit.line == 0)
        return;  // a note: nothing to find
    emit HitChosen(platform::JoinPath(folder_, hit.path), hit.found);
}

void SearchWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (Searching())
            Stop();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchWindow::closeEvent(QCloseEvent* event)
{
    Stop();
    QWidget::closeEvent(event);
}
