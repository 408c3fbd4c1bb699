// The page's source, printing and PDF, on the real window with a fake browser view and fake
// dialogs: what each key and menu entry asks, what it proposes, what it writes, and what it says.

#include "fixture_files.h"
#include "source_window/find_bar.h"
#include "source_window/source_window.h"
#include "started_window.h"
#include "unprivileged.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window started in a folder with the page name, shown in the view, and active: window
// shortcuts take keys only there.
struct Shown {
    explicit Shown(const QString& name = QStringLiteral("page.htm"), const QByteArray& bytes = "<p>page</p>")
    {
        QVERIFY(WriteFile(dir.filePath(name), bytes));
        env = std::make_unique<Env>(dir.path());
        env->main->resize(800, 600);
        if (!name.isEmpty())
            env->brow.Navigate(QStringLiteral("file:///") + dir.filePath(name));
    }
    bool Activate()
    {
        env->main->activateWindow();
        return QTest::qWaitForWindowActive(env->main.get());
    }
    QList<SourceWindow*> Sources() const { return env->main->findChildren<SourceWindow*>(); }

    QTemporaryDir dir;
    std::unique_ptr<Env> env;
};

}  // namespace

class TestPageOutput : public QObject {
    Q_OBJECT

private slots:
    // With no page shown, each says so in a box, and opens no dialog.
    void nothingShown()
    {
        QTemporaryDir dir;
        Env env(dir.path());
        env.main->mnuSource_Click();
        env.main->mnuPrint_Click();
        env.main->mnuPdf_Click();
        QStringList told;
        for (const RecordedMessage& message : env.desktop.messages)
            told << message.prompt;
        QCOMPARE(told, (QStringList{"ソースを表示できるページがありません", "印刷するページがありません",
                                    "PDF にするページがありません"}));
        QVERIFY(env.desktop.printDialogs.isEmpty());
        QVERIFY(env.desktop.fileDialogs.empty());
        QVERIFY(!env.brow.calls.contains(QStringLiteral("Print")));
        QVERIFY(!env.brow.calls.contains(QStringLiteral("MakePdf")));
    }

    // Ctrl+U shows the source of a Shift_JIS page without a charset in the page's encoding, in a
    // window of its own that Ctrl+F searches; Ctrl+U again raises the same window.
    void sourceWindow()
    {
        const QString text = QString::fromUtf8("<html><body><p>予定表、能力、ソフト。</p><p>次の予定表</p></body></html>");
        QStringEncoder sjis("Shift_JIS");
        Shown shown(QStringLiteral("予定.htm"), sjis.encode(text));
        shown.env->brow.sourceEncoding = QStringLiteral("Shift_JIS");
        QVERIFY(shown.Activate());
        shown.env->main->File1->setFocus();
        QTest::keyClick(shown.env->main->File1, Qt::Key_U, Qt::ControlModifier);
        QTRY_COMPARE(shown.Sources().size(), 1);
        SourceWindow* window = shown.Sources().first();
        QCOMPARE(window->text->toPlainText(), text);
        QVERIFY(window->text->isReadOnly());
        QCOMPARE(window->windowTitle(), QString::fromUtf8("予定.htm のソース（Shift_JIS）"));
        QVERIFY(window->isWindow());
        QVERIFY(shown.env->desktop.messages.empty());

        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(window->text, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->isVisible());
        // Japanese comes as the input method gives it.
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8("予定表"));
        QApplication::sendEvent(window->findBar->text, &typed);
        QTRY_COMPARE(window->text->textCursor().selectedText(), QString::fromUtf8("予定表"));
        const int first = window->text->textCursor().selectionStart();
        QTest::keyClick(window->findBar->text, Qt::Key_Return);
        QTRY_VERIFY(window->text->textCursor().selectionStart() > first);
        // Past the last place, round to the first.
        QTest::keyClick(window->findBar->text, Qt::Key_Return);
        QTRY_COMPARE(window->text->textCursor().selectionStart(), first);
        QTest::keyClicks(window->findBar->text, QStringLiteral("xyz"));
        QTRY_VERIFY(window->findBar->findChild<QLabel*>()->isVisible());
        QTest::keyClick(window->findBar->text, Qt::Key_Escape);
        QTRY_VERIFY(!window->findBar->isVisible());
        QCOMPARE(window->text->toPlainText(), text);  // finding changed nothing

