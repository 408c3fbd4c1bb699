#include "folder_search/folder_search.h"

#include "folder_search/file_search.h"
#include "folder_search/folder_walk.h"
#include "folders/file_pattern.h"
#include "platform/paths/native_path.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace folder_search {

namespace {

// How many files may be walked past ahead of the report: the memory a search takes stays the
// same however many files the folder holds.
constexpr qint64 kAhead = 1024;
// The walk hands on its items this many at a time.
constexpr size_t kBatch = 16;
// A thread that waits sees a stop from outside this soon, and the report's thread looks for
// reports without hits this often: it is woken at once only for those with something to tell.
constexpr std::chrono::milliseconds kLookAgain(5);

struct Job {
    qint64 number = 0;
    WalkItem item;
};

struct Slot {
    bool done = false;
    FileReport report;
};

// What the walk, the readers and the report share. Each waits on its own condition and is woken
// only when it has something to do, so that threads seldom sleep and wake file by file.
class Shared {
public:
    explicit Shared(const std::atomic<bool>* stop) : stop_(stop), slots_(size_t(kAhead)) {}

    bool Stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    // The walk hands on items, waiting while the report is too far behind; false once stopped.
    bool Put(std::vector<WalkItem>& items)
    {
        std::unique_lock lock(mutex_);
        while (next_ + qint64(items.size()) - reported_ > kAhead && !Stopped())
            room_.wait_for(lock, kLookAgain);
        if (Stopped())
            return false;
        for (WalkItem& item : items)
            jobs_.push_back({next_++, std::move(item)});
        items.clear();
        if (idle_ > 0)
            work_.notify_all();
        return true;
    }
    void WalkEnded()
    {
        std::lock_guard lock(mutex_);
        walked_ = true;
        work_.notify_all();
        reports_.notify_all();
    }
    // A reader takes the next job; nothing once there are none and will be none.
    std::optional<Job> Take()
    {
        std::unique_lock lock(mutex_);
        while (jobs_.empty() && !walked_ && !Stopped()) {
            ++idle_;
            work_.wait_for(lock, kLookAgain);
            --idle_;
        }
        if (jobs_.empty() || Stopped())
            return std::nullopt;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }
    void Done(qint64 number, FileReport&& report)
    {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[size_t(number % kAhead)];
        const bool tells = !report.Empty();
        slot.done = true;
        slot.report = std::move(report);
        telling_ += tells ? 1 : 0;
        if ((tells || (telling_ > 0 && number == reported_) || (walked_ && number + 1 == next_)) && waiting_)
            reports_.notify_one();
    }
    // The reports done, in the walk's order, waiting for one; none at the end.
    std::vector<FileReport> Next()
    {
        std::vector<FileReport> ready;
        std::unique_lock lock(mutex_);
        for (;;) {
            while (slots_[size_t(reported_ % kAhead)].done) {
                Slot& slot = slots_[size_t(reported_ % kAhead)];
                if (!slot.report.Empty()) {
                    --telling_;
                    ready.push_back(std::move(slot.report));
                }
                slot = Slot();
                ++reported_;
                if (next_ - reported_ == kAhead / 2)
                    room_.notify_one();
            }
            if (!ready.empty() || (walked_ && reported_ == next_) || Stopped())
                return ready;
            waiting_ = true;
            reports_.wait_for(lock, kLookAgain);
            waiting_ = false;
        }
    }
    bool Finished()
    {
        std::lock_guard lock(mutex_);
        return (walked_ && reported_ == next_) || Stopped();
    }

private:
    const std::atomic<bool>* stop_;
    std::mutex mutex_;
    std::condition_variable room_;     // the walk waits for room
    std::condition_variable work_;     // readers wait for jobs
    std::condition_variable reports_;  // the report waits for reports
    std::deque<Job> jobs_;
    std::vector<Slot> slots_;
    qint64 next_ = 0;      // the number of the next item walked
    qint64 reported_ = 0;  // the number of the next item reported
    qint64 telling_ = 0;   // reports done with something to tell, not yet reported
    int idle_ = 0;
    bool waiting_ = false;
    bool walked_ = false;
};

}  // namespace

void Prepare()
{
    // A word of kana has forms in both tables, and so asks for them.
    const Word kana(QStringLiteral("あ"), Options{});
}

Summary Search(const Request& request, const std::function<void(FileReport&&)>& report, const std::atomic<bool>* stop)
{
    Summary summary;
    const Word word(request.word, request.options);
    summary.wordFault = word.fault();
    if (summary.wordFault != Word::Fault::None)
        return summary;
    const std::optional<QByteArray> folder = NativeOfText(request.folder);
    const FilePattern pattern(request.pattern);
    FolderWalk walk(folder.value_or(QByteArray()), pattern);
    summary.folderError = !folder ? QStringLiteral("No such file or directory") : walk.error();
    if (!summary.folderError.isEmpty())
        return summary;

    Shared shared(stop);
    std::atomic<qint64> files = 0;
    std::jthread walker([&] {
        std::vector<WalkItem> items;
        bool going = true;
        while (going) {
            std::optional<WalkItem> item = walk.Next();
            if (item)
                items.push_back(std::move(*item));
            if (items.size() == kBatch || (!item && !items.empty()))
                going = shared.Put(items);
            going = going && item;
        }
        shared.WalkEnded();
    });
    const int count = request.threads > 0 ? request.threads : std::max(1, QThread::idealThreadCount());
    std::vector<std::jthread> readers;
    for (int i = 0; i < count; ++i) {
        readers.emplace_back([&] {
            FileSearcher searcher(word);
            while (std::optional<Job> job = shared.Take()) {
                FileReport found;
                found.path = job->item.relative;
                if (job->item.note != FileReport::Note::None) {
                    found.folder = true;
                    found.note = job->item.note;
                    found.detail = job->item.detail;
                } else {
                    searcher.SearchFile(job->item.path, job->item.page, found, stop);
                    files.fetch_add(1, std::memory_order_relaxed);
                }
                shared.Done(job->number, std::move(found));
            }
        });
    }
    while (!shared.Finished()) {
        for (FileReport& next : shared.Next()) {
            if (shared.Stopped())
                break;
            summary.hits += qint64(next.hits.size());
            report(std::move(next));
        }
    }
    summary.stopped = shared.Stopped();
    walker.join();
    for (std::jthread& reader : readers)
        reader.join();
    summary.files = files.load();
    return summary;
}

}  // namespace folder_search
