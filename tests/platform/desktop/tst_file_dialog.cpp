// The desktop's file dialog on Qt, driven as a user would: a real QFileDialog, typed into.

#include "fixture_files.h"
#include "answer_dialog.h"
#include "program/japanese_texts.h"
#include "platform/desktop/qt_desktop_services.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

namespace {

// Fixed-size string fields in the record use NUL as terminator and padding, and filter strings use
// it to separate each description from its pattern.
const QChar NUL(0);

// The dialog's button that accepts the typed name, "Open" or "Save".
QPushButton* AcceptButton(QFileDialog* dialog)
{
    // Found by object name inside the dialog; if it is absent the result is nullptr. Otherwise
    // Open is preferred, and the Save button is returned when there is no Open, which may itself
    // be null.
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) ? buttons->button(QDialogButtonBox::Open)
                                                             : buttons->button(QDialogButtonBox::Save)
                   : nullptr;
}

// Types a name and presses Enter in the dialog, which AnswerDialog hands over once it can take
// keys: a Return that comes before is lost, and the dialog stays open.
void TypeAndAccept(QFileDialog* dialog, const QString& text)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // QVERIFY returns only from this helper on failure, so the caller keeps running with the test
    // already marked failed.
    QVERIFY(name);
    name->clear();
    name->insert(text);  // as pasted: the test keyboard types ASCII only
    QPushButton* accept = AcceptButton(dialog);
    QVERIFY(accept);
    // Polls the event loop until the dialog enables its accept button for the inserted text, then
    // presses Return; this times out if the button never becomes enabled.
    QTRY_VERIFY(accept->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
}

// Builds a record as the program would pass it: a file buffer of size NULs with nMaxFile equal to
// it, and a name buffer of 254 spaces and a NUL, 255 in all, matching nMaxFileTitle. For example,
// size 255 gives lpstrFile as 255 NULs.
OpenFileName Record(const QString& filter, qint32 size, const QString& initialDir)
{
    OpenFileName record;
    record.lStructSize = OpenFileName::kAnsiSize;
    record.lpstrFilter = filter;
    record.lpstrFile = QString(size, NUL);
    record.nMaxFile = size;
    record.lpstrFileTitle = QString(254, u' ') + NUL;
    record.nMaxFileTitle = 255;
    record.lpstrInitialDir = initialDir;
    record.lpstrTitle = QStringLiteral("HTML編集ソフトの選択");
    return record;
}


// The folders that the listing of a file dialog has read, from the moment the dialog shows: its
// model reads in another thread and tells it in the dialog's loop, which runs only once shown.
class FolderLoaded : public QObject {
public:
    // Watches the whole application, so it also sees dialogs that are created later, inside the
    // call under test.
    FolderLoaded() { qApp->installEventFilter(this); }
    QStringList Folders() const { return folders_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                // A second Show of the same dialog connects again, so a path can be recorded
                // twice; callers only test whether it is present.
                if (auto* files = dialog->findChild<QFileSystemModel*>())
                    connect(files, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) { folders_ << path; });
            }
        }
        // Only observes: the event still reaches its target.
        return false;
    }

private:
    QStringList folders_;
};

}  // namespace

class TestFileDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, on the one temporary folder. Under the
    // *.exe pattern, エディタ carries the owner-execute bit and notes.txt does not, and the expected
    // listings below depend on that difference.
    void init()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("エディタ"))));
        QVERIFY(QFile::setPermissions(dir_.filePath(QStringLiteral("エディタ")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(QFile::setPermissions(dir_.filePath(QStringLiteral("notes.txt")), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
    }

    void typedPathIsChosen()
    {
        QWidget owner;
        // Shown so that it can serve as the dialog's parent, which the answer checks.
        owner.show();
        QtDesktopServices desktop;
        // One description and pattern pair, each ending in NUL.
        OpenFileName record = Record(QStringLiteral("実行形式ファイル (*.exe)") + NUL + QStringLiteral("*.exe") + NUL,
                                     255, dir_.path());
        record.hwndOwner = &owner;
        QString title;
        QDir shownDir;
        AnswerDialog<QFileDialog> answer([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            shownDir = dialog->directory();
            QCOMPARE(dialog->parentWidget(), &owner);
            TypeAndAccept(dialog, dir_.filePath(QStringLiteral("エディタ")));
        });
        // 1 means a file was chosen; the answer ran once, and no extended error is set.
        QCOMPARE(desktop.GetOpenFileName(record), 1);
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(desktop.CommDlgExtendedError(), 0);
        const QString chosen = dir_.filePath(QStringLiteral("エディタ"));
        // The full path is written at the start of the buffer and the rest stays NUL, so the
        // length stays 255: a path of n characters is followed by 255 - n NULs.
        QCOMPARE(record.lpstrFile, chosen + QString(255 - chosen.size(), NUL));
        // Only the bare name and its NUL are written; the trailing spaces remain, so the size
        // stays 255.
        QVERIFY(record.lpstrFileTitle.startsWith(QStringLiteral("エディタ") + NUL));
        QCOMPARE(record.lpstrFileTitle.size(), 255);
        // A 1-based index of the pattern in use.
        QCOMPARE(record.nFilterIndex, 1);
        QCOMPARE(title, QStringLiteral("HTML編集ソフトの選択"));
        QCOMPARE(shownDir.path(), dir_.path());
    }

    void cancelGivesNothing()
    {
        QtDesktopServices desktop;
        OpenFileName record = Record(QString(), 255, dir_.path());
        AnswerDialog<QFileDialog> answer([](QFileDialog* dialog) { dialog->reject(); });
        // A cancel returns 0 with extended error 0, which tells it apart from a failure, and the
        // buffer is left as it was.
        QCOMPARE(desktop.GetOpenFileName(record), 0);
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(desktop.CommDlgExtendedError(), 0);
        QCOMPARE(record.lpstrFile, QString(255, NUL));
    }

    void pathLongerThanTheBufferFails()
    {
        QtDesktopServices desktop;
        const QString chosen = dir_.filePath(QStringLiteral("notes.txt"));
        // nMaxFile equals the path length exactly, so the path fits but its terminating NUL does
        // not.
        OpenFileName record = Record(QString(), qint32(chosen.size()), dir_.path());  // no room for its NUL
        // The leading x marks the buffer, so the final check can show that nothing was written to
        // it.
        record.lpstrFile = QStringLiteral("x") + QString(chosen.size() - 1, NUL);
        AnswerDialog<QFileDialog> answer([&](QFileDialog* dialog) { TypeAndAccept(dialog, chosen); });
        QCOMPARE(desktop.GetSaveFileName(record), 0);
        QCOMPARE(answer.Answered(), 1);
        // The user did accept, but the call returns 0 and reports the too-small buffer instead.
        QCOMPARE(desktop.CommDlgExtendedError(), DesktopServices::kFnerrBufferTooSmall);
        QCOMPARE(record.lpstrFile, QStringLiteral("x") + QString(chosen.size() - 1, NUL));
    }

    void programPatternListsWhatMayRun_data()
    {
        QTest::addColumn<qint32>("filterIndex");
        QTest::addColumn<bool>("userSwitches");
        QTest::addColumn<QString>("shownFilter");
        QTest::addColumn<QStringList>("listed");
        const QString filter = QStringLiteral("実行形式ファイル (*.exe)");
        const QString text = QStringLiteral("テキスト");
        // Indexes 0 and 1 both select the first pair. Folders such as sub are listed under either
        // pattern.
        QTest::newRow("index 0 is the first pair") << 0 << false << filter << QStringList{"sub", "エディタ"};
        QTest::newRow("index 1 is the first pair") << 1 << false << filter << QStringList{"sub", "エディタ"};
        QTest::newRow("index 2 is the second") << 2 << false << text << QStringList{"notes.txt", "sub"};
        QTest::newRow("user picks the second") << 1 << true << text << QStringList{"notes.txt", "sub"};
        // Starting from the second pattern, Up moves the combo back to the first.
        QTest::newRow("user goes back to the first") << 2 << true << filter << QStringList{"sub", "エディタ"};
    }

    void programPatternListsWhatMayRun()
    {
        QFETCH(qint32, filterIndex);
        QFETCH(bool, userSwitches);
        QFETCH(QString, shownFilter);
        QFETCH(QStringList, listed);
        QtDesktopServices desktop;
        OpenFileName record = Record(QStringLiteral("実行形式ファイル (*.exe)") + NUL + QStringLiteral("*.exe") + NUL +
                                         QStringLiteral("テキスト") + NUL + QStringLiteral("*.txt") + NUL + NUL,
                                     255, dir_.path());
        record.nFilterIndex = filterIndex;
        QStringList names;
        QString shown;
        const FolderLoaded loaded;
        AnswerDialog<QFileDialog> answer([&](QFileDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (userSwitches)
                QTest::keyClick(types, filterIndex == 2 ? Qt::Key_Up : Qt::Key_Down);
            shown = types->currentText();
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            // These casts rely on the dialog's list view showing a proxy over its
            // QFileSystemModel.
            auto* proxy = static_cast<QAbstractProxyModel*>(view->model());
            auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
            // The listing fills in the background and says when it has read the folder; a switch
            // of the pattern then applies at the next turn of the loop.
            QTRY_VERIFY(loaded.Folders().contains(dir_.path()));
            const auto shownNames = [&] {
                QStringList shown;
                // Names are counted only once the view's root is the fixture folder; until then
                // the list is empty, so the retry below keeps polling.
                if (view->rootIndex() == proxy->mapFromSource(files->index(dir_.path()))) {
                    for (int row = 0; row < proxy->rowCount(view->rootIndex()); ++row)
                        shown << proxy->index(row, 0, view->rootIndex()).data().toString();
                }
                shown.sort();
                return shown;
            };
            // Polls until the listing matches. The names are read once more so the checks outside
            // the dialog see them after it closes.
            QTRY_COMPARE(shownNames(), listed);
            names = shownNames();
            // Closing by reject makes the call return 0; only what was shown is under test.
            dialog->reject();
        });
        QCOMPARE(desktop.GetOpenFileName(record), 0);
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(shown, shownFilter);
        QCOMPARE(names, listed);
    }

    void malformedRecordFails()
    {
        QtDesktopServices desktop;
        OpenFileName record = Record(QString(), 255, dir_.path());
        // Any value other than kAnsiSize makes the call fail with kCderrStructSize.
        record.lStructSize = 88;
        QCOMPARE(desktop.GetOpenFileName(record), 0);
        QCOMPARE(desktop.CommDlgExtendedError(), DesktopServices::kCderrStructSize);
    }

    void listingInJapaneseAndWhole()
    {
        // As the program starts: Japanese whatever the desktop's language, here the C locale.
        QLocale::setDefault(QLocale::c());
        // Loaded after the locale is set, as the program does at start, into the whole
        // application.
        program::LoadJapaneseTexts(*qApp);
        QtDesktopServices desktop;
        OpenFileName record = Record(QStringLiteral("実行形式ファイル (*.exe)") + NUL + QStringLiteral("*.exe") + NUL +
                                         QStringLiteral("テキスト") + NUL + QStringLiteral("*.txt") + NUL + NUL,
                                     255, dir_.path());
        record.nFilterIndex = 2;
        QStringList cut;
        QMap<QString, QStringList> rows;
        AnswerDialog<QFileDialog> answer([&](QFileDialog* dialog) {
            // Rejects on every exit from the answer, including the early return of a failed
            // QVERIFY, so the dialog always closes and the call returns.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(details && details->isVisible());
            auto* proxy = static_cast<QAbstractProxyModel*>(details->model());
            // With pattern 2 (*.txt), only notes.txt and sub are listed.
            QTRY_VERIFY(proxy->rowCount(details->rootIndex()) == 2);
            // Shown whole: no text wider than its place, in the listing and in the side bar.
            const int margin = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            for (int row = 0; row < proxy->rowCount(details->rootIndex()); ++row) {
                QStringList texts;
                // The four columns are name, size, type and modification date, in the order the
                // checks below read them.
                for (int column = 0; column < 4; ++column) {
                    const QModelIndex index = proxy->index(row, column, details->rootIndex());
                    const QString text = index.data().toString();
                    texts << text;
                    // The name cell also has to fit its icon and another margin.
                    const int room = details->visualRect(index).width() - margin -
                                     (column == 0 ? details->iconSize().width() + margin : 0);
                    if (details->fontMetrics().horizontalAdvance(text) > room)
                        cut << text;
                }
                // Rows are keyed by name and hold size, type and date.
                rows.insert(texts.front(), texts.mid(1));
            }
            auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            QVERIFY(sidebar);
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QModelIndex place = sidebar->model()->index(row, 0);
                // A side-bar entry must fit the viewport width minus the icon and both margins.
                const int room = sidebar->viewport()->width() - sidebar->iconSize().width() - 2 * margin;
                if (sidebar->fontMetrics().horizontalAdvance(place.data().toString()) > room)
                    cut << place.data().toString();
            }
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (types->fontMetrics().horizontalAdvance(types->currentText()) > types->width() - 2 * margin)
                cut << types->currentText();
        });
        QCOMPARE(desktop.GetOpenFileName(record), 0);
        QCOMPARE(answer.Answered(), 1);
        // Sets the default locale to C again now that the dialog has closed, so the tests after
        // this one start from it.
        QLocale::setDefault(QLocale::c());
        // On failure, every text that did not fit is listed, joined by |.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
        // QMap keeps its keys sorted, so the order here is fixed.
        QCOMPARE(rows.keys(), (QStringList{"notes.txt", "sub"}));
        QCOMPARE(rows["sub"].value(1), QStringLiteral("フォルダ"));
        QCOMPARE(rows["notes.txt"].value(0), QStringLiteral("0 バイト"));
        // A year/month/day date followed by a time with a one- or two-digit hour.
        const QRegularExpression japaneseDate(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}$"));
        QVERIFY2(japaneseDate.match(rows["sub"].value(2)).hasMatch(), qPrintable(rows["sub"].value(2)));
        // The type of a file as the desktop names it, in Japanese.
        const QString type = rows["notes.txt"].value(1);
        // At least one character at or above U+3000, where the CJK symbols and the Japanese
        // scripts begin.
        QVERIFY2(std::any_of(type.begin(), type.end(), [](QChar c) { return c.unicode() >= 0x3000; }), qPrintable(type));
    }

private:
    // A single folder is shared by every test in the object and is removed along with it.
    QTemporaryDir dir_;
};

// Creates the application object the dialogs need and runs each private slot as a test.
QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
