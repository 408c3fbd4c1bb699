// The desktop services: file-system queries, programs, messages and the help viewer.

#include "fake_opener.h"
#include "fixture_files.h"
#include "answer_dialog.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "platform/japanese/general_date.h"
#include "program/japanese_texts.h"
#include "platform/desktop/qt_desktop_services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QFile>
#include <QProcess>
#include <QInputDialog>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QStorageInfo>
#include <QTest>
#include <QTextBrowser>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real services, with messages written down instead of shown.
class RecordingMessages : public QtDesktopServices {
public:
    // The prompt is recorded and the style and title are ignored. No box appears, so tests can
    // count messages without a dialog blocking them.
    void ShowMessage(const QString& prompt, int, const QString&) override { messages.push_back(prompt); }
    // Holds the prompts in the order they were shown.
    std::vector<QString> messages;
};


// A desktop of our own making, while it lives: a recording program is the default for each of
// types, and writes its folder, how many arguments it got and each argument, one a line.
class RecordingDesktop {
public:
    // Writes the recording script, a desktop entry for it and a defaults list mapping each type to
    // it. Only then are the environment variables pointed at them. If any file fails to open, the
    // constructor returns before touching the environment, so saved_ stays empty and the
    // destructor restores nothing.
    explicit RecordingDesktop(const QList<QByteArray>& types)
    {
        // The record is written first to received.tmp and then renamed to received. Received
        // therefore sees either no file or a whole one.
        const QByteArray record = place_.filePath(QStringLiteral("received")).toUtf8();
        const QString recorder = place_.filePath(QStringLiteral("record.sh"));
        QFile script(recorder);
        if (!script.open(QIODevice::WriteOnly))
            return;
        // printf writes one line for each argument: $PWD, then $#, then every argument. Quoting
        // "$@" keeps each argument whole. Opening "/x/a b.txt" from /x/folder records "/x/folder",
        // "1" and "/x/a b.txt".
        script.write("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$#\" \"$@\" > \"" + record + ".tmp\" && mv \"" + record +
                     ".tmp\" \"" + record + "\"\n");
        script.close();
        // The script must be executable by its owner for the desktop to run it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(place_.path()).mkpath(QStringLiteral("data/applications"));
        QDir(place_.path()).mkpath(QStringLiteral("config"));
        QFile entry(place_.filePath(QStringLiteral("data/applications/sorvane-recorder.desktop")));
        QFile defaults(place_.filePath(QStringLiteral("config/mimeapps.list")));
        if (!entry.open(QIODevice::WriteOnly) || !defaults.open(QIODevice::WriteOnly))
            return;
        // Exec passes the file or URL with %u. MimeType lists the types joined by semicolons, with
        // a closing one.
        entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8() + " %u\nMimeType=" +
                    types.join(';') + ";\n");
        // Each type gets a line making the recorder's entry its default.
        defaults.write("[Default Applications]\n");
        for (const QByteArray& type : types)
            defaults.write(type + "=sorvane-recorder.desktop\n");
        // The old values are saved in kNames order. A null QByteArray marks a variable that was
        // unset, and the destructor unsets it again.
        for (const QByteArray& name : kNames)
            saved_ << qgetenv(name.constData());
        qputenv("XDG_DATA_HOME", place_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", place_.filePath(QStringLiteral("config")).toUtf8());
        // XDG_CURRENT_DESKTOP and BROWSER are cleared while the object lives. The destructor puts
        // them back.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("BROWSER");
        qputenv("DISPLAY", ":0");  // the desktop's open looks for handlers only on a display
    }
    // Restores each variable by its index in kNames: a null saved value is unset, and any other
    // value is put back.
    ~RecordingDesktop()
    {
        for (qsizetype i = 0; i < saved_.size(); ++i) {
            if (saved_[i].isNull())
                qunsetenv(kNames[i].constData());
            else
                qputenv(kNames[i].constData(), saved_[i]);
        }
    }

    // What the program wrote once it has run; nothing if it did not run in time.
    QStringList Received() const
    {
        // Waits up to 15000 ms for the renamed record to appear. On a timeout, or if the file
        // cannot be opened, the list is empty.
        const QString record = place_.filePath(QStringLiteral("received"));
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 15000))
            return {};
        QFile received(record);
        if (!received.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline. It would drop an empty
        // argument the same way.
        return QString::fromUtf8(received.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // The order here must match saved_, since the destructor pairs them by index.
    inline static const QByteArrayList kNames{"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "DISPLAY",
                                              "BROWSER"};
    // Holds the script, the desktop entry and the defaults. They are removed when the object is
    // destroyed.
    RemovableTemporaryDir place_;
    QList<QByteArray> saved_;
};

}  // namespace

