#include "folders/spare_buffers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

thread_local std::vector<void (*)()> releases;

// Buffers are kept per thread; only the program's own thread has them given back on time.
QTimer* ReleaseTimer()
{
    static QPointer<QTimer> timer;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kSpareBuffersKeptMs);
        QObject::connect(timer, &QTimer::timeout, &ReleaseSpareBuffers);
    }
    return timer;
}

}  // namespace

void ReleaseSpareBuffers()
{
    for (void (*release)() : releases)
        release();
#ifdef __GLIBC__
    // The allocator keeps freed memory for itself, big blocks too once it has seen some freed:
    // without this, what was let go stays with the program.
    malloc_trim(0);
#endif
}

void spare_buffers::Kept(void (*release)())
{
    if (std::find(releases.begin(), releases.end(), release) == releases.end())
        releases.push_back(release);
    if (QTimer* timer = ReleaseTimer())
        timer->start();
}
