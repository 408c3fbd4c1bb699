#pragma once
// The Customize dialog's list: entries with a check box in front of each, in the order they were
// filled or added. Filled in one step, whatever the number of entries: a profile may hold 32,767.

#include "settings/pub_mod.h"

#include <QListView>
#include <vector>

class CheckListBox : public QListView {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget* parent = nullptr);

    // Every entry at once, in order, in place of those shown; none is current afterwards.
    void setEntries(std::vector<SettingsEntry> entries);
    // The entries as shown: each its text and its check box.
    const std::vector<SettingsEntry>& Entries() const;

    int count() const;
    QString text(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // Appends an unchecked entry at the end.
    void Append(const QString& text);
    // Removes the entry at row with its check state; no entry is current afterwards.
    void RemoveAt(int row);
    // The entry that carries the list's cursor, -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);

private:
    class Model;
    Model* model_;
};
