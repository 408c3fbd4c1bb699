#pragma once
// A name that the folder list or the file list does not show whole, cut with "…" or running past
// the list's edge, shows whole, as it reads, in its tooltip; a name that shows whole shows none.

#include <QStyledItemDelegate>

class NameTip : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
