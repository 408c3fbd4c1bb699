/*
 * A combo box whose items match drives_ one to one, so an index picks a DriveInfo. An item reads
 * "root [label]", or just the root when there is no label. quiet_ lets followPath move the choice
 * without emitting Change.
 */
#include "file_pane/drive_list_box.h"

#include "platform/paths/separator.h"

#include <QSignalBlocker>

DriveListBox::DriveListBox(std::vector<DriveInfo> drives, QWidget* parent)
    : QComboBox(parent), drives_(std::move(drives))
{
    for (const DriveInfo& drive : drives_)
        addItem(drive.label.isEmpty() ? drive.root
                                      : QStringLiteral("%1 [%2]").arg(drive.root, drive.label));
    // The connection is made after the list is filled, so the items added above emit no Change.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!quiet_)
            emit Change();
    });
}

QString DriveListBox::Drive() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : drives_[size_t(index)].root;
}

int DriveListBox::IndexOf(const QString& path) const
{
    // The drive of a path is the deepest mount point that holds it.
    int best = -1;
    qsizetype bestLength = -1;
    for (size_t i = 0; i < drives_.size(); ++i) {
        const QString& root = drives_[i].root;
        const bool holds = path == root || path.startsWith(platform::JoinPath(root, QString()));
        if (holds && root.size() > bestLength) {
            best = int(i);
            bestLength = root.size();
        }
    }
    return best;
}

bool DriveListBox::setDrive(const QString& path)
{
    const int index = IndexOf(path);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void DriveListBox::followPath(const QString& path)
{
    quiet_ = true;
    setDrive(path);
    quiet_ = false;
}
