// The toolbar's page actions, run through the real main window against a fake browser view and
// desktop, and once against the real desktop services with a script as the HTML editor.

#include "fake_browser_view.h"
#include "fake_desktop_services.h"
#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "main_window/main_form.h"
#include "settings/pub_mod.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A window over a folder with a page, an editor and an FTP program, and these settings.
struct Env {
    // Each entry reads "attribute,extension". NumExt names the highest index rather than the
    // count: with NumExt=2, Ext0 to Ext2 are read. The TXT row in actions_data depends on Ext2
    // being read.
    explicit Env(const QByteArray& extensions = "NumExt=2\r\nExt0=1,htm\r\nExt1=0,css\r\nExt2=2,TXT\r\n")
    {
        // The folder must exist before any of the files below are written into it.
        Q_ASSERT(dir.isValid());
        // The name has spaces and non-ASCII characters, so every path passed on must keep them
        // intact. Its 1234 bytes are the size that fileInformation expects.
        page = dir.filePath(QStringLiteral("a b 会議.htm"));
        QVERIFY(WriteFile(page, QByteArray(1234, 'x')));
        // The editor and FTP program are only stub scripts. The fake desktop records what would be
        // started instead of running it, so only their paths matter.
        editor = dir.filePath(QStringLiteral("エディタ"));
        QVERIFY(WriteFile(editor, "#!/bin/sh\n"));
        ftp = dir.filePath(QStringLiteral("ftp tool"));
        QVERIFY(WriteFile(ftp, "#!/bin/sh\n"));
        // The settings go in the app folder with CRLF line ends. The Extension section feeds
        // LoadExtList and the Plug-In section feeds LoadPlugInPaths. Both read through pub, which
        // was built over app.path().
        QVERIFY(WriteFile(app.filePath(QStringLiteral("sorvy.ini")),
              "[Extension]\r\n" + extensions + "[Plug-In]\r\nHTMLEditor=" + editor.toUtf8() + "\r\nFTP=" +
                  ftp.toUtf8() + "\r\n"));
        // The result is kept, not checked here, so that actions can QVERIFY it after construction.
        loaded = pub.LoadExtList();
        pub.LoadPlugInPaths();
        desktop.currentDirectory = dir.path();
        // Main is built last, after the settings are loaded, and it holds brow, desktop and pub.
        // Those are declared before main, so they are destroyed after it.
        main = std::make_unique<Main>(brow, desktop, pub);
    }
    // As the view reports a page it shows.
    void Show(const QString& location) { brow.Navigate(location); }

    RemovableTemporaryDir dir;
    RemovableTemporaryDir app;
    QString page;
    QString editor;
    QString ftp;
    FakeBrowserView brow;
    FakeDesktopServices desktop;
    // This initializer can use app.path() because app is declared, and so constructed, before pub.
    PubMod pub{app.path()};
    bool loaded = false;
    std::unique_ptr<Main> main;
};

// The real desktop services, with messages written down instead of shown.
class RecordingDesktop : public QtDesktopServices {
public:
    // Only the prompt is kept and the style and title are dropped. The real desktop is used, but
    // failedStartIsToldOnTheStatusLine can still prove that no box appeared.
    void ShowMessage(const QString& prompt, int, const QString&) override { messages << prompt; }
    QStringList messages;
};

// Both texts are compared exactly against the recorded prompts. kNotLocal also implies one beep, a
// style of 0 and an empty title.
const QString kNotLocal = QStringLiteral("これはローカルのファイルでは有りません。");
const QString kNoTextAttribute = QStringLiteral("これはテキスト属性のファイルでは有りません");

}  // namespace

class TestPageActions : public QObject {
    Q_OBJECT

private slots:
    // Locations are given relative to the fixture: "@" stands for its folder.
    void actions_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");  // "@" again for the folder
        QTest::addColumn<QStringList>("started");  // "editor @/x" or "ftp"
        QTest::addColumn<QStringList>("opened");   // file and working folder

