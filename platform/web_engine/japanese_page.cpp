#include "platform/web_engine/japanese_page.h"

#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/japanese/title_room.h"
#include "platform/web_engine/page_scripts.h"
#include "platform/web_engine/script_boxes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

QWidget* OwnerOf(QWebEnginePage* page)
{
    QWidget* view = QWebEngineView::forPage(page);
    return view ? view->window() : nullptr;
}

// A box with the page's words as they are written, never taken for markup; nothing when the page
// may not have one.
std::optional<QMessageBox::StandardButton> Ask(QWebEnginePage* page, ScriptBoxes& boxes, const QString& text,
                                               QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, DesktopServices::ApplicationTitle(), text, buttons, OwnerOf(page));
    box.setTextFormat(Qt::PlainText);
    platform::MakeRoomForTitle(box);
    const std::optional<int> answer = boxes.Answer(box, OwnerOf(page));
    if (!answer)
        return std::nullopt;
    return QMessageBox::StandardButton(*answer);
}

}  // namespace

JapanesePage::JapanesePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), boxes_(new ScriptBoxes(this))
{
    // Said before anything of the document's own can run, and by the same way its boxes are
    // asked for, so that it comes before them.
    secret_ = ScriptSecret();
    AddPageScript(this, QStringLiteral("sorvane-document-begins"), QWebEngineScript::ApplicationWorld, false,
                  QStringLiteral("console.log('%1')").arg(secret_));
}

// A box refused goes as the user's quickest answer would: passed, not confirmed, nothing typed.
void JapanesePage::javaScriptAlert(const QUrl&, const QString& msg) { Ask(this, *boxes_, msg, QMessageBox::Ok); }

bool JapanesePage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    return Ask(this, *boxes_, msg, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool JapanesePage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue, QString* result)
{
    QInputDialog box(OwnerOf(this));
    box.setWindowTitle(DesktopServices::ApplicationTitle());
    box.setLabelText(msg);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(defaultValue);
    const bool ok = boxes_->Answer(box, OwnerOf(this)) == QDialog::Accepted;
    if (ok && result)
        *result = box.textValue();
    return ok;
}

// The engine's own page for a load that failed speaks to the console too, of its own workings
// ("non-JS module files deprecated"): nothing for the terminal. Pages' own words still go there.
void JapanesePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID)
{
    // No page knows the secret, which lives only in the program's world.
    if (message == secret_) {
        boxes_->DocumentBegins();
        return;
    }
    if (sourceID.startsWith(QLatin1String("chrome-error:")) || (tap_ && tap_(message, sourceID)))
        return;
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

QAction* ShowKey(QAction* entry, const QKeySequence& key)
{
    entry->setShortcut(key);
    entry->setShortcutVisibleInContextMenu(true);
    return entry;
}

void UseJapaneseMenu(QWebEngineView* view, const std::function<void(QMenu*)>& more)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view, more](const QPoint& at) {
        QWebEnginePage* page = view->page();
        const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
        auto* menu = new QMenu(view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const auto add = [menu, page](const QString& text, QWebEnginePage::WebAction action, bool enabled,
                                      const QKeySequence& key = {}) {
            QAction* item = menu->addAction(text, page, [page, action] { page->triggerAction(action); });
            item->setEnabled(enabled);
            if (!key.isEmpty())
                ShowKey(item, key);
        };
        const bool onLink = request && request->linkUrl().isValid();
        if (onLink) {
            add(QStringLiteral("リンクを開く"), QWebEnginePage::OpenLinkInThisWindow, true);
            // A local page's link as the file it names, not as the view's own address for it.
            QUrl link = request->linkUrl();
            if (OnThisMachine(link)) {
                QUrl file = FileUrlOfPath(LocalPathOf(link));
                if (link.hasFragment())
                    file.setFragment(link.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
                link = file;
            }
            menu->addAction(QStringLiteral("リンクのアドレスをコピー"), menu,
                            [text = link.toString()] { QGuiApplication::clipboard()->setText(text); });
            menu->addSeparator();
        }
        add(QStringLiteral("戻る"), QWebEnginePage::Back, view->history()->canGoBack(), Qt::ALT | Qt::Key_Left);
        add(QStringLiteral("進む"), QWebEnginePage::Forward, view->history()->canGoForward(), Qt::ALT | Qt::Key_Right);
        add(QStringLiteral("再読み込み"), QWebEnginePage::Reload, !view->url().isEmpty(), Qt::Key_F5);
        menu->addSeparator();
        // What was selected where the menu was asked for; the view's own idea of a selection
        // lags behind the page's.
        add(QStringLiteral("コピー"), QWebEnginePage::Copy, request && !request->selectedText().isEmpty(),
            QKeySequence::Copy);
        add(QStringLiteral("すべて選択"), QWebEnginePage::SelectAll, true, QKeySequence::SelectAll);
        if (more)
            more(menu);
        menu->popup(view->mapToGlobal(at));
    });
}
