// The reader's choice of a page's encoding in the view's menu, on the real view: it beats what
// the page says and what the view guesses, holds for that page, and whatever reads the page
// follows it.

#include "fixture_files.h"
#include "pdf_text.h"
#include "platform/web_engine/page_encoding.h"
#include "real_window.h"
#include "temporary_folder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <memory>

namespace {

// The window on the real view, showing the file at path, its status line settled.
std::unique_ptr<RealWindow> Shown(const QString& path)
{
    auto real = std::make_unique<RealWindow>(path.section(u'/', 0, -2), path);
    if (!real->ShowActive())
        return nullptr;
    if (!QTest::qWaitFor([&] { return real->window.Label1->text() == u"完了"; }, 30000))
        return nullptr;
    return real;
}

// The 「文字コード」 submenu of the view's menu, open; nothing when it is not there.
QMenu* EncodingMenu(RealWindow& real)
{
    QTest::mouseClick(real.brow.Engine()->focusProxy(), Qt::RightButton, {}, QPoint(400, 300));
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000))
        return nullptr;
    for (QAction* entry : qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions()) {
        if (entry->text() == u"文字コード")
            return entry->menu();
    }
    return nullptr;
}

// The submenu's entries, the checked one marked with "*".
QStringList Entries(QMenu* menu)
{
    QStringList entries;
    for (const QAction* entry : menu->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text() + (entry->isChecked() ? QStringLiteral("*") : QString()));
    return entries;
}

// Chooses the entry whose text starts with text, as the user does, and closes the menu.
bool Choose(RealWindow& real, const QString& text)
{
    QMenu* menu = EncodingMenu(real);
    QAction* found = nullptr;
    for (QAction* entry : menu ? menu->actions() : QList<QAction*>()) {
        if (!found && !entry->isSeparator() && entry->text().startsWith(text))
            found = entry;
    }
    if (found)
        found->trigger();
    else
        qWarning() << "entries" << (menu ? Entries(menu) : QStringList());
    if (QWidget* open = QApplication::activePopupWidget())
        open->close();
    return found != nullptr;
}

QString Evaluate(RealWindow& real, const QString& script)
{
    QString result;
    bool done = false;
    real.brow.Engine()->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("(no answer)");
    return result;
}

