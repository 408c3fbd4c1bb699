// What the user does with the whole page: reads its source, prints it, makes a PDF of it, and
// has it shown anew when its files change; the menu's entries for them.

#include "platform/web_engine/web_browser_view.h"

#include "platform/web_engine/japanese_page.h"
#include "platform/web_engine/live_reload.h"
#include "platform/browser/local_address.h"
#include "platform/web_engine/page_encoding.h"
#include "platform/web_engine/page_print.h"

#include <QMenu>
#include <QWebEngineScript>
#include <QWebEngineView>

void WebBrowserView::ReadSource(const std::function<void(const PageSource&)>& done)
{
    const QUrl url = view_->url();
    if (!OnThisMachine(url)) {
        BrowserView::ReadSource(done);
        return;
    }
    // The source comes from the file on the disk, never from the engine, in the encoding the
    // engine settled on for the page: declared, or guessed as it guessed it.
    view_->page()->runJavaScript(QStringLiteral("document.characterSet"), QWebEngineScript::ApplicationWorld,
                                 [url, done](const QVariant& encoding) {
                                     done(SourceOfFile(LocalPathOf(url), encoding.toString()));
                                 });
}

bool WebBrowserView::Print(QPrinter* printer, const std::function<void(bool)>& done)
{
    return print_->Print(printer, done);
}

bool WebBrowserView::MakePdf(const std::function<void(const QByteArray&)>& done) { return print_->MakePdf(done); }

void WebBrowserView::AddPageEntries(QMenu* menu)
{
    const bool shown = !view_->url().isEmpty();
    menu->addSeparator();
    ShowKey(menu->addAction(QStringLiteral("ソースを表示"), this, &BrowserView::SourceChosen), Qt::CTRL | Qt::Key_U)
        ->setEnabled(shown);
    ShowKey(menu->addAction(QStringLiteral("印刷…"), this, &BrowserView::PrintChosen), Qt::CTRL | Qt::Key_P)->setEnabled(shown);
    menu->addAction(QStringLiteral("PDF として保存…"), this, &BrowserView::PdfChosen)->setEnabled(shown);
    menu->addSeparator();
    encoding_->AddMenu(menu);
    QAction* live = menu->addAction(QStringLiteral("自動で再読み込み"));
    live->setCheckable(true);
    live->setChecked(liveReload_->Enabled());
    connect(live, &QAction::toggled, liveReload_, &LiveReload::setEnabled);
    menu->addSeparator();
    ShowKey(menu->addAction(QStringLiteral("サイトをチェック…"), this, &BrowserView::SiteCheckChosen), Qt::Key_F7);
    ShowKey(menu->addAction(QStringLiteral("フォルダ内を検索…"), this, &BrowserView::FolderSearchChosen),
            Qt::CTRL | Qt::SHIFT | Qt::Key_F);
}
