#include "source_window/source_window.h"

#include "source_window/find_bar.h"
#include "platform/browser/page_source.h"
#include "platform/paths/native_path.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

SourceWindow::SourceWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), text(new QPlainTextEdit(this)), findBar(new FindBar(text, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    text->setReadOnly(true);
    // Read-only, yet a reader selects and copies with the keyboard as with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines, as in a page written on one line, wrap rather than run off to the right.
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setAccessibleName(QStringLiteral("ソース"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    resize(owner ? owner->size() * 4 / 5 : QSize(800, 600));

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, findBar, &FindBar::Open);
    connect(findBar, &FindBar::Find, this, &SourceWindow::Find);
    connect(findBar, &FindBar::Closed, text, [this] { text->setFocus(); });
}

SourceWindow* SourceWindow::Show(const PageSource& source, QWidget* owner)
{
    SourceWindow* window = nullptr;
    for (SourceWindow* shown : owner->findChildren<SourceWindow*>(Qt::FindDirectChildrenOnly)) {
        if (shown->Path() == source.path)
            window = shown;
    }
    if (!window)
        window = new SourceWindow(owner);
    window->Fill(source);
    window->show();
    window->raise();
    window->activateWindow();
    window->text->setFocus();
    return window;
}

void SourceWindow::Fill(const PageSource& source)
{
    path_ = source.path;
    setWindowTitle(QStringLiteral("%1 のソース（%2）").arg(LegibleName(source.path.section(u'/', -1)), source.encoding));
    text->setPlainText(source.text);
}

// From where the last find left off, round past the end (or the start) once.
void SourceWindow::Find(const QString& what, bool backward)
{
    if (what.isEmpty()) {
        QTextCursor cursor = text->textCursor();
        cursor.clearSelection();
        text->setTextCursor(cursor);
        return;
    }
    // A search typed anew starts where the last one's place starts: "ab" then "abc" stays on the
    // same place when it goes on to "abc".
    QTextCursor from = text->textCursor();
    if (!backward && from.hasSelection() && from.selectedText().compare(what, Qt::CaseInsensitive) != 0) {
        from.setPosition(from.selectionStart());
        text->setTextCursor(from);
    }
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = text->find(what, flags);
    if (!found) {
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        text->setTextCursor(cursor);
        found = text->find(what, flags);
    }
    findBar->ShowResult(found);
}

void SourceWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
