/*
 * Puts a reloaded page back at its exact scroll place: as a load of the page already shown starts,
 * its scroll position is kept in zoom-free units, and once that load succeeds a script scrolls
 * there if the engine's own restore landed within two pixels.
 */
#include "platform/web_engine/reload_place.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace {

// Addresses that differ only in their fragment name the same page, so a reload after an anchor
// jump still keeps the place.
QUrl PageOf(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

}  // namespace

void KeepPlaceOnReload(QWebEngineView* view)
{
    auto place = std::make_shared<std::optional<QPointF>>();
    QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view, [view, place](const QWebEngineLoadingInfo& info) {
        QWebEnginePage* page = view->page();
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            // The page's scroll is known here in pixels of the screen, the zoom applied.
            if (PageOf(info.url()) == PageOf(page->url()) && page->zoomFactor() > 0)
                *place = page->scrollPosition() / page->zoomFactor();
            else
                place->reset();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // At zoom 1.5 a scroll of 300 is kept as 200, and the script compares that with
            // scrollX and scrollY before moving.
            if (*place) {
                page->runJavaScript(QStringLiteral("(() => { const x = %1, y = %2;"
                                                   " if (Math.abs(scrollX - x) < 2 && Math.abs(scrollY - y) < 2)"
                                                   " scrollTo(x, y); })()")
                                        .arg((*place)->x())
                                        .arg((*place)->y()),
                                    QWebEngineScript::ApplicationWorld);
            }
            place->reset();
            break;
        default:
            place->reset();
            break;
        }
    });
}