class TestDesktopServices : public QObject {
    Q_OBJECT

private slots:
    // Before every test and row this builds a fresh folder. It holds "a b.txt" of five bytes, an
    // empty subfolder "folder", and an empty dot-file ".dot".
    void init()
    {
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(dir_->isValid());
        QFile file(dir_->filePath(QStringLiteral("a b.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes, which lengthDateAndShortName expects FileLength to report.
        QCOMPARE(file.write("12345"), qint64(5));
        file.close();
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
        QFile dot(dir_->filePath(QStringLiteral(".dot")));
        // Opening creates the empty dot-file, and it closes when dot goes out of scope.
        QVERIFY(dot.open(QIODevice::WriteOnly));
    }

    // Names that are not UTF-8 are the system's to remove: Qt cannot.
    void cleanup() { RemoveNative(QFileInfo(dir_->path()).path(), QFile::encodeName(QFileInfo(dir_->path()).fileName())); }

    // The row names give selector 0 as files only and 16 as files and folders. found is the bare
    // name expected back, or empty when nothing matches.
    void findFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("selector");
        QTest::addColumn<QString>("found");
        QTest::newRow("file, files only") << "a b.txt" << 0 << "a b.txt";
        QTest::newRow("file, files and folders") << "a b.txt" << 16 << "a b.txt";
        QTest::newRow("folder, files only") << "folder" << 0 << "";
        QTest::newRow("folder, files and folders") << "folder" << 16 << "folder";
        QTest::newRow("nothing there") << "missing.txt" << 16 << "";
        QTest::newRow("folder with its closing separator") << "folder/" << 16 << "folder";
    }

    void findFile()
    {
        QFETCH(QString, relative);
        QFETCH(int, selector);
        QFETCH(QString, found);
        QtDesktopServices desktop;
        // FindFile returns only the last part of the path. A full path to "folder/" gives
        // "folder", with the closing separator dropped.
        QCOMPARE(desktop.FindFile(dir_->filePath(relative), selector), found);
        // An empty path finds nothing. "/" has no last name, so it is returned whole.
        QCOMPARE(desktop.FindFile(QString(), 16), QString());
        QCOMPARE(desktop.FindFile(QStringLiteral("/"), 16), QStringLiteral("/"));
    }

    // Expected values: the folder 16, a plain file 0, a dot-file 2, a read-only file 1, and a
    // missing name nullopt.
    void attributes()
    {
        QtDesktopServices desktop;
        QCOMPARE(desktop.GetAttributes(dir_->filePath(QStringLiteral("folder"))), std::optional(16));
        QCOMPARE(desktop.GetAttributes(dir_->filePath(QStringLiteral("a b.txt"))), std::optional(0));
        QCOMPARE(desktop.GetAttributes(dir_->filePath(QStringLiteral(".dot"))), std::optional(2));
        // Read permission alone for the owner turns the same file's attributes from 0 to 1.
        QVERIFY(QFile::setPermissions(dir_->filePath(QStringLiteral("a b.txt")), QFile::ReadOwner));
        QCOMPARE(desktop.GetAttributes(dir_->filePath(QStringLiteral("a b.txt"))), std::optional(1));
        QCOMPARE(desktop.GetAttributes(dir_->filePath(QStringLiteral("none"))), std::nullopt);
    }

    void lengthDateAndShortName()
    {
        QtDesktopServices desktop;
        const QString file = dir_->filePath(QStringLiteral("a b.txt"));
        const QString missing = dir_->filePath(QStringLiteral("none"));
        QCOMPARE(desktop.FileLength(file), std::optional<qint64>(5));
        QCOMPARE(desktop.FileLength(missing), std::nullopt);
        // A leap day at a whole second. The returned time is compared for equality, so it must
        // match to the second.
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 58, 7));
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // setFileTime works only on an open file, which is why it is opened read-write.
        QVERIFY(touched.setFileTime(when, QFileDevice::FileModificationTime));
        touched.close();
        QCOMPARE(desktop.FileModified(file), std::optional<QDateTime>(when));
        QCOMPARE(desktop.FileModified(missing), std::nullopt);
        // The short name of an existing path is the path itself, and a missing file gives an empty
        // string.
        QCOMPARE(desktop.GetShortPathName(file), file);
        QCOMPARE(desktop.GetShortPathName(missing), QString());
    }

    void openByAssociationStartsTheHandlerInTheFolder()
    {
        // The recorder is made the handler for text/plain, so opening the text file runs it.
        RecordingDesktop handler({"text/plain"});
        QtDesktopServices desktop;
        const QString file = dir_->filePath(QStringLiteral("a b.txt"));
        const QString folder = dir_->filePath(QStringLiteral("folder"));
        QVERIFY(desktop.ShellExecute(nullptr, file, folder));
        // The recorder ran in the given folder and got one argument, the full path of the file.
        QCOMPARE(handler.Received(), (QStringList{folder, QStringLiteral("1"), file}));
    }

