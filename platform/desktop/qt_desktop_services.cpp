#include "platform/desktop/qt_desktop_services.h"

#include "platform/desktop/help_viewer.h"
#include "platform/desktop/qt_file_dialog.h"
#include "platform/japanese/title_room.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QDialogButtonBox>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <utility>

#ifdef Q_OS_UNIX
#include <climits>
#include <unistd.h>
#endif

QtDesktopServices::QtDesktopServices(QString commandLine) : commandLine_(std::move(commandLine)) {}

QtDesktopServices::~QtDesktopServices() { delete helpViewer_; }

void QtDesktopServices::ShowMessage(const QString& prompt, int style, const QString& title)
{
    const bool information = (style & kInformation) != 0;
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::NoIcon,
                    title.isEmpty() ? ApplicationTitle() : LegibleText(title),
                    LegibleText(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // names in a message are shown as they are spelled
    if (style & kRightToLeft)
        box.setLayoutDirection(Qt::RightToLeft);
    platform::MakeRoomForTitle(box);
    box.exec();
}

bool QtDesktopServices::AskYesNo(const QString& prompt, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? ApplicationTitle() : LegibleText(title),
                    LegibleText(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Enter on a box that came up unasked opens nothing.
    box.setDefaultButton(QMessageBox::No);
    platform::MakeRoomForTitle(box);
    return box.exec() == QMessageBox::Yes;
}

namespace {

// An address in a box of its own: every character, however long, wrapped anywhere and scrolled.
QPlainTextEdit* AddressBox(const QString& text, const QString& name, QWidget* box)
{
    auto* whole = new QPlainTextEdit(text, box);
    whole->setReadOnly(true);
    whole->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    whole->setWordWrapMode(QTextOption::WrapAnywhere);
    whole->setAccessibleName(name);
    whole->setMinimumWidth(480);
    whole->setFixedHeight(whole->fontMetrics().lineSpacing() * 4 + 2 * whole->frameWidth() + 8);
    return whole;
}

}  // namespace

bool QtDesktopServices::AskToOpenAddress(const QString& prompt, const QString& host, const QString& address,
                                         const QString& readable)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(&box);
    auto* question = new QLabel(prompt, &box);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* where = new QLabel(host, &box);
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    QFont bold = where->font();
    bold.setBold(true);
    where->setFont(bold);
    layout->addWidget(where);
    if (!readable.isEmpty()) {
        layout->addWidget(AddressBox(readable, QStringLiteral("アドレス"), &box));
        auto* exact = new QLabel(QStringLiteral("デスクトップに渡すアドレス（そのままの形）："), &box);
        exact->setTextFormat(Qt::PlainText);
        layout->addWidget(exact);
    }
    // Every character the desktop would get.
    layout->addWidget(AddressBox(address, readable.isEmpty() ? QStringLiteral("アドレス") : QStringLiteral("そのままのアドレス"), &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter on a box that came up unasked opens nothing.
    QPushButton* no = buttons->button(QDialogButtonBox::No);
    no->setDefault(true);
    no->setFocus();
    // The buttons read (Y) and (N): those keys alone answer, wherever the focus is in the box,
    // not only with Alt.
    const std::pair<Qt::Key, QPushButton*> answers[] = {{Qt::Key_Y, buttons->button(QDialogButtonBox::Yes)},
                                                         {Qt::Key_N, no}};
    for (const auto& [key, button] : answers)
        QObject::connect(new QShortcut(QKeySequence(key), &box), &QShortcut::activated, button, &QAbstractButton::click);
    return box.exec() == QDialog::Accepted;
}

QString QtDesktopServices::AskText(const QString& prompt, const QString& title)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void QtDesktopServices::Beep() { QApplication::beep(); }

QString QtDesktopServices::FindFile(const QString& path, int selector)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status || (status->folder && selector != kFilesAndFolders))
        return {};
    // A folder named with its closing separator, and a root, have no name of their own; what
    // is found there is the folder itself.
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

std::optional<int> QtDesktopServices::GetAttributes(const QString& path)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status)
        return std::nullopt;
    int attributes = 0;
    if (status->folder)
        attributes |= kFolder;
    // The owner's write bit, not whether the current user may write: root may write anything.
    if (!status->ownerMayWrite)
        attributes |= kReadOnly;
    if (QFileInfo(path).fileName().startsWith(u'.'))
        attributes |= kHidden;
    return attributes;
}

