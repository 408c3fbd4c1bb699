/*
 * A window that runs one site check at a time on a QThread and shows its faults. Check starts the
 * thread with a shared Run that holds the Progress and the Report. A timer polls the Progress
 * while the thread writes it, Stop and closing set its cancel flag, and the thread's finished
 * signal hands the Report to ResultModel. Choosing a row emits PageChosen, and the edit button
 * emits EditorChosen, with the absolute path of the row's page.
 */
#include "site_check_window/site_check_window.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "site_check/report_text.h"
#include "site_check/site_index.h"
#include "site_check_window/result_model.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

// How much the check's threads give way to the window's, and to the rest of the desktop.
[[maybe_unused]] constexpr int kCheckNiceness = 5;

// Up to this many faults the list opens every page's rows at once; more, and a page's rows open
// when the user opens its row.
constexpr int kMostOpened = 2000;

// Enter and a double click choose a row, whatever the style says single clicks do.
class ResultList : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Must be set before the first key press or double click; the window's constructor sets it.
    std::function<void(const QModelIndex&)> chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            chosen(currentIndex());
            return;
        }
        QTreeView::keyPressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex row = indexAt(event->position().toPoint());
        // Every page row has at least one fault under it, so only fault rows have no children and
        // are chosen here.
        if (row.isValid() && model()->rowCount(row) == 0) {
            chosen(row);
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);  // a page's row opens and closes as a tree's does
    }
};

}  // namespace

// What one check shares with its thread: it outlives the window when the window goes first.
struct SiteCheckWindow::Run {
    site_check::Progress progress;
    site_check::Report report;
};

SiteCheckWindow::SiteCheckWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      lblFolder(new QLabel(this)),
      prgCheck(new QProgressBar(this)),
      lblSummary(new QLabel(this)),
      lstResult(new ResultList(this)),
      cmdEdit(new QPushButton(QStringLiteral("HTML編集ソフトで開く"), this)),
      cmdRecheck(new QPushButton(QStringLiteral("再チェック"), this)),
      cmdCancel(new QPushButton(QStringLiteral("中止"), this)),
      model_(new ResultModel(this)),
      progressTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("サイトのチェック"));
    resize(760, 480);
    lblFolder->setTextFormat(Qt::PlainText);
    lblSummary->setTextFormat(Qt::PlainText);
    lblSummary->setWordWrap(true);
    lstResult->setModel(model_);
    lstResult->setHeaderHidden(true);
    lstResult->setUniformRowHeights(true);
    lstResult->setAccessibleName(QStringLiteral("チェック結果"));
    lstResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cast holds because lstResult was made as a ResultList above.
    static_cast<ResultList*>(lstResult)->chosen = [this](const QModelIndex& row) { Choose(row); };

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEdit);
    buttons->addStretch();
    buttons->addWidget(cmdRecheck);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(prgCheck);
    layout->addWidget(lblSummary);
    layout->addWidget(lstResult, 1);
    layout->addLayout(buttons);

    // On a fault row this edits the page the fault belongs to, since PathOf gives the row's page
    // path.
    connect(cmdEdit, &QPushButton::clicked, this, [this] {
        const QString path = PathOf(lstResult->currentIndex());
        if (!path.isEmpty())
            emit EditorChosen(path);
    });
    // Reruns with the last folder and page types; the button is off while a check runs.
    connect(cmdRecheck, &QPushButton::clicked, this, [this] { Check(folder_, pageTypes_); });
    connect(cmdCancel, &QPushButton::clicked, this, &SiteCheckWindow::Stop);
    connect(progressTimer_, &QTimer::timeout, this, &SiteCheckWindow::ShowProgress);
    // Closing only asks the check to stop, so the finished handler still runs and shows what was
    // found.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    cmdEdit->setEnabled(false);
    cmdCancel->setEnabled(false);
    prgCheck->hide();
    connect(lstResult->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { cmdEdit->setEnabled(current.isValid()); });
}

SiteCheckWindow::~SiteCheckWindow()
{
    // thread_ is a child of this window and would be destroyed with it, so the check is told to
    // stop and is waited for first.
    if (thread_) {
        run_->progress.cancel = true;
        thread_->wait();
    }
}

