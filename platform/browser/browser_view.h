#pragma once
// The embedded browser view as the main window uses it: navigation, history, the location, and
// two notifications. Its place in the window is set through Top, Height, Width and Visible, which
// act on the widget that the view hands to the window.

#include <QObject>
#include <QString>

class QWidget;

class BrowserView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The widget the main window embeds; the view keeps owning what it shows.
    virtual QWidget* Widget() const = 0;

    // address is "file:///" followed by a local path as the file system spells it.
    // Gives false when the page cannot even start loading.
    virtual bool Navigate(const QString& address) = 0;
    // Each gives false when there is nothing to go to or nothing loaded.
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool Refresh() = 0;
    // For a page loaded from a local file: "file:///" and the local path, fully decoded.
    virtual QString LocationURL() const = 0;

    // The page a step larger (+1), a step smaller (-1), or at its own size (0).
    virtual void Zoom(int step) = 0;
    // Marks the next (or, backward, the previous) place of text in the page; FindResult tells
    // whether there is one. Empty text clears the marks.
    virtual void FindText(const QString& text, bool backward) = 0;

    bool Visible() const;
    void setVisible(bool visible);
    float Top() const;
    void setTop(float top);
    float Height() const;
    void setHeight(float height);
    float Width() const;
    void setWidth(float width);

signals:
    void TitleChange(const QString& text);
    void StatusTextChange(const QString& text);
    // The view moved to another page, by Navigate, the history or the page's own links; the
    // location as LocationURL gives it.
    void LocationChange(const QString& location);
    void FindResult(bool found);
    // The user clicked a link in the page to this local folder; the view stays on the page.
    void FolderLinkClicked(const QString& path);
};
