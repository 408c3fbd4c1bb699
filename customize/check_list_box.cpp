/*
 * Shows a list of checkable text entries kept in a private list model that the view owns. The
 * view's methods read and change the model's entries, and the model wraps each reset, insertion,
 * removal and check change in Qt's notifications so the view redraws only what changed. Checks
 * change only through setData with the check-state role, and text cannot be edited because edit
 * triggers are off. After a reset or removal, no row is current.
 */
#include "customize/check_list_box.h"

#include <QAbstractListModel>

// The entries themselves, as the view shows and edits them.
class CheckListBox::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Change this only through the methods below; a direct change skips the notifications and
    // leaves the view showing stale rows.
    std::vector<SettingsEntry> entries;

    void Reset(std::vector<SettingsEntry> newEntries)
    {
        beginResetModel();
        entries = std::move(newEntries);
        endResetModel();
    }

    void Append(const QString& text)
    {
        const int row = int(entries.size());
        beginInsertRows({}, row, row);
        // New entries start unchecked.
        entries.push_back({text, false});
        endInsertRows();
    }

    void RemoveAt(int row)
    {
        // The row must be in range; CheckListBox::RemoveAt checks that before calling here.
        beginRemoveRows({}, row, row);
        entries.erase(entries.begin() + row);
        endRemoveRows();
    }

    // The list is flat, so only the invisible root has rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(entries.size()); }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(entries.size()))
            return {};
        const SettingsEntry& entry = entries[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return entry.text;
        case Qt::CheckStateRole:
            return entry.checked ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.row() >= int(entries.size()) || role != Qt::CheckStateRole)
            return false;
        // Any value other than Qt::Checked, including Qt::PartiallyChecked, clears the check.
        entries[size_t(index.row())].checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
};

CheckListBox::CheckListBox(QWidget* parent) : QListView(parent), model_(new Model(this))
{
    setModel(model_);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Tens of thousands of entries: one row height for all keeps showing them cheap.
    setUniformItemSizes(true);
    setCurrentRow(-1);
}

void CheckListBox::setEntries(std::vector<SettingsEntry> entries)
{
    model_->Reset(std::move(entries));
    setCurrentRow(-1);
}

const std::vector<SettingsEntry>& CheckListBox::Entries() const { return model_->entries; }

int CheckListBox::count() const { return int(model_->entries.size()); }

// at() throws std::out_of_range for a row outside 0 to count()-1.
QString CheckListBox::text(int row) const { return model_->entries.at(size_t(row)).text; }

bool CheckListBox::isChecked(int row) const { return model_->entries.at(size_t(row)).checked; }

void CheckListBox::setChecked(int row, bool checked)
{
    // An out-of-range row gives an invalid index, so setData returns false and nothing changes.
    model_->setData(model_->index(row), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void CheckListBox::Append(const QString& text) { model_->Append(text); }

void CheckListBox::RemoveAt(int row)
{
    if (row < 0 || row >= count())
        return;
    model_->RemoveAt(row);
    // No row is current after a removal, as after a reset, so no entry is current until the user
    // picks one.
    setCurrentRow(-1);
}

// Returns -1 when no row is current.
int CheckListBox::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// No current entry is said outright: left to itself the view makes its first entry current when
// it takes the focus, and the first Delete would remove it.
void CheckListBox::setCurrentRow(int row)
{
    setCurrentIndex(row < 0 ? QModelIndex() : model_->index(row));
}
