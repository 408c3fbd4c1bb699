#pragma once
// The embedded browser view as the main window uses it: navigation, history, the location, and
// two notifications. Its place in the window is set through Top, Height, Width and Visible, which
// act on the widget that the view hands to the window.

#include "platform/browser/page_source.h"

#include <QObject>
#include <QString>
#include <functional>

class QPrinter;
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

    // What the user may do with the whole page; a view that cannot do it says so at once.
    // done gets the shown page's source, or why there is none, once the view has answered.
    virtual void ReadSource(const std::function<void(const PageSource&)>& done);
    // Prints the shown page on printer, which must last until done tells whether it printed.
    // False, and done never called, when no page is shown or a print is under way.
    virtual bool Print(QPrinter* printer, const std::function<void(bool)>& done);
    // Makes a PDF of the shown page, its text kept as text; done gets its bytes, none when it
    // could not be made. False, and done never called, as for Print.
    virtual bool MakePdf(const std::function<void(const QByteArray&)>& done);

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
    // A load the view began has ended: the page is shown, or could not be.
    void DocumentComplete();
    // The user clicked a link in the page to this local folder; the view stays on the page.
    void FolderLinkClicked(const QString& path);
    // The user chose these in the view's menu; the window does them as it does for their keys.
    void SourceChosen();
    void PrintChosen();
    void PdfChosen();
    // The user asked for the check of the site the folder list shows.
    void SiteCheckChosen();
    // The user chose to search the folder the lists show.
    void FolderSearchChosen();
};
