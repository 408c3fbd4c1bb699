#pragma once
// The shown page on paper, through the printer the user chose, and as a PDF whose text stays
// text (found, selected and copied in any PDF reader). One at a time: the engine makes both from
// the same print of the page.

#include <QByteArray>
#include <QObject>
#include <functional>

class QPrinter;
class QWebEngineView;

class PagePrint : public QObject {
    Q_OBJECT
public:
    explicit PagePrint(QWebEngineView* view);

    // As BrowserView::Print and BrowserView::MakePdf.
    bool Print(QPrinter* printer, const std::function<void(bool)>& done);
    bool MakePdf(const std::function<void(const QByteArray&)>& done);

private:
    bool Ready() const;

    QWebEngineView* const view_;
    bool busy_ = false;
    std::function<void(bool)> printed_;
};
