#include "platform/desktop/japanese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool LoadJapaneseTexts(QCoreApplication& app)
{
    // The interface is Japanese whatever the desktop's language, so is Qt's part of it.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace platform
