/*
 * Lets several hooks share the one request interceptor a page takes: the first call on a page
 * makes a SharedHook as its child and installs it, later calls find it by object name and add to
 * it, and each request goes to the hooks in the order they were added.
 */
#include "platform/web_engine/page_requests.h"

#include <QList>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// Known among the page's children by name: a class of its own without a meta-object of its own.
const QString kSharedName = QStringLiteral("sorvane-page-requests");

class SharedHook : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void Add(QWebEngineUrlRequestInterceptor* hook) { hooks_.append(hook); }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        for (const QPointer<QWebEngineUrlRequestInterceptor>& hook : hooks_) {
            // A hook deleted since it was added reads as null through its QPointer and is skipped
            // but kept in the list.
            if (hook)
                hook->interceptRequest(info);
        }
    }

private:
    QList<QPointer<QWebEngineUrlRequestInterceptor>> hooks_;
};

}  // namespace

void OnPageRequests(QWebEnginePage* page, QWebEngineUrlRequestInterceptor* hook)
{
    // The object name, not the type, picks out the SharedHook, since findChild can match only on
    // the base class.
    auto* shared = static_cast<SharedHook*>(
        page->findChild<QWebEngineUrlRequestInterceptor*>(kSharedName, Qt::FindDirectChildrenOnly));
    if (!shared) {
        shared = new SharedHook(page);
        shared->setObjectName(kSharedName);
        page->setUrlRequestInterceptor(shared);
    }
    shared->Add(hook);
}
