/*
 * Prints the view's page on a chosen printer, or makes an A4 PDF of it, one job at a time: busy_
 * is set as a job starts and cleared when the engine reports it ended. Print keeps its callback
 * until printFinished arrives; MakePdf hands its own to printToPdf.
 */
#include "platform/web_engine/page_print.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEngineView>

PagePrint::PagePrint(QWebEngineView* view) : QObject(view), view_(view)
{
    connect(view, &QWebEngineView::printFinished, this, [this](bool printed) {
        busy_ = false;
        // Taken out before it runs, so a callback that starts another print keeps the one that
        // print stores.
        if (const std::function<void(bool)> done = std::exchange(printed_, {}))
            done(printed);
    });
}

bool PagePrint::Ready() const { return !busy_ && !view_->url().isEmpty(); }

bool PagePrint::Print(QPrinter* printer, const std::function<void(bool)>& done)
{
    // On false nothing starts and done is never called.
    if (!Ready() || !printer)
        return false;
    busy_ = true;
    printed_ = done;
    view_->print(printer);
    return true;
}

bool PagePrint::MakePdf(const std::function<void(const QByteArray&)>& done)
{
    if (!Ready())
        return false;
    busy_ = true;
    // A4, as paper is in Japan, with the margins a printer's own dialog would leave.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
    view_->page()->printToPdf(
        [this, done](const QByteArray& pdf) {
            busy_ = false;
            done(pdf);
        },
        layout);
    return true;
}
