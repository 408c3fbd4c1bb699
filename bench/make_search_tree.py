#!/usr/bin/env python3
"""Makes the folder search's benchmark tree: pages and notes in Shift_JIS, EUC-JP, ISO-2022-JP,
UTF-8 and UTF-16, as a user's years of notes hold them.

    make_search_tree.py FOLDER [--files 20000] [--seed 1]

FILES files of about 10 KB each (2 to 18 KB) in folders of 100, half pages (.htm, .html), half
notes (.txt): 40% UTF-8, 25% Shift_JIS, 15% EUC-JP, 10% ISO-2022-JP, 10% UTF-16 (half of those
without a byte order mark). Pages have a head with a style and a script, tables, links, comments
and character references; half of the legacy ones declare their charset. Notes have some
half-width katakana and full-width letters.

Two words are put in: 議事録 in the text of 1 file in 100, and in a tag, a comment or a script
of 1 page in 100, where no reader sees it; 会議 is in the prose of most files. FOLDER.expected.txt
(beside it) says how many places a reader sees 議事録 in, and FOLDER.places.txt lists them as
PATH:LINE.
The tree is the same for the same FILES and seed.
"""
import argparse
import os
import random

PHRASES = [
    "本日の会議では", "来週の予定について", "次の点を確認しました", "資料を共有します", "担当者は", "山田さん",
    "佐藤さん", "鈴木さん", "田中さん", "が説明しました", "予算の見直しが必要です", "新しいシステムの導入",
    "表示の不具合", "ソフトの更新", "能力の向上", "予定表を作り直す", "お客様からの問い合わせ", "仕様書の第三版",
    "テストの結果", "改善点を洗い出す", "締め切りは金曜日です", "駅前の喫茶店で", "打ち合わせをしました",
    "東京と大阪の拠点", "春の研修", "新入社員の歓迎会", "会議室の予約", "プロジェクトの進み具合", "遅れています",
    "順調です", "来月から", "手順を見直します", "ファイルの場所", "バックアップを取りました", "ネットワークの設定",
    "プリンターの紙詰まり", "メールで連絡します", "電話で確認しました", "議題は三つです", "まとめると",
    "以上です", "よろしくお願いします", "ありがとうございました", "今日は晴れです", "桜が咲きました",
    "雨の日が続きます", "明日は休みです", "図書館で本を借りた", "夕飯はカレーライス", "週末に掃除をした",
    "電車が遅れた", "朝の散歩", "猫が鳴いている", "新しいノートを買った", "漢字の練習", "ひらがなとカタカナ",
    "日本語の文章", "北海道の旅行", "温泉に入った", "写真を整理した", "会議", "会議の記録",
]
ENGLISH = ["meeting notes", "version 2.1", "TODO", "backup", "server", "Windows", "report", "schedule", "OK"]
HALF_WIDTH = ["ｶﾀｶﾅ", "ﾃｽﾄ", "ﾒﾓ", "ﾃﾞｰﾀ", "ﾌｧｲﾙ"]
FULL_WIDTH = ["ＰＣ", "ＯＳ", "２０２４年", "ＡＢＣ"]
WORD = "議事録"
COMMON = "会議"

ENCODINGS = [("utf-8", 40), ("cp932", 25), ("euc_jp", 15), ("iso2022_jp", 10), ("utf-16", 10)]
CHARSET = {"cp932": "Shift_JIS", "euc_jp": "EUC-JP", "iso2022_jp": "ISO-2022-JP", "utf-8": "UTF-8"}


def pick_encoding(rng):
    roll = rng.randrange(100)
    for name, share in ENCODINGS:
        if roll < share:
            return name
        roll -= share
    return "utf-8"


def sentence(rng, encoding, plant):
    words = [rng.choice(PHRASES) for _ in range(rng.randint(2, 5))]
    if rng.random() < 0.15:
        words.insert(rng.randrange(len(words) + 1), rng.choice(ENGLISH))
    if rng.random() < 0.05:
        words.insert(rng.randrange(len(words) + 1), rng.choice(FULL_WIDTH))
    if encoding != "iso2022_jp" and rng.random() < 0.05:
        words.insert(rng.randrange(len(words) + 1), rng.choice(HALF_WIDTH))
    if plant:
        words.insert(rng.randrange(len(words) + 1), WORD)
    return "、".join(words) + "。"


def encoded_size(text, encoding):
    return len(text.encode(encoding, errors="replace"))


