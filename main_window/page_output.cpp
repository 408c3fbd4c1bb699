// What the user takes from the shown page besides looking at it: its source in a window of its
// own, the page on paper through the desktop's print dialog, and the page as a PDF through the
// save dialog. Ctrl+U, Ctrl+P, and the view's menu.

#include "main_window/main_form.h"

#include "file_chooser/c_common_dlg.h"
#include "source_window/source_window.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <memory>

namespace {

// The page's file name without its extension.
QString BaseName(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(platform::kSeparator) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

// The shown page's file, as the page actions take it; empty when the view shows no local page.
QString Main::ShownFile() const
{
    const QString location = Brow.LocationURL();
    return IsLocalAddress(location) ? PagePathOf(location) : QString();
}

void Main::mnuSource_Click()
{
    QPointer<Main> self(this);
    Brow.ReadSource([self](const PageSource& source) {
        if (!self)
            return;
        if (!source.failure.isEmpty())
            self->desktop_.ShowMessage(source.failure, DesktopServices::kPlain);
        else
            SourceWindow::Show(source, self);
    });
}

void Main::mnuPrint_Click()
{
    const QString page = ShownFile();
    if (page.isEmpty()) {
        desktop_.ShowMessage(QStringLiteral("印刷するページがありません"), DesktopServices::kPlain);
        return;
    }
    // The printer lasts until the engine is done with it, whichever of the two goes first.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(BaseName(page));
    if (!desktop_.PrintDialog(this, *printer))
        return;
    // Said first: the view may be done before it returns.
    Label1->setText(QStringLiteral("印刷しています..."));
    QPointer<Main> self(this);
    if (!Brow.Print(printer.get(), [self, printer](bool printed) {
            if (self)
                self->Label1->setText(printed ? QStringLiteral("印刷しました") : QStringLiteral("印刷できませんでした"));
        }))
        Label1->setText(QStringLiteral("前の印刷か PDF の作成が終わっていないため、印刷できませんでした"));
}

void Main::mnuPdf_Click()
{
    const QString page = ShownFile();
    if (page.isEmpty()) {
        desktop_.ShowMessage(QStringLiteral("PDF にするページがありません"), DesktopServices::kPlain);
        return;
    }
    cCommonDlg chooser(desktop_);
    chooser.setForm(this);
    chooser.setDialogTitle(QStringLiteral("PDF として保存"));
    chooser.setFilter(QStringLiteral("PDF ファイル (*.pdf)|*.pdf|"));
    chooser.setFilterIndex(1);
    chooser.setMaxFileSize(4096);
    chooser.setFileName(BaseName(page) + QStringLiteral(".pdf"));
    chooser.setInitDir(platform::FolderOf(page));
    chooser.setDefaultExt(QStringLiteral("pdf"));
    chooser.setflags(DesktopServices::kOfnOverwritePrompt);
    chooser.setCancelError(true);
    chooser.ShowSave();
    const QString target = chooser.FileName();
    if (chooser.CancelButton() || target.isEmpty())
        return;

    Label1->setText(QStringLiteral("PDF を作っています..."));
    QPointer<Main> self(this);
    const bool started = Brow.MakePdf([self, target](const QByteArray& pdf) {
        if (!self)
            return;
        const QString shown = LegibleText(target);
        if (pdf.isEmpty()) {
            self->Label1->clear();
            self->desktop_.ShowMessage(QStringLiteral("ページを PDF にできませんでした"), DesktopServices::kPlain);
            return;
        }
        // Written whole or not at all: a file of the same name stays as it was when this fails.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            self->Label1->clear();
            self->desktop_.ShowMessage(
                QStringLiteral("PDF を %1 に保存できませんでした。\r\n%2").arg(shown, file.errorString()),
                DesktopServices::kPlain);
            return;
        }
        self->Label1->setText(QStringLiteral("ページを PDF として %1 に保存しました").arg(shown));
    });
    if (!started)
        Label1->setText(QStringLiteral("前の印刷か PDF の作成が終わっていないため、PDF にできませんでした"));
}
