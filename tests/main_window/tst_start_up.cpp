// Start-up and shutdown of the real main window against a fake browser view and desktop: the
// settings, the command line and the plug-in paths, in their order and on their failure paths;
// and what is dropped on the window, which opens as the command line would.

#include "fixture_files.h"
#include "answer_dialog.h"
#include "customize/check_list_box.h"
#include "customize/prop.h"
#include "fake_browser_view.h"
#include "fake_desktop_services.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "file_pane/file_list_box.h"
#include "main_window/main_form.h"
#include "platform/paths/native_path.h"
#include "settings/pub_mod.h"
#include "unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

const QByteArray kProfile = "[Extension]\r\nNumExt=1\r\nExt0=1,htm\r\nExt1=1,txt\r\n"
                            "[Plug-In]\r\nHTMLEditor=/opt/edit\r\nFTP=/opt/ftp\r\n";


// A program folder with its profile, a folder to start in, and the window, not yet loaded.
struct Env {
    Env(const QString& start, const QString& commandLine, const QByteArray& profile = kProfile,
        std::vector<DriveInfo> drives = {{QStringLiteral("/"), QString()}})
    {
        QVERIFY(WriteFile(app.filePath(QStringLiteral("sorvy.ini")), profile));
        desktop.drives = std::move(drives);
        desktop.appDirectory = app.path();
        desktop.currentDirectory = start;
        desktop.commandLine = commandLine;
        main = std::make_unique<Main>(brow, desktop, pub);
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const RecordedMessage& m : desktop.messages)
            texts << QStringLiteral("%1|%2|%3").arg(m.style).arg(m.title, m.prompt);
        return texts;
    }

    RemovableTemporaryDir app;
    FakeBrowserView brow;
    FakeDesktopServices desktop;
    PubMod pub{app.path()};
    std::unique_ptr<Main> main;
};

}  // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QDir dir(dir_->path());
        for (const char* folder : {"start", "sub", "ro", ".dot", "locked", "unlisted"})
            QVERIFY(dir.mkdir(QString::fromUtf8(folder)));
        for (const char* file : {"start/s.htm", "a.htm", "a b 会議.htm", "sub/in.txt", "ro/r.htm", "unlisted/u.htm"})
            QVERIFY(WriteFile(dir.filePath(QString::fromUtf8(file))));
        QVERIFY(MakeLegacyNames(dir_->path()));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), {}));
        // Its files can be opened by their names, but it cannot be listed.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("unlisted")), QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup()
    {
        // Give the folders back their rights, or the fixture cannot be removed.
        for (const char* folder : {"ro", "locked", "unlisted", "big"})
            QFile::setPermissions(dir_->filePath(QString::fromUtf8(folder)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // "@" stands for the fixture's folder.
    void commandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("navigated");
        QTest::addColumn<QString>("message");

        const QString start = QStringLiteral("@/start");
        QTest::newRow("empty") << "" << start << "" << QStringList{} << "";
        QTest::newRow("one character naming the root") << "/" << start << "" << QStringList{} << "";
        QTest::newRow("two characters naming a folder") << ".." << start << "" << QStringList{} << "";
        QTest::newRow("names nothing") << "@/missing.htm" << start << "" << QStringList{} << "";
        QTest::newRow("in quotes") << "\"@/a.htm\"" << start << "" << QStringList{} << "";
        QTest::newRow("a file") << "@/a.htm" << "@" << "a.htm" << QStringList{"file:///@/a.htm"} << "";
        QTest::newRow("blanks, from several arguments joined")
            << "@/a b 会議.htm" << "@" << "a b 会議.htm" << QStringList{"file:///@/a b 会議.htm"} << "";
        QTest::newRow("relative to the current folder") << "../a.htm" << "@" << "a.htm"
                                                        << QStringList{"file:///@/start/../a.htm"} << "";
        for (const LegacyName& name : {LegacyNames()[0], LegacyNames()[2]}) {
            QTest::addRow("a name that is not UTF-8, shown as %s", qPrintable(name.shown))
                << "@/" + name.text() << "@" << name.text() << QStringList{"file:///@/" + name.text()} << "";
        }
        QTest::newRow("a folder") << "@/sub" << "@/sub" << "" << QStringList{} << "";
        QTest::newRow("a folder with its closing separator") << "@/sub/" << "@/sub" << "" << QStringList{} << "";
        QTest::newRow("a read-only folder") << "@/ro" << "@/ro" << "" << QStringList{} << "";
        QTest::newRow("a dot-folder") << "@/.dot" << "@/.dot" << "" << QStringList{} << "";
        QTest::newRow("a folder the user may not read")
            << "@/locked" << start << "" << QStringList{} << "0||コマンドラインが異常です。\r\n@/locked";
        // The folder goes to the lists before the page to the view: the page is not shown.
        QTest::newRow("a file in a folder that can be entered but not listed")
            << "@/unlisted/u.htm" << start << "" << QStringList{} << "0||コマンドラインが異常です。\r\n@/unlisted/u.htm";
    }

    void commandLine()
    {
        QFETCH(QString, commandLine);
        if (NeedsAnOrdinaryUser(commandLine))
            SORVANE_AS_UNPRIVILEGED();
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QStringList, navigated);
        QFETCH(QString, message);
        const auto fill = [this](QString text) { return text.replace(u'@', dir_->path()); };
        Env env(fill(QStringLiteral("@/start")), fill(commandLine));
        env.main->Form_Load();

        QCOMPARE(env.main->windowTitle(), QStringLiteral("Sorvane v1.1a"));
        QCOMPARE(env.desktop.HelpFile(), env.app.filePath(QStringLiteral("sorvy.hlp")));
        QCOMPARE(env.main->File1->Pattern(), QStringLiteral("*.htm;*.txt"));
        QCOMPARE(env.main->Drive1->Drive(), QStringLiteral("/"));
        QCOMPARE(env.main->Dir1->Path(), fill(folder));
        QCOMPARE(env.main->File1->Path(), fill(folder));
        QCOMPARE(env.main->File1->FileName(), chosen);
        QStringList addresses;
        for (const QString& address : navigated)
            addresses << fill(address);
        QCOMPARE(env.brow.navigated, addresses);
        QVERIFY(env.brow.Visible());
        QCOMPARE(env.Messages(), message.isEmpty() ? QStringList{} : QStringList{fill(message)});
        // The plug-in paths are loaded whatever the command line did.
        QCOMPARE(env.pub.PlugInPath()[0], QStringLiteral("/opt/edit"));
        QCOMPARE(env.pub.PlugInPath()[1], QStringLiteral("/opt/ftp"));
    }

    void fileDirectlyInTheRoot()
    {
        QTemporaryFile atRoot(QStringLiteral("/sorvane_start_XXXXXX.htm"));
        if (!atRoot.open())
            QSKIP("the root folder cannot be written here");
        Env env(dir_->path(), atRoot.fileName());
        env.main->Form_Load();
        QCOMPARE(env.main->Dir1->Path(), QStringLiteral("/"));
        QCOMPARE(env.main->File1->FileName(), QFileInfo(atRoot.fileName()).fileName());
        QCOMPARE(env.brow.navigated, QStringList{QStringLiteral("file:///") + atRoot.fileName()});
    }

    void navigateRefusedTakesTheCommandLineFailurePath()
    {
        const QString file = dir_->filePath(QStringLiteral("a.htm"));
        Env env(dir_->filePath(QStringLiteral("start")), file);
        env.brow.failNavigate = true;
        env.main->Form_Load();
        QCOMPARE(env.Messages(), QStringList{QStringLiteral("0||コマンドラインが異常です。\r\n") + file});
        // What was done before the failure stays done, and start-up goes on.
        QCOMPARE(env.main->Dir1->Path(), dir_->path());
        QCOMPARE(env.main->File1->FileName(), QStringLiteral("a.htm"));
        QCOMPARE(env.pub.PlugInPath()[1], QStringLiteral("/opt/ftp"));
    }

    void pageInABigFolderShowsBeforeTheLists_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("secondDrive");  // the fixture's folder is the root of a drive of its own
        QTest::addColumn<bool>("listable");
        QTest::newRow("the page is shown") << "shown" << false << true;
        QTest::newRow("the page never ends loading") << "never" << false << true;
        QTest::newRow("the user opens a folder first") << "folder" << false << true;
        // Choosing the drive moves the folder list to its root: that is no folder the user opened.
        QTest::newRow("the page is shown, on a second drive") << "shown" << true << true;
        QTest::newRow("the user opens a folder first, on a second drive") << "folder" << true << true;
        // The page was shown first; the failure to list its folder takes it away again.
        QTest::newRow("the folder cannot be listed") << "shown" << false << false;
    }

    // The page goes first; the lists read its folder of thousands of files once the page is
    // shown, so that the engine does not wait for them, or when it takes too long.
    void pageInABigFolderShowsBeforeTheLists()
    {
        QFETCH(QString, then);
        QFETCH(bool, secondDrive);
        QFETCH(bool, listable);
        if (!listable)
            SORVANE_AS_UNPRIVILEGED();
        const QString big = dir_->filePath(QStringLiteral("big"));
        QVERIFY(QDir().mkpath(big));
        const QString stem = QStringLiteral("a page of the site, with a long name to fill the folder");
        for (int i = 0; StatusOf(big)->size < Main::kBigFolderBytes; ++i) {
            QVERIFY2(i < 50000, "the folder does not grow");
            QVERIFY(WriteFile(QStringLiteral("%1/%2 %3.htm").arg(big, stem).arg(i, 5, 10, QChar(u'0'))));
        }
        if (!listable)
            QVERIFY(QFile::setPermissions(big, QFile::WriteOwner | QFile::ExeOwner));
        const QString name = stem + QStringLiteral(" 00000.htm");
        const QString page = big + u'/' + name;
        std::vector<DriveInfo> drives{{QStringLiteral("/"), QString()}};
        if (secondDrive)
            drives.push_back({dir_->path(), QStringLiteral("USB")});
        Env env(dir_->filePath(QStringLiteral("start")), page, kProfile, drives);
        env.main->Form_Load();
        QCOMPARE(env.brow.navigated, QStringList{QStringLiteral("file:///") + page});
        QVERIFY(env.brow.Visible());
        QCOMPARE(env.main->Dir1->Path(), secondDrive ? dir_->path() : QString());
        QCOMPARE(env.pub.PlugInPath()[1], QStringLiteral("/opt/ftp"));

        const QString sub = dir_->filePath(QStringLiteral("sub"));
        if (then == u"folder")
            QVERIFY(env.main->Dir1->setPath(sub).isEmpty());
        if (then != u"never")
            emit env.brow.DocumentComplete();
        QString expected = then == u"folder" ? sub : big;
        if (!listable)
            expected = dir_->filePath(QStringLiteral("start"));
        QTRY_COMPARE_WITH_TIMEOUT(env.main->Dir1->Path(), expected, Main::kListsWaitMs + 5000);
        QCOMPARE(env.main->File1->Path(), expected);
        QCOMPARE(env.main->File1->FileName(), expected == big ? name : QString());
        QCOMPARE(env.main->Drive1->Drive(), secondDrive ? dir_->path() : QStringLiteral("/"));
        QCOMPARE(env.Messages(),
                 listable ? QStringList{} : QStringList{QStringLiteral("0||コマンドラインが異常です。\r\n") + page});
        QCOMPARE(env.brow.Visible(), listable);
        // A late end of loading changes nothing.
        emit env.brow.DocumentComplete();
        QCOMPARE(env.main->Dir1->Path(), expected);
    }

    // Items dropped from the desktop open as the command line opens them. "@" stands for the
    // fixture's folder; "#" for a name that is not UTF-8, as its bytes.
    void drop_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("navigated");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("addresses");

        const QString start = QStringLiteral("@/start");
        QTest::newRow("a folder, the pane coming back") << QStringList{"file://@/sub/"} << "@/sub" << "" << QStringList{}
                                                       << "フォルダ @/sub をファイル一覧に開きました" << QStringList{};
        QTest::newRow("a file with blanks and Japanese")
            << QStringList{"file://@/a%20b%20%E4%BC%9A%E8%AD%B0.htm"} << "@" << "a b 会議.htm"
            << QStringList{"file:///@/a b 会議.htm"} << "" << QStringList{};
        QTest::newRow("a name that is not UTF-8") << QStringList{"file://@/#"} << "@" << LegacyNames()[0].text()
                                                  << QStringList{"file:///@/" + LegacyNames()[0].text()} << ""
                                                  << QStringList{};
        QTest::newRow("several: the first") << QStringList{"file://@/sub/in.txt", "file://@/a.htm"} << "@/sub"
                                            << "in.txt" << QStringList{"file:///@/sub/in.txt"} << "" << QStringList{};
        QTest::newRow("localhost is this machine") << QStringList{"file://localhost@/a.htm"} << "@" << "a.htm"
                                                   << QStringList{"file:///@/a.htm"} << "" << QStringList{};
        QTest::newRow("gone since it was dragged") << QStringList{"file://@/gone.htm"} << start << "" << QStringList{}
                                                   << "@/gone.htm が見つかりません" << QStringList{};
        QTest::newRow("a file in a folder that can be entered but not listed")
            << QStringList{"file://@/unlisted/u.htm"} << start << "" << QStringList{}
            << "ファイル @/unlisted/u.htm を開けませんでした" << QStringList{};
        QTest::newRow("a file on a server")
            << QStringList{"file://server/share/a.htm"} << start << "" << QStringList{}
            << "//server/share/a.htm はこのコンピューターのファイルではないため、開けません" << QStringList{};
        QTest::newRow("a web address, the user saying yes")
            << QStringList{"https://example.com/a?b=1"} << start << "" << QStringList{}
            << "https://example.com/a?b=1 をデスクトップのプログラムに渡しました"
            << QStringList{"https://example.com/a?b=1"};
        QTest::newRow("a script address") << QStringList{"javascript:alert(1)"} << start << "" << QStringList{}
                                          << "javascript:alert(1) は開けません" << QStringList{};
        QTest::newRow("a file share's address, refused unasked")
            << QStringList{"smb://server/share/setup.exe"} << start << "" << QStringList{}
            << "smb: のアドレスは開きません（開けるのは http、https、mailto のアドレスだけです）" << QStringList{};
    }

    void drop()
    {
        QFETCH(QStringList, urls);
        if (NeedsAnOrdinaryUser(urls.first()))
            SORVANE_AS_UNPRIVILEGED();
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QStringList, navigated);
        QFETCH(QString, status);
        QFETCH(QStringList, addresses);
        const auto fill = [this](QString text) { return text.replace(u'@', dir_->path()); };
        Env env(fill(QStringLiteral("@/start")), QString());
        env.main->Form_Load();
        env.main->chkFileWin->setChecked(false);
        env.desktop.yesNoAnswers = {true};

        QMimeData data;
        QList<QUrl> dropped;
        for (const QString& url : urls) {
            const QByteArray legacy = LegacyNames()[0].bytes.toPercentEncoding();
            dropped << QUrl::fromEncoded(fill(url).toUtf8().replace("#", legacy));
        }
        data.setUrls(dropped);
        // Over the file list, which takes no drops of its own: the window takes them for it.
        QWidget* over = env.main->File1;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(over, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(over, &drop);
        QVERIFY(drop.isAccepted());

        QCOMPARE(env.main->Dir1->Path(), fill(folder));
        QCOMPARE(env.main->File1->FileName(), chosen);
        QStringList pages;
        for (const QString& address : navigated)
            pages << fill(address);
        QCOMPARE(env.brow.navigated, pages);
        if (!status.isEmpty())
            QCOMPARE(env.main->Label1->text(), fill(status));
        QCOMPARE(env.desktop.addresses, addresses);
        QCOMPARE(env.desktop.questions.size(), size_t(addresses.size()));
        // Only a folder brings the hidden pane back: a page is what was asked to be seen.
        QCOMPARE(env.main->chkFileWin->isChecked(), navigated.isEmpty() && folder != QStringLiteral("@/start"));
        QVERIFY(env.desktop.messages.empty());
    }

    // Text dragged from another program is no item to open: the window leaves it alone.
    void dropOfPlainTextIsNotTaken()
    {
        Env env(dir_->filePath(QStringLiteral("start")), QString());
        env.main->Form_Load();
        QMimeData data;
        data.setText(dir_->filePath(QStringLiteral("a.htm")));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        enter.setAccepted(false);
        QApplication::sendEvent(env.main->File1, &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(env.brow.navigated.isEmpty());
        QCOMPARE(env.main->Dir1->Path(), dir_->filePath(QStringLiteral("start")));
    }

    void faultySettingsLeadIntoTheCustomizeDialog_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("a count that is a word") << false;
        // Larger than any profile, so never read: a profile that cannot be loaded all the same.
        QTest::newRow("a profile over 64 MiB") << true;
    }

    void faultySettingsLeadIntoTheCustomizeDialog()
    {
        QFETCH(bool, unreadable);
        Env env(dir_->filePath(QStringLiteral("start")), dir_->filePath(QStringLiteral("a.htm")),
                "[Extension]\r\nNumExt=many\r\n[Plug-In]\r\nHTMLEditor=/opt/edit\r\nFTP=/opt/ftp\r\n");
        const QString profile = env.app.filePath(QStringLiteral("sorvy.ini"));
        if (unreadable)
            QVERIFY(QFile::resize(profile, (qint64(64) << 20) + 1));
        env.desktop.answers = {QStringLiteral("htm")};
        AnswerDialog<Prop> answer([&](Prop* prop) {
            // The message came first, and the main window is not shown yet.
            QCOMPARE(env.Messages(), QStringList{QStringLiteral("64||設定が異常です。\r\n再設定をしてください。")});
            QVERIFY(!env.main->isVisible());
            QCOMPARE(prop->parentWidget(), env.main.get());
            QVERIFY(!prop->Command3[1]->isEnabled());
            QCOMPARE(prop->List1->count(), 0);
            QTest::keyClick(prop->List1, Qt::Key_Escape);
            QVERIFY(prop->isVisible());
            prop->Command1_Click(0);
            prop->Command3_Click(0);
        });
        env.main->Form_Load();
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(env.main->File1->Pattern(), QStringLiteral("*.htm"));
        // The dialog's save set the plug-in paths; the profile's are not read after it.
        QCOMPARE(env.pub.PlugInPath()[0], QString());
        QCOMPARE(env.pub.PlugInPath()[1], QString());
        // The command line is ignored; the lists show the folder they start in.
        QVERIFY(env.brow.navigated.isEmpty());
        QCOMPARE(env.main->Dir1->Path(), dir_->filePath(QStringLiteral("start")));
        QCOMPARE(env.main->File1->ListCount(), 1);
        if (unreadable) {
            // The file that could not be read is not replaced either; the list holds for this run.
            QCOMPARE(env.desktop.messages.size(), size_t(2));
            QVERIFY2(env.Messages().back().startsWith(QStringLiteral("0|| 75 ")), qPrintable(env.Messages().back()));
            QCOMPARE(QFileInfo(profile).size(), (qint64(64) << 20) + 1);
            return;
        }
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QVERIFY(ReadFile(profile).contains("NumExt=0\r\nExt0=0,htm\r\n"));
    }

    void closingWritesNothingAndTakesItsWindowsAlong()
    {
        Env env(dir_->filePath(QStringLiteral("start")), QString());
        env.main->Form_Load();
        env.main->show();
        const QString ini = env.app.filePath(QStringLiteral("sorvy.ini"));
        const QDateTime stamp = QFileInfo(ini).lastModified();
        // The real help viewer, which the main window owns.
        const QString help = env.app.filePath(QStringLiteral("sorvy.hlp"));
        QVERIFY(WriteFile(help, "<html><body><h1>ヘルプ</h1></body></html>"));
        QVERIFY(env.desktop.QtDesktopServices::WinHelp(env.main.get(), help, DesktopServices::kHelpContents, 1));
        QWidget* viewer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != env.main.get() && w->isVisible() && w->parentWidget() == env.main.get())
                viewer = w;
        }
        QVERIFY(viewer);
        QVERIFY(env.main->close());
        // No window is left open to keep the program running.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
        QCOMPARE(ReadFile(ini), kProfile);
        QCOMPARE(QFileInfo(ini).lastModified(), stamp);
        QCOMPARE(QDir(env.app.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("sorvy.hlp"), QStringLiteral("sorvy.ini")}));
    }

private:
    // Root may read any folder: the rows about folders the user may not read run as another user.
    static bool NeedsAnOrdinaryUser(const QString& path)
    {
        return path.contains(u"/locked") || path.contains(u"/unlisted");
    }

    std::unique_ptr<RemovableTemporaryDir> dir_;
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