        // Indexes, as these rows use them: 1 starts the editor, 2 the FTP program, 3 the
        // association and 4 the file information. 0 is the hidden button, which shares the
        // editor's checks.
        const QString page = QStringLiteral("file:///@/a b 会議.htm");
        QTest::newRow("editor gets the page") << page << 1 << QString() << QStringList{"editor", "@/a b 会議.htm"} << QStringList{};
        QTest::newRow("FILE:/// in capitals is local") << QStringLiteral("FILE:///@/a b 会議.htm") << 1 << QString()
                                                        << QStringList{"editor", "@/a b 会議.htm"} << QStringList{};
        // A remote page refuses every index except 2 with kNotLocal.
        QTest::newRow("remote page, editor") << "https://example.com/a.htm" << 1 << kNotLocal << QStringList{} << QStringList{};
        QTest::newRow("remote page, association") << "https://example.com/a.htm" << 3 << kNotLocal << QStringList{} << QStringList{};
        QTest::newRow("remote page, information") << "https://example.com/a.htm" << 4 << kNotLocal << QStringList{} << QStringList{};
        QTest::newRow("remote page, hidden button") << "https://example.com/a.htm" << 0 << kNotLocal << QStringList{} << QStringList{};
        // FTP needs no page at all, so it starts the same for a remote page or an empty view.
        QTest::newRow("remote page, FTP still starts") << "https://example.com/a.htm" << 2 << QString() << QStringList{"ftp"} << QStringList{};
        QTest::newRow("nothing shown, FTP starts") << "" << 2 << QString() << QStringList{"ftp"} << QStringList{};
        QTest::newRow("nothing shown, information") << "" << 4 << kNotLocal << QStringList{} << QStringList{};
        // Two slashes after "file:" make "server" a host name, so the page counts as not local.
        QTest::newRow("two slashes is a server") << "file://server/share/a.htm" << 1 << kNotLocal << QStringList{} << QStringList{};
        // The %20 is not decoded: the message names the path with %20 still in it.
        QTest::newRow("%20 literally in a name") << QStringLiteral("file:///@/x%20y.htm") << 1
                                                 << QStringLiteral("ファイル @/x%20y.htm は存在しません") << QStringList{} << QStringList{};
        // The extension is taken from the file name alone, so a dot in the folder name does not
        // give the file a type.
        QTest::newRow("dot in a folder, none in the file") << QStringLiteral("file:///@/web.old/index") << 1 << kNoTextAttribute
                                                            << QStringList{} << QStringList{};
        QTest::newRow("no dot at all") << QStringLiteral("file:///@/index") << 1 << kNoTextAttribute << QStringList{} << QStringList{};
        QTest::newRow("type without the attribute") << QStringLiteral("file:///@/s.css") << 1 << kNoTextAttribute << QStringList{}
                                                    << QStringList{};
        QTest::newRow("hidden button is gated too") << QStringLiteral("file:///@/s.css") << 0 << kNoTextAttribute << QStringList{}
                                                    << QStringList{};
        QTest::newRow("hidden button then does nothing") << page << 0 << QString() << QStringList{} << QStringList{};
        // TXT with attribute 2 matches "txt" regardless of case and passes the gate. The missing
        // file is then reported instead of the attribute.
        QTest::newRow("attribute 2 counts as set, case ignored") << QStringLiteral("file:///@/nowhere.txt") << 1
                                                                 << QStringLiteral("ファイル @/nowhere.txt は存在しません")
                                                                 << QStringList{} << QStringList{};
        // The association skips the attribute check and opens the file with its folder as the
        // working folder.
        QTest::newRow("association whatever the type") << QStringLiteral("file:///@/s.css") << 3 << QString() << QStringList{}
                                                        << QStringList{"@/s.css", "@"};
        // Four slashes give the path "/a.htm", whose folder is the root "/".
        QTest::newRow("association in the root") << QStringLiteral("file:////a.htm") << 3 << QString() << QStringList{}
                                                  << QStringList{"/a.htm", "/"};
        // An index with no action does nothing: no message, start or open.
        QTest::newRow("index out of range") << page << 7 << QString() << QStringList{} << QStringList{};
    }

    void actions()
    {
        QFETCH(QString, location);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(QStringList, started);
        QFETCH(QStringList, opened);
        Env env;
        QVERIFY(env.loaded);
        // The "@" is expanded first, then the words "editor" and "ftp" become the stub paths. For
        // example, "@/s.css" becomes the fixture folder followed by "/s.css".
        const auto fill = [&](QString text) {
            return text.replace(u'@', env.dir.path()).replace(QStringLiteral("editor"), env.editor).replace(QStringLiteral("ftp"), env.ftp);
        };
        // An empty location means no page is ever navigated to, which is not the same as showing
        // an empty URL.
        if (!location.isEmpty())
            env.Show(fill(location));
        // The slot is called directly with the index, which bypasses the buttons.
        // toolbarButtonsRunTheirAction covers the clicks.
        env.main->cmdOpen_Click(index);

        QStringList messages;
        for (const RecordedMessage& m : env.desktop.messages)
            messages << m.prompt;
        // Every row expects at most one message.
        QCOMPARE(messages, message.isEmpty() ? QStringList{} : QStringList{fill(message)});
        // Only the not-local refusal beeps, so every other row checks for zero beeps.
        if (message == kNotLocal) {
            QCOMPARE(env.desktop.beeps, 1);
            QCOMPARE(env.desktop.messages.front().style, 0);
            QCOMPARE(env.desktop.messages.front().title, QString());
        } else {
            QCOMPARE(env.desktop.beeps, 0);
        }
        // The attribute refusal has its own style and title, unlike the not-local one.
        if (message == kNoTextAttribute) {
            QCOMPARE(env.desktop.messages.front().style, 64);
            QCOMPARE(env.desktop.messages.front().title, QStringLiteral("属性異常"));
        }
        QStringList startedExpected;
        for (const QString& part : started)
            startedExpected << fill(part);
        // Every row expects at most one start, given as the program followed by its arguments.
        QCOMPARE(env.desktop.started, started.isEmpty() ? QList<QStringList>{} : QList<QStringList>{startedExpected});
        QStringList openedExpected;
        for (const QString& part : opened)
            openedExpected << fill(part);
        QCOMPARE(env.desktop.opened, opened.isEmpty() ? QList<QStringList>{} : QList<QStringList>{openedExpected});
    }

    void toolbarButtonsRunTheirAction()
    {
        Env env;
        env.Show(QStringLiteral("file:///") + env.page);
        // Buttons 1 and 2 start programs, while button 3 goes to the opener. That is why the
        // expected list of starts holds only the editor and the FTP program.
        QTest::mouseClick(env.main->cmdOpen[1], Qt::LeftButton);
        QTest::mouseClick(env.main->cmdOpen[2], Qt::LeftButton);
        QTest::mouseClick(env.main->cmdOpen[3], Qt::LeftButton);
        QCOMPARE(env.desktop.started, (QList<QStringList>{{env.editor, env.page}, {env.ftp}}));
        QCOMPARE(env.desktop.opened, (QList<QStringList>{{env.page, env.dir.path()}}));
        // The information button is clicked last, so its message is the only one recorded.
        QTest::mouseClick(env.main->cmdOpen[4], Qt::LeftButton);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QCOMPARE(env.desktop.messages.front().title, QStringLiteral("ファイル情報"));
    }

    void lastMatchingEntryDecides()
    {
        // htm with the attribute at 2, HTM without it at 5: a page ending in .Htm is refused.
        Env env("NumExt=5\r\nExt0=1,txt\r\nExt1=0,css\r\nExt2=1,htm\r\nExt3=1,html\r\nExt4=0,js\r\nExt5=0,HTM\r\n");
        // The file exists, so the refusal can only come from the attribute and not from a missing
        // file.
        QVERIFY(WriteFile(env.dir.filePath(QStringLiteral("p.Htm")), "x"));
        env.Show(QStringLiteral("file:///") + env.dir.filePath(QStringLiteral("p.Htm")));
        env.main->cmdOpen_Click(1);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QCOMPARE(env.desktop.messages.front().prompt, kNoTextAttribute);
        QVERIFY(env.desktop.started.isEmpty());
    }

    void programsNotSetUp_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("ftp");
        QTest::addColumn<QString>("message");
        // Each row leaves the other program set to /bin/sh. Only the program named by the index is
        // then wrong.
        const QString noEditor = QStringLiteral("HTMLエディターが正しく設定されていません");
        const QString noFtp = QStringLiteral("FTPソフトが正しく設定されていません");
        QTest::newRow("editor empty") << 1 << "" << "/bin/sh" << noEditor;
        QTest::newRow("editor missing") << 1 << "/nowhere/edit" << "/bin/sh" << noEditor;
        QTest::newRow("editor is a folder") << 1 << "/usr" << "/bin/sh" << noEditor;
        QTest::newRow("FTP empty") << 2 << "/bin/sh" << "" << noFtp;
        QTest::newRow("FTP missing") << 2 << "/bin/sh" << "/nowhere/ftp" << noFtp;
    }

    void programsNotSetUp()
    {
        QFETCH(int, index);
        QFETCH(QString, editor);
        QFETCH(QString, ftp);
        QFETCH(QString, message);
        Env env;
        // This overwrites the settings Env wrote, keeping htm with its attribute so the page
        // passes the gate. Only the program check can then fail.
        QVERIFY(env.pub.SaveSettings({{QStringLiteral("htm"), true}}, editor, ftp, {}).ok());
        env.Show(QStringLiteral("file:///") + env.page);
        env.main->cmdOpen_Click(index);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QCOMPARE(env.desktop.messages.front().prompt, message);
        // These program messages use style 0, unlike the attribute refusal.
        QCOMPARE(env.desktop.messages.front().style, 0);
        QVERIFY(env.desktop.started.isEmpty());
    }

    void fileInformation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString crlf = QStringLiteral("\r\n");
        // An existing file gives its full path for the short-form name too, along with size and
        // date lines. A missing file leaves the short name blank and drops the size and date, but
        // the extension line stays even when it is empty.
        QTest::newRow("a file of 1234 bytes")
            << QStringLiteral("a b 会議.htm")
            << QStringLiteral("－ファイル名－ \r\n@/a b 会議.htm\r\n\r\n－短い形式のファイル名－ \r\n@/a b 会議.htm\r\n\r\n"
                              "－拡張子－                   ：htm\r\n－ファイルサイズ－         ： 1234\r\n"
                              "－日付－                      ： 2026/12/12 9:05:03");
        QTest::newRow("names no file: size and date left out")
            << QStringLiteral("x%20y.htm")
            << QStringLiteral("－ファイル名－ \r\n@/x%20y.htm\r\n\r\n－短い形式のファイル名－ \r\n\r\n\r\n"
                              "－拡張子－                   ：htm\r\n");
        QTest::newRow("no extension")
            << QStringLiteral("gone")
            << QStringLiteral("－ファイル名－ \r\n@/gone\r\n\r\n－短い形式のファイル名－ \r\n\r\n\r\n"
                              "－拡張子－                   ：\r\n");
    }

    void fileInformation()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Env env;
        QFile page(env.page);
        // setFileTime needs an open file, so the file is opened read-write only to fix its
        // modification time for the date line.
        QVERIFY(page.open(QIODevice::ReadWrite));
        QVERIFY(page.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 3)), QFileDevice::FileModificationTime));
        page.close();
        env.Show(QStringLiteral("file:///") + env.dir.filePath(name));
        env.main->cmdOpen_Click(4);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        const RecordedMessage& box = env.desktop.messages.front();
        QCOMPARE(box.prompt, QString(text).replace(u'@', env.dir.path()));
        // The style is compared exactly as the code passes it.
        QCOMPARE(box.style, 1048640);
        QCOMPARE(box.title, QStringLiteral("ファイル情報"));
    }

    void fileInformationOfNamesThatAreNotUtf8()
    {
        // Each page's information is that of its own file, not of one whose name looks the same.
        Env env;
        QVERIFY(MakeLegacyNames(env.dir.path()));
        for (const LegacyName& name : LegacyNames()) {
            // The messages are cleared for each name, so the size check covers only that name's
            // box.
            env.desktop.messages.clear();
            const QString path = env.dir.path() + u'/' + name.text();
            env.Show(QStringLiteral("file:///") + path);
            env.main->cmdOpen_Click(4);
            QCOMPARE(env.desktop.messages.size(), size_t(1));
            const QString prompt = env.desktop.messages.front().prompt;
            QVERIFY2(prompt.startsWith(QStringLiteral("－ファイル名－ \r\n") + path +
                                       QStringLiteral("\r\n\r\n－短い形式のファイル名－ \r\n") + path + QStringLiteral("\r\n")),
                     qPrintable(LegibleText(prompt)));
            // The size must be that name's own content length, which ties the box to the right
            // file.
            QVERIFY2(prompt.contains(QStringLiteral("－ファイルサイズ－         ： %1\r\n").arg(name.content.size())),
                     qPrintable(LegibleText(prompt)));
        }
    }

    void failedStartIsToldOnTheStatusLine_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("program");  // what the program's file holds
        QTest::addColumn<bool>("runnable");       // whether it may be run
        QTest::addColumn<QString>("told");        // "@" for the program's path
        const QByteArray script("#!/bin/sh\n");
        // "@" in the expected text stands for the program's path.
        QTest::newRow("editor not allowed to run") << 1 << script << false
                                                   << "HTMLエディター @ を起動できません。実行が許可されていません。";
        QTest::newRow("FTP program not allowed to run") << 2 << script << false
                                                        << "FTPソフト @ を起動できません。実行が許可されていません。";
        // The file has its execute bit set, but its bytes are neither a script nor a binary, so it
        // fails to start in a different way.
        QTest::newRow("FTP program that is no program") << 2 << QByteArray("\x01\x02") << true
                                                        << "FTPソフト @ を起動できません。プログラムとして実行できません。";
    }

    // The design shows no box when a program does not start; the status line says what and why.
    void failedStartIsToldOnTheStatusLine()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, program);
        QFETCH(bool, runnable);
        QFETCH(QString, told);
        // Env is not used here, because this test needs the real desktop services to actually try
        // the start.
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("a.htm"));
        QVERIFY(WriteFile(page, "<p>x</p>"));
        const QString tool = dir.filePath(QStringLiteral("my tool"));
        QVERIFY(WriteFile(tool, program));
        // Permissions are set explicitly: owner read and write, plus execute only when runnable is
        // true.
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | (runnable ? QFile::ExeOwner : QFile::Permissions())));
        RemovableTemporaryDir app;
        PubMod pub(app.path());
        // One file serves as both editor and FTP program, so the index alone decides which wording
        // appears.
        QVERIFY(pub.SaveSettings({{QStringLiteral("htm"), true}}, tool, tool, {}).ok());
        RecordingDesktop desktop;
        FakeBrowserView brow;
        Main main(brow, desktop, pub);
        brow.Navigate(QStringLiteral("file:///") + page);
        main.cmdOpen_Click(index);
        // The failure is shown on Label1 in the window's status line, not in a box.
        QCOMPARE(main.Label1->text(), told.replace(u'@', tool));
        QVERIFY(desktop.messages.empty());
    }

    // The desktop's opener gives up only after it has run: the status line hears of it then, and
    // a window closed meanwhile hears nothing.
    void openerGivingUpIsToldOnTheStatusLine()
    {
        Env env;
        env.Show(QStringLiteral("file:///") + env.page);
        env.main->cmdOpen_Click(3);
        // The fake desktop keeps the failure callback from the open request, so the test can fire
        // it later.
        QVERIFY(env.desktop.openFailed);
        // Nothing is shown until the callback runs.
        QVERIFY(env.main->Label1->text().isEmpty());
        env.desktop.openFailed(QStringLiteral("関連づけられたプログラムがありません。"));
        QCOMPARE(env.main->Label1->text(), env.page + QStringLiteral(" を開けません。関連づけられたプログラムがありません。"));
        QVERIFY(env.desktop.messages.empty());
        // This starts a second open, then destroys the window before its callback fires. Firing it
        // afterwards must not reach the destroyed window.
        env.main->cmdOpen_Click(3);
        env.main.reset();
        env.desktop.openFailed(QStringLiteral("関連づけられたプログラムがありません。"));
    }

    void realEditorGetsThePageAsOneArgument()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("会議 メモ (下書き) #1.htm"));
        QVERIFY(WriteFile(page, "<p>x</p>"));
        const QString record = dir.filePath(QStringLiteral("received"));
        const QString editor = dir.filePath(QStringLiteral("my editor"));
        // The script writes the argument count and the first argument to a temporary file, then
        // renames it. The record file therefore appears only when complete, and QTRY polls for it
        // for up to ten seconds.
        QVERIFY(WriteFile(editor, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" '" + record.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        RemovableTemporaryDir app;
        PubMod pub(app.path());
        QVERIFY(pub.SaveSettings({{QStringLiteral("htm"), true}}, editor, QString(), {}).ok());

        QtDesktopServices desktop;
        FakeBrowserView brow;
        Main main(brow, desktop, pub);
        brow.Navigate(QStringLiteral("file:///") + page);
        main.cmdOpen_Click(1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile received(record);
        QVERIFY(received.open(QIODevice::ReadOnly));
        // "1" proves that the path arrived as a single argument despite its spaces, parentheses
        // and "#".
        QCOMPARE(QString::fromUtf8(received.readAll()), QStringLiteral("1\n") + page + u'\n');
    }
};

QTEST_MAIN(TestPageActions)
#include "tst_page_actions.moc"