        // The menu's entry does as the key does: the same window, filled anew.
        emit shown.env->brow.SourceChosen();
        QCOMPARE(shown.Sources().size(), 1);
        // Esc closes the window.
        QTest::keyClick(window->text, Qt::Key_Escape);
        QTRY_VERIFY(shown.Sources().isEmpty());
    }

    void sourceThatCannotBeShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("told");
        QTest::newRow("gone") << QByteArray() << "ファイル %1 は存在しません";
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "ファイル %1 はテキストではないため、ソースを表示できません";
    }

    void sourceThatCannotBeShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, told);
        Shown shown(QStringLiteral("page.htm"));
        const QString path = shown.dir.filePath(QStringLiteral("page.htm"));
        if (bytes.isNull())
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(WriteFile(path, bytes));
        shown.env->main->mnuSource_Click();
        QCOMPARE(int(shown.env->desktop.messages.size()), 1);
        QCOMPARE(shown.env->desktop.messages.front().prompt, told.arg(path));
        QVERIFY(shown.Sources().isEmpty());
    }

    // Ctrl+P opens the print dialog for the page; what is printed and when it is done is told on
    // the status line. Cancelled, nothing is printed.
    void print()
    {
        Shown shown(QString::fromUtf8("会議メモ.htm"));
        QVERIFY(shown.Activate());
        Env& env = *shown.env;
        env.main->File1->setFocus();
        QTest::keyClick(env.main->File1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(env.desktop.printDialogs, QStringList{QString::fromUtf8("会議メモ")});
        QVERIFY(!env.brow.calls.contains(QStringLiteral("Print")));

        env.desktop.printTo = shown.dir.filePath(QStringLiteral("printed.pdf"));
        emit env.brow.PrintChosen();
        QCOMPARE(env.desktop.printDialogs.size(), 2);
        QCOMPARE(env.main->Label1->text(), QStringLiteral("印刷しています..."));
        // A second print while the first is under way is refused, and said so.
        env.main->mnuPrint_Click();
        QCOMPARE(env.main->Label1->text(), QStringLiteral("前の印刷か PDF の作成が終わっていないため、印刷できませんでした"));
        env.brow.finishPrint(true);
        QCOMPARE(env.main->Label1->text(), QStringLiteral("印刷しました"));
        env.main->mnuPrint_Click();
        env.brow.finishPrint(false);
        QCOMPARE(env.main->Label1->text(), QStringLiteral("印刷できませんでした"));
        QVERIFY(env.desktop.messages.empty());
    }

    void pdfProposesThePagesName_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("page") << "index.htm" << "index.pdf";
        QTest::newRow("Japanese name") << QString::fromUtf8("会議 メモ.txt") << QString::fromUtf8("会議 メモ.pdf");
        QTest::newRow("dots in the name") << "a.b.html" << "a.b.pdf";
        QTest::newRow("no extension") << "README" << "README.pdf";
        QTest::newRow("dot-file") << ".notes.htm" << ".notes.pdf";
    }

    // The save dialog opens in the page's folder with the page's name and .pdf, asks before it
    // replaces a file, and what the engine made is written where the user chose.
    void pdfProposesThePagesName()
    {
        QFETCH(QString, page);
        QFETCH(QString, proposed);
        Shown shown(page);
        Env& env = *shown.env;
        const QString target = shown.dir.filePath(QStringLiteral("out.pdf"));
        env.desktop.fileDialogAnswers = {{1, target, 0}};
        emit env.brow.PdfChosen();

        QCOMPARE(int(env.desktop.fileDialogs.size()), 1);
        const auto& [kind, record] = env.desktop.fileDialogs.front();
        QCOMPARE(kind, QStringLiteral("save"));
        QCOMPARE(record.lpstrFile.section(QChar(0), 0, 0), proposed);
        QCOMPARE(record.lpstrInitialDir, shown.dir.path());
        QCOMPARE(record.lpstrTitle, QStringLiteral("PDF として保存"));
        QCOMPARE(record.lpstrFilter, QStringLiteral("PDF ファイル (*.pdf)") + QChar(0) + QStringLiteral("*.pdf") + QChar(0));
        QCOMPARE(record.lpstrDefExt, QStringLiteral("pdf"));
        QVERIFY(record.Flags & DesktopServices::kOfnOverwritePrompt);

        QCOMPARE(ReadFile(target), env.brow.pdf);
        QCOMPARE(env.main->Label1->text(), QStringLiteral("ページを PDF として %1 に保存しました").arg(target));
        QVERIFY(env.desktop.messages.empty());
    }

    void pdfNotSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("the engine made none") << "none made";
        QTest::newRow("folder gone") << "folder gone";
        QTest::newRow("folder read-only, file there") << "read-only";
    }

    // Nothing is written unless a whole PDF can be; a file of the chosen name stays as it was.
    void pdfNotSaved()
    {
        QFETCH(QString, how);
        if (how == u"read-only")
            SORVANE_AS_UNPRIVILEGED();  // root writes in every folder
        Shown shown;
        Env& env = *shown.env;
        QDir folder(shown.dir.path());
        QVERIFY(folder.mkdir(QStringLiteral("out")));
        QString target = folder.filePath(QStringLiteral("out/page.pdf"));
        QVERIFY(WriteFile(target, "the user's own file"));
        if (how == u"none made")
            env.brow.pdf.clear();
        if (how == u"folder gone")
            target = folder.filePath(QStringLiteral("gone/page.pdf"));
        if (how == u"read-only")
            QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("out")), QFile::ReadOwner | QFile::ExeOwner));
        if (how != u"cancelled")
            env.desktop.fileDialogAnswers = {{1, target, 0}};

        env.main->mnuPdf_Click();
        QCOMPARE(int(env.desktop.fileDialogs.size()), 1);
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("out/page.pdf"))), QByteArray("the user's own file"));
        QCOMPARE(folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 (QStringList{"out", "page.htm"}));
        QCOMPARE(QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{"page.pdf"});
        if (how == u"cancelled") {
            QVERIFY(!env.brow.calls.contains(QStringLiteral("MakePdf")));
            QVERIFY(env.desktop.messages.empty());
            return;
        }
        QCOMPARE(int(env.desktop.messages.size()), 1);
        const QString told = env.desktop.messages.front().prompt;
        if (how == u"none made")
            QCOMPARE(told, QStringLiteral("ページを PDF にできませんでした"));
        else
            QVERIFY2(told.startsWith(QStringLiteral("PDF を %1 に保存できませんでした。\r\n").arg(target)), qPrintable(told));
        QFile::setPermissions(folder.filePath(QStringLiteral("out")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(TestPageOutput)
#include "tst_page_output.moc"