    void openAddressStartsTheDesktopsProgramForItsScheme_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("received");
        // The query and the fragment must arrive unchanged.
        QTest::newRow("https") << "https://example.com/a%20b?q=1&r=2#top" << "https://example.com/a%20b?q=1&r=2#top";
        QTest::newRow("mailto") << "mailto:someone@example.com?subject=Hi" << "mailto:someone@example.com?subject=Hi";
        // The space and the backticks arrive percent-encoded, as %20 and %60. The whole address is
        // still one argument, which no shell split or ran.
        QTest::newRow("shell signs stay in the one argument")
            << "https://example.com/$(touch x);y`z`" << "https://example.com/$(touch%20x);y%60z%60";
    }

    // The address reaches the program the desktop names for its scheme, whole, as one argument.
    void openAddressStartsTheDesktopsProgramForItsScheme()
    {
        QFETCH(QString, address);
        QFETCH(QString, received);
        RecordingDesktop handler({"x-scheme-handler/https", "x-scheme-handler/mailto"});
        QtDesktopServices desktop;
        QVERIFY(desktop.OpenAddress(address));
        const QStringList got = handler.Received();
        // mid(1) skips the working-folder line, which is not checked here.
        QCOMPARE(got.mid(1), (QStringList{QStringLiteral("1"), received}));
    }

    void openAddressRefusesWhatIsNoAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // A text beginning with dashes could otherwise be read as an option by whatever opens it.
        QTest::newRow("a name that looks like an option") << "--help";
        QTest::newRow("a relative name") << "index.htm";
        // A local file URL is refused by OpenAddress even though it is a well-formed address.
        QTest::newRow("a local file") << "file:///etc/passwd";
    }

    void openAddressRefusesWhatIsNoAddress()
    {
        QFETCH(QString, text);
        const QString record = dir_->filePath(QStringLiteral("record.txt"));
        const FakeOpener opener(record);
        QtDesktopServices desktop;
        QVERIFY(!desktop.OpenAddress(text));
        // The opener, had it been started, has written its record by the time a later one has.
        QVERIFY(desktop.OpenAddress(QStringLiteral("https://example.com/")));
        QTRY_VERIFY(QFileInfo::exists(record));
        // The record must hold only the later, valid address after its first line, so the refused
        // text never reached the opener.
        QCOMPARE(opener.Recorded().mid(1), QStringList{QStringLiteral("https://example.com/")});
    }

    void generalDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        const QDateTime morning(QDate(2026, 12, 12), QTime(9, 5, 3));
        // Japanese form: year/month/day with padded month and day, and an unpadded hour, so
        // 9:05:03.
        QTest::newRow("Japanese") << "ja_JP" << morning << "2026/12/12 9:05:03";
        QTest::newRow("Japanese afternoon") << "ja_JP" << QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59)) << "2026/01/02 23:59:59";
        // At exactly midnight no time part is written.
        QTest::newRow("midnight shows the date alone") << "ja_JP" << QDateTime(QDate(2026, 12, 12), QTime(0, 0)) << "2026/12/12";
        // The American form has a two-digit year and AM.
        QTest::newRow("American") << "en_US" << morning << "12/12/26 9:05:03 AM";
        // The German form uses dots and a two-digit hour.
        QTest::newRow("German") << "de_DE" << morning << "12.12.26 09:05:03";
    }

    void generalDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(platform::GeneralDate(when, QLocale(locale)), text);
    }

    void programFolderAndCommandLine()
    {
        // The given command line is returned as it is, space and all.
        QtDesktopServices desktop(QStringLiteral("/home/u/my notes/a.htm"));
        QCOMPARE(desktop.CommandLine(), QStringLiteral("/home/u/my notes/a.htm"));
        QCOMPARE(desktop.AppDirectory(), QCoreApplication::applicationDirPath());
        QCOMPARE(desktop.CurrentDirectory(), QDir::currentPath());
    }

    void drives()
    {
        // The list must not be empty and must start with "/". Each root must be an existing
        // folder, and no pseudo file system other than "/" may appear.
        QtDesktopServices desktop;
        const std::vector<DriveInfo> drives = desktop.Drives();
        QVERIFY(!drives.empty());
        QCOMPARE(drives.front().root, QStringLiteral("/"));
        QStringList roots;
        for (const DriveInfo& drive : drives) {
            QVERIFY2(QFileInfo(drive.root).isDir(), qPrintable(drive.root));
            roots << drive.root;
        }
        // The kernel's views and memory-backed scratch space are mounted here as everywhere;
        // none of them is offered.
        const QSet<QByteArray> pseudo{"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup", "cgroup2", "devpts", "mqueue"};
        // Counts the pseudo mounts checked. It must end above zero, so a machine with no such
        // mounts fails the test rather than passing it without checking.
        int seen = 0;
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
            // "/" is skipped even when its type is in the set, since it must stay first in the
            // list.
            if (!pseudo.contains(volume.fileSystemType()) || volume.rootPath() == u'/')
                continue;
            ++seen;
            QVERIFY2(!roots.contains(volume.rootPath()),
                     qPrintable(volume.rootPath() + u' ' + QString::fromLatin1(volume.fileSystemType())));
        }
        QVERIFY(seen > 0);
    }

    void startProgramTakesArgumentsApart()
    {
        // Blanks and shell signs in an argument reach the program as they are.
        QtDesktopServices desktop;
        const QString out = dir_->filePath(QStringLiteral("out.txt"));
        // The argument holds blanks, a semicolon and a redirection. If a shell split it, a file
        // ending in ".bad" would appear.
        const QString argument = QStringLiteral("a b; echo x > %1.bad").arg(out);
        // With sh -c, $0 is "sh", $1 is the argument and $2 is the output path. printf copies $1
        // into $2 unchanged.
        QVERIFY(desktop.StartProgram(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                                      QStringLiteral("sh"), argument, out}));
        // The program runs on its own, so this waits until its output is non-empty.
        QTRY_VERIFY(QFileInfo(out).size() > 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), argument);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral(".bad")));
        // A program that does not exist is reported with false.
        QVERIFY(!desktop.StartProgram(dir_->filePath(QStringLiteral("no-such-program")), {}));
    }

    void programWithoutFolderIsTheOneInTheCurrentFolder()
    {
        // The page actions check a plug-in path with FindFile, which looks in the current folder;
        // the program started must be that file, not one of the same name along PATH.
        const QString here = dir_->filePath(QStringLiteral("here"));
        RemovableTemporaryDir decoys;
        QVERIFY(QDir().mkpath(here) && decoys.isValid());
        // Writes a sh script that prints mark into the file named by its first argument and makes
        // it owner-executable. The result is true only if every step succeeded.
        const auto script = [](const QString& path, const QByteArray& mark) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nprintf " + mark + " > \"$1\"\n") > 0 &&
                   file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        QVERIFY(script(here + QStringLiteral("/edtool"), "named"));
        QVERIFY(script(decoys.filePath(QStringLiteral("edtool")), "decoy"));
        // The old folder and PATH are put back before any check below. A failing QVERIFY returns
        // at once and would otherwise leave them changed for later tests.
        const QString oldFolder = QDir::currentPath();
        const QByteArray oldPath = qgetenv("PATH");
        QVERIFY(QDir::setCurrent(here));
        // The decoy folder goes first in PATH, so a search along PATH would find the decoy.
        qputenv("PATH", QFile::encodeName(decoys.path()) + ':' + oldPath);
        QtDesktopServices desktop;
        const QString out = dir_->filePath(QStringLiteral("out.txt"));
        // A bare name is looked up by FindFile in the current folder, which holds the "named"
        // script.
        const bool found = !desktop.FindFile(QStringLiteral("edtool"), DesktopServices::kFiles).isEmpty();
        const bool started = desktop.StartProgram(QStringLiteral("edtool"), {out});
        QDir::setCurrent(oldFolder);
        qputenv("PATH", oldPath);
        QVERIFY(found && started);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 10000);
        // "named" proves that the started program was the one in the current folder, not the one
        // found first along PATH.
        QCOMPARE(ReadFile(out), QByteArray("named"));
    }

    // In the copy, the variable is set and the test only prints its folder. In the first run, it
    // copies the test program into a folder with a Shift_JIS name, starts it through a link and
    // compares what it reports.
    void programFolderNotUtf8()
    {
        // Run again from a copy in a folder named in Shift_JIS, the copy reports its folder.
        if (qEnvironmentVariableIsSet("SORVANE_REPORT_PROGRAM_FOLDER")) {
            // The folder is printed in hex so that non-UTF-8 bytes survive stdout. If the folder
            // has no native form, "?" is printed instead.
            std::printf("program folder: %s\n", NativeOfText(QtDesktopServices().AppDirectory()).value_or("?").toHex().constData());
            return;
        }
        const QString folder = MakeLegacyFolder(dir_->path());
        QVERIFY(!folder.isEmpty());
        QFile self(QCoreApplication::applicationFilePath());
        QVERIFY(self.open(QIODevice::ReadOnly));
        QVERIFY(MakeNative(folder, "copy", self.readAll()));
        // 0755 makes the copy executable.
        QCOMPARE(::chmod((*NativeOfText(folder) + "/copy").constData(), 0755), 0);
        // Started through a link with a plain name: the program's folder is where the file is.
        const QString link = dir_->filePath(QStringLiteral("run"));
        // The link lies in dir_ under a plain name. The reported folder must be the copy's own
        // folder, not the link's.
        QCOMPARE(::symlink((*NativeOfText(folder) + "/copy").constData(), QFile::encodeName(link).constData()), 0);
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SORVANE_REPORT_PROGRAM_FOLDER"), QStringLiteral("1"));
        copy.setProcessEnvironment(environment);
        // Runs only this one test function, quietly.
        copy.start(link, {QStringLiteral("programFolderNotUtf8"), QStringLiteral("-silent")});
        QVERIFY(copy.waitForFinished(60000));
        const QByteArray report = copy.readAllStandardOutput();
        const qsizetype at = report.indexOf("program folder: ");
        QVERIFY2(at >= 0, report.constData());
        // 16 is the length of "program folder: ". The hex runs from there to the end of that line.
        const QByteArray hex = report.mid(at + 16, report.indexOf('\n', at) - at - 16);
        // The decoded bytes must be exactly the folder's native name.
        QCOMPARE(QByteArray::fromHex(hex), *NativeOfText(folder));
    }

    void helpFileInAFolderNotUtf8()
    {
        const QString folder = MakeLegacyFolder(dir_->path());
        QFile help(QStringLiteral(SORVANE_HELP_FILE));
        QVERIFY(!folder.isEmpty() && help.open(QIODevice::ReadOnly));
        // The help file is copied under the non-UTF-8 folder, so WinHelp must reach it by those
        // bytes.
        QVERIFY(MakeNative(folder, "sorvy.hlp", help.readAll()));
        QtDesktopServices desktop;
        QVERIFY(desktop.WinHelp(nullptr, folder + QStringLiteral("/sorvy.hlp"), 3, 1));
        QTextBrowser* text = FindHelpText();
        QVERIFY(text);
        QVERIFY(text->toPlainText().startsWith(QString::fromUtf8("Sorvane v1.1a ヘルプ")));
        // The help window is closed so it does not stay open for later tests.
        text->window()->close();
    }

    void startProgramRefusesNul_data()
    {
        QTest::addColumn<bool>("inProgram");
        QTest::newRow("in the program's path") << true;
        QTest::newRow("in an argument") << false;
    }

    void startProgramRefusesNul()
    {
        // Started from C strings, a text would end at its NUL: what ran would not be what was
        // asked for.
        QFETCH(bool, inProgram);
        const QString out = dir_->filePath(QStringLiteral("out.txt"));
        // A string holding a single NUL character.
        const QString nul(1, QChar(0));
        // The NUL goes either into the program path or into the last argument. In both cases the
        // text before the NUL alone would still name /bin/sh or the output file.
        const QString program = inProgram ? QStringLiteral("/bin/sh") + nul + QStringLiteral("/x") : QStringLiteral("/bin/sh");
        const QString target = inProgram ? out : out + nul + QStringLiteral(".other");
        RecordingMessages desktop;
        // The start is refused with exactly one message, and that message names NUL.
        QVERIFY(!desktop.StartProgram(program, {QStringLiteral("-c"), QStringLiteral("printf x > \"$0\""), target}));
        QCOMPARE(int(desktop.messages.size()), 1);
        QVERIFY2(desktop.messages.front().contains(QStringLiteral("NUL")), qPrintable(desktop.messages.front()));

        // A program started after it has run by the time its mark shows; the refused one never ran.
        const QString mark = dir_->filePath(QStringLiteral("mark.txt"));
        QVERIFY(desktop.StartProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf x > \"$0\""), mark}));
        QTRY_VERIFY(QFileInfo::exists(mark));
        // Only the refused start could have written out, since its target cut at the NUL is out
        // itself.
        QVERIFY(!QFileInfo::exists(out));
    }

    void shellExecuteHandsAnAbsolutePath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");  // relative to the folder
        // The names begin with dashes, so they are handed over as absolute paths and cannot be
        // read as options.
        QTest::newRow("a name that looks like an option") << "-x.htm" << "-x.htm";
        QTest::newRow("a name of two dashes") << "--help" << "--help";
        // An empty file column means the absolute path is given directly.
        QTest::newRow("already absolute") << "" << "a b.txt";
    }

    void shellExecuteHandsAnAbsolutePath()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const QString record = dir_->filePath(QStringLiteral("record.txt"));
        const FakeOpener opener(record);
        QtDesktopServices desktop;
        // Either a bare name resolved against the folder, or the absolute path itself.
        const QString given = file.isEmpty() ? dir_->filePath(expected) : file;
        QVERIFY(desktop.ShellExecute(nullptr, given, dir_->path()));
        QTRY_VERIFY(QFileInfo::exists(record));
        // The opener recorded the folder with its links resolved, and the absolute path of the
        // file.
        QCOMPARE(opener.Recorded(), (QStringList{QDir(dir_->path()).canonicalPath(), dir_->filePath(expected)}));
    }

    void whyAProgramDoesNotStart_data()
    {
        QTest::addColumn<QString>("program");  // relative to the test's folder
        QTest::addColumn<QString>("why");
        QTest::newRow("not there") << "no-such-program" << "見つかりません。";
        QTest::newRow("a folder") << "folder" << "フォルダです。";
        QTest::newRow("not allowed to run") << "a b.txt" << "実行が許可されていません。";
        // "garbage" is owner-executable but holds no program, so starting it fails differently
        // from the other rows.
        QTest::newRow("not a program") << "garbage" << "プログラムとして実行できません。";
    }

    void whyAProgramDoesNotStart()
    {
        QFETCH(QString, program);
        QFETCH(QString, why);
        // The file is written for every row but used only by the last one.
        QFile garbage(dir_->filePath(QStringLiteral("garbage")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x01\x02 not a program");
        garbage.close();
        QVERIFY(garbage.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        RecordingMessages desktop;
        QStringList told;
        // The reason goes to the callback, exactly once, with the fixed Japanese text.
        QVERIFY(!desktop.StartProgram(dir_->filePath(program), {}, [&](const QString& reason) { told << reason; }));
        QCOMPARE(told, QStringList{why});
        QVERIFY(desktop.messages.empty());  // no box: the caller tells where it sees fit
    }

    void whyTheOpenerDidNotOpen_data()
    {
        QTest::addColumn<int>("exitCode");  // -1: no opener at all
        QTest::addColumn<QString>("why");
        QTest::newRow("file missing") << 2 << "ファイルが見つかりません。";
        QTest::newRow("no program for the type") << 3 << "関連づけられたプログラムがありません。";
        QTest::newRow("the program failed") << 4 << "関連づけられたプログラムで開けませんでした。";
        QTest::newRow("no opener") << -1 << "xdg-open が見つかりません。";
    }

    // The opener tells only when it has run; the window goes on meanwhile, and hears of it later.
    void whyTheOpenerDidNotOpen()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, why);
        const QString record = dir_->filePath(QStringLiteral("record.txt"));
        // A fake opener is made only for a non-negative exit code. For -1, PATH is reduced to dir_
        // alone so no opener can be found.
        std::unique_ptr<FakeOpener> opener;
        const QByteArray path = qgetenv("PATH");
        if (exitCode >= 0)
            opener = std::make_unique<FakeOpener>(record, exitCode);
        else
            qputenv("PATH", QFile::encodeName(dir_->path()));
        // The guard restores PATH on every exit, including an early return from a failed check.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        QtDesktopServices desktop;
        QStringList told;
        // The result is not checked. The reason arrives later through the callback, which is why
        // QTRY_COMPARE waits for it.
        desktop.ShellExecute(nullptr, dir_->filePath(QStringLiteral("a b.txt")), dir_->path(),
                             [&](const QString& reason) { told << reason; });
        QTRY_COMPARE(told, QStringList{why});
        if (exitCode >= 0)
            QVERIFY(QFileInfo::exists(record));
        // An address handed on is heard of the same way.
        told.clear();
        // OpenAddress returns true when it hands the address on. A failure shows up only later, in
        // the callback.
        QVERIFY(desktop.OpenAddress(QStringLiteral("mailto:someone@example.com"), [&](const QString& reason) { told << reason; }));
        QTRY_COMPARE(told, QStringList{why});
    }

    void servicesReachNamesThatAreNotUtf8()
    {
        // Each query answers for the file of the name's own bytes, not for one that looks the same.
        QVERIFY(MakeLegacyNames(dir_->path()));
        QtDesktopServices desktop;
        for (const LegacyName& name : LegacyNames()) {
            const QString path = dir_->path() + u'/' + name.text();
            // For each legacy name: FindFile returns the name, the attributes are 0, the length
            // equals the name's content size, a time is known, and the short name is the path.
            QCOMPARE(desktop.FindFile(path, DesktopServices::kFiles), name.text());
            QCOMPARE(desktop.GetAttributes(path), std::optional(0));
            QCOMPARE(desktop.FileLength(path), std::optional<qint64>(name.content.size()));
            QVERIFY(desktop.FileModified(path).has_value());
            QCOMPARE(desktop.GetShortPathName(path), path);
        }
    }

    void currentFolderNotUtf8()
    {
        const QString folder = MakeLegacyFolder(dir_->path());
        QVERIFY(!folder.isEmpty());
        const QString before = QDir::currentPath();
        // chdir is given the folder's native bytes directly.
        QVERIFY(::chdir(NativeOfText(folder)->constData()) == 0);
        const QString current = QtDesktopServices().CurrentDirectory();
        // The old folder is restored before the comparison, so a failure does not leave it
        // changed.
        QDir::setCurrent(before);
        // Expected: dir_ with links resolved, plus the folder's name decoded from its native
        // bytes.
        QCOMPARE(current, QDir(dir_->path()).canonicalPath() + u'/' + TextOfNative(kLegacyFolder));
    }

    void programsAreNotHandedNamesTheyWouldTakeForOthers()
    {
        // A program gets its arguments as Qt spells them, which for a name that is not UTF-8 is
        // the name of another file; such a name is refused with a message, and nothing starts.
        QVERIFY(MakeLegacyNames(dir_->path()));
        // The third legacy name, notCp932, is one whose bytes Qt would spell as another file's
        // name.
        const LegacyName notCp932 = LegacyNames()[2];
        const QString path = dir_->path() + u'/' + notCp932.text();
        const QString out = dir_->filePath(QStringLiteral("out.txt"));
        const QString record = dir_->filePath(QStringLiteral("record.txt"));
        const FakeOpener opener(record);
        RecordingMessages desktop;
        QVERIFY(!desktop.StartProgram(QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), path, out}));
        // ShellExecute refuses the same path. Each refusal adds one message, two in all.
        QVERIFY(!desktop.ShellExecute(nullptr, path, dir_->path()));
        QCOMPARE(int(desktop.messages.size()), 2);
        // LegibleText turns the message into what the box shows. It must contain the path with the
        // name as shown.
        for (const QString& message : desktop.messages)  // as the message box shows it
            QVERIFY2(LegibleText(message).contains(dir_->path() + u'/' + notCp932.shown), qPrintable(message));

        // A UTF-8 name that looks the same is handed over as it is.
        const QString lookAlike = dir_->path() + u'/' + LegacyNames()[3].text();
        // The fourth legacy name is UTF-8 and is handed on without a message.
        QVERIFY(desktop.ShellExecute(nullptr, lookAlike, dir_->path()));
        QTRY_VERIFY(QFileInfo::exists(record));
        // The second recorded line is the path handed over, and it must be the look-alike itself.
        QCOMPARE(opener.Recorded().value(1), lookAlike);
        // No out file shows the refused sh never ran. The count still at two shows the look-alike
        // raised no message.
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(int(desktop.messages.size()), 2);
    }

    void messageShowsNamesAsTheyRead()
    {
        QtDesktopServices desktop;
        const QString path = dir_->path() + u'/' + LegacyNames()[0].text();
        QString shown;
        // AnswerDialog passes the box that appears to this callback, which keeps its text and
        // accepts it.
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        desktop.ShowMessage(QString::fromUtf8("ファイル ") + path + QString::fromUtf8(" は存在しません"), 0);
        QCOMPARE(answer.Answered(), 1);
        // The box must show the legacy name as it reads, in place of its raw bytes.
        QCOMPARE(shown, QString::fromUtf8("ファイル %1/会議メモ.txt は存在しません").arg(dir_->path()));
    }

    void showMessage_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<bool>("rightToLeft");
        // Style 0 with an empty title gives a box with no icon, titled with the program's own
        // name.
        QTest::newRow("plain, no title") << 0 << "" << int(QMessageBox::NoIcon)
                                         << "Sorvane v1.1a" << false;
        // As the row names say, style 64 gives the information icon and 1048640 gives the same
        // icon laid out right to left.
        QTest::newRow("information") << 64 << QString::fromUtf8("属性異常")
                                     << int(QMessageBox::Information)
                                     << QString::fromUtf8("属性異常") << false;
        QTest::newRow("information, right to left")
            << 1048640 << QString::fromUtf8("ファイル情報") << int(QMessageBox::Information)
            << QString::fromUtf8("ファイル情報") << true;
    }

    void showMessage()
    {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, shownTitle);
        QFETCH(bool, rightToLeft);
        QtDesktopServices desktop;
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(box->windowTitle(), shownTitle);
            QCOMPARE(box->layoutDirection() == Qt::RightToLeft, rightToLeft);
            // The box offers only an OK button.
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            // The two lines of a message, as the window writes them, show as two lines.
            QCOMPARE(box->text(), QString::fromUtf8("設定が異常です。\n再設定をしてください。"));
            box->accept();
        });
        // The prompt is written with CRLF. The box shows plain newlines instead, as checked inside
        // the callback.
        desktop.ShowMessage(QString::fromUtf8("設定が異常です。\r\n再設定をしてください。"), style, title);
        QCOMPARE(answer.Answered(), 1);
    }

    void messageShowsMarkupAsText()
    {
        // A folder named like markup is named as it is spelled, not drawn as markup.
        QtDesktopServices desktop;
        const QString prompt = QString::fromUtf8("フォルダ /tmp/<b>x</b>&amp; を読み込めません。");
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            // Plain text format shows "<b>" and "&amp;" literally instead of as markup.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->text(), prompt);
            box->accept();
        });
        desktop.ShowMessage(prompt, 0);
        QCOMPARE(answer.Answered(), 1);
    }

    void askYesNo_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("Esc") << "escape" << false;
        // Enter takes the default button, which answers no.
        QTest::newRow("Enter, on the default") << "enter" << false;
    }

    // The box asks in the program's words, shows an address as it is spelled, and opens nothing
    // unless the user says yes.
    void askYesNo()
    {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        QtDesktopServices desktop;
        const QString prompt = QStringLiteral("次のアドレスを開きますか？\r\n\r\nhttps://example.com/<b>x</b>&amp;");
        AnswerDialog<QMessageBox> answered([&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Sorvane v1.1a"));
            QCOMPARE(box->textFormat(), Qt::PlainText);
            // The CRLFs become plain newlines, and the markup stays as spelled.
            QCOMPARE(box->text(), QStringLiteral("次のアドレスを開きますか？\n\nhttps://example.com/<b>x</b>&amp;"));
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // The yes and no rows click the buttons. The others press Escape or Return on the box.
            if (answer == u"yes")
                box->button(QMessageBox::Yes)->click();
            else if (answer == u"no")
                box->button(QMessageBox::No)->click();
            else
                QTest::keyClick(box, answer == u"escape" ? Qt::Key_Escape : Qt::Key_Return);
        });
        // The answer is true only for the yes row.
        QCOMPARE(desktop.AskYesNo(prompt), yes);
        QCOMPARE(answered.Answered(), 1);
    }

    void consentBoxAnswersAsItsButtonsSay_data()
    {
        QTest::addColumn<QString>("key");        // as QKeySequence spells it
        QTest::addColumn<bool>("inAddress");     // the focus in the address's box, as after scrolling it
        QTest::addColumn<bool>("yes");
        QTest::newRow("Y alone") << "Y" << false << true;
        QTest::newRow("N alone") << "N" << false << false;
        QTest::newRow("Y, the focus in the address") << "Y" << true << true;
        QTest::newRow("N, the focus in the address") << "N" << true << false;
        QTest::newRow("Alt+Y") << "Alt+Y" << false << true;
        QTest::newRow("Alt+N") << "Alt+N" << false << false;
        QTest::newRow("Esc") << "Esc" << false << false;
        QTest::newRow("Enter, on the default") << "Return" << false << false;
    }

    // The box that asks before an address leaves the program: its buttons read はい(Y) and
    // いいえ(N), and those keys answer it as they promise, with Alt or without; Enter on a box
    // that came up unasked says no.
    void consentBoxAnswersAsItsButtonsSay()
    {
        QFETCH(QString, key);
        QFETCH(bool, inAddress);
        QFETCH(bool, yes);
        // Loading the Japanese texts is what gives the buttons the labels compared below.
        QVERIFY(program::LoadJapaneseTexts(*qApp));
        QtDesktopServices desktop;
        QStringList buttons;
        QString focus;
        // The consent box is a QDialog holding a QDialogButtonBox and the address in a
        // QPlainTextEdit.
        AnswerDialog<QDialog> answered([&](QDialog* box) {
            const auto* row = box->findChild<QDialogButtonBox*>();
            QVERIFY(row);
            buttons = QStringList{row->button(QDialogButtonBox::Yes)->text(), row->button(QDialogButtonBox::No)->text()};
            if (inAddress) {
                auto* address = box->findChild<QPlainTextEdit*>();
                QVERIFY(address);
                address->setFocus();
                // Waits until the focus has really moved into the address box.
                QTRY_COMPARE(QApplication::focusWidget(), address);
            }
            // Records the focused widget's class: a QPushButton unless the row moved the focus
            // into the address.
            focus = QApplication::focusWidget()->metaObject()->className();
            // QKeySequence parses the row's spelling, such as "Alt+Y", into a key and its
            // modifiers.
            const QKeyCombination pressed = QKeySequence(key)[0];
            QTest::keyClick(QApplication::focusWidget(), pressed.key(), pressed.keyboardModifiers());
        });
        QCOMPARE(desktop.AskToOpenAddress(QStringLiteral("次のアドレスを開きますか？"), QStringLiteral("接続先：example.com"),
                                          QStringLiteral("https://example.com/a"), {}),
                 yes);
        QCOMPARE(answered.Answered(), 1);
        // The & marks Y and N as the buttons' mnemonics.
        QCOMPARE(buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
        QCOMPARE(focus, inAddress ? QStringLiteral("QPlainTextEdit") : QStringLiteral("QPushButton"));
    }

    void boxesShowTheirWholeTitle_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("message") << false;
        QTest::newRow("question") << true;
    }

    // A short text leaves a box narrow; its title, drawn bold beside the window manager's icon and
    // three buttons, must still fit.
    void boxesShowTheirWholeTitle()
    {
        QFETCH(bool, question);
        QtDesktopServices desktop;
        int width = 0;
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            width = box->width();
            box->reject();
        });
        if (question)
            desktop.AskYesNo(QStringLiteral("はい？"));
        else
            desktop.ShowMessage(QStringLiteral("OK"), DesktopServices::kPlain);
        QCOMPARE(answer.Answered(), 1);
        // The bold form of the font Qt uses for MDI title bars serves as the measure of the
        // title's width.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        // The width must cover the bold title plus 24 pixels for each of four items: the icon and
        // the three buttons the comment above names.
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Sorvane v1.1a")) + 4 * 24,
                 qPrintable(QString::number(width)));
    }

    void askText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("typed and accepted") << true << "htm" << "htm";
        // When cancelled, the answer is empty even though text was typed.
        QTest::newRow("cancelled") << false << "htm" << "";
    }

    void askText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QtDesktopServices desktop;
        AnswerDialog<QInputDialog> asked([&](QInputDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString::fromUtf8("表示拡張子設定"));
            dialog->setTextValue(typed);
            accept ? dialog->accept() : dialog->reject();
        });
        QCOMPARE(desktop.AskText(QString::fromUtf8("追加する拡張子を入力してください"),
                                 QString::fromUtf8("表示拡張子設定")),
                 answer);
        QCOMPARE(asked.Answered(), 1);
    }

    void toolkitTextsInJapanese()
    {
        QVERIFY(program::LoadJapaneseTexts(*qApp));
        QtDesktopServices desktop;
        QString cancel;
        AnswerDialog<QInputDialog> answer([&](QInputDialog* dialog) {
            // Takes the Cancel button's text from the dialog's button box, then rejects the
            // dialog.
            cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
            dialog->reject();
        });
        desktop.AskText(QStringLiteral("追加する拡張子を入力してください"), QStringLiteral("表示拡張子設定"));
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(cancel, QStringLiteral("キャンセル"));
    }

    void helpViewerOpensAtContents()
    {
        QtDesktopServices desktop;
        QVERIFY(desktop.WinHelp(nullptr, QStringLiteral(SORVANE_HELP_FILE), 3, 1));
        auto* text = FindHelpText();
        QVERIFY(text);
        QVERIFY(text->window()->isVisible());
        QVERIFY(text->toPlainText().startsWith(QString::fromUtf8("Sorvane v1.1a ヘルプ")));
        // The viewer opens at the very top.
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        // Asked again after reading further down, the same window comes back at the contents.
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
        // Scrolls to the bottom before asking for help again.
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
        QVERIFY(desktop.WinHelp(nullptr, QStringLiteral(SORVANE_HELP_FILE), 3, 1));
        // Exactly one text browser across all top-level widgets, so the same window is reused.
        QCOMPARE(FindHelpTexts().size(), 1);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        // Esc closes it.
        text->window()->activateWindow();
        // The window must be active for the Escape key to reach it.
        QVERIFY(QTest::qWaitForWindowActive(text->window()));
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!text->window()->isVisible());
    }

    void helpViewerReportsMissingFile()
    {
        QtDesktopServices desktop;
        QString reported;
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            reported = box->text();
            box->accept();
        });
        const QString missing = dir_->filePath(QStringLiteral("sorvy.hlp"));
        // A missing file gives false and a message box naming its path.
        QVERIFY(!desktop.WinHelp(nullptr, missing, 3, 1));
        QVERIFY2(reported.contains(missing), qPrintable(reported));
    }

private:
    // Searches the children of every top-level widget, hidden ones included.
    static QList<QTextBrowser*> FindHelpTexts()
    {
        QList<QTextBrowser*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            found += top->findChildren<QTextBrowser*>();
        return found;
    }
    // The first text browser found, or nullptr when there is none.
    static QTextBrowser* FindHelpText() { return FindHelpTexts().value(0); }

    // Replaced in init before each test. cleanup removes the folder's non-UTF-8 names through the
    // system.
    std::unique_ptr<RemovableTemporaryDir> dir_;
};

// The generated main runs the test function named on its command line, which is how
// programFolderNotUtf8 runs just itself in the copy.
QTEST_MAIN(TestDesktopServices)
#include "tst_desktop_services.moc"