std::optional<qint64> QtDesktopServices::FileLength(const QString& path)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status || !status->file)
        return std::nullopt;
    return status->size;
}

std::optional<QDateTime> QtDesktopServices::FileModified(const QString& path)
{
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status)
        return std::nullopt;
    return status->modified;
}

QString QtDesktopServices::CurrentDirectory()
{
#ifdef Q_OS_UNIX
    // Qt spells a folder whose name is not UTF-8 as another; the folder's own bytes, kept.
    if (char* current = ::getcwd(nullptr, 0)) {
        const QString text = TextOfNative(current);
        ::free(current);
        return text;
    }
#endif
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString QtDesktopServices::CommandLine() { return commandLine_; }

QString QtDesktopServices::AppDirectory()
{
#ifdef Q_OS_LINUX
    // The program's folder by its own bytes: Qt spells a folder whose name is not UTF-8 as another,
    // and the profile and the help would be looked for there.
    char program[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", program, sizeof program);
    if (size > 0 && size < ssize_t(sizeof program) && program[0] == '/') {
        const QByteArrayView path(program, size);
        const qsizetype slash = path.lastIndexOf('/');
        return TextOfNative(slash == 0 ? QByteArrayView("/") : path.first(slash));
    }
#endif
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

std::vector<DriveInfo> QtDesktopServices::Drives()
{
    // File systems a user has no reason to browse: the kernel's views and memory-backed scratch.
    static const QSet<QByteArray> kPseudo = {
        "proc",    "sysfs",    "cgroup",     "cgroup2",   "tmpfs",      "devtmpfs", "devpts",
        "mqueue",  "debugfs",  "tracefs",    "securityfs", "pstore",    "bpf",      "autofs",
        "configfs", "fusectl", "hugetlbfs",  "binfmt_misc", "nsfs",     "ramfs",    "efivarfs",
        "rpc_pipefs", "selinuxfs", "squashfs"};
    std::vector<DriveInfo> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || kPseudo.contains(volume.fileSystemType()))
            continue;
        const QString root = volume.rootPath();
        // Containers bind single files such as /etc/hosts; only folders can be browsed.
        if (!QFileInfo(root).isDir())
            continue;
        DriveInfo drive{QDir::toNativeSeparators(root), volume.name()};
        if (volume.isRoot())
            drives.insert(drives.begin(), drive);
        else
            drives.push_back(drive);
    }
    // In a chroot or some containers the mount table names no volume at our root; it is there
    // all the same, and every path has a drive only if the root is one.
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    if (drives.empty() || drives.front().root != root)
        drives.insert(drives.begin(), DriveInfo{root, QString()});
    return drives;
}

namespace {

// Why program cannot be run, in a few words; empty when nothing stands in the way.
QString WhyNotRunnable(const QString& program)
{
    const std::optional<NativeStatus> status = StatusOf(program);
    if (!status)
        return QStringLiteral("見つかりません。");
    if (status->folder)
        return QStringLiteral("フォルダです。");
#ifdef Q_OS_UNIX
    const std::optional<QByteArray> native = NativeOfText(program);
    if (native && ::access(native->constData(), X_OK) != 0)
        return QStringLiteral("実行が許可されていません。");
#endif
    return {};
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// How xdg-open ended, in a few words: its exit codes as xdg-utils documents them.
QString WhyNotOpened(QProcess::ExitStatus status, int code)
{
    if (status != QProcess::NormalExit)
        return QStringLiteral("xdg-open が異常終了しました。");
    switch (code) {
    case 2: return QStringLiteral("ファイルが見つかりません。");
    case 3: return QStringLiteral("関連づけられたプログラムがありません。");
    case 4: return QStringLiteral("関連づけられたプログラムで開けませんでした。");
    default: return QStringLiteral("xdg-open が失敗しました（終了コード %1）。").arg(code);
    }
}

// xdg-open is the desktop's own "open". Whether it found a handler shows only in how it ends,
// which may be long after: without a desktop of its own it waits for the handler to close. So it
// is watched, not waited for, and never stopped: when this program ends, the watch is left behind
// and the opener and its handler live on.
void StartOpener(const QString& argument, const QString& directory, const DesktopServices::Failure& failed)
{
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({argument});
    if (!directory.isEmpty())
        opener->setWorkingDirectory(directory);
    // What it tries on its way, line by line, is no news on the terminal: the status line tells
    // what came of it.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // A session of its own, as a detached program has: what ends this program from its terminal
    // (Ctrl+C, the terminal closing) does not end the handler.
    opener->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        if (failed && (status != QProcess::NormalExit || code != 0))
            failed(WhyNotOpened(status, code));
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (failed)
            failed(QStringLiteral("xdg-open が見つかりません。"));
        opener->deleteLater();
    });
    opener->start();
}
#endif

}  // namespace

