#include "platform/web_engine/user_acts.h"

#include "platform/browser/local_address.h"
#include "platform/web_engine/page_scripts.h"

#include <QTimer>
#include <QWebEnginePage>

namespace {

// Runs in the program's world of every frame. A link counts when the press and the click fell on
// it with the same address (a page that changes the address under the pointer, or in its own
// click handler before the link is followed, gets nothing). A form counts only when sent by the
// user's click or key on its own submit control, or by Enter in one of its fields, and only to the
// address it pointed at in that moment: the one noted then must be the one it is sent to, so a
// script that readdresses it in between, or sends it on any other click or key, gets nothing.
// Each click or key on anything else takes back what came before. The form's own properties are
// read through the prototype, since fields named "action" or "elements" stand in for them.
const char kNoteActs[] = R"(
(() => {
  // The frame a link or form names to show what it leads to ("-" for none), as the engine reads it.
  const baseTarget = () => { const base = document.querySelector('base[target]'); return base ? base.target : ''; };
  const say = (kind, url, download, target) =>
    console.log('@SECRET@ ' + kind + ' ' + (download ? 'download ' : 'plain ') +
                (target ? encodeURIComponent(target) : '-') + ' ' + (url || ''));
  const getter = name => Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, name).get;
  const actionOf = getter('action');
  const elementsOf = getter('elements');
  const linkOf = target => target && target.closest ? target.closest('a[href], area[href]') : null;
  const isSubmit = el => !!el && !!el.form && (el.localName === 'button' ? el.type === 'submit'
      : el.localName === 'input' && (el.type === 'submit' || el.type === 'image'));
  const submitOf = target => {
    const control = target && target.closest ? target.closest('button, input') : null;
    return isSubmit(control) ? control : null;
  };
  const sentTo = (form, submitter) =>
    submitter && submitter.hasAttribute('formaction') ? submitter.formAction : actionOf.call(form);
  const addressOf = el => isSubmit(el) ? sentTo(el.form, el) : el.href;
  // Fields whose Enter sends their form.
  const fields = ['text', 'search', 'url', 'tel', 'email', 'password', 'number', 'date', 'datetime-local',
                  'month', 'week', 'time'];
  let pressed = null;
  let armed = null;
  const press = el => { pressed = el ? [el, addressOf(el)] : null; };
  const arm = (form, address) => { armed = [form, address, performance.now()]; };
  const formTarget = (form, submitter) => (submitter && submitter.getAttribute('formtarget')) ||
      form.getAttribute('target') || baseTarget();
  addEventListener('pointerdown', e => {
    if (!e.isTrusted) return;
    armed = null;
    press(linkOf(e.target) || submitOf(e.target));
  }, true);
  addEventListener('keydown', e => {
    if (!e.isTrusted) return;
    armed = null;
    if (e.key !== 'Enter' && e.key !== ' ') return;
    const target = e.target;
    press(linkOf(target) || submitOf(target));
    // An Enter that ends a conversion sends nothing.
    if (e.key !== 'Enter' || e.isComposing || !target || target.localName !== 'input' || !target.form ||
        !fields.includes(target.type)) return;
    // The engine sends the form by a click on its default button, when it has one.
    const form = target.form;
    const button = Array.from(elementsOf.call(form)).find(isSubmit);
    press(button);
    arm(form, sentTo(form, button));
  }, true);
  const clicked = e => {
    if (!e.isTrusted) return;
    if (e.type === 'click') {
      const control = submitOf(e.target);
      if (control && pressed && pressed[0] === control && pressed[1] === addressOf(control))
        arm(control.form, pressed[1]);
      else
        armed = null;
    }
    const link = linkOf(e.target);
    if (!link || !pressed || pressed[0] !== link || pressed[1] !== link.href) { say('none'); return; }
    say('link', link.href, link.hasAttribute('download'), link.getAttribute('target') || baseTarget());
  };
  addEventListener('click', clicked, true);
  addEventListener('auxclick', clicked, true);
  addEventListener('submit', e => {
    const form = e.target;
    const act = armed;
    armed = null;
    if (!e.isTrusted || !act || act[0] !== form || performance.now() - act[2] >= 1000 ||
        sentTo(form, e.submitter) !== act[1]) { say('none'); return; }
    say('form', act[1], false, formTarget(form, e.submitter));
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
    secret_ = ScriptSecret();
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
    act.url = QUrl(words.mid(3).join(u' '));
    if (words.value(2) != u"-")
        act.target = QUrl::fromPercentEncoding(words.value(2).toLatin1());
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
    WhenKnownTarget(url, [decide](bool user, bool download, const QString&) { decide(user, download); });
}

void UserActs::WhenKnownTarget(const QUrl& url, const std::function<void(bool, bool, const QString&)>& decide)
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
            one.decide(true, act->download, act->target);
        else if (one.since.elapsed() >= kWaitMs)
            one.decide(false, false, {});
        else
            waiting_.push_back(std::move(one));
    }
    if (!waiting_.empty()) {
        const qint64 left = kWaitMs - waiting_.front().since.elapsed();
        QTimer::singleShot(std::max<qint64>(left, 1), Qt::PreciseTimer, this, &UserActs::Settle);
    }
}
