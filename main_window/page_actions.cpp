// The toolbar's actions on the page the browser view shows: the HTML editor, the FTP program,
// the desktop's own program for the page's type, and the page file's information.

#include "main_window/main_form.h"

#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/japanese/general_date.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "settings/pub_mod.h"

#include <QLabel>
#include <QPointer>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What follows the last dot of the path, wherever that dot stands; nothing without a dot.
std::optional<QString> Extension(const QString& pagePath)
{
    const qsizetype dot = pagePath.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    return pagePath.mid(dot + 1);
}

// The text attribute of the extension: every entry is visited, and the last match decides.
qint16 TextAttributeOf(const std::optional<QString>& extension, const PubMod& pubMod)
{
    qint16 flag = 0;
    if (!extension)
        return flag;
    const QString wanted = extension->toUpper();
    const std::vector<QString>& extList = pubMod.ExtList();
    for (size_t i = 0; i < extList.size() && i < pubMod.TextAttr().size(); ++i) {
        if (extList[i].toUpper() == wanted)
            flag = pubMod.TextAttr()[i];
    }
    return flag;
}

// Where the design shows no box: what could not be started or opened, and why, goes to the status
// line, also when the desktop tells only later, and not to a window closed meanwhile.
DesktopServices::Failure TellOn(QLabel* statusLine, const QString& what)
{
    return [line = QPointer<QLabel>(statusLine), what](const QString& why) {
        if (line)
            line->setText(what + why);
    };
}

QString FileInformation(DesktopServices& desktop, const QString& pagePath, const std::optional<QString>& extension)
{
    QString text = QStringLiteral("－ファイル名－ ") + kCrLf + pagePath + kCrLf + kCrLf;
    text += QStringLiteral("－短い形式のファイル名－ ") + kCrLf + desktop.GetShortPathName(pagePath) + kCrLf + kCrLf;
    text += QStringLiteral("－拡張子－") + QString(19, u' ') + QStringLiteral("：") + extension.value_or(QString()) + kCrLf;
    // A size or a date that cannot be read leaves its line out whole.
    if (const std::optional<qint64> size = desktop.FileLength(pagePath))
        text += QStringLiteral("－ファイルサイズ－") + QString(9, u' ') + QStringLiteral("： ") + QString::number(*size) + kCrLf;
    // The date in the Japanese general form, as the rest of the box, whatever the user's locale.
    if (const std::optional<QDateTime> modified = desktop.FileModified(pagePath)) {
        text += QStringLiteral("－日付－") + QString(22, u' ') + QStringLiteral("： ") +
                platform::GeneralDate(*modified, QLocale(QLocale::Japanese, QLocale::Japan)).trimmed();
    }
    return text;
}

}  // namespace

// Each step runs on what the earlier ones gave; a check that cannot be made counts as failed.
void Main::cmdOpen_Click(int Index)
{
    const QString location = Brow.LocationURL();
    if (Index != 2 && !IsLocalAddress(location)) {
        desktop_.Beep();
        desktop_.ShowMessage(QStringLiteral("これはローカルのファイルでは有りません。"), DesktopServices::kPlain);
        return;
    }
    const QString pagePath = PagePathOf(location);
    const std::optional<QString> extension = Extension(pagePath);
    if ((Index == 0 || Index == 1) && !PassesTextAttribute(pagePath))
        return;

    const std::array<QString, 2>& plugInPath = pubMod_.PlugInPath();
    switch (Index) {
    case 1:
        StartHtmlEditor(pagePath);
        break;
    case 2:
        if (desktop_.FindFile(plugInPath[1], DesktopServices::kFiles).isEmpty()) {
            desktop_.ShowMessage(QStringLiteral("FTPソフトが正しく設定されていません"), DesktopServices::kPlain);
            return;
        }
        desktop_.StartProgram(plugInPath[1], {},
                              TellOn(Label1, QStringLiteral("FTPソフト %1 を起動できません。").arg(LegibleText(plugInPath[1]))));
        break;
    case 3:
        desktop_.ShellExecute(this, pagePath, platform::FolderOf(pagePath),
                              TellOn(Label1, QStringLiteral("%1 を開けません。").arg(LegibleText(pagePath))));
        break;
    case 4:
        desktop_.ShowMessage(FileInformation(desktop_, pagePath, extension), DesktopServices::kInformationRightToLeft,
                             QStringLiteral("ファイル情報"));
        break;
    default:  // 0, the internal editor's hidden button, and anything else: nothing more
        break;
    }
}

// Only a type whose text attribute is set goes to the HTML editor; the user is told otherwise.
bool Main::PassesTextAttribute(const QString& pagePath)
{
    if (TextAttributeOf(Extension(pagePath), pubMod_) != 0)
        return true;
    desktop_.ShowMessage(QStringLiteral("これはテキスト属性のファイルでは有りません"), DesktopServices::kInformation,
                         QStringLiteral("属性異常"));
    return false;
}

void Main::StartHtmlEditor(const QString& pagePath)
{
    const QString& editor = pubMod_.PlugInPath()[0];
    if (desktop_.FindFile(pagePath, DesktopServices::kFiles).isEmpty()) {
        desktop_.ShowMessage(QStringLiteral("ファイル ") + pagePath + QStringLiteral(" は存在しません"), DesktopServices::kPlain);
        return;
    }
    if (desktop_.FindFile(editor, DesktopServices::kFiles).isEmpty()) {
        desktop_.ShowMessage(QStringLiteral("HTMLエディターが正しく設定されていません"), DesktopServices::kPlain);
        return;
    }
    // The page is the editor's one argument, whatever blanks its path holds; no shell sees it.
    desktop_.StartProgram(editor, {pagePath},
                          TellOn(Label1, QStringLiteral("HTMLエディター %1 を起動できません。").arg(LegibleText(editor))));
}
