#include "platform/japanese/title_room.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace platform {

namespace {

// The window manager's icon and its three buttons beside the title, and their margins.
constexpr int kTitleBarFurniture = 160;

}  // namespace

void MakeRoomForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // Window managers draw titles bold, mostly in the desktop's own font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int title = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarFurniture;
    const QMargins margins = grid->contentsMargins();
    // The box never grows narrower than what its layout needs, so a row that needs the title's
    // width holds it open.
    grid->addItem(new QSpacerItem(title - margins.left() - margins.right(), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace platform
