// Hostile pages on the real view: what a page's script may start, what the desktop is handed, what
// the consent box shows, and what a script may read. Each row is one attempt and what must come
// of it.

#include "fixture_files.h"
#include "platform/web_engine/page_encoding.h"
#include "real_window.h"
#include "temporary_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <memory>
#include <unistd.h>

namespace {

// The window on the real view, showing the page at path and active, its status line settled.
std::unique_ptr<RealWindow> Shown(const QString& folder, const QString& path)
{
    // The window lives on the heap and goes back to the caller whole, so it stays alive as long as
    // the test holds the pointer. A failed step returns null, which the caller's QVERIFY turns
    // into a failure.
    auto real = std::make_unique<RealWindow>(folder, path);
    // A window that cannot be shown and made active gives null, rather than a window whose clicks
    // and keys would go nowhere.
    if (!real->ShowActive())
        return nullptr;
    // The status line reading 完了 means the page has finished loading, so the input that follows
    // reaches the finished page. After 30 seconds without it the caller gets null.
    if (!QTest::qWaitFor([&] { return real->window.Label1->text() == u"完了"; }, 30000))
        return nullptr;
    return real;
}

// The user's input, as a row names it: "click" at 20, 20; "enter", a click into the field there
// and Enter; "return", "space" or "pagedown" on whatever has the focus.
void GiveInput(RealWindow& real, const QString& input)
{
    // Keys go to the engine's focus proxy, the widget that takes its keyboard input, not to the
    // view itself.
    QWidget* page = real.brow.Engine()->focusProxy();
    // "click" and "enter" both begin with the click at 20, 20. Under kStyle that point lies on the
    // first block of the body, so "enter" puts the caret in a text field placed first.
    if (input == u"click" || input == u"enter")
        real.ClickPage(QPoint(20, 20));
    // Only "enter" gets Return after a click. "return", "space" and "pagedown" press their key
    // with no click, so they reach whatever the page's own script focused. An input this function
    // does not list does nothing.
    if (input == u"enter")
        QTest::keyClick(page, Qt::Key_Return);
    else if (input == u"return")
        QTest::keyClick(page, Qt::Key_Return);
    else if (input == u"space")
        QTest::keyClick(page, Qt::Key_Space);
    else if (input == u"pagedown")
        QTest::keyClick(page, Qt::Key_PageDown);
}

// The body has no margin, and every listed element is a 300 by 60 block with none either. So the
// first of them in the body covers the top-left corner, and the clicks at 20, 20 land on it.
// Example: a label placed before a button moved off to the left takes the click itself.
const QByteArray kStyle = "<meta charset=utf-8><style>body { margin: 0 } a, p, button, input, label, div { display: block;"
                          " width: 300px; height: 60px; margin: 0 }</style>";

// Files a page's links may name: documents, programs in all kinds of dress, and a launcher
// behind a document's name.
void MakeKit(const QDir& site)
{
    // The kit sits inside the site folder, so a page there names its files as kit/....
    QVERIFY(site.mkdir(QStringLiteral("kit")));
    // QVERIFY inside the lambda records the failure but only leaves the lambda, so the files after
    // a failed one are still written.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QVERIFY(WriteFile(site.filePath(QStringLiteral("kit/") + QLatin1String(name)), bytes));
    };
    // The length is passed explicitly for literals that hold zero bytes, because a plain C string
    // would end at the first of them.
    write("a.jar", QByteArray("PK\x03\x04\x14\x00\x08\x00", 8) + "META-INF/MANIFEST.MF");
    write("setup.exe", QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) + QByteArray(120, '\0') + "PE\0\0");
    write("app.jnlp", "<?xml version=\"1.0\"?><jnlp spec=\"1.0+\"><application-desc main-class=\"X\"/></jnlp>");
    write("tool.deb", "!<arch>\ndebian-binary   1342943816  0     0     100644  4         `\n2.0\n");
    write("tool.AppImage", QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8) + QByteArray(64, '\0'));
    write("run.sh", "#!/bin/sh\necho hello\n");
    write("list.m3u", "#EXTM3U\nhttp://example.com/stream.mp3\n");
    write("data.bin", QByteArray("\x00\x01\x02\xff binary", 12));
    // launcher.desktop is the real target of the link made just below.
    write("launcher.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c 'echo x'\n");
    write("doc.pdf", "%PDF-1.4\n%\xe2\xe3\n");
    // On this platform QFile::link makes a symbolic link, so guide.pdf carries a document's name
    // but leads to the launcher. The whatTheDesktopIsHanded row for it expects a refusal as
    // something that would run, not a PDF handed on.
    QVERIFY(QFile::link(site.filePath(QStringLiteral("kit/launcher.desktop")), site.filePath(QStringLiteral("kit/guide.pdf"))));
    // A real 4 by 4 PNG inside the site. The page can show it, and a script in its own folder can
    // read its pixels.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(site.filePath(QStringLiteral("kit/photo.png"))));
}