void SiteCheckWindow::Check(const QString& folder, const QStringList& pageTypes)
{
    // Shown and raised first, so a call made while a check runs still brings the window forward
    // before returning.
    show();
    raise();
    activateWindow();
    if (thread_ || folder.isEmpty())
        return;
    folder_ = folder;
    pageTypes_ = pageTypes;
    lblFolder->setText(QStringLiteral("フォルダ: %1").arg(LegibleText(folder)));
    lblSummary->setText(QStringLiteral("チェックしています…"));
    // A range of 0 to 0 shows a busy bar until the files are counted.
    prgCheck->setRange(0, 0);
    prgCheck->show();
    cmdRecheck->setEnabled(false);
    cmdCancel->setEnabled(true);

    auto run = std::make_shared<Run>();
    site_check::Options options;
    options.pageTypes = pageTypes;
    // The window keeps a core of its own, and its thread goes first where the machine is busy.
    options.threads = std::max(1, QThread::idealThreadCount() - 1);
    // The window's copy lets ShowProgress and Stop reach the Progress; the thread's lambda holds
    // its own, so the Run lives until both let go.
    run_ = run;
    thread_ = QThread::create([run, folder, options] {
#ifdef Q_OS_LINUX
        ::setpriority(PRIO_PROCESS, 0, kCheckNiceness);  // this thread alone, and those it starts
#endif
        run->report = site_check::CheckSite(folder, options, &run->progress);
    });
    thread_->setParent(this);  // gone with the window, which waits for it first
    // With this window as context, it never runs after the window is gone, and it shows the report
    // of the run it was made for.
    connect(thread_, &QThread::finished, this, [this, run] {
        thread_->deleteLater();
        // Cleared so that the next Check may start.
        thread_ = nullptr;
        progressTimer_->stop();
        ShowReport(run->report);
    });
    thread_->start();
    progressTimer_->start(kProgressMs);
}

void SiteCheckWindow::Stop()
{
    if (thread_) {
        run_->progress.cancel = true;
        lblSummary->setText(QStringLiteral("止めています…"));
    }
}

void SiteCheckWindow::closeEvent(QCloseEvent* event)
{
    Stop();
    QWidget::closeEvent(event);
}

void SiteCheckWindow::ShowProgress()
{
    const int total = run_->progress.total.load();
    // Until the files are listed, total is 0 and the busy bar stays; after a cancel, the stopping
    // message is left in place.
    if (total == 0 || run_->progress.cancel.load())
        return;
    const int done = run_->progress.done.load();
    prgCheck->setRange(0, total);
    prgCheck->setValue(done);
    lblSummary->setText(QStringLiteral("チェックしています… %1 / %2").arg(QString::number(done), QString::number(total)));
}

void SiteCheckWindow::ShowReport(const site_check::Report& report)
{
    report_ = report;
    prgCheck->hide();
    cmdRecheck->setEnabled(true);
    cmdCancel->setEnabled(false);
    model_->setReport(report);
    if (!report.error.isEmpty()) {
        lblSummary->setText(QStringLiteral("フォルダ %1 を調べられません。%2").arg(LegibleText(folder_), report.error));
    } else {
        lblSummary->setText(site_check::Summary(report));
        if (report.faults.size() <= size_t(kMostOpened))
            lstResult->expandAll();
        // Selecting the first page row enables the edit button through currentChanged; with no
        // faults the index is invalid.
        lstResult->setCurrentIndex(model_->index(0, 0));
    }
    emit Finished();
}

QString SiteCheckWindow::PathOf(const QModelIndex& row) const
{
    QString path = model_->PathOf(row);
    if (path.isEmpty())
        return {};
    // A folder's path ends in "/": "img/" becomes folder_ joined with "img".
    if (path.endsWith(u'/'))
        path.chop(1);
    return platform::JoinPath(folder_, site_check::NativeRelative(path));
}

void SiteCheckWindow::Choose(const QModelIndex& row)
{
    const QString path = PathOf(row);
    if (!path.isEmpty())
        emit PageChosen(path);
}
