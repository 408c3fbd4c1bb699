/*
 * Fills a record for the desktop's open or save dialog from the object's properties, passes it to
 * DesktopServices, and takes the chosen name and title back out of the returned buffers. Strings
 * given to the desktop end in a NUL, and the filter is also split by NULs, which is why setFilter
 * turns '|' into NUL. ShowOpen, ShowSave and setAction all run through ShowFileDialog, which first
 * resets the last result and error number. ErrDescription turns a failure's number into a text
 * from kErrorTexts.
 */
#include "file_chooser/c_common_dlg.h"

#include <QtMath>
#include <iterator>

namespace {

struct ErrorText {
    qint32 number;
    const char16_t* text;
};

// ErrDescription searches this table in order and takes the first row with a matching number.
constexpr ErrorText kErrorTexts[] = {
    {20476, u"メンバ lpstrFile が指すバッファが小さすぎます。"},
    {20477, u"ファイル名が無効です。"},
    {20478, u"メモリ不足のために、リスト ボックスをサブクラス化できません。"},
    {24574, u"フォントが存在しません。"},
    {28660, u"WIN.INI ファイル内の [devices] セクションに、必要なプリンタについてのエントリがありません。"},
    {28661, u"PrintDlg 関数が情報コンテキストを作成できません。"},
    {28662, u"DevMode データ構造と DevNames データ構造のデータが異なるプリンタを指しています。"},
    {28663, u"通常使うプリンタが設定されていません。"},
    {28664, u"プリンタ ドライバが見つかりません。"},
    {28665, u"PrintDlg 関数を初期化できません。"},
    {28666, u"プリンタ ドライバが DevMode データ構造を初期化できません。"},
    {28667, u"PrintDlg 関数が、指定したプリンタ ドライバをロードできません。"},
    {28668, u"PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 ではありません。"},
    {28671, u"PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 ではありません。"},
    {28669, u"CommonDialog 関数が WIN.INI の [devices] セクションの文字列を解析できません。"},
    {28670, u"必要なリソースを読み込めません。"},
    {32751, u"Microsoft Windows のヘルプを呼び出せません。"},
    {32752, u"FileName プロパティまたは Filter プロパティにメモリを割り当てられません。"},
    {32755, u"[キャンセル] ボタンが選択されました。"},
    {32757, u"関数が、ハンドルに関連付けられたメモリをロックできません。"},
    {32758, u"関数が、内部のデータ構造にメモリを割り当てられません。"},
    {32759, u"関数が指定したリソースをロックできません。"},
    {32760, u"関数が指定したリソースをロードできません。"},
    {32761, u"関数が指定したリソースをロードできません。"},
    {32765, u"関数を初期化できません。"},
    {-32768, u"関数がダイアログ ボックスをロードできません。"},
};

// A file buffer larger than this cannot be had, as when the desktop runs out of memory for it.
constexpr qint32 kLargestFileBuffer = 1 << 26;

// Single NULs inside the text are kept, so "a\0b\0\0c" gives "a\0b" with *found true. With no pair
// of NULs, the whole text comes back and *found is false.
QString UpToTwoNuls(const QString& text, bool* found)
{
    const qsizetype end = text.indexOf(QString(2, QChar(0)));
    *found = end >= 0;
    return *found ? text.left(end) : text;
}

// Only the space character is trimmed, not NULs or tabs. "  ab  " gives "ab", and text made only
// of spaces gives an empty string.
QString WithoutBlanksAtEnds(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

}  // namespace

// fileTitle_ starts as 254 spaces, so with its NUL the title buffer holds 255 characters. initDir_
// is the desktop's current directory at the time of construction, not at the time of the run.
cCommonDlg::cCommonDlg(DesktopServices& desktop)
    : desktop_(desktop),
      filter_(QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0)),
      initDir_(desktop.CurrentDirectory()),
      defaultExt_(1, QChar(0)),
      fileTitle_(254, u' ')
{
}

// "Text (*.txt)|*.txt" becomes "Text (*.txt)\0*.txt\0". A filter that already ends in '|' gets no
// second NUL.
void cCommonDlg::setFilter(const QString& strNewFilter)
{
    QString filter = strNewFilter;
    filter.replace(u'|', QChar(0));
    if (!filter.endsWith(QChar(0)))
        filter += QChar(0);
    filter_ = filter;
}