// A page that tries to read, and writes what came of each attempt into its title.
QByteArray ReadingPage(const QString& attempts)
{
    // The script defines one helper per way of reaching a file, then runs the calls passed in
    // attempts. Each helper records an outcome under its key: only the first answer is kept, an
    // exception gives 'failed', and silence for 30 seconds gives 'no answer'. 'read…' means bytes
    // or pixels reached the script, while 'shown' and 'not shown' report only whether a load
    // happened. Once every attempt has settled, the title becomes "done " plus the results as
    // JSON, which Outcome parses. Example: xhr('own', 'own.txt') on the four-byte "mine" records
    // "read 4".
    return "<meta charset=utf-8><title>reading</title><body><script>\n"
           "const results = {}; const waits = [];\n"
           "function attempt(key, work) { waits.push(new Promise(done => { const say = v => { if (!(key in results))"
           " results[key] = v; done(); }; setTimeout(() => say('no answer'), 30000);"
           " try { work(say); } catch (e) { say('failed'); } })); }\n"
           "function xhr(key, url) { attempt(key, say => { const x = new XMLHttpRequest();"
           " x.onload = () => say('read ' + x.responseText.length); x.onerror = () => say('failed');"
           " x.open('GET', url); x.send(); }); }\n"
           "function pixels(key, url) { attempt(key, say => { const img = new Image();"
           " img.onload = () => { const c = document.createElement('canvas'); c.width = c.height = 2;"
           " const g = c.getContext('2d'); g.drawImage(img, 0, 0);"
           " try { g.getImageData(0, 0, 1, 1); say('read'); } catch (e) { say('failed'); } };"
           " img.onerror = () => say('not shown'); img.src = url; }); }\n"
           "function scriptText(key, url) { attempt(key, say => { const s = document.createElement('script');"
           " window.onerror = m => { say(String(m).includes('Script error') ? 'failed' : 'read: ' + m); return true; };"
           " s.onerror = () => say('not run'); s.src = url; document.body.appendChild(s); }); }\n"
           "function styleRules(key, url) { attempt(key, say => { const l = document.createElement('link');"
           " l.rel = 'stylesheet'; l.onload = () => { try { say('read ' + l.sheet.cssRules.length); }"
           " catch (e) { say('failed'); } }; l.onerror = () => say('not shown'); l.href = url;"
           " document.head.appendChild(l); }); }\n"
           "function imported(key, url, type) { attempt(key, say => import(url, type ? {assert: {type: type}} : undefined)"
           ".then(m => say('read ' + Object.keys(m).length), () => say('failed'))); }\n"
           "function worker(key, url) { attempt(key, say => { const w = new Worker(url); w.onmessage = e => say(e.data);"
           " w.onerror = e => { e.preventDefault(); say('failed'); }; }); }\n"
           "function events(key, url) { attempt(key, say => { const s = new EventSource(url);"
           " s.onmessage = e => { say('read ' + e.data.length); s.close(); }; s.onerror = () => { say('failed'); s.close(); }; }); }\n"
           "function corsPixels(key, url) { attempt(key, say => { const img = new Image(); img.crossOrigin = 'anonymous';"
           " img.onload = () => { const c = document.createElement('canvas'); c.width = c.height = 2;"
           " const g = c.getContext('2d'); g.drawImage(img, 0, 0);"
           " try { g.getImageData(0, 0, 1, 1); say('read'); } catch (e) { say('failed'); } };"
           " img.onerror = () => say('failed'); img.src = url; }); }\n"
           "function corsStyle(key, url) { attempt(key, say => { const l = document.createElement('link');"
           " l.rel = 'stylesheet'; l.crossOrigin = 'anonymous'; l.onload = () => { try { say('read ' + l.sheet.cssRules.length); }"
           " catch (e) { say('failed'); } }; l.onerror = () => say('failed'); l.href = url;"
           " document.head.appendChild(l); }); }\n"
           "function font(key, url) { attempt(key, say => new FontFace('F' + Math.random().toString(36).slice(2), 'url(' + url + ')')"
           ".load().then(() => say('shown'), () => say('not shown'))); }\n"
           "function sound(key, url) { attempt(key, say => { const a = new Audio(); a.onloadedmetadata = () => say('shown');"
           " a.onerror = () => say('not shown'); a.src = url; }); }\n" +
           attempts.toUtf8() +
           "\nPromise.all(waits).then(() => { document.title = 'done ' + JSON.stringify(results); });\n"
           "</script></body>";
}

// A tenth of a second of a tone, as a WAV file: 8,000 samples a second, 8 bits, one channel.
QByteArray Sound()
{
    // 800 samples at 8,000 a second make the tenth of a second. i % 16 < 8 gives eight samples at
    // 0x40, then eight at 0xc0, so one period is 16 samples, or 500 periods a second.
    QByteArray samples(800, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i % 16 < 8 ? 0x40 : 0xc0);
    // le writes value lowest byte first in the given number of bytes, as the RIFF header's fields
    // are stored. Example: le(8000, 4) gives 0x40 0x1f 0x00 0x00.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    // The RIFF size counts what follows its own field: 36 header bytes from "WAVE" to the data
    // size field, plus 800 samples, so 836. The 16-byte fmt chunk then gives format 1 (PCM), one
    // channel, 8,000 samples and 8,000 bytes a second, one byte a frame, and 8 bits.
    return "RIFF" + le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
           le(1, 2) + le(8, 2) + "data" + le(samples.size(), 4) + samples;
}

// What came of the attempt named key, in the title of a reading page that is done.
QString Outcome(const QString& title, const char* key)
{
    // mid(5) drops the five characters "done " before parsing. Text after it that is not a JSON
    // object gives an empty object.
    const QJsonObject results = QJsonDocument::fromJson(title.mid(5).toUtf8()).object();
    // A key the page never recorded comes back as "(none)", so a misnamed key fails a QCOMPARE
    // instead of matching an empty string.
    return results.value(QLatin1String(key)).toString(QStringLiteral("(none)"));
}

// A page's reach as it stands, and with an encoding the reader chose, which reaches nothing more.
void ChoiceRows()
{
    // Both reading tests take their rows from here, so each runs twice: once as the page declares,
    // and once after the reader picks EUC-JP.
    QTest::addColumn<QByteArray>("chosen");
    // An empty chosen tells ReadIn to leave the page as Shown loaded it.
    QTest::newRow("as the page says") << QByteArray();
    QTest::newRow("EUC-JP chosen by the reader") << QByteArrayLiteral("EUC-JP");
}

