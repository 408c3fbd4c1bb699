#include "platform/web_engine/user_acts.h"

#include "platform/browser/local_address.h"
#include "platform/web_engine/page_scripts.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>

namespace {

// Runs in the program's world of every frame. A link counts when the press and the click fell on
// it with the same address (a page that changes the address under the pointer, or in its own
// click handler before the link is followed, gets nothing); a form when it is sent from a field
// or button of its own that the user's key or click reached a moment before. Each click or Enter
// on anything else says so, and so takes back what came before.
const char kNoteActs[] = R"(
(() => {
  const say = (kind, url, download) =>
    console.log('@SECRET@ ' + kind + ' ' + (download ? 'download ' : 'plain ') + (url || ''));
  const linkOf = target => target && target.closest ? target.closest('a[href], area[href]') : null;
  let pressed = null;
  let last = null;
  const note = (link) => { pressed = link ? [link, link.href] : null; };
  addEventListener('pointerdown', e => { if (e.isTrusted) note(linkOf(e.target)); }, true);
  addEventListener('keydown', e => {
    if (!e.isTrusted) return;
    last = [e.target, performance.now()];
    if (e.key === 'Enter' || e.key === ' ') note(linkOf(e.target));
  }, true);
  const clicked = e => {
    if (!e.isTrusted) return;
    last = [e.target, performance.now()];
    const link = linkOf(e.target);
    if (!link || !pressed || pressed[0] !== link || pressed[1] !== link.href) { say('none'); return; }
    say('link', link.href, link.hasAttribute('download'));
  };
  addEventListener('click', clicked, true);
  addEventListener('auxclick', clicked, true);
  addEventListener('submit', e => {
    const form = e.target;
    const by = last && performance.now() - last[1] < 1000 ? last[0] : null;
    if (!e.isTrusted || !by || !(form.contains(by) || by.form === form)) { say('none'); return; }
    const submitter = e.submitter;
    say('form', submitter && submitter.hasAttribute('formaction') ? submitter.formAction : form.action, false);
  }, true);
})();
)";

// A local file by its path, whichever of its addresses names it; anything else by its address.
bool Same(const QUrl& a, const QUrl& b, bool form)
{
    const QUrl::FormattingOptions drop = form ? QUrl::RemoveQuery | QUrl::RemoveFragment : QUrl::RemoveFragment;
    if (OnThisMachine(a) && OnThisMachine(b))
        return LocalPathOf(a) == LocalPathOf(b) && (form || a.query() == b.query());
    return a.adjusted(drop) == b.adjusted(drop);
}

}  // namespace

UserActs::UserActs(QWebEnginePage* page) : QObject(page)
{
    secret_ = QString::number(QRandomGenerator::system()->generate64(), 36) +
              QString::number(QRandomGenerator::system()->generate64(), 36);
    AddPageScript(page, QStringLiteral("sorvane-note-acts"), QWebEngineScript::ApplicationWorld, true,
                  QString::fromUtf8(kNoteActs).replace(QLatin1String("@SECRET@"), secret_));
}

bool UserActs::Heard(const QString& message)
{
    // No page knows the secret, which lives only in the program's world.
    if (!message.startsWith(secret_ + u' '))
        return false;
    const QStringList words = message.mid(secret_.size() + 1).split(u' ');
    const QString kind = words.value(0);
    if (kind == u"none") {
        acts_.clear();
        return true;
    }
    Act act;
    act.url = QUrl(words.mid(2).join(u' '));
    act.form = kind == u"form";
    act.download = words.value(1) == u"download";
    act.when.start();
    if (act.url.isValid())
        acts_ = {act};
    Settle();
    return true;
}

std::optional<UserActs::Act> UserActs::Take(const QUrl& url)
{
    for (auto it = acts_.begin(); it != acts_.end(); ++it) {
        if (it->when.elapsed() < kMomentMs && Same(it->url, url, it->form)) {
            Act act = *it;
            acts_.erase(it);
            return act;
        }
    }
    return std::nullopt;
}

void UserActs::WhenKnown(const QUrl& url, const std::function<void(bool, bool)>& decide)
{
    Waiting waiting{url, decide, {}};
    waiting.since.start();
    waiting_.push_back(std::move(waiting));
    Settle();
}

void UserActs::Settle()
{
    std::vector<Waiting> waiting = std::exchange(waiting_, {});
    for (Waiting& one : waiting) {
        if (const std::optional<Act> act = Take(one.url))
            one.decide(true, act->download);
        else if (one.since.elapsed() >= kWaitMs)
            one.decide(false, false);
        else
            waiting_.push_back(std::move(one));
    }
    if (!waiting_.empty()) {
        const qint64 left = kWaitMs - waiting_.front().since.elapsed();
        QTimer::singleShot(std::max<qint64>(left, 1), Qt::PreciseTimer, this, &UserActs::Settle);
    }
}
