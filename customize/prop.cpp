#include "customize/prop.h"

#include "customize/check_list_box.h"
#include "file_chooser/c_common_dlg.h"
#include "platform/desktop/desktop_services.h"
#include "settings/extension_entry.h"
#include "settings/pub_mod.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {

// The dialog's face; the first is the one it was drawn with, the second the proportional Gothic
// face set-up installs where the first is missing, so Japanese never shows as boxes.
QFont DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPointSize(12);
    // Said outright, so that the controls inside a frame do not take on its bold and underline.
    font.setBold(false);
    font.setUnderline(false);
    return font;
}

QFont FrameFont()
{
    QFont font = DialogFont();
    font.setBold(true);
    font.setUnderline(true);
    return font;
}

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
    control->setFont(DialogFont());
    return control;
}

// Enter on a button that has the focus presses that button; elsewhere it presses the default, OK.
QPushButton* Button(QWidget* container, const QString& caption, int left, int top, int width, int height)
{
    auto* button = Place(new QPushButton(caption, container), left, top, width, height);
    button->setAutoDefault(true);
    return button;
}

QGroupBox* Frame(QWidget* dialog, const QString& caption, int left, int top, int width, int height)
{
    auto* frame = new QGroupBox(caption, dialog);
    frame->setGeometry(left, top, width, height);
    frame->setFont(FrameFont());
    return frame;
}

QLineEdit* PathBox(QWidget* container, int left, int top)
{
    auto* box = Place(new QLineEdit(container), left, top, 329, 25);
    box->setMaxLength(std::numeric_limits<int>::max());  // a path from the profile is never cut
    return box;
}

// An error of OK or Cancel as the user is told it: the number, led by a blank unless it has a
// minus sign, a blank, and the description.
QString ErrorText(int number, const QString& description)
{
    return (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number) + u' ' + description;
}

}  // namespace