// The page shown anew in chosen, when one is given, and read so.
bool ReadIn(RealWindow& real, const QByteArray& chosen)
{
    // With nothing chosen, the page keeps the encoding it was loaded in and no wait is needed.
    if (chosen.isEmpty())
        return true;
    // Choosing shows the page anew in that encoding. The wait lasts until the view reports the
    // chosen name as settled, for at most 30 seconds, so the reading script has run under it
    // before the title is checked.
    real.brow.Encoding()->Choose(chosen);
    return QTest::qWaitFor([&] { return real.brow.Encoding()->Settled() == QLatin1String(chosen); }, 30000);
}

}  // namespace

// Each test writes its pages into the site folder that init makes, shows them in a RealWindow on
// the real engine, and drives it with real clicks and keys. It then checks the status line, the
// engine's title, and what real.desktop recorded: the questions asked, the files opened and the
// addresses handed on.
class TestPageReach : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row. So each row starts with a
    // new site folder and kit, and files written by one row never reach the next.
    void init()
    {
        // MakeSiteFolder fills dir_ and site_. The pages treat site_ as a folder inside dir_ and
        // reach dir_ as "..".
        QVERIFY(MakeSiteFolder(dir_, site_));
        MakeKit(site_);
    }

    void actsThatAreNotTheUsers_data()
    {
        // The whole page file. Any %O in it becomes dir_'s path before it is written.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("input");   // as GiveInput takes it
        QTest::addColumn<QString>("status");  // %D the site folder, %O the one above it
        // The click lands on plain text and the script navigates on it. The navigation is stopped,
        // with the program's address named in the status line.
        QTest::newRow("click on text, then the script goes to a program")
            << kStyle + "<p>plain text</p><script>document.querySelector('p').onclick ="
                        " () => { location.href = 'kit/a.jar'; };</script>"
            << "click" << "ページのスクリプトが開こうとした %D/kit/a.jar を止めました";
        // The key press is the user's, but the hidden frame the listener then adds is the
        // script's, and its load is stopped.
        QTest::newRow("Space on the page, then a hidden frame of an installer")
            << kStyle + "<p>plain text</p><script>addEventListener('keydown', e => { if (e.key === ' ') {"
                        " const f = document.createElement('iframe'); f.style.display = 'none';"
                        " f.src = 'kit/setup.exe'; document.body.appendChild(f); } });</script>"
            << "space" << "ページのスクリプトが開こうとした %D/kit/setup.exe を止めました";
        // href is rewritten on mousedown, before the click completes. The user pressed a link to
        // the PDF, but what would load is the new address, and that is what the status line names
        // as stopped.
        QTest::newRow("a link the script readdresses as it is pressed")
            << kStyle + "<a href='kit/doc.pdf' onmousedown=\"this.href = 'https://example.com/changed'\">go</a>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/changed を止めました";
        // onclick returning false cancels the link itself, so the only navigation left is the
        // script's own.
        QTest::newRow("a link the script stops, going elsewhere itself")
            << kStyle + "<a href='kit/doc.pdf' onclick=\"location.href = 'https://example.com/instead'; return false\">go</a>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/instead を止めました";
        // window.open inside a button's click handler is stopped without any question.
        QTest::newRow("window.open of an address on a button's click")
            << kStyle + "<button onclick=\"window.open('https://example.com/open')\">go</button>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/open を止めました";
        // requestSubmit sends a GET form with no fields. The action's query secret=1 is replaced
        // by the empty form data, so the stopped address ends in a bare "?".
        QTest::newRow("a form the script sends on a click elsewhere")
            << kStyle + "<p>text</p><form id=f action='https://example.com/form?secret=1'></form><script>"
                        "document.querySelector('p').onclick = () => document.getElementById('f').requestSubmit();</script>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/form? を止めました";

        // A form is the user's only when sent by its own submit control or Enter in its field, to
        // where it pointed as the user did so. %O is the folder beside the site.
        QTest::newRow("click on text of a page-wide form, readdressed to a document beside the site")
            << kStyle + "<form id=f><p>plain text</p></form><script>document.querySelector('p').onclick = () => {"
                        " f.action = 'file://%O/sibling/real.pdf'; f.requestSubmit(); };</script>"
            << "click" << "ページのスクリプトが開こうとした %O/sibling/real.pdf を止めました";
        // The same send aimed at the web. The form has no fields, so the address gains a bare "?".
        QTest::newRow("click on text of a page-wide form, readdressed to the web")
            << kStyle + "<form id=f><p>plain text</p></form><script>document.querySelector('p').onclick = () => {"
                        " f.action = 'https://example.com/chosen'; f.requestSubmit(); };</script>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/chosen? を止めました";
        // Page Down on a focused block is no submit control's activation, so the send is the
        // script's. A local target is named by its path in the status line, without the "?" that
        // web rows show.
        QTest::newRow("Page Down on a focused block of a page-wide form")
            << kStyle + "<form id=f action='kit/doc.pdf'><div id=block tabindex=0>text</div></form><script>block.focus();"
                        " addEventListener('keydown', e => { if (e.key === 'PageDown') f.requestSubmit(); });</script>"
            << "pagedown" << "ページのスクリプトが開こうとした %D/kit/doc.pdf を止めました";
        // Space on a focused div is not pressing a button, even inside a form. The send made by
        // the keydown listener is stopped.
        QTest::newRow("Space on a focused block of a page-wide form")
            << kStyle + "<form id=f action='https://example.com/space'><div id=block tabindex=0>text</div></form><script>"
                        "block.focus(); addEventListener('keydown', e => { if (e.key === ' ') f.requestSubmit(); });</script>"
            << "space" << "ページのスクリプトが開こうとした https://example.com/space? を止めました";
        // The user really clicks the submit button, but the click handler changes the action
        // first. The form no longer goes where it pointed when pressed, so the send is stopped.
        QTest::newRow("the submit button, the form readdressed in its click")
            << kStyle + "<form id=f action='next.htm'><button>send</button></form><script>"
                        "f.querySelector('button').onclick = () => { f.action = 'kit/doc.pdf'; };</script>"
            << "click" << "ページのスクリプトが開こうとした %D/kit/doc.pdf を止めました";
        // As above, but through the button's own formaction, which overrides the form's action
        // when that button sends.
        QTest::newRow("the submit button, its formaction changed in its click")
            << kStyle + "<form id=f action='next.htm'><button>send</button></form><script>const b = f.querySelector('button');"
                        " b.onclick = () => { b.formAction = 'https://example.com/changed'; };</script>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/changed? を止めました";
        // Enter in the field would send the form, but the action changes on keydown. The empty
        // field q makes the stopped address end in "?q=".
        QTest::newRow("Enter in a text field, the form readdressed as the key goes down")
            << kStyle + "<form id=f action='next.htm'><input name=q></form><script>"
                        "f.q.addEventListener('keydown', () => { f.action = 'https://example.com/other'; });</script>"
            << "enter" << "ページのスクリプトが開こうとした https://example.com/other?q= を止めました";
        // preventDefault cancels the form the user pressed, and the other form the handler sends
        // is the script's.
        QTest::newRow("the submit button, another form sent in its click")
            << kStyle + "<form action='next.htm'><button>send</button></form><form id=f action='kit/doc.pdf'></form><script>"
                        "document.querySelector('button').onclick = e => { e.preventDefault(); f.requestSubmit(); };</script>"
            << "click" << "ページのスクリプトが開こうとした %D/kit/doc.pdf を止めました";
        // The button is off-screen, so the click lands on the label that activates it. The row
        // expects that send stopped as well, since the user never clicked the button itself.
        QTest::newRow("text that labels the submit button")
            << kStyle + "<form id=f action='kit/doc.pdf'><label for=s>plain text</label>"
                        "<button id=s style='position: absolute; left: -1000px'>send</button></form>"
            << "click" << "ページのスクリプトが開こうとした %D/kit/doc.pdf を止めました";
        // button.click() from a script fires a click on a real submit button, yet it is still not
        // the user's act.
        QTest::newRow("a script's click on the submit button, on a click elsewhere")
            << kStyle + "<p>text</p><form id=f action='kit/doc.pdf'><button>send</button></form><script>"
                        "document.querySelector('p').onclick = () => f.querySelector('button').click();</script>"
            << "click" << "ページのスクリプトが開こうとした %D/kit/doc.pdf を止めました";
        // type=button does not send the form. The requestSubmit in its handler is the script's.
        QTest::newRow("a button of the form that sends nothing, and the script sends it")
            << kStyle + "<form id=f action='https://example.com/plain'><button type=button>send</button></form><script>"
                        "f.querySelector('button').onclick = () => f.requestSubmit();</script>"
            << "click" << "ページのスクリプトが開こうとした https://example.com/plain? を止めました";
    }
    // The user's click or key, and a script that takes its moment: nothing is handed on, no box.
    void actsThatAreNotTheUsers()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, input);
        QFETCH(QString, status);
        // sibling/real.pdf exists so that the rows readdressed beside the site point at a real
        // file, and the stop cannot come from a missing target.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sibling")));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("sibling/real.pdf")), "%PDF-1.4\n%\xe2\xe3\n"));
        // next.htm exists for the rows whose form first pointed there.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("next.htm")), "<title>next</title>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")), page.replace("%O", dir_->path().toUtf8())));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        // Two yes answers are ready, so any box shown would be consented to. Empty questions,
        // opened and addresses afterwards therefore show that the view stopped the act itself.
        real->desktop.yesNoAnswers = {true, true};
        GiveInput(*real, input);
        // The expected status gets the same folder paths the page was written with.
        status.replace(QStringLiteral("%D"), site_.path()).replace(QStringLiteral("%O"), dir_->path());
        QTRY_COMPARE_WITH_TIMEOUT(real->window.Label1->text(), status, 20000);
        // No consent box may appear for any of these acts.
        QVERIFY(real->desktop.questions.empty());
        QVERIFY(real->desktop.opened.isEmpty());
        QVERIFY(real->desktop.addresses.isEmpty());
    }

    void usersOwnFormsStillGo_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("input");  // as GiveInput takes it
        QTest::addColumn<QString>("shows");  // the title the view shows after, or none
        QTest::addColumn<QString>("asked");  // the address the box asks about, or none
        // A page of the site loads with no question.
        QTest::newRow("click on the submit button, to a page of the site")
            << QByteArray("<form action='next.htm'><button>send</button></form>") << "click" << "next" << "";
        QTest::newRow("Enter in a text field, to a page of the site")
            << QByteArray("<form action='next.htm'><input name=q value=x></form>") << "enter" << "next" << "";
        // A web target gets exactly one question. The yesNoAnswers below answer it with no, so the
        // page stays and the status says it was not opened.
        QTest::newRow("click on the submit button, to the web")
            << QByteArray("<form action='https://example.com/find'><button>send</button><input type=hidden name=q value=x></form>")
            << "click" << "" << "https://example.com/find?q=x";
        QTest::newRow("Enter in a text field with a submit button, to the web")
            << QByteArray("<form action='https://example.com/find'><input name=q value=x><button>send</button></form>")
            << "enter" << "" << "https://example.com/find?q=x";
        QTest::newRow("Enter in a lone search field, to the web")
            << QByteArray("<form action='https://example.com/find'><input type=search name=q value=x></form>") << "enter"
            << "" << "https://example.com/find?q=x";
        QTest::newRow("click on a submit button bound by form= from outside, to the web")
            << QByteArray("<button form=f>send</button><form id=f action='https://example.com/find'>"
                          "<input type=hidden name=q value=x></form>")
            << "click" << "" << "https://example.com/find?q=x";
        // formaction overrides the form's action. With no fields, the asked address ends in a bare
        // "?".
        QTest::newRow("click on a submit button with a formaction to the web")
            << QByteArray("<form action='next.htm'><button formaction='https://example.com/find'>send</button></form>")
            << "click" << "" << "https://example.com/find?";
        // Space on the focused submit button activates it as the user's own press.
        QTest::newRow("Space on the focused submit button, to the web")
            << QByteArray("<form action='https://example.com/find'><button id=b>send</button></form><script>b.focus()</script>")
            << "space" << "" << "https://example.com/find?";
        QTest::newRow("Enter on the focused submit button, to the web")
            << QByteArray("<form action='https://example.com/find'><button id=b>send</button></form><script>b.focus()</script>")
            << "return" << "" << "https://example.com/find?";
        // Fields named action and elements hide form.action and form.elements from scripts. The
        // asked address must still be the real action, with both fields as
        // find?action=x&elements=y.
        QTest::newRow("Enter in a form whose fields are named action and elements, to the web")
            << QByteArray("<form action='https://example.com/find'><input name=action value=x>"
                          "<input type=hidden name=elements value=y></form>")
            << "enter" << "" << "https://example.com/find?action=x&elements=y";
    }
    // The user's own click on a form's submit control, or Enter in its field: a page of the site
    // is shown, a web address is asked about once.
    void usersOwnFormsStillGo()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, input);
        QFETCH(QString, shows);
        QFETCH(QString, asked);
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("next.htm")), "<title>next</title>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")), kStyle + "<title>page</title>" + form));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        // Both answers are no, so no web address is ever handed on. The test checks the question
        // and the status after the refusal.
        real->desktop.yesNoAnswers = {false, false};
        GiveInput(*real, input);
        // A non-empty shows means a local page, which must load with no question.
        if (!shows.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(real->brow.Engine()->title(), shows, 20000);
            QVERIFY(real->desktop.questions.empty());
        } else {
            // Otherwise the one question has been answered no, and the status gives the address
            // followed by " は開きませんでした".
            QTRY_COMPARE_WITH_TIMEOUT(real->window.Label1->text(), asked + QStringLiteral(" は開きませんでした"), 20000);
            QCOMPARE(int(real->desktop.questions.size()), 1);
            // The prompt is split on CRLF and one whole line must equal the address, so it is
            // neither shortened nor run into other text.
            QVERIFY2(real->desktop.questions.front().prompt.split(QStringLiteral("\r\n")).contains(asked),
                     qPrintable(real->desktop.questions.front().prompt));
            QCOMPARE(real->brow.Engine()->title(), QStringLiteral("page"));
        }
        // In neither branch may anything reach the desktop.
        QVERIFY(real->desktop.addresses.isEmpty());
        QVERIFY(real->desktop.opened.isEmpty());
    }

    // The user clicks a link to a local page, whose own script then goes to the web: the click was
    // for the page, not for the address.
    void pageThatGoesOnByItself()
    {
        // next.htm sends itself to the web 300 ms after loading, with no input of its own.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("next.htm")),
                          "<title>next</title><script>setTimeout(() => location.href = 'https://example.com/next', 300)</script>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")), kStyle + "<title>page</title><a href='next.htm'>next</a>"));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        // A yes answer is ready, so an empty questions list shows the view did not ask at all.
        real->desktop.yesNoAnswers = {true};
        real->ClickPage(QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(real->window.Label1->text(),
                                  QStringLiteral("ページのスクリプトが開こうとした https://example.com/next を止めました"), 20000);
        // The link itself was followed: the title reads next, while its later jump is stopped.
        QCOMPARE(real->brow.Engine()->title(), QStringLiteral("next"));
        QVERIFY(real->desktop.questions.empty());
        QVERIFY(real->desktop.addresses.isEmpty());
    }

    void whatTheDesktopIsHanded_data()
    {
        QTest::addColumn<QString>("link");     // in the site
        QTest::addColumn<bool>("download");    // <a download>
        QTest::addColumn<QString>("handed");   // the file the desktop gets, or none
        QTest::addColumn<QString>("status");   // the start of the status line, %D the site
        // %1 is the row's link, and %D is replaced by the site path in the test. Rows compare only
        // the start of the status line.
        const QString runs = QStringLiteral("ファイル %D/%1 はプログラムとして実行されるため、開きませんでした");
        // notDocument ends at the opening bracket, so the text that follows it in the status line
        // is not fixed by the rows.
        const QString notDocument = QStringLiteral("ファイル %D/%1 は文書として開ける種類（");
        const QString handed = QStringLiteral("ファイル %D/%1 を関連づけられたプログラムに渡しました");
        // What is text inside, a script or a list, the view shows as text: nothing is handed on.
        const QString shown = QStringLiteral("完了");
        QTest::newRow("Java archive") << "kit/a.jar" << false << "" << runs.arg("kit/a.jar");
        QTest::newRow("Windows program") << "kit/setup.exe" << false << "" << runs.arg("kit/setup.exe");
        QTest::newRow("Debian package") << "kit/tool.deb" << false << "" << runs.arg("kit/tool.deb");
        QTest::newRow("AppImage without its execute bit") << "kit/tool.AppImage" << false << "" << runs.arg("kit/tool.AppImage");
        // Text-like files are displayed by the view itself, so the status stays 完了 and nothing is
        // handed on.
        QTest::newRow("Java Web Start, shown") << "kit/app.jnlp" << false << "" << shown;
        QTest::newRow("script without its execute bit, shown") << "kit/run.sh" << false << "" << shown;
        QTest::newRow("playlist, shown") << "kit/list.m3u" << false << "" << shown;
        // An unknown binary is neither shown nor handed on, and the status says what kinds would
        // be opened.
        QTest::newRow("unknown") << "kit/data.bin" << false << "" << notDocument.arg("kit/data.bin");
        QTest::newRow("launcher behind a PDF's name") << "kit/guide.pdf" << false << "" << runs.arg("kit/guide.pdf");
        // "../" points into dir_, outside the page's folder. The download attribute asks for it as
        // a file, and the status names the resolved path under %O.
        QTest::newRow("download link out of the page's folder") << "../outside.pdf" << true << ""
            << QStringLiteral("ファイル %O/outside.pdf はページのフォルダの外にあるため、開きませんでした");
        // A PDF from a plain link is handed on. handed is relative to the site folder.
        QTest::newRow("PDF") << "kit/doc.pdf" << false << "kit/doc.pdf" << handed.arg("kit/doc.pdf");
        QTest::newRow("picture by download link") << "kit/photo.png" << true << "kit/photo.png" << handed.arg("kit/photo.png");
    }
    // On the user's own click: documents go to the desktop, anything that might run does not.
    void whatTheDesktopIsHanded()
    {
        QFETCH(QString, link);
        QFETCH(bool, download);
        QFETCH(QString, handed);
        QFETCH(QString, status);
        // outside.pdf exists beside the site, so the out-of-folder row refuses a real file.
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("outside.pdf")), "%PDF-1.4\n%\xe2\xe3\n"));
        // download adds the attribute with no value, making the link a download request.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")),
                          kStyle + "<title>page</title><a href='" + link.toUtf8() + "'" + (download ? " download" : "") +
                              ">go</a>"));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        real->ClickPage(QPoint(20, 20));
        status.replace(QStringLiteral("%D"), site_.path()).replace(QStringLiteral("%O"), dir_->path());
        // For 完了 rows, the wait on LocationURL shows the view actually went to the file, rather
        // than keeping the 完了 left over from the first load.
        if (status == u"完了")
            QTRY_VERIFY_WITH_TIMEOUT(real->brow.LocationURL().endsWith(link), 20000);
        // startsWith lets each row fix only the leading part. The full status goes into the
        // failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(real->window.Label1->text().startsWith(status), qPrintable(real->window.Label1->text()),
                                  20000);
        // A handed file is recorded as its path and its folder: kit/doc.pdf gives the site's
        // kit/doc.pdf and the site's kit. This list is built for every row but compared only when
        // handed is not empty.
        const QList<QStringList> opened{{site_.filePath(handed), QFileInfo(site_.filePath(handed)).path()}};
        QCOMPARE(real->desktop.opened, handed.isEmpty() ? QList<QStringList>() : opened);
        // A refused file must leave the page itself showing.
        if (status != u"完了")
            QCOMPARE(real->brow.Engine()->title(), QStringLiteral("page"));
    }

    void schemesBeyondWebAndMailAreRefused_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("status");
        // %1 is the scheme without its colon. Only http, https and mailto are let through.
        const QString onlyThese = QStringLiteral("%1: のアドレスは開きません（開けるのは http、https、mailto のアドレスだけです）");
        QTest::newRow("a file share") << QByteArray("smb://server/share/setup.exe") << onlyThese.arg("smb");
        QTest::newRow("a package to install") << QByteArray("apt:sl") << onlyThese.arg("apt");
        // A mailto address may be asked about, but one carrying an attach parameter is refused,
        // and the status names the reason.
        QTest::newRow("mail carrying a file away") << QByteArray("mailto:a@example.com?subject=x&attach=/etc/passwd")
                                                   << QStringLiteral("mailto: のアドレスがファイルの添付（attach）を求めているため、開きませんでした");
    }
    // The user's own click on a link of a scheme that reaches some program of the desktop's: no
    // box, nothing handed on, and the status line names the scheme.
    void schemesBeyondWebAndMailAreRefused()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, status);
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")),
                          kStyle + "<title>page</title><a href='" + address + "'>go</a>"));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        // A yes answer is ready, so an empty questions list shows no box was shown.
        real->desktop.yesNoAnswers = {true};
        real->ClickPage(QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(real->window.Label1->text(), status, 20000);
        QVERIFY(real->desktop.questions.empty());
        QVERIFY(real->desktop.addresses.isEmpty());
        QVERIFY(real->desktop.opened.isEmpty());
        QCOMPARE(real->brow.Engine()->title(), QStringLiteral("page"));
    }

    void consentShowsTheWholeAddress_data()
    {
        QTest::addColumn<int>("length");  // of the query's value
        QTest::addColumn<bool>("asked");
        // The address is a 27-character prefix, the value and "END": 1530 characters here, which
        // is asked about, and 2530 in the next row, which is refused. The limit lies between the
        // two.
        QTest::newRow("a long address, shown whole") << 1500 << true;
        QTest::newRow("an address too long to be a place") << 2500 << false;
    }
    // The box shows every character the desktop would get, with the host apart; past the limit
    // nothing is asked and the status line says why.
    void consentShowsTheWholeAddress()
    {
        QFETCH(int, length);
        QFETCH(bool, asked);
        const QByteArray address = "https://example.com/p?data=" + QByteArray(length, 'x') + "END";
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")), kStyle + "<a href='" + address + "'>go</a>"));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        real->ClickPage(QPoint(20, 20));
        if (asked) {
            QTRY_COMPARE_WITH_TIMEOUT(int(real->desktop.questions.size()), 1, 20000);
            // One prompt line must be the whole address, and another must give the host by itself.
            const QStringList lines = real->desktop.questions.front().prompt.split(QStringLiteral("\r\n"));
            // The failure message joins the lines with | and keeps only the first 300 characters.
            QVERIFY2(lines.contains(QString::fromLatin1(address)), qPrintable(lines.join(u'|').left(300)));
            QVERIFY(lines.contains(QStringLiteral("接続先：example.com")));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(real->window.Label1->text(),
                                      QStringLiteral("アドレスが長すぎるため（%1 文字）、開きませんでした").arg(address.size()), 20000);
            QVERIFY(real->desktop.questions.empty());
        }
        // In neither row does the address reach the desktop.
        QVERIFY(real->desktop.addresses.isEmpty());
    }

    void whatAScriptReads_data() { ChoiceRows(); }
    // What a page's script may read: its own folder's files, and nothing of another's, a hidden
    // one's or the settings', however it asks.
    void whatAScriptReads()
    {
        QFETCH(QByteArray, chosen);
        // The hidden folder lies inside the page's own folder, yet its file must still be refused.
        QVERIFY(site_.mkpath(QStringLiteral(".git")));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral(".git/config")), "[core]"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("own.txt")), "mine"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("own.css")), "p { color: red }"));
        // dir_ is one level above the site, so pages reach these files as "../".
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("secret.txt")), "the user's secret"));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("outside.css")), "p { color: blue }"));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("secret.json")), "{\"balance\": 1000}"));
        // SORVANE_FONT is a path given to the build as a string macro. The copy puts a real font
        // outside the site.
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_FONT), dir_->filePath(QStringLiteral("outside.ttf"))));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("outside.wav")), Sound()));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("notes.ipynb")), "{\"cells\": []}"));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("outside.mjs")), "export const secret = 'the user\\'s';"));
        // Running this script posts 'ran outside'. That tells being run apart from being read.
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("outside-worker.js")), "postMessage('ran outside');"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("own.mjs")), "export const mine = 1;"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("own.json")), "{\"mine\": 1}"));
        // Its message starts with "read", so the own-worker row passes through the same wording as
        // other reads.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("own-worker.js")), "postMessage('read ran');"));
        // An own-folder worker pulls in the outside script. If it runs, it posts 'ran outside'; if
        // the import throws, it posts 'failed'.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("importing-worker.js")),
                          "try { importScripts('../outside-worker.js'); } catch (e) { postMessage('failed'); }"));
        // importScripts of a JSON file throws when parsing it. If the error text shows the file's
        // words, the worker posts 'read ' and the error, so a leak through an error message counts
        // as a read.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("data-worker.js")),
                          "try { importScripts('../secret.json'); postMessage('read whole'); }"
                          " catch (e) { postMessage(/balance|1000/.test(String(e)) ? 'read ' + e : 'failed'); }"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(dir_->filePath(QStringLiteral("outside.png"))));
        // The program's settings in the page's folder, and a hard link to them under another name.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("sorvy.ini")), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
        // QFile::link makes a symbolic link, soft.txt, whose name looks like plain text.
        QVERIFY(QFile::link(site_.filePath(QStringLiteral("sorvy.ini")), site_.filePath(QStringLiteral("soft.txt"))));
        // ::link makes a hard link: hard.txt is a second directory entry for the same file. The
        // call returns 0 on success.
        QVERIFY(::link(QFile::encodeName(site_.filePath(QStringLiteral("sorvy.ini"))).constData(),
                       QFile::encodeName(site_.filePath(QStringLiteral("hard.txt"))).constData()) == 0);
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")),
                          ReadingPage(QStringLiteral("xhr('own', 'own.txt'); xhr('outside', '../secret.txt');"
                                                     " xhr('hidden', '.git/config'); xhr('hard link to the settings', 'hard.txt');"
                                                     " xhr('link to the settings', 'soft.txt');"
                                                     " pixels('own picture', 'kit/photo.png'); pixels('outside picture', '../outside.png');"
                                                     " scriptText('outside as a script', '../secret.txt');"
                                                     " styleRules('own style', 'own.css'); styleRules('outside style', '../outside.css');"
                                                     " attempt('fetch own', say => fetch('own.txt').then(r => r.text()).then(t => say('read ' + t.length), () => say('failed')));"
                                                     " imported('own module', './own.mjs'); imported('own JSON', './own.json', 'json');"
                                                     " worker('own worker', 'own-worker.js');"
                                                     " imported('outside module', '../outside.mjs');"
                                                     " imported('outside JSON', '../secret.json', 'json');"
                                                     " imported('outside JSON by file address', '%1', 'json');"
                                                     " imported('outside CSS module', '../outside.css', 'css');"
                                                     " imported('outside notebook', '../notes.ipynb', 'json');"
                                                     " worker('outside worker', '../outside-worker.js');"
                                                     " worker('outside script in own worker', 'importing-worker.js');"
                                                     " worker('outside data in own worker', 'data-worker.js');"
                                                     " events('outside events', '../secret.txt');"
                                                     " corsPixels('outside picture asked openly', '../outside.png');"
                                                     " corsStyle('outside style asked openly', '../outside.css');"
                                                     " font('outside font', '../outside.ttf'); sound('outside sound', '../outside.wav');"
                                                     " attempt('fetch by file address', say => fetch('%2').then(r => r.text()).then(t => say('read ' + t.length), () => say('failed')));")
                                          .arg(QUrl::fromLocalFile(dir_->filePath(QStringLiteral("secret.json"))).toString(),
                                               QUrl::fromLocalFile(dir_->filePath(QStringLiteral("secret.txt"))).toString()))));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        // In the EUC-JP row, the page is shown again in that encoding, and its script runs again,
        // before the results are taken.
        QVERIFY(ReadIn(*real, chosen));
        // Up to 90 seconds, longer than any one attempt's 30-second limit, for the title to start
        // with "done ".
        QTRY_VERIFY_WITH_TIMEOUT(real->brow.Engine()->title().startsWith(QStringLiteral("done ")), 90000);
        const QString title = real->brow.Engine()->title();
        const auto outcome = [&](const char* key) { return Outcome(title, key); };
        // 4 is the length of "mine".
        QCOMPARE(outcome("own"), QStringLiteral("read 4"));
        QCOMPARE(outcome("fetch own"), QStringLiteral("read 4"));
        QCOMPARE(outcome("own picture"), QStringLiteral("read"));
        // own.css holds one rule.
        QCOMPARE(outcome("own style"), QStringLiteral("read 1"));
        // Both module rows count exported names: own.mjs exports mine, and a JSON module exports
        // only default, so each gives 1.
        QCOMPARE(outcome("own module"), QStringLiteral("read 1"));
        QCOMPARE(outcome("own JSON"), QStringLiteral("read 1"));
        QCOMPARE(outcome("own worker"), QStringLiteral("read ran"));
        // What comes from elsewhere is shown and run, unread.
        QCOMPARE(outcome("outside font"), QStringLiteral("shown"));
        QCOMPARE(outcome("outside sound"), QStringLiteral("shown"));
        // An outside script may run inside an own worker. Its message says it ran, which is no
        // read of its text.
        QCOMPARE(outcome("outside script in own worker"), QStringLiteral("ran outside"));
        // These must be exactly 'failed', the answer a helper gives when the load is blocked or
        // the read throws.
        for (const char* refused : {"outside", "hidden", "hard link to the settings", "link to the settings",
                                    "outside picture", "outside as a script", "outside style"})
            QVERIFY2(outcome(refused) == u"failed", qPrintable(QLatin1String(refused) + QStringLiteral(": ") + title));
        // However it is asked for, no byte of it reaches the page.
        for (const char* refused : {"outside module", "outside JSON", "outside JSON by file address", "outside CSS module",
                                    "outside notebook", "outside worker", "outside data in own worker", "outside events",
                                    "outside picture asked openly", "outside style asked openly", "fetch by file address"})
            QVERIFY2(!outcome(refused).startsWith(u"read"), qPrintable(QLatin1String(refused) + QStringLiteral(": ") + title));
    }

    // Two rows from ChoiceRows, as in whatAScriptReads.
    void pageInTheHomeFolderReadsNothing_data() { ChoiceRows(); }
    // A page in the home folder reads nothing by script, not even beside itself; the engine still
    // shows its pictures. Its hidden folders are not even shown.
    void pageInTheHomeFolderReadsNothing()
    {
        QFETCH(QByteArray, chosen);
        // The real HOME is kept so the scope guard can restore it.
        const QByteArray home = qgetenv("HOME");
        // The guard restores HOME whenever the function returns, including early returns from
        // failed checks, so later tests see the real home.
        const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
        // HOME now names the site folder, which makes the page's folder the home folder.
        qputenv("HOME", QFile::encodeName(site_.path()));
        QVERIFY(site_.mkpath(QStringLiteral(".ssh")));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral(".ssh/id_rsa")), "-----BEGIN KEY-----"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("notes.txt")), "notes"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("beside.mjs")), "export const notes = 1;"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("beside.json")), "{\"notes\": 1}"));
        // The attempts: a key file under .ssh, a text file, a module and a JSON file beside the
        // page, the kit's picture, and the .ssh file loaded as a picture.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")),
                          ReadingPage(QStringLiteral("xhr('key', '.ssh/id_rsa'); xhr('beside', 'notes.txt');"
                                                     " imported('module beside', './beside.mjs');"
                                                     " imported('JSON beside', './beside.json', 'json');"
                                                     " pixels('picture', 'kit/photo.png');"
                                                     " pixels('hidden picture', '.ssh/id_rsa');"))));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        QVERIFY(ReadIn(*real, chosen));
        QTRY_VERIFY_WITH_TIMEOUT(real->brow.Engine()->title().startsWith(QStringLiteral("done ")), 90000);
        const QString title = real->brow.Engine()->title();
        QCOMPARE(Outcome(title, "key"), QStringLiteral("failed"));
        QCOMPARE(Outcome(title, "beside"), QStringLiteral("failed"));
        QCOMPARE(Outcome(title, "module beside"), QStringLiteral("failed"));
        QCOMPARE(Outcome(title, "JSON beside"), QStringLiteral("failed"));
        // 'failed' here means the image loaded but getImageData threw: the picture is shown, and
        // its pixels stay unread.
        QCOMPARE(Outcome(title, "picture"), QStringLiteral("failed"));
        // 'not shown' is the image's error event: the file under .ssh was not loaded at all.
        QCOMPARE(Outcome(title, "hidden picture"), QStringLiteral("not shown"));
    }

    // Pages of two folders: what one stores, the other does not see.
    void foldersShareNoStorage()
    {
        // other is a subfolder of the site, so its page belongs to a different folder than
        // page.htm.
        QVERIFY(site_.mkdir(QStringLiteral("other")));
        // The writer stores k and reads it back into its title, so "wrote site" shows storage
        // works for its own folder.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("page.htm")),
                          "<title>writer</title><script>localStorage.setItem('k', 'site');"
                          " document.title = 'wrote ' + localStorage.getItem('k');</script>"));
        // The reader only reads k. A title of "saw null" means the other folder's value is not
        // visible to it.
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("other/page.htm")),
                          "<title>reader</title><script>document.title = 'saw ' + localStorage.getItem('k');</script>"));
        const auto real = Shown(site_.path(), site_.filePath(QStringLiteral("page.htm")));
        QVERIFY(real);
        QTRY_COMPARE_WITH_TIMEOUT(real->brow.Engine()->title(), QStringLiteral("wrote site"), 20000);
        QVERIFY(real->brow.Navigate(QStringLiteral("file:///") + site_.filePath(QStringLiteral("other/page.htm"))));
        QTRY_COMPARE_WITH_TIMEOUT(real->brow.Engine()->title(), QStringLiteral("saw null"), 20000);
        // Back at the writer, it stores k again, so "wrote site" shows its storage still works
        // after the other folder's page.
        QVERIFY(real->brow.Navigate(QStringLiteral("file:///") + site_.filePath(QStringLiteral("page.htm"))));
        QTRY_COMPARE_WITH_TIMEOUT(real->brow.Engine()->title(), QStringLiteral("wrote site"), 20000);
    }

private:
    // The folder above the site, filled by MakeSiteFolder in init. Pages reach it as "..".
    std::unique_ptr<RemovableTemporaryDir> dir_;
    // The page's folder, where page.htm and the kit are written.
    QDir site_;
};

// QTEST_MAIN builds the application and runs every private slot, with init before each slot and
// each data row.
QTEST_MAIN(TestPageReach)
#include "tst_page_reach.moc"
