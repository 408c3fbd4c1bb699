#include "program/japanese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace program {

bool LoadJapaneseTexts(QCoreApplication& app)
{
    // The interface is Japanese whatever the desktop's language, so is Qt's part of it, and so are
    // the texts that Qt takes from the default locale (the file dialog's file types).
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace program