Prop::Prop(PubMod& pubMod, DesktopServices& desktop, std::function<void(const QString&)> givePattern,
           QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Frame1(Frame(this, QStringLiteral("表示拡張子＆テキスト属性設定"), 8, 8, 425, 153)),
      List1(Place(new CheckListBox(Frame1), 8, 24, 233, 112)),
      Command1{Button(Frame1, QStringLiteral("追加"), 256, 24, 105, 25),
               Button(Frame1, QStringLiteral("削除"), 256, 56, 105, 25)},
      Frame2(Frame(this, QStringLiteral("ソフト設定"), 8, 168, 425, 137)),
      Label1{Place(new QLabel(QStringLiteral("HTML編集ソフト"), Frame2), 16, 24, 233, 17),
             Place(new QLabel(QStringLiteral("ＦＴＰソフト"), Frame2), 16, 80, 233, 17)},
      Text1{PathBox(Frame2, 16, 48), PathBox(Frame2, 16, 104)},
      Command2{Button(Frame2, QStringLiteral("参照"), 352, 48, 65, 25),
               Button(Frame2, QStringLiteral("参照"), 352, 104, 65, 25)},
      Command3{Button(this, QStringLiteral("ＯＫ"), 184, 312, 97, 33),
               Button(this, QStringLiteral("キャンセル"), 304, 312, 97, 33)},
      pubMod_(pubMod),
      desktop_(desktop),
      givePattern_(std::move(givePattern))
{
    setWindowTitle(QStringLiteral("Sorvane カスタマイズ"));
    setFont(DialogFont());
    setModal(true);
    // The client area stands at 89, 63 on the screen, and its size is fixed.
    setGeometry(89, 63, 442, 357);
    setFixedSize(442, 357);

    Command3[0]->setDefault(true);
    // Each path box is read out by its label: otherwise a screen reader names both by their frame.
    Label1[0]->setBuddy(Text1[0]);
    Label1[1]->setBuddy(Text1[1]);
    // The list is read out by its frame's caption, as the path boxes are by their labels.
    List1->setAccessibleName(Frame1->title());
    // The two browse buttons read alike; each says which program it picks.
    for (size_t i = 0; i < 2; ++i)
        Command2[i]->setAccessibleName(Label1[i]->text() + QStringLiteral("の参照"));
    for (int i = 0; i < 2; ++i) {
        connect(Command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command2[size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        connect(Command3[size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    }
    const QWidget* order[] = {List1,    Command1[0], Command1[1], Text1[0],   Text1[1],
                              Command2[0], Command2[1], Command3[0], Command3[1]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void Prop::showEvent(QShowEvent* event)
{
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
        List1->setFocus();
    }
    QDialog::showEvent(event);
}

void Prop::Form_Load()
{
    // Recovery mode: the settings could not be loaded, so there is nothing to show.
    if (!Command3[1]->isEnabled())
        return;
    // Text attribute 1 opens checked; 0 and any other number unchecked. No entry is current until
    // the user picks one, so the first Delete deletes nothing.
    const std::vector<QString>& extList = pubMod_.ExtList();
    const std::vector<qint16>& textAttr = pubMod_.TextAttr();
    std::vector<SettingsEntry> entries;
    entries.reserve(extList.size());
    for (size_t i = 0; i < extList.size(); ++i)
        entries.push_back({extList[i], i < textAttr.size() && textAttr[i] == 1});
    List1->setEntries(std::move(entries));
    Text1[0]->setText(pubMod_.PlugInPath()[0]);
    Text1[1]->setText(pubMod_.PlugInPath()[1]);
}

void Prop::Command1_Click(int Index)
{
    if (Index == 0) {
        const ExtensionEntry typed = CheckedExtension(desktop_.AskText(
            QStringLiteral("追加する拡張子を入力してください"), QStringLiteral("表示拡張子設定")));
        if (!typed.ok()) {
            desktop_.ShowMessage(typed.refusal, DesktopServices::kPlain);
            return;
        }
        const QString& answer = typed.text;
        if (answer.isEmpty())
            return;
        const QString upper = answer.toUpper();
        for (const SettingsEntry& entry : List1->Entries()) {
            if (entry.text.toUpper() == upper)
                return;
        }
        List1->Append(answer);
    } else if (Index == 1) {
        const int current = List1->currentRow();
        if (current < 0)
            return;
        // As after any removal, no entry is current until the user picks one: a second press
        // deletes nothing.
        List1->RemoveAt(current);
    }
}

void Prop::Command2_Click(int Index)
{
    if (Index < 0 || Index > 1)
        return;
    cCommonDlg chooser(desktop_);
    chooser.setForm(this);
    chooser.setDialogTitle(Label1[size_t(Index)]->text() + QStringLiteral("の選択"));
    chooser.setFilter(QStringLiteral("実行形式ファイル (*.exe)|*.exe|"));
    chooser.setFilterIndex(0);
    chooser.setFileName(QString());
    chooser.setflags(0);
    chooser.setInitDir(desktop_.CurrentDirectory());
    chooser.ShowOpen();
    if (chooser.CancelButton() || chooser.FileName().isEmpty())
        return;
    if (desktop_.FindFile(chooser.FileName(), DesktopServices::kFiles).isEmpty()) {
        desktop_.ShowMessage(QStringLiteral("存在しないファイルを選択しました"), DesktopServices::kPlain);
        return;
    }
    Text1[size_t(Index)]->setText(chooser.FileName());
}

void Prop::Command3_Click(int Index)
{
    if (Index == 1) {
        QDialog::reject();
        return;
    }
    if (Index != 0)
        return;
    if (List1->count() == 0) {
        desktop_.ShowMessage(QStringLiteral("拡張子が１つも設定されていません"), DesktopServices::kPlain);
        return;
    }
    // A save that could not write the file changes nothing, and the dialog stays open with the
    // user's edits. In recovery mode there is no Cancel, and a file that cannot be written fails
    // every OK again: there the list is taken for this run, so that the program can go on.
    const bool recovery = !Command3[1]->isEnabled();
    const SaveStatus status = pubMod_.SaveSettings(List1->Entries(), Text1[0]->text(), Text1[1]->text(), givePattern_,
                                                   recovery ? PubMod::Unwritten::Apply : PubMod::Unwritten::Discard);
    if (!status.ok()) {
        desktop_.ShowMessage(ErrorText(status.number, status.description), DesktopServices::kPlain);
        if (!status.applied)
            return;
    }
    accept();
}

void Prop::reject()
{
    if (Command3[1]->isEnabled())
        Command3_Click(1);
}
