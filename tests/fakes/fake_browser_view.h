#pragma once
// A browser view that records what the window asks of it and keeps a history of its own; the
// benchmarks of the file pane and the dialogs take it too, where no page is needed.

#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"

#include <QStringList>
#include <QWidget>

class FakeBrowserView : public BrowserView {
public:
    QWidget* Widget() const override { return widget_; }

    bool Navigate(const QString& address) override
    {
        navigated << address;
        if (failNavigate)
            return false;
        history_ = history_.mid(0, current_ + 1);
        history_ << address;
        current_ = int(history_.size()) - 1;
        emit LocationChange(address);
        return true;
    }
    bool GoBack() override { return Step(-1, QStringLiteral("GoBack")); }
    bool GoForward() override { return Step(+1, QStringLiteral("GoForward")); }
    bool Refresh() override
    {
        calls << QStringLiteral("Refresh");
        return current_ >= 0;
    }
    QString LocationURL() const override { return current_ < 0 ? QString() : history_[current_]; }
    void Zoom(int step) override { calls << QStringLiteral("Zoom %1").arg(step); }
    // Finds text in findable, and tells so.
    void FindText(const QString& text, bool backward) override
    {
        calls << QStringLiteral("Find%1 %2").arg(backward ? QStringLiteral(" back") : QString(), text);
        if (!text.isEmpty())
            emit FindResult(findable.contains(text));
    }

    // The source it gives: that of the file of the page shown, decoded from sourceEncoding.
    void ReadSource(const std::function<void(const PageSource&)>& done) override
    {
        calls << QStringLiteral("ReadSource");
        const QString location = LocationURL();
        if (location.isEmpty())
            BrowserView::ReadSource(done);
        else
            done(SourceOfFile(PagePathOf(location), sourceEncoding));
    }
    // Prints nothing; the test says when the engine would be done, with finishPrint.
    bool Print(QPrinter*, const std::function<void(bool)>& done) override
    {
        calls << QStringLiteral("Print");
        if (current_ < 0 || printing_)
            return false;
        printing_ = done;
        return true;
    }
    void finishPrint(bool printed) { std::exchange(printing_, {})(printed); }
    bool MakePdf(const std::function<void(const QByteArray&)>& done) override
    {
        calls << QStringLiteral("MakePdf");
        if (current_ < 0)
            return false;
        done(pdf);
        return true;
    }

    QStringList navigated;
    QStringList calls;
    bool failNavigate = false;
    QString findable;
    QString sourceEncoding = QStringLiteral("UTF-8");
    QByteArray pdf = QByteArrayLiteral("%PDF-1.4 the page");  // none: it could not be made

private:
    bool Step(int by, const QString& name)
    {
        calls << name;
        const int target = current_ + by;
        if (current_ < 0 || target < 0 || target >= history_.size())
            return false;
        current_ = target;
        emit LocationChange(history_[current_]);
        return true;
    }

    QWidget* widget_ = new QWidget;  // the window it is placed in takes it over
    QStringList history_;
    int current_ = -1;
    std::function<void(bool)> printing_;
};