bool QtDesktopServices::StartProgram(const QString& program, const QStringList& arguments, const Failure& failed)
{
    // The program is started from C strings, where a NUL would end a text early: what ran would
    // not be what was asked for.
    const auto hasNul = [](const QString& text) { return text.contains(QChar(0)); };
    if (hasNul(program) || std::any_of(arguments.begin(), arguments.end(), hasNul)) {
        ShowMessage(QStringLiteral("プログラム %1 を起動できません。\r\nパスか引数に NUL 文字が含まれています。")
                        .arg(QString(program).replace(QChar(0), QChar(0x2400))),
                    kPlain);
        return false;
    }
    // The very file the caller checked: a name without a folder is looked for in the current
    // folder, as FindFile looks, never along PATH, where another program of that name may be.
    const QString file = QDir::isRelativePath(program) ? platform::JoinPath(CurrentDirectory(), program) : program;
    if (!CanHandOver(file) ||
        !std::all_of(arguments.begin(), arguments.end(), [this](const QString& a) { return CanHandOver(a); }))
        return false;
    QString why = WhyNotRunnable(file);
    if (why.isEmpty() && !QProcess::startDetached(file, arguments))
        why = QStringLiteral("プログラムとして実行できません。");  // not a program the system can run
    if (!why.isEmpty() && failed)
        failed(why);
    return why.isEmpty();
}

bool QtDesktopServices::ShellExecute(QWidget*, const QString& file, const QString& directory, const Failure& failed)
{
    // A name beginning with "-" would be taken for an option; an absolute path never is.
    const QString target = QDir(directory).absoluteFilePath(file);
    if (!CanHandOver(target) || !CanHandOver(directory))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Started in the file's folder, the handler has it as its working folder.
    StartOpener(target, directory, failed);
    return true;
#else
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(target)))
        return true;
    if (failed)
        failed(QStringLiteral("関連づけられたプログラムがありません。"));
    return false;
#endif
}

bool QtDesktopServices::OpenAddress(const QString& address, const Failure& failed)
{
    // Only an address with a scheme: it never begins with "-", so the opener never takes it for
    // an option, and it is never a file name to be looked for in the current folder.
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.isLocalFile())
        return false;
    // Encoded, the address holds no blank or sign that a program might split it at.
    const QString encoded = url.toString(QUrl::FullyEncoded);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    StartOpener(encoded, {}, failed);
    return true;
#else
    if (QDesktopServices::openUrl(QUrl(encoded, QUrl::StrictMode)))
        return true;
    if (failed)
        failed(QStringLiteral("関連づけられたプログラムがありません。"));
    return false;
#endif
}

QString QtDesktopServices::GetShortPathName(const QString& path)
{
    return StatusOf(path) ? path : QString();
}

bool QtDesktopServices::CanHandOver(const QString& text)
{
    // A started program gets its arguments and folder as Qt spells them, and Qt spells bytes that
    // are not UTF-8 as other characters: the program would open another file, or none.
    if (!HoldsRawBytes(text))
        return true;
    ShowMessage(QStringLiteral("%1\r\nこの名前は UTF-8 でない文字を含むため、プログラムに渡せません。").arg(text), kPlain);
    return false;
}

bool QtDesktopServices::WinHelp(QWidget* owner, const QString& helpFile, int command, int)
{
    if (command != kHelpContents)
        return false;
    if (!helpViewer_)
        helpViewer_ = new HelpViewer(owner);
    return helpViewer_->ShowContents(helpFile);
}

qint32 QtDesktopServices::GetOpenFileName(OpenFileName& record)
{
    return platform::RunFileDialog(record, platform::FileDialogKind::Open, &fileDialogError_);
}

qint32 QtDesktopServices::GetSaveFileName(OpenFileName& record)
{
    return platform::RunFileDialog(record, platform::FileDialogKind::Save, &fileDialogError_);
}

qint32 QtDesktopServices::CommDlgExtendedError() { return fileDialogError_; }