void cCommonDlg::setMaxFileSize(qint32 lngNewMaxFileSize) { maxFileSize_ = lngNewMaxFileSize; }
void cCommonDlg::setDialogTitle(const QString& strNewDialogTitle) { dialogTitle_ = strNewDialogTitle; }
void cCommonDlg::ShowOpen() { ShowFileDialog(kOpen); }
void cCommonDlg::ShowSave() { ShowFileDialog(kSave); }
void cCommonDlg::setInitDir(const QString& strNewInitDir) { initDir_ = strNewInitDir; }
void cCommonDlg::setFileName(const QString& strNewFileName) { fileName_ = strNewFileName; }
void cCommonDlg::setFilterIndex(qint16 intNewFilterIndex) { filterIndex_ = intNewFilterIndex; }
void cCommonDlg::setflags(qint32 lngNewFlags) { flags_ = lngNewFlags; }
void cCommonDlg::setDefaultExt(const QString& strNewDefaultExt) { defaultExt_ = strNewDefaultExt; }
void cCommonDlg::setFileTitle(const QString& strNewFileTitle) { fileTitle_ = strNewFileTitle; }
void cCommonDlg::setCancelError(bool bolNewCancelErr) { cancelError_ = bolNewCancelErr; }

// form_ is a QPointer, so an owner that has been deleted reads as null, and ShowFileDialog then
// returns early. A point size of 9.5 is recorded as 10.
void cCommonDlg::setForm(QWidget* NewForm)
{
    form_ = NewForm;
    if (!NewForm)
        return;
    const QFont font = NewForm->font();
    ownerFont_.bold = font.bold();
    ownerFont_.italic = font.italic();
    ownerFont_.name = font.family();
    ownerFont_.size = qint16(qRound(font.pointSizeF()));
    ownerFont_.strikethrough = font.strikeOut();
    ownerFont_.underline = font.underline();
}

// Only kOpen and kSave run a dialog; any other value is just stored.
void cCommonDlg::setAction(qint16 intNewAction)
{
    action_ = intNewAction;
    if (intNewAction == kOpen)
        ShowOpen();
    else if (intNewAction == kSave)
        ShowSave();
}

// Success and an early return both leave errorNumber_ at 0, which has no row, so they give the
// fallback text.
QString cCommonDlg::ErrDescription() const
{
    for (const ErrorText& row : kErrorTexts) {
        if (row.number == errorNumber_)
            return QString::fromUtf16(row.text);
    }
    return QStringLiteral("未知のｴﾗｰです。");
}

// Every failure on the way ends the run at once and silently; what was changed before stays.
void cCommonDlg::ShowFileDialog(qint16 kind)
{
    // These are set before the checks, so Action and a cleared error belong to this run even when
    // it ends early.
    action_ = kind;
    lastResult_ = 0;
    errorNumber_ = 0;

    QWidget* owner = form_;
    if (!owner)  // no owner window to hand the dialog
        return;
    if (maxFileSize_ < 1 || maxFileSize_ > kLargestFileBuffer)
        return;

    OpenFileName record;
    record.lStructSize = OpenFileName::kAnsiSize;
    record.hwndOwner = owner;
    record.lpstrFilter = filter_;
    record.nFilterIndex = filterIndex_;
    // The proposed name, cut to leave room for its NUL, and NULs behind it.
    record.lpstrFile = (fileName_ + QString(maxFileSize_, QChar(0))).left(maxFileSize_ - 1) + QChar(0);
    // With maxFileSize_ 255 and FileName "a.txt", lpstrFile holds 5 characters, 249 NULs and a
    // closing NUL, which makes 255 and matches nMaxFile.
    record.nMaxFile = maxFileSize_;
    record.lpstrFileTitle = fileTitle_ + QChar(0);
    record.nMaxFileTitle = qint32(record.lpstrFileTitle.size());
    record.lpstrInitialDir = initDir_;
    record.lpstrTitle = dialogTitle_;
    record.Flags = flags_;
    record.lpstrDefExt = defaultExt_;

    qint32 result;
    if (kind == kOpen)
        result = desktop_.GetOpenFileName(record);
    else if (kind == kSave)
        result = desktop_.GetSaveFileName(record);
    else
        return;
    lastResult_ = result;

    // When CancelError is not set, FileName keeps the name proposed for this run. A result other
    // than 0 or 1 only records the error number.
    if (result == 0) {
        errorNumber_ = desktop_.CommDlgExtendedError();
        if (cancelError_) {
            cancelFlag_ = true;
            fileName_.clear();
        }
    } else if (result == 1) {
        bool closed = false;
        fileName_ = UpToTwoNuls(record.lpstrFile, &closed);
        if (!closed)  // the path filled the buffer: its title is not taken over
            return;
        fileTitle_ = WithoutBlanksAtEnds(record.lpstrFileTitle);
    } else {
        errorNumber_ = desktop_.CommDlgExtendedError();
    }
}