def note(rng, encoding, target, plant_at):
    lines, size = [], 0
    while size < target:
        line = sentence(rng, encoding, len(lines) == plant_at)
        lines.append(line)
        size += encoded_size(line, encoding) + 1
    if plant_at >= len(lines):
        lines[-1] = sentence(rng, encoding, True)
        plant_at = len(lines) - 1
    return "\n".join(lines) + "\n", ([plant_at + 1] if plant_at >= 0 else [])


def page(rng, encoding, target, plant_at, hide):
    head = ["<!DOCTYPE html>", "<html>", "<head>"]
    if encoding != "utf-16" and (encoding == "utf-8" or rng.random() < 0.5):
        head.append('<meta http-equiv="Content-Type" content="text/html; charset=%s">' % CHARSET[encoding])
    head += ["<title>%s</title>" % rng.choice(PHRASES),
             "<style>body { font-family: sans-serif; } .note { color: #333; }</style>",
             '<script>var items = ["%s", "%s"]; function show() { return items.length; }</script>'
             % (rng.choice(PHRASES), WORD if hide == "script" else rng.choice(PHRASES)),
             "</head>", "<body>", "<h1>%s</h1>" % rng.choice(PHRASES)]
    if hide == "tag":
        head.append('<p title="%s">%s</p>' % (WORD, rng.choice(PHRASES)))
    if hide == "comment":
        head.append("<!-- %s の下書き -->" % WORD)
    lines = list(head)
    size = sum(encoded_size(l, encoding) + 1 for l in lines)
    places, paragraphs = [], 0
    while size < target:
        kind = rng.random()
        plant = paragraphs == plant_at
        text = sentence(rng, encoding, plant)
        if kind < 0.6:
            line = '<p class="note">%s&nbsp;&amp;&nbsp;%s</p>' % (text, rng.choice(PHRASES))
        elif kind < 0.8:
            line = '<table><tr><td>%s</td><td><a href="page%d.htm">%s</a></td></tr></table>' % (
                text, rng.randrange(1000), rng.choice(PHRASES))
        elif kind < 0.9:
            line = "<li>%s &lt;%s&gt; &#x4F1A;&#35696;</li>" % (text, rng.choice(ENGLISH))
        else:
            line = "<!-- %s -->\n<div>%s</div>" % (rng.choice(PHRASES), text)
        if plant:
            places.append(sum(l.count("\n") + 1 for l in lines) + 1 + line.count("\n"))
        lines.append(line)
        size += encoded_size(line, encoding) + 1
        paragraphs += 1
    if 0 <= plant_at and not places:
        lines.append("<p>%s</p>" % sentence(rng, encoding, True))
        places.append(sum(l.count("\n") + 1 for l in lines))
    lines += ["</body>", "</html>"]
    return "\n".join(lines) + "\n", places


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    expected, places, total = 0, [], 0
    for i in range(args.files):
        folder = os.path.join("year%02d" % (i // 1000), "month%02d" % (i // 100 % 10))
        os.makedirs(os.path.join(args.folder, folder), exist_ok=True)
        encoding = pick_encoding(rng)
        is_page = rng.random() < 0.5
        target = rng.randint(2000, 18000)
        plant = rng.random() < 0.01
        if is_page:
            hide = rng.choice(["tag", "comment", "script"]) if rng.random() < 0.01 else None
            text, lines = page(rng, encoding, target, rng.randrange(20) if plant else -1, hide)
            name = "page%05d.%s" % (i, rng.choice(["htm", "html"]))
        else:
            text, lines = note(rng, encoding, target, rng.randrange(30) if plant else -1)
            name = "note%05d.txt" % i
        if encoding == "utf-16":
            data = text.encode("utf-16-le")
            if rng.random() < 0.5:
                data = b"\xff\xfe" + data
        else:
            data = text.encode(encoding)
        path = os.path.join(folder, name)
        with open(os.path.join(args.folder, path), "wb") as f:
            f.write(data)
        total += len(data)
        expected += len(lines)
        places += ["%s:%d" % (path, line) for line in lines]
    with open(args.folder.rstrip("/") + ".expected.txt", "w") as f:
        f.write("%d files, %d bytes; %s seen in %d places\n" % (args.files, total, WORD, expected))
    with open(args.folder.rstrip("/") + ".places.txt", "w") as f:
        f.write("\n".join(sorted(places)) + "\n")
    print("%d files, %.1f MB; %s seen in %d places" % (args.files, total / 1e6, WORD, expected))


if __name__ == "__main__":
    main()
