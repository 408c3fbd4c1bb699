// The file chooser against a desktop whose file dialog answers from a script.

#include "fake_desktop_services.h"
#include "file_chooser/c_common_dlg.h"

#include <QTest>
#include <QWidget>
#include <limits>

namespace {

// NUL character used to build the NUL-separated, NUL-closed strings that the record fields are
// compared against.
const QChar NUL(0);

// Builds count NUL characters; Nuls(255) is the expected empty file buffer at the default size.
QString Nuls(int count) { return QString(count, NUL); }

}  // namespace

class TestCommonDlg : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts with a new fake desktop that has no
    // recorded dialogs and no scripted answers. The current directory holds non-ASCII characters,
    // so the initial-directory check also covers them.
    void init()
    {
        desktop_ = std::make_unique<FakeDesktopServices>();
        desktop_->currentDirectory = QStringLiteral("/home/user/作業");
    }

    // With only an owner set, ShowOpen must hand over the default record. The file buffer is 255
    // NULs with nMaxFile 255. The title buffer is 254 blanks and one NUL, and nMaxFileTitle is
    // 255. The initial directory comes from the desktop's current directory. Action reads 1 after
    // the open.
    void defaultsReachTheDialog()
    {
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.ShowOpen();
        QCOMPARE(desktop_->fileDialogs.size(), size_t(1));
        // Each shown dialog is recorded as a kind ("open" or "save") paired with the record it
        // received.
        const auto& [kind, record] = desktop_->fileDialogs.front();
        QCOMPARE(kind, QStringLiteral("open"));
        QCOMPARE(record.lStructSize, 76);
        QCOMPARE(record.hwndOwner, &owner_);
        QCOMPARE(record.lpstrFilter, QStringLiteral("All Files (*.*)") + NUL + QStringLiteral("*.*") + NUL);
        QCOMPARE(record.nFilterIndex, 0);
        QCOMPARE(record.lpstrFile, Nuls(255));
        QCOMPARE(record.nMaxFile, 255);
        // The default title buffer is blanks rather than NULs; 254 blanks plus the closing NUL
        // give the 255 in nMaxFileTitle.
        QCOMPARE(record.lpstrFileTitle, QString(254, u' ') + NUL);
        QCOMPARE(record.nMaxFileTitle, 255);
        QCOMPARE(record.lpstrInitialDir, QStringLiteral("/home/user/作業"));
        QCOMPARE(record.lpstrTitle, QStringLiteral("Open File"));
        QCOMPARE(record.Flags, 0);
        // The default extension is a single NUL, not an empty string.
        QCOMPARE(record.lpstrDefExt, Nuls(1));
        QCOMPARE(dlg.Action(), qint16(1));
    }

    // Each row pairs a filter as set with the form stored in the record. Every bar becomes a NUL,
    // and the result ends in exactly one NUL whether the input ended in a bar, in a NUL or in
    // neither. An empty filter becomes one NUL.
    void filterBarsBecomeNuls_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two parts") << QStringLiteral("Text (*.txt)|*.txt")
                                   << QStringLiteral("Text (*.txt)") + NUL + QStringLiteral("*.txt") + NUL;
        QTest::newRow("closing bar") << QStringLiteral("Text (*.txt)|*.txt|")
                                     << QStringLiteral("Text (*.txt)") + NUL + QStringLiteral("*.txt") + NUL;
        QTest::newRow("empty") << QString() << Nuls(1);
        QTest::newRow("several pairs") << QStringLiteral("A|*.a|B|*.b;*.c|")
                                       << QStringLiteral("A") + NUL + QStringLiteral("*.a") + NUL + QStringLiteral("B") + NUL +
                                              QStringLiteral("*.b;*.c") + NUL;
        QTest::newRow("already closed by a NUL") << QStringLiteral("A|*.a") + NUL
                                                 << QStringLiteral("A") + NUL + QStringLiteral("*.a") + NUL;
    }

    // ShowSave is used so the save path is checked for the same conversion, and the last recorded
    // dialog is the one inspected.
    void filterBarsBecomeNuls()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setFilter(given);
        dlg.ShowSave();
        QCOMPARE(desktop_->fileDialogs.back().first, QStringLiteral("save"));
        QCOMPARE(desktop_->fileDialogs.back().second.lpstrFilter, stored);
    }

    // The file name has 13 characters and the buffer holds 10, so the record keeps the first 9 and
    // a closing NUL. The title "  x  " keeps its blanks and gets a NUL, giving nMaxFileTitle 6.
    // That size follows the title's length, not the default 255. The filter index -2 passes
    // through as given.
    void propertiesReachTheRecord()
    {
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setMaxFileSize(10);
        dlg.setFileName(QStringLiteral("0123456789abc"));  // longer than the buffer can offer
        dlg.setDialogTitle(QStringLiteral("HTML編集ソフトの選択"));
        dlg.setInitDir(QStringLiteral("/opt"));
        dlg.setFilterIndex(-2);
        dlg.setflags(0x1000);
        dlg.setDefaultExt(QStringLiteral("htm"));
        dlg.setFileTitle(QStringLiteral("  x  "));
        dlg.ShowOpen();
        const OpenFileName& record = desktop_->fileDialogs.back().second;
        QCOMPARE(record.lpstrFile, QStringLiteral("012345678") + NUL);
        QCOMPARE(record.nMaxFile, 10);
        QCOMPARE(record.lpstrTitle, QStringLiteral("HTML編集ソフトの選択"));
        QCOMPARE(record.lpstrInitialDir, QStringLiteral("/opt"));
        QCOMPARE(record.nFilterIndex, -2);
        QCOMPARE(record.Flags, 0x1000);
        QCOMPARE(record.lpstrDefExt, QStringLiteral("htm"));
        QCOMPARE(record.lpstrFileTitle, QStringLiteral("  x  ") + NUL);
        QCOMPARE(record.nMaxFileTitle, 6);

        // A short proposed name gets NULs behind it, up to the buffer's size.
        dlg.setFileName(QStringLiteral("a"));
        // The second show keeps the size of 10, so "a" is followed by 9 NULs.
        dlg.ShowOpen();
        QCOMPARE(desktop_->fileDialogs.back().second.lpstrFile, QStringLiteral("a") + Nuls(9));
    }

    // Columns: cancelError, the scripted result and error code, then the expected FileName,
    // CancelButton and ErrDescription. Result 1 takes the returned path. Result 0 leaves the name
    // unless cancelError is set; then the name is cleared and CancelButton is set, whether the
    // error is 0 or not. Result 7 changes neither the name nor the flag, but its description still
    // follows error 20477. Errors 0, 2 and 12291 give the unknown-error text.
    void results_data()
    {
        QTest::addColumn<bool>("cancelError");
        QTest::addColumn<qint32>("result");
        QTest::addColumn<qint32>("error");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("cancelButton");
        QTest::addColumn<QString>("description");

        const QString before = QStringLiteral("/before.exe");
        const QString unknown = QStringLiteral("未知のｴﾗｰです。");
        QTest::newRow("chosen") << false << 1 << 0 << QStringLiteral("/usr/bin/エディタ") << false << unknown;
        QTest::newRow("cancel keeps the name") << false << 0 << 0 << before << false << unknown;
        QTest::newRow("cancel flagged") << true << 0 << 0 << QString() << true << unknown;
        QTest::newRow("failure keeps the name") << false << 0 << 12291 << before << false << unknown;
        QTest::newRow("failure flagged") << true << 0 << 2 << QString() << true << unknown;
        QTest::newRow("other result keeps everything") << true << 7 << 20477 << before << false
                                                       << QStringLiteral("ファイル名が無効です。");
    }

    void results()
    {
        QFETCH(bool, cancelError);
        QFETCH(qint32, result);
        QFETCH(qint32, error);
        QFETCH(QString, fileName);
        QFETCH(bool, cancelButton);
        QFETCH(QString, description);
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setCancelError(cancelError);
        dlg.setFileName(QStringLiteral("/before.exe"));
        // Scripted replies of result, returned file buffer and error code, taken in order, one for
        // each dialog shown.
        desktop_->fileDialogAnswers = {{result, QStringLiteral("/usr/bin/エディタ"), error}};
        dlg.ShowOpen();
        QCOMPARE(dlg.FileName(), fileName);
        QCOMPARE(dlg.CancelButton(), cancelButton);
        QCOMPARE(dlg.ErrDescription(), description);
    }

    // The default buffer is used first. After a successful open of "/a/b.exe", the next record
    // offers that path padded with NULs, and a title buffer that starts with the returned title
    // "b.exe" and a NUL.
    void titleTakenOverTrimmedAndKeptWhenThePathFillsTheBuffer()
    {
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        desktop_->fileDialogAnswers = {{1, QStringLiteral("/a/b.exe"), 0}};
        dlg.ShowOpen();
        // The title buffer came back as the name and NULs; the next run offers it again.
        dlg.ShowOpen();
        QVERIFY(desktop_->fileDialogs.back().second.lpstrFileTitle.startsWith(QStringLiteral("b.exe") + NUL));
        // The 8 characters of "/a/b.exe" plus 247 NULs make up the default 255.
        QCOMPARE(desktop_->fileDialogs.back().second.lpstrFile, QStringLiteral("/a/b.exe") + Nuls(247));

        // A path that fills the buffer to its last character: only its NUL follows it, so the
        // name keeps that NUL and the title is not taken over.
        cCommonDlg full(*desktop_);
        full.setForm(&owner_);
        full.setMaxFileSize(10);
        desktop_->fileDialogAnswers = {{1, QStringLiteral("/x/yz.exe"), 0}};
        full.ShowOpen();
        // "/x/yz.exe" has 9 characters; with its NUL it fills all 10 places, so no padding
        // follows.
        QCOMPARE(full.FileName(), QStringLiteral("/x/yz.exe") + NUL);
        full.ShowOpen();
        QCOMPARE(desktop_->fileDialogs.back().second.lpstrFileTitle, QString(254, u' ') + NUL);

        // One character more does not fit: the desktop refuses, and the name stays.
        desktop_->fileDialogAnswers = {{1, QStringLiteral("/x/yzz.exe"), 0}};
        // "/x/yzz.exe" has 10 characters and needs 11 places with its NUL, one more than the
        // buffer has.
        full.setFileName(QStringLiteral("kept"));
        full.ShowOpen();
        QCOMPARE(full.FileName(), QStringLiteral("kept"));
    }

    // A multi-file reply is the folder and then each name, separated by NULs and closed by a NUL.
    // FileName keeps the separators and drops only the final NUL.
    void severalFilesComeBackAsTheirList()
    {
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        desktop_->fileDialogAnswers = {{1, QStringLiteral("/dir") + NUL + QStringLiteral("a") + NUL + QStringLiteral("b") + NUL, 0}};
        dlg.ShowOpen();
        QCOMPARE(dlg.FileName(), QStringLiteral("/dir") + NUL + QStringLiteral("a") + NUL + QStringLiteral("b"));
    }

    // A later success does not clear CancelButton. The second show takes the path, yet the flag
    // set by the first, flagged cancel stays.
    void cancelFlagStaysAfterALaterSuccess()
    {
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setCancelError(true);
        desktop_->fileDialogAnswers = {{0, {}, 0}, {1, QStringLiteral("/bin/sh"), 0}};
        dlg.ShowOpen();
        QVERIFY(dlg.CancelButton());
        dlg.ShowOpen();
        QCOMPARE(dlg.FileName(), QStringLiteral("/bin/sh"));
        QVERIFY(dlg.CancelButton());
    }

    // Only actions 1 and 2 show a dialog when assigned; 0 and 3 are stored and read back with
    // nothing recorded.
    void action_data()
    {
        QTest::addColumn<qint16>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("0 stores only") << qint16(0) << QString();
        QTest::newRow("1 opens") << qint16(1) << QStringLiteral("open");
        QTest::newRow("2 saves") << qint16(2) << QStringLiteral("save");
        QTest::newRow("3 stores only") << qint16(3) << QString();
    }

    void action()
    {
        QFETCH(qint16, action);
        QFETCH(QString, dialog);
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setAction(action);
        QCOMPARE(dlg.Action(), action);
        QCOMPARE(desktop_->fileDialogs.size(), size_t(dialog.isEmpty() ? 0 : 1));
        if (!dialog.isEmpty())
            QCOMPARE(desktop_->fileDialogs.front().first, dialog);
    }

    // Without a form, ShowOpen records no dialog and leaves FileName alone. Action still reads 1
    // although nothing was shown.
    void noOwnerShowsNothing()
    {
        cCommonDlg dlg(*desktop_);
        QCOMPARE(dlg.Form(), nullptr);
        dlg.setFileName(QStringLiteral("/kept"));
        desktop_->fileDialogAnswers = {{1, QStringLiteral("/bin/sh"), 0}};
        dlg.ShowOpen();
        QVERIFY(desktop_->fileDialogs.empty());
        QCOMPARE(dlg.FileName(), QStringLiteral("/kept"));
        QCOMPARE(dlg.Action(), qint16(1));

        // An owner that has gone counts as none.
        auto* gone = new QWidget;
        // The owner is deleted after setForm and before ShowOpen, so the check on the owner must
        // happen at show time.
        dlg.setForm(gone);
        delete gone;
        dlg.ShowOpen();
        QVERIFY(desktop_->fileDialogs.empty());
    }

    // Sizes that cannot yield a buffer: zero, negative, and the largest qint32. In each case no
    // dialog is recorded and FileName keeps its value.
    void unusableBufferSizeShowsNothing_data()
    {
        QTest::addColumn<qint32>("size");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
        QTest::newRow("more than memory gives") << std::numeric_limits<qint32>::max();
    }

    void unusableBufferSizeShowsNothing()
    {
        QFETCH(qint32, size);
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        dlg.setMaxFileSize(size);
        dlg.setFileName(QStringLiteral("/kept"));
        dlg.ShowOpen();
        QVERIFY(desktop_->fileDialogs.empty());
        QCOMPARE(dlg.FileName(), QStringLiteral("/kept"));
    }

    // Each known code maps to a fixed text; 28671 must give the same text as 28668. Codes outside
    // the table, including 0 and 12291, give the unknown-error text.
    void errDescriptionTable_data()
    {
        QTest::addColumn<qint32>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("20476") << 20476 << QStringLiteral("メンバ lpstrFile が指すバッファが小さすぎます。");
        QTest::newRow("28671 shares 28668's") << 28671
            << QStringLiteral("PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 ではありません。");
        QTest::newRow("32755") << 32755 << QStringLiteral("[キャンセル] ボタンが選択されました。");
        QTest::newRow("-32768") << -32768 << QStringLiteral("関数がダイアログ ボックスをロードできません。");
        QTest::newRow("0 is unknown") << 0 << QStringLiteral("未知のｴﾗｰです。");
        QTest::newRow("a desktop code is unknown") << 12291 << QStringLiteral("未知のｴﾗｰです。");
    }

    void errDescriptionTable()
    {
        QFETCH(qint32, error);
        QFETCH(QString, text);
        cCommonDlg dlg(*desktop_);
        dlg.setForm(&owner_);
        // Result 2 with no returned file, so only the description depends on the row.
        desktop_->fileDialogAnswers = {{2, {}, error}};
        dlg.ShowOpen();
        QCOMPARE(dlg.ErrDescription(), text);
    }

private:
    // Recreated by init for every test. owner_ lives as long as the test object and is the form
    // handed to setForm.
    std::unique_ptr<FakeDesktopServices> desktop_;
    QWidget owner_;
};

// QTEST_MAIN supplies main and the application object that the QWidget member needs.
QTEST_MAIN(TestCommonDlg)
#include "tst_c_common_dlg.moc"
