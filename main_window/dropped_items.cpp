// What the user drops on the window from the desktop's file manager or a browser opens as the
// command line would open it: a folder in the lists, a file in the lists and the view. A web
// address goes the way of a clicked link, to the desktop's programs on the user's say. Of several
// items, the first.
//
// The window takes such a drop wherever it lands, on the page too: the engine would show a
// dropped file by itself, outside the lists and the page's reach, or hand it to the page's own
// script. Drags that start in the program (text or a link dragged within the page) stay the
// page's.

#include "main_window/main_form.h"

#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "platform/browser/local_address.h"
#include "platform/browser/outside_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>

namespace {

// The first address a drag from outside the program carries, if it carries one.
QUrl FirstUrlOf(const QDropEvent& drop)
{
    if (drop.source() || !drop.mimeData() || !drop.mimeData()->hasUrls())
        return {};
    const QList<QUrl> urls = drop.mimeData()->urls();
    return urls.isEmpty() ? QUrl() : urls.first();
}

}  // namespace

bool Main::DragEvent(QWidget* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QUrl url = FirstUrlOf(*drop);
        if (!url.isValid() || !IsInThisWindow(receiver))
            return false;
        // Opened, not moved: the item stays where it was.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        dragTaken_ = event->type() != QEvent::Drop;
        if (event->type() == QEvent::Drop)
            Form_OLEDragDrop(url);
        return true;
    }
    case QEvent::DragLeave:
        // The page never saw this drag come in; it is not told that it left.
        return std::exchange(dragTaken_, false);
    default:
        return false;
    }
}

void Main::Form_OLEDragDrop(const QUrl& url)
{
    activateWindow();
    if (!url.isLocalFile()) {
        Label1->setText(IsEngineOwn(url) || url.scheme().isEmpty()
                            ? QStringLiteral("%1 は開けません").arg(ShownAddress(url))
                            : OfferToDesktop(desktop_, url, [line = QPointer<QLabel>(Label1)](const QString& text) {
                                  if (line)
                                      line->setText(text);
                              }));
        return;
    }
    if (!OnThisMachine(url)) {
        Label1->setText(QStringLiteral("%1 はこのコンピューターのファイルではないため、開けません").arg(ShownAddress(url)));
        return;
    }
    const QString path = ListedPathOf(url);
    const std::optional<int> attributes = desktop_.GetAttributes(path);
    if (!attributes) {
        Label1->setText(QStringLiteral("%1 が見つかりません").arg(LegibleText(path)));
        return;
    }
    Drive1->setDrive(path);
    if (*attributes & DesktopServices::kFolder) {
        Brow_FolderLinkClicked(path);
        return;
    }
    if (!OpenPage(path))
        Label1->setText(QStringLiteral("ファイル %1 を開けませんでした").arg(LegibleText(path)));
}
