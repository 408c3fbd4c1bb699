// The folder search's window: hits as they come with their count, a hit chosen, the two options,
// and a search stopped by Esc or by the next one.

#include "fixture_files.h"
#include "temporary_folder.h"
#include "search_window/search_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kPattern = QStringLiteral("*.htm;*.html;*.txt");

// The names a screen reader gives the list's rows.
QStringList RowNames(const SearchWindow& window)
{
    QStringList names;
    const QAbstractItemModel* model = window.results->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data(Qt::AccessibleTextRole).toString();
    return names;
}

void Search(SearchWindow& window, const QString& word)
{
    window.word->setText(word);
    QTest::keyClick(window.word, Qt::Key_Return);
}

}  // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub")));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("a.txt")), Encoded("windows-31j", QString::fromUtf8("一\n会議の議事録\n"))));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("sub/b.htm")),
                          QString::fromUtf8("<p title=\"議事録\">ＡＢＣの議事録</p>").toUtf8()));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("c.txt")), QByteArray("ABC\0\1", 5)));
    }

    // Hits come in the list named for screen readers, each row's name beginning with its path
    // and line; files skipped are told of there too; the count follows.
    void hitsAsTheyCome()
    {
        SearchWindow window(nullptr);
        window.Open(dir_->path(), kPattern);
        QCOMPARE(window.results->accessibleName(), QStringLiteral("検索結果"));
        Search(window, QString::fromUtf8("議事録"));
        QVERIFY(window.Searching());
        QTRY_VERIFY(!window.Searching());
        QCOMPARE(RowNames(window), (QStringList{QString::fromUtf8("a.txt 2 行目 会議の議事録"),
                                                QString::fromUtf8("c.txt テキストではないため、読み飛ばしました"),
                                                QString::fromUtf8("sub/b.htm 1 行目 ＡＢＣの議事録")}));
        QCOMPARE(window.count->text(), QString::fromUtf8("2 件（3 ファイル）"));

        Search(window, QStringLiteral("abc"));
        QTRY_VERIFY(!window.Searching());
        QCOMPARE(RowNames(window).size(), 2);  // ＡＢＣ in b.htm, and the binary c.txt told of
        QVERIFY(RowNames(window).at(0).startsWith(QStringLiteral("c.txt ")));
        QVERIFY(RowNames(window).at(1).startsWith(QStringLiteral("sub/b.htm 1 行目")));
        window.matchWidth->setChecked(true);
        Search(window, QStringLiteral("abc"));
        QTRY_VERIFY(!window.Searching());
        QCOMPARE(RowNames(window).size(), 1);  // the note alone
        QCOMPARE(window.count->text(), QString::fromUtf8("見つかりませんでした（3 ファイル）"));
    }

    // Enter or a double click on a hit tells the page and the hit as the file spells it.
    void choosingAHit()
    {
        SearchWindow window(nullptr);
        window.Open(dir_->path(), kPattern);
        Search(window, QStringLiteral("abc"));
        QTRY_VERIFY(!window.Searching());
        QSignalSpy chosen(&window, &SearchWindow::HitChosen);
        window.results->setFocus();
        window.results->setCurrentIndex(window.results->model()->index(0, 0));  // the binary file's note
        QTest::keyClick(window.results, Qt::Key_Return);
        QCOMPARE(chosen.size(), 0);
        window.results->setCurrentIndex(window.results->model()->index(1, 0));
        QTest::keyClick(window.results, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), dir_->filePath(QStringLiteral("sub/b.htm")));
        QCOMPARE(chosen.at(0).at(1).toString(), QString::fromUtf8("ＡＢＣ"));
    }

    // Esc stops a search under way and the window keeps what it had; a new search stops the
    // one before, whose hits never come; Esc with none under way closes the window.
    void stopping()
    {
        for (int i = 0; i < 500; ++i)
            QVERIFY(WriteFile(dir_->filePath(QStringLiteral("sub/n%1.txt").arg(i)), QByteArray("many\n")));
        SearchWindow window(nullptr);
        window.Open(dir_->path(), kPattern);
        window.show();
        Search(window, QStringLiteral("many"));
        QVERIFY(window.Searching());
        QTest::keyClick(window.word, Qt::Key_Escape);
        QVERIFY(!window.Searching());
        QVERIFY(window.isVisible());
        QVERIFY(window.count->text().startsWith(QString::fromUtf8("中止しました")));

        Search(window, QStringLiteral("many"));
        Search(window, QString::fromUtf8("議事録"));
        QTRY_VERIFY(!window.Searching());
        QCOMPARE(RowNames(window).size(), 3);
        QTest::keyClick(window.results, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

private:
    std::unique_ptr<RemovableTemporaryDir> dir_;
};

QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
