// The page's source, printing it and its PDF, on the real window with the real engine under a
// real X server.

#include "fixture_files.h"
#include "pdf_text.h"
#include "source_window/source_window.h"
#include "real_window.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

namespace {

// The page titled title is shown, and done with.
bool ShowsTitle(RealWindow& real, const QString& title)
{
    return QTest::qWaitFor([&] { return real.brow.Engine()->title() == title && real.window.Label1->text() == u"完了"; },
                           30000);
}

// The page has the focus, as after a click in it.
QWidget* FocusPage(RealWindow& real)
{
    QWidget* page = real.brow.Engine()->focusProxy();
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
    return QTest::qWaitFor([page] { return QApplication::focusWidget() == page; }) ? page : nullptr;
}

// The entry of the view's menu, opened over the page.
QAction* MenuEntry(RealWindow& real, const QString& text)
{
    QTest::mouseClick(real.brow.Engine()->focusProxy(), Qt::RightButton, {}, QPoint(300, 200));
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000))
        return nullptr;
    for (QAction* action : qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

}  // namespace

class TestPageOutputView : public QObject {
    Q_OBJECT

private slots:
    void sourceInThePagesEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("declared");
        QTest::newRow("Shift_JIS, no charset") << "Shift_JIS" << false;
        QTest::newRow("EUC-JP, no charset") << "EUC-JP" << false;
        QTest::newRow("UTF-8, declared") << "UTF-8" << true;
    }

    // Ctrl+U in the page shows the page's own file as its author wrote it, in the encoding the
    // view read it in, however the encoding came to be known.
    void sourceInThePagesEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, declared);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source =
            QString::fromUtf8("<html><head>%1<title>予定</title></head>\n<body><p>表示、ソフト、能力、予定表のメモです。</p>\n"
                              "<p>日本語の文章がいくつか続きます。会議は来週の月曜日です。</p></body></html>\n")
                .arg(declared ? QStringLiteral("<meta charset=\"%1\">").arg(encoding) : QString());
        const QString page = dir.filePath(QStringLiteral("memo.htm"));
        QVERIFY(WriteFile(page, Encoded(encoding.toLatin1().constData(), source)));
        RealWindow real(dir.path(), page);
        QVERIFY(real.ShowActive());
        QVERIFY(ShowsTitle(real, QString::fromUtf8("予定")));
        QWidget* focused = FocusPage(real);
        QVERIFY(focused);

        QTest::keyClick(focused, Qt::Key_U, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(real.window.findChildren<SourceWindow*>().size(), 1, 20000);
        SourceWindow* window = real.window.findChildren<SourceWindow*>().first();
        QCOMPARE(window->text->toPlainText(), source);
        QCOMPARE(window->windowTitle(), QString::fromUtf8("memo.htm のソース（%1）").arg(encoding));
        QVERIFY(real.desktop.messages.empty());
        window->close();
    }

    // "PDF として保存…" in the view's menu writes the page where the save dialog says, its
    // Japanese text kept as text that a PDF reader finds.
    void pdfOfAJapanesePage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QString::fromUtf8("議事録.htm"));
        QVERIFY(WriteFile(page, Encoded("Shift_JIS", QString::fromUtf8("<html><head><title>議事録</title></head><body>"
                                                             "<h1>第三回 編集会議</h1><p>表示と予定表の能力について。</p>"
                                                             "</body></html>"))));
        RealWindow real(dir.path(), page);
        QVERIFY(real.ShowActive());
        QVERIFY(ShowsTitle(real, QString::fromUtf8("議事録")));
        const QString target = dir.filePath(QStringLiteral("out/minutes.pdf"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        real.desktop.fileDialogAnswers = {{1, target, 0}};

        QAction* entry = MenuEntry(real, QString::fromUtf8("PDF として保存…"));
        QVERIFY(entry);
        entry->trigger();
        QApplication::activePopupWidget()->close();
        QCOMPARE(real.desktop.fileDialogs.front().second.lpstrFile.section(QChar(0), 0, 0), QString::fromUtf8("議事録.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("ページを PDF として %1 に保存しました").arg(target),
                                  30000);
        const QString text = TextOfPdf(target);
        QVERIFY2(text.contains(QString::fromUtf8("第三回 編集会議")) && text.contains(QString::fromUtf8("表示と予定表の能力について。")),
                 qPrintable(text));
        QVERIFY(real.desktop.messages.empty());
    }

    // Ctrl+P in the page goes through the print dialog to the printer chosen there, here a file.
    void printThroughTheDialog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("notes.htm"));
        QVERIFY(WriteFile(page, QString::fromUtf8("<meta charset=utf-8><title>notes</title><p>印刷するページ</p>").toUtf8()));
        RealWindow real(dir.path(), page);
        QVERIFY(real.ShowActive());
        QVERIFY(ShowsTitle(real, QStringLiteral("notes")));
        real.desktop.printTo = dir.filePath(QStringLiteral("printed.pdf"));
        QWidget* focused = FocusPage(real);
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(real.desktop.printDialogs, QStringList{QStringLiteral("notes")});
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("印刷しました"), 30000);
        QFile printed(real.desktop.printTo);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(5) == "%PDF-");
    }
};

QTEST_MAIN(TestPageOutputView)
#include "tst_page_output_view.moc"
