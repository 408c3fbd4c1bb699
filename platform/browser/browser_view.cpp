/*
 * Default behaviour of the base browser view: its place and visibility act directly on the widget
 * that Widget() hands out, and the three whole-page actions answer at once that they cannot be
 * done.
 */
#include "platform/browser/browser_view.h"

#include <QWidget>
#include <QtMath>

// The window's layout works in single-precision pixels; the widget takes whole ones.
bool BrowserView::Visible() const { return !Widget()->isHidden(); }
void BrowserView::setVisible(bool visible) { Widget()->setVisible(visible); }

float BrowserView::Top() const { return float(Widget()->y()); }
// qRound turns a top of 10.5 into 11; the x position stays as it was.
void BrowserView::setTop(float top) { Widget()->move(Widget()->x(), qRound(top)); }

float BrowserView::Height() const { return float(Widget()->height()); }
void BrowserView::setHeight(float height) { Widget()->resize(Widget()->width(), qRound(height)); }

float BrowserView::Width() const { return float(Widget()->width()); }
void BrowserView::setWidth(float width) { Widget()->resize(qRound(width), Widget()->height()); }

void BrowserView::ReadSource(const std::function<void(const PageSource&)>& done)
{
    // done runs before ReadSource returns, not later.
    PageSource none;
    none.failure = QStringLiteral("ソースを表示できるページがありません");
    done(none);
}

bool BrowserView::Print(QPrinter*, const std::function<void(bool)>&) { return false; }
bool BrowserView::MakePdf(const std::function<void(const QByteArray&)>&) { return false; }
