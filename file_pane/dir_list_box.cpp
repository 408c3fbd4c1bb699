/*
 * Shows a folder as a chain of nested lines from its root down to itself, with its subfolders as
 * children of the last line. Show does the reading and building for setPath, restorePath and
 * Reread, which differ only in whether Change is emitted and whether the chosen line and scroll
 * position are kept. A successful Show stores the folder's reading for TakeReading. A failed read
 * leaves the list, Path and that reading unchanged.
 */
#include "file_pane/dir_list_box.h"

#include "folders/folder_reading.h"
#include "file_pane/key_codes.h"
#include "file_pane/name_tip.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

namespace {

// The path's folders from its root down to itself, worked out on the text alone: asked of the
// file system through Qt, a name that is not UTF-8 would be spelled as another.
QStringList Ancestry(const QString& path)
{
    // "/home/a" gives "/", "/home", "/home/a" in native separators; a root gives only itself.
    QString folder = QDir(QDir::fromNativeSeparators(path)).absolutePath();
    QStringList chain{QDir::toNativeSeparators(folder)};
    while (!QDir(folder).isRoot()) {
        folder = QFileInfo(folder).path();
        chain.prepend(QDir::toNativeSeparators(folder));
    }
    return chain;
}

}  // namespace

DirListBox::DirListBox(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(10);
    setItemDelegate(new NameTip(this));
    // A list, not a tree: nothing here folds, so no branch marks.
    setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
}

void DirListBox::Open(const QString& folder)
{
    // Opening the folder already shown does nothing, so it is not read again. Failures reach the
    // window only through ReadFailed.
    if (folder == path_)
        return;
    const QString reason = setPath(folder);
    if (!reason.isEmpty())
        emit ReadFailed(folder, reason);
}

void DirListBox::OpenParent()
{
    // Path is empty before any folder is shown. At a root the chain has one entry, so there is no
    // parent.
    if (path_.isEmpty())
        return;
    const QStringList chain = Ancestry(path_);
    if (chain.size() > 1)
        Open(chain[chain.size() - 2]);
}

// Enter and a double click open a line's folder, whatever the style says single clicks do.
void DirListBox::keyPressEvent(QKeyEvent* event)
{
    // Every key is reported first, Enter included; Enter is then handled here and never reaches
    // the base class.
    emit KeyDown(KeyCodeOf(event), ShiftOf(event->modifiers()));
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Open(currentItem()->data(0, Qt::UserRole).toString());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DirListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("フォルダ内を検索…"), this, &DirListBox::SearchChosen);
    menu.exec(event->globalPos());
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        Open(item->data(0, Qt::UserRole).toString());
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

QString DirListBox::setPath(const QString& path)
{
    const QString clean = FullFolderPath(path);
    const QString reason = Show(clean);
    // Change fires only when the cleaned path differs, so setting the shown folder again rereads
    // it silently.
    if (reason.isEmpty() && clean != path_) {
        path_ = clean;
        emit Change();
    }
    return reason;
}

void DirListBox::restorePath(const QString& path)
{
    const QString full = FullFolderPath(path);
    if (Show(full).isEmpty())
        path_ = full;
}

// Moving out leaves reading_ empty, so a second call gets null until the next successful Show.
std::shared_ptr<const FolderReading> DirListBox::TakeReading() { return std::move(reading_); }

QString DirListBox::Reread() { return path_.isEmpty() ? QString() : Show(path_, true); }

QString DirListBox::Show(const QString& path, bool keepPlace)
{
    auto reading = std::make_shared<const FolderReading>(ReadFolder(path));
    FolderListing subfolders = SubfoldersOf(*reading);
    if (!subfolders.ok())
        return subfolders.error;
    reading_ = std::move(reading);
    // For an unchanged folder every line stays as it is, yet reading_ already holds the new
    // reading.
    if (keepPlace && subfolders.names == subfolders_)
        return {};
    // The scroll values are taken before clear() resets them.
    const QString chosen = keepPlace && currentItem() ? currentItem()->data(0, Qt::UserRole).toString() : path;
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    subfolders_ = std::move(subfolders.names);

    clear();
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QTreeWidgetItem* parent = invisibleRootItem();
    QTreeWidgetItem* current = nullptr;
    QTreeWidgetItem* kept = nullptr;
    for (const QString& folder : Ancestry(path)) {
        const QString name = QDir(QDir::fromNativeSeparators(folder)).dirName();
        // When dirName is empty, as it can be for a root, the line shows the whole path.
        current = new QTreeWidgetItem(parent, {LegibleName(name.isEmpty() ? folder : name)});
        current->setIcon(0, openIcon);
        current->setData(0, Qt::UserRole, folder);
        if (folder == chosen)
            kept = current;
        parent = current;
    }
    for (qsizetype i = 0; i < subfolders_.size(); ++i) {
        const QString name = subfolders_.at(i).toString();
        auto* item = new QTreeWidgetItem(current, {LegibleName(name)});
        item->setIcon(0, closedIcon);
        item->setData(0, Qt::UserRole, platform::JoinPath(path, name));
        if (item->data(0, Qt::UserRole).toString() == chosen)
            kept = item;
    }
    expandAll();
    // A kept path that is no longer listed falls back to the shown folder's line. current is never
    // null, because the chain has at least one entry.
    setCurrentItem(kept ? kept : current);
    if (keepPlace) {
        // The new rows are laid out first so the scroll bars have their new ranges before the old
        // values are put back.
        executeDelayedItemsLayout();
        horizontalScrollBar()->setValue(scrolled.x());
        verticalScrollBar()->setValue(scrolled.y());
    }
    return {};
}
