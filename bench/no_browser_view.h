#pragma once
// A browser view that shows nothing: the main window needs one to lay out, and the benchmarks of
// its file pane and its dialogs need no page.

#include "platform/browser/browser_view.h"

#include <QWidget>

class NoBrowserView : public BrowserView {
public:
    QWidget* Widget() const override { return widget_; }
    bool Navigate(const QString&) override { return false; }
    bool GoBack() override { return false; }
    bool GoForward() override { return false; }
    bool Refresh() override { return false; }
    QString LocationURL() const override { return {}; }
    void Zoom(int) override {}
    void FindText(const QString&, bool) override {}

private:
    QWidget* widget_ = new QWidget;  // the window it is placed in takes it over
};
