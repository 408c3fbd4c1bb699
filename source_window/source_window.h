#pragma once
// A page's source in a window of its own: read-only text in the page's own encoding, with the
// find bar of the page (Ctrl+F). Esc closes it; so does closing the main window.

#include <QWidget>

struct PageSource;
class FindBar;
class QPlainTextEdit;

class SourceWindow : public QWidget {
    Q_OBJECT
public:
    // Shows source in a window of owner's: the one showing its file already, filled anew, or a
    // new one.
    static SourceWindow* Show(const PageSource& source, QWidget* owner);

    QString Path() const { return path_; }

    QPlainTextEdit* const text;
    FindBar* const findBar;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit SourceWindow(QWidget* owner);
    void Fill(const PageSource& source);
    void Find(const QString& what, bool backward);

    QString path_;
};
