/*
 * Lists a folder's files through a model that keeps each name as the file system spells it. The
 * model shows each name through LegibleName and returns the raw spelling through EditRole, which
 * FileName and every name lookup use. Listings come from FilesIn, which reuses a reading handed
 * over by the folder list when it is of the same folder and reads the disk otherwise. Path and the
 * names change only when a listing succeeds.
 */
#include "file_pane/file_list_box.h"

#include "folders/folder_reading.h"
#include "file_pane/key_codes.h"
#include "file_pane/name_tip.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QAbstractListModel>

// The names as the file system spells them, held in one block, each shown as it reads.
class FileListBox::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const NameList& Names() const { return names_; }

    void setNames(NameList names)
    {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(names_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= names_.size())
            return {};
        if (role == Qt::DisplayRole)
            return LegibleName(names_.at(index.row()).toString());
        if (role == Qt::EditRole)
            return names_.at(index.row()).toString();
        return {};
    }

private:
    NameList names_;
};

FileListBox::FileListBox(QWidget* parent) : QListView(parent), model_(new Model(this))
{
    setModel(model_);
    // Nothing is edited; EditRole only carries the raw name.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setItemDelegate(new NameTip(this));
    // Folders of tens of thousands of files: one row height for all keeps listing cheap.
    setUniformItemSizes(true);
}

QString FileListBox::Show(const QString& path, const FolderListing& files)
{
    if (!files.ok())
        return files.error;
    path_ = path;
    model_->setNames(files.names);
    return {};
}

FolderListing FileListBox::FilesIn(const QString& path, const std::shared_ptr<const FolderReading>& reading) const
{
    // A reading of another folder, or no reading at all, means the disk is read again.
    return reading && reading->folder == path ? FilesOf(*reading, filter_) : ReadFiles(path, filter_);
}

QString FileListBox::setPath(const QString& path, std::shared_ptr<const FolderReading> reading)
{
    const QString full = FullFolderPath(path);
    // The model reset clears any choice, and setPath does not restore it.
    return Show(full, FilesIn(full, reading));
}

QString FileListBox::setPattern(const QString& pattern)
{
    // Pattern and filter change even when the listing that follows fails.
    pattern_ = pattern;
    filter_ = FilePattern(pattern);
    return Refresh();
}

QString FileListBox::Refresh()
{
    if (path_.isEmpty())
        return {};
    const QString chosen = FileName();
    // This reads the disk each time, then chooses the earlier file again where it is still listed.
    const QString reason = Show(path_, ReadFiles(path_, filter_));
    if (reason.isEmpty() && !chosen.isEmpty())
        ChooseListed(chosen);
    return reason;
}

QString FileListBox::Reread(std::shared_ptr<const FolderReading> reading)
{
    if (path_.isEmpty())
        return {};
    const FolderListing files = FilesIn(path_, reading);
    if (!files.ok())
        return files.error;
    // An unchanged listing leaves the model, the choice and the scroll position alone.
    if (files.names == model_->Names())
        return {};
    const QString chosen = FileName();
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    model_->setNames(files.names);
    // A chosen file that has gone from the folder leaves nothing chosen, because the reset cleared
    // the choice.
    if (const int row = chosen.isEmpty() ? -1 : int(model_->Names().indexOf(chosen)); row >= 0)
        setCurrentIndex(model_->index(row));
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(scrolled.x());
    verticalScrollBar()->setValue(scrolled.y());
    return {};
}

QString FileListBox::FileName() const
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    return chosen.isEmpty() ? QString() : chosen.first().data(Qt::EditRole).toString();
}

void FileListBox::setFileName(const QString& name)
{
    const QFileInfo info(name);
    // For "sub/a.txt" this first lists the absolute folder of "sub", resolved against the
    // process's current directory, then chooses "a.txt". If that folder cannot be read, "a.txt" is
    // looked for in the folder still listed.
    if (name.contains(platform::kSeparator) || name.contains(u'/'))
        setPath(info.absolutePath());
    if (!ChooseListed(info.fileName()))
        clearSelection();
}

bool FileListBox::ChooseListed(const QString& name)
{
    const int row = int(model_->Names().indexOf(name));
    if (row < 0)
        return false;
    const QModelIndex index = model_->index(row);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

int FileListBox::ListCount() const { return int(model_->Names().size()); }

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    // The key is reported before the base class moves the choice. Keys that KeyCodeOf does not
    // map, such as the arrows, come as 0.
    emit KeyDown(KeyCodeOf(event), ShiftOf(event->modifiers()));
    QListView::keyPressEvent(event);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class updates the choice first, and DblClick follows, even for a double click on
    // empty space.
    QListView::mouseDoubleClickEvent(event);
    emit DblClick();
}
