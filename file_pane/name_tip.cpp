#include "file_pane/name_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

bool NameTip::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                        const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The line needs its size hint's width from its left edge. The style cuts the name with "…"
    // where the line is given less; the file list gives every line the width of its widest and
    // scrolls sideways, so there a long name runs past the list's edge instead.
    const QRect& line = option.rect;
    const int needed = sizeHint(option, index).width();
    const int shownUpTo = std::min(line.left() + line.width(), view->viewport()->width());
    if (line.left() >= 0 && line.left() + needed <= shownUpTo)
        return QStyledItemDelegate::helpEvent(event, view, option, index);  // no tooltip
    // A name spelled like markup is shown as spelled, blanks and all.
    const QString name = index.data(Qt::DisplayRole).toString();
    QToolTip::showText(event->globalPos(),
                       QStringLiteral("<p style='white-space:pre'>%1</p>").arg(name.toHtmlEscaped()), view, line);
    return true;
}