PageSource SourceOf(RealWindow& real)
{
    PageSource source;
    bool done = false;
    real.brow.ReadSource([&](const PageSource& read) {
        source = read;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        source.failure = QStringLiteral("(no answer)");
    return source;
}

const QString kTitle = QString::fromUtf8("会議の議事録");

// What an editor that kept the declaration but not the encoding leaves: Shift_JIS said, EUC-JP
// written.
QByteArray MisdeclaredPage(const QString& title, const QString& body)
{
    return Encoded("EUC-JP", QStringLiteral("<html><head><meta charset=\"Shift_JIS\"><title>%1</title></head>"
                                            "<body><p>%2</p><iframe src=\"frame.htm\"></iframe></body></html>")
                                 .arg(title, body));
}

}  // namespace

class TestPageEncoding : public QObject {
    Q_OBJECT

private slots:
    // A page that declares Shift_JIS over EUC-JP bytes, and its frame that does the same: read
    // right once EUC-JP is chosen, in the view, its frame, find, the source and the PDF, and so
    // through 更新, a live reload and the history, until 自動判定 is chosen again.
    void choiceHoldsForThePage()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("minutes.htm"));
        QVERIFY(WriteFile(page, MisdeclaredPage(kTitle, QString::fromUtf8("本文は日本語で書かれています。"))));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("frame.htm")),
                          Encoded("EUC-JP", QString::fromUtf8("<meta charset=\"Shift_JIS\"><p>枠の中の文章です。</p>"))));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("other.htm")), "<title>other</title>"));
        const auto real = Shown(page);
        QVERIFY(real);
        PageEncoding* encoding = real->brow.Encoding();
        QTRY_COMPARE_WITH_TIMEOUT(encoding->Settled(), QStringLiteral("Shift_JIS"), 20000);
        QVERIFY(real->window.windowTitle() != real->Caption(kTitle));
        QMenu* menu = EncodingMenu(*real);
        QVERIFY(menu);
        QCOMPARE(Entries(menu), (QStringList{"自動判定（Shift_JIS）*", "-", "UTF-8", "Shift_JIS", "EUC-JP", "ISO-2022-JP",
                                            "UTF-16LE", "UTF-16BE", "-", "windows-1252", "GB18030", "Big5", "EUC-KR"}));
        QApplication::activePopupWidget()->close();

        QVERIFY(Choose(*real, QStringLiteral("EUC-JP")));
        QTRY_COMPARE_WITH_TIMEOUT(real->window.windowTitle(), real->Caption(kTitle), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(encoding->Settled(), QStringLiteral("EUC-JP"), 20000);
        menu = EncodingMenu(*real);
        QVERIFY(menu);
        QCOMPARE(Entries(menu).mid(0, 5), (QStringList{"自動判定", "-", "UTF-8", "Shift_JIS", "EUC-JP*"}));
        QApplication::activePopupWidget()->close();
        // What reads the page reads it so: its frame, find, the source; the file stays the same.
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(*real, QStringLiteral("frames[0].document.body.innerText")),
                                  QString::fromUtf8("枠の中の文章です。"), 20000);
        QSignalSpy found(&real->brow, &BrowserView::FindResult);
        real->brow.FindText(QString::fromUtf8("日本語で書かれて"), false);
        QVERIFY(found.wait(20000));
        QCOMPARE(found.takeFirst().first().toBool(), true);
        const PageSource source = SourceOf(*real);
        QCOMPARE(source.encoding, QStringLiteral("EUC-JP"));
        QVERIFY2(source.text.contains(QStringLiteral("<title>%1</title>").arg(kTitle)), qPrintable(source.text));
        QByteArray pdf;
        QVERIFY(real->brow.MakePdf([&](const QByteArray& made) { pdf = made; }));
        QTRY_VERIFY_WITH_TIMEOUT(!pdf.isEmpty(), 30000);
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("minutes.pdf")), pdf));
        const QString printed = TextOfPdf(dir.filePath(QStringLiteral("minutes.pdf")));
        QVERIFY2(printed.contains(QString::fromUtf8("本文は日本語で書かれています。")), qPrintable(printed));
        QCOMPARE(real->brow.LocationURL(), QStringLiteral("file:///") + page);

        QSignalSpy done(&real->brow, &BrowserView::DocumentComplete);
        real->window.cmdBrowse_Click(2);  // 更新
        QVERIFY(done.wait(30000));
        QCOMPARE(real->window.windowTitle(), real->Caption(kTitle));

        const QString saved = QString::fromUtf8("会議の議事録（改）");
        QVERIFY(WriteFile(page, MisdeclaredPage(saved, QString::fromUtf8("書き直しました。"))));
        QTRY_COMPARE_WITH_TIMEOUT(real->window.windowTitle(), real->Caption(saved), 30000);

        QVERIFY(real->brow.Navigate(QStringLiteral("file:///") + dir.filePath(QStringLiteral("other.htm"))));
        QTRY_COMPARE_WITH_TIMEOUT(real->window.windowTitle(), real->Caption(QStringLiteral("other")), 30000);
        real->window.cmdBrowse_Click(0);  // back
        QTRY_COMPARE_WITH_TIMEOUT(real->window.windowTitle(), real->Caption(saved), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(encoding->Settled(), QStringLiteral("EUC-JP"), 30000);

        QVERIFY(Choose(*real, QStringLiteral("自動判定")));
        QTRY_COMPARE_WITH_TIMEOUT(encoding->Settled(), QStringLiteral("Shift_JIS"), 30000);
        QVERIFY(real->window.windowTitle() != real->Caption(saved));
        QCOMPARE(SourceOf(*real).encoding, QStringLiteral("Shift_JIS"));
    }

    void choiceBeatsWhatTheFileSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");  // the file's whole text, read as chosen
        QTest::addColumn<QString>("shown");

        // Half-width katakana whose bytes read as well as EUC-JP kanji, and are guessed so.
        const QString kana = QString::fromUtf8("ﾒﾓ･ﾃｽﾄ");
        QTest::newRow("half-width katakana note") << "kana.txt" << Encoded("Shift_JIS", kana) << "Shift_JIS" << kana << kana;
        const QString latin = QString::fromUtf8("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                                                "<p>お問い合わせはこちらへ</p>");
        QTest::newRow("page declaring ISO-8859-1 over Shift_JIS")
            << "latin.htm" << Encoded("Shift_JIS", latin) << "Shift_JIS" << latin << QString::fromUtf8("お問い合わせはこちらへ");
        // The mark says UTF-8, the bytes and the reader say otherwise: the mark is not read as text.
        const QString marked = QString::fromUtf8("お知らせ：明日は休みです。");
        QTest::newRow("UTF-8 byte order mark over Shift_JIS")
            << "marked.txt" << QByteArray("\xEF\xBB\xBF") + Encoded("Shift_JIS", marked) << "Shift_JIS" << marked << marked;
        const QString korean = QString::fromUtf8("<meta charset=\"utf-8\"><p>안녕하세요</p>");
        QTest::newRow("page from elsewhere declaring UTF-8 over EUC-KR")
            << "korean.htm" << Encoded("EUC-KR", korean) << "EUC-KR" << korean << QString::fromUtf8("안녕하세요");
    }

    // Read wrong as the file stands, right as the reader chose, in the view and in its source.
    void choiceBeatsWhatTheFileSays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(name), bytes));
        const auto real = Shown(dir.filePath(name));
        QVERIFY(real);
        const QString body = QStringLiteral("document.body.innerText");
        QTRY_VERIFY_WITH_TIMEOUT(!real->brow.Encoding()->Settled().isEmpty(), 20000);
        QVERIFY2(!Evaluate(*real, body).contains(shown), qPrintable(real->brow.Encoding()->Settled()));

        QVERIFY(Choose(*real, chosen));
        QTRY_COMPARE_WITH_TIMEOUT(real->brow.Encoding()->Settled(), chosen, 30000);
        QCOMPARE(Evaluate(*real, body).trimmed(), shown);
        const PageSource source = SourceOf(*real);
        QCOMPARE(source.encoding, chosen);
        QCOMPARE(source.text, text);
    }
};

QTEST_MAIN(TestPageEncoding)
#include "tst_page_encoding.moc"
