/*
 * Adds the program's scripts to a page and makes the secret word that marks their console
 * messages.
 */
#include "platform/web_engine/page_scripts.h"

#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

void AddPageScript(QWebEnginePage* page, const QString& name, QWebEngineScript::ScriptWorldId world, bool frames,
                   const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    // Runs before any of the page's own scripts, so the program's listeners are in place first.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(frames);
    script.setSourceCode(source);
    page->scripts().insert(script);
}

QString ScriptSecret()
{
    // Two 64-bit random values, each in base 36 (at most 13 characters), are joined into up to 26.
    return QString::number(QRandomGenerator::system()->generate64(), 36) +
           QString::number(QRandomGenerator::system()->generate64(), 36);
}
