// What a reader does to the page in the view: zoom it and find text in it.

#include "platform/web_engine/web_browser_view.h"

#include <QWebEngineFindTextResult>
#include <QWebEngineView>
#include <algorithm>
#include <array>

namespace {

// The steps a zoom moves through, as the engine's own Ctrl+wheel does.
constexpr std::array<qreal, 16> kZoomSteps{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0,
                                           1.1,  1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};

}  // namespace

void WebBrowserView::Zoom(int step)
{
    const qreal now = view_->zoomFactor();
    qreal next = 1.0;
    if (step > 0) {
        const auto larger = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [now](qreal z) { return z > now + 0.001; });
        next = larger == kZoomSteps.end() ? kZoomSteps.back() : *larger;
    } else if (step < 0) {
        const auto smaller = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [now](qreal z) { return z < now - 0.001; });
        next = smaller == kZoomSteps.rend() ? kZoomSteps.front() : *smaller;
    }
    view_->setZoomFactor(next);
}

void WebBrowserView::FindText(const QString& text, bool backward)
{
    // Searches typed letter by letter may answer out of order; only the latest one's answer
    // is the page's.
    const quint64 search = ++lastSearch_;
    view_->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                    [this, text, search](const QWebEngineFindTextResult& result) {
                        if (!text.isEmpty() && search == lastSearch_)
                            emit FindResult(result.numberOfMatches() > 0);
                    });
}
